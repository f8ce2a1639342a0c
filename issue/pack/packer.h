// The archive packer: LZSS and LZARI encoders and the archive writer.
//
// Every encoder output is decoded again through the engine's own decoders
// before it is used, so an archive that the packer writes always reads back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// LZSS with a 4,096-byte ring (first write index 4078, ring filled with
// blanks), look-ahead 18, threshold 2.
std::vector<uint8_t> lzss_encode(const std::vector<uint8_t>& in);

// LZARI with a 4,096-byte ring (first write index 4036), look-ahead 60,
// threshold 2; the stream begins with its length, big-endian.
std::vector<uint8_t> lzari_encode(const std::vector<uint8_t>& in);

// The entry's stored data for `method` (0 stored, 1 LZSS, 2 LZARI).
std::vector<uint8_t> encode_entry(uint16_t method, const std::vector<uint8_t>& in);

// True when `stored` decodes by `method` through the engine's decoders to
// exactly `original`.
bool decodes_to(uint16_t method, const std::vector<uint8_t>& stored, const std::vector<uint8_t>& original);

struct PackInput {
    std::string name;           // entry name: at most 12 characters
    int method;                 // 0, 1, 2, or -1 for whichever stores it smallest
    std::vector<uint8_t> data;  // the entry's bytes
};

// Writes `bytes` to `path` under a temporary name and renames it, so a
// failure leaves neither file behind. False with a one-line reason in `error`.
bool write_file_atomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

// Writes an archive holding `inputs`, the first as directory entry 0. The file
// is written under a temporary name and renamed, so a failure leaves nothing
// behind. False with a one-line reason in `error` on failure.
bool write_archive(const std::string& path, const std::vector<PackInput>& inputs, std::string& error);
