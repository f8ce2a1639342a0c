// The files a headless run leaves besides its log: the screen as PNG, the
// sound as WAV.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Writes a `width` x `height` frame (0x00RRGGBB, row-major) as an RGB PNG at
// `path`; false when it could not. The picture goes to a temporary file first,
// so that a failed write leaves no half picture under the name.
bool write_png(const std::string& path, const uint32_t* frame, int width, int height);

// A 16-bit stereo WAV file written as the frames come; its header, which
// holds their number, is written when it is closed.
class WavFile {
public:
    // False when the file cannot be written.
    bool open(const std::string& path);
    bool is_open() const { return file_ != nullptr; }
    void append(const int16_t* stereo_frames, int frames);
    // Writes the header for the frames appended, played at `rate`, and closes the file.
    void close(int rate);

private:
    std::FILE* file_ = nullptr;
    uint64_t frames_ = 0;
};
