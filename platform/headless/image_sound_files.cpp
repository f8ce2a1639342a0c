/*
 * Packs a frame's pixels into RGB bytes for libpng to write as a PNG, and streams 16-bit stereo
 * samples into a WAV file. A WavFile goes through open, append and close in that order: open skips
 * room for the header, append counts the frames it writes, and close returns to the start to fill
 * in sizes from that count. Without an open file, append and close do nothing.
 */
#include "platform/headless/image_sound_files.h"

#include <png.h>

#include <filesystem>
#include <vector>

namespace {

constexpr long wav_header_size = 44;

// Low byte first, as WAV requires whatever the host's byte order: 0x1234 goes out as 34 12.
void put16(std::FILE* f, uint16_t v) {
    std::fputc(v & 0xFF, f);
    std::fputc(v >> 8, f);
}
void put32(std::FILE* f, uint32_t v) {
    put16(f, uint16_t(v & 0xFFFF));
    put16(f, uint16_t(v >> 16));
}

}  // namespace

bool write_png(const std::string& path, const uint32_t* frame, int width, int height) {
    const std::string tmp = path + ".tmp";
    const size_t pixels = size_t(width) * size_t(height);
    std::vector<uint8_t> rgb(pixels * 3);
    for (size_t i = 0; i < pixels; ++i) {
        // The top byte is dropped: 0x00112233 becomes 11 22 33.
        rgb[3 * i] = uint8_t(frame[i] >> 16);
        rgb[3 * i + 1] = uint8_t(frame[i] >> 8);
        rgb[3 * i + 2] = uint8_t(frame[i]);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng the rows are packed without padding, as in rgb.
    bool ok = png_image_write_to_file(&image, tmp.c_str(), 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    std::error_code ec;
    if (ok) std::filesystem::rename(tmp, path, ec);
    if (!ok || ec) std::filesystem::remove(tmp, ec);
    return ok && !ec;
}

bool WavFile::open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "wb");
    // The frames go after the header's place.
    if (file_) std::fseek(file_, wav_header_size, SEEK_SET);
    return file_ != nullptr;
}

void WavFile::append(const int16_t* stereo_frames, int frames) {
    if (!file_) return;
    std::fwrite(stereo_frames, sizeof(int16_t), size_t(2 * frames), file_);
    frames_ += uint64_t(frames);
}

void WavFile::close(int rate) {
    if (!file_) return;
    const uint32_t data = uint32_t(frames_ * 4);
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite("RIFF", 1, 4, file_);
    // The RIFF size leaves out the file's first 8 bytes: 1000 frames make 4000 data bytes and 4036
    // here.
    put32(file_, uint32_t(wav_header_size - 8) + data);
    std::fwrite("WAVEfmt ", 1, 8, file_);
    put32(file_, 16);      // the format chunk's size
    put16(file_, 1);       // PCM
    put16(file_, 2);       // channels
    put32(file_, uint32_t(rate));
    put32(file_, uint32_t(rate) * 4);  // bytes per second
    put16(file_, 4);       // bytes per frame
    put16(file_, 16);      // bits per sample
    std::fwrite("data", 1, 4, file_);
    put32(file_, data);
    std::fclose(file_);
    file_ = nullptr;
}
