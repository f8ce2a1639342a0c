// Reading a whole file for the command-line tools.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The file's bytes in `out`; false when it cannot be opened or read.
inline bool read_file(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
