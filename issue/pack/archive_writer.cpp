// The archive writer: entries' data first, then the directory (entry n-1
// down to entry 0), then the 14-byte trailer with the entry count.
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/archive.h"
#include "issue/pack/packer.h"

namespace {

// Lowest byte first, whatever the byte order of the machine.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The size must be below the field's, which leaves room for a closing zero. A zero inside the name
// would cut it short for a reader that stops there.
bool valid_name(const std::string& name) {
    return !name.empty() && name.size() < archive_name_field_size && name.find('\0') == std::string::npos;
}

}  // namespace

bool write_file_atomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    const std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        error = "cannot create " + tmp;
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the expression so that the file is closed even after a short write,
    // and a failed flush counts as an error too.
    ok = (std::fclose(f) == 0) && ok;
    std::error_code ec;
    if (ok) std::filesystem::rename(tmp, path, ec);
    if (!ok || ec) {
        error = "cannot write " + path;
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

// Builds the whole archive in memory and touches the disk only at the end, so a bad entry leaves
// an existing archive as it was.
bool write_archive(const std::string& path, const std::vector<PackInput>& inputs, std::string& error) {
    struct Packed {
        // Points into `inputs`, which outlives this list, so the original data isn't copied.
        const PackInput* input;
        uint16_t method;
        std::vector<uint8_t> stored;
        uint64_t offset;
    };
    std::vector<Packed> packed;
    std::vector<uint8_t> file;
    for (const PackInput& in : inputs) {
        if (!valid_name(in.name)) {
            error = "\"" + in.name + "\": an entry name has 1 to 12 characters";
            return false;
        }
        if (in.data.size() > std::numeric_limits<uint32_t>::max()) {
            error = in.name + ": too large for an archive entry";
            return false;
        }
        Packed p{&in, 0, {}, 0};
        if (in.method < 0) {
            // Whichever method stores it smallest; ties go to the simpler method.
            p.stored = in.data;
            for (uint16_t m : {method_lzss, method_lzari}) {
                std::vector<uint8_t> s = encode_entry(m, in.data);
                // Strictly smaller, so order decides ties: with 100 bytes plain, 100 as LZSS and
                // 99 as LZARI, LZARI is taken; at 100 each the data stays plain.
                if (s.size() < p.stored.size()) {
                    p.stored = std::move(s);
                    p.method = m;
                }
            }
        } else if (in.method <= method_lzari) {
            p.method = static_cast<uint16_t>(in.method);
            p.stored = encode_entry(p.method, in.data);
        } else {
            error = in.name + ": unknown method " + std::to_string(in.method);
            return false;
        }
        // Each entry is decoded again and compared before it is accepted, whichever way its method
        // was chosen.
        if (!decodes_to(p.method, p.stored, in.data)) {
            error = in.name + ": method " + std::to_string(p.method) + " does not decode back to its input";
            return false;
        }
        p.offset = file.size();
        file.insert(file.end(), p.stored.begin(), p.stored.end());
        packed.push_back(std::move(p));
    }
    // The final size has to be known before the directory is written, because its offsets count
    // back from the end of the file.
    const uint64_t total = file.size() + uint64_t(archive_entry_size) * packed.size() + archive_trailer_size;
    if (total > uint64_t(std::numeric_limits<int32_t>::max())) {
        error = "the archive would be larger than 2 GB";
        return false;
    }
    // Testing before the decrement lets an unsigned index run down to 0 and stop; no entries means
    // no passes.
    for (size_t i = packed.size(); i-- > 0;) {
        const Packed& p = packed[i];
        uint8_t name[archive_name_field_size] = {};
        // copy() adds no terminator; the zeroed array supplies it along with the padding.
        p.input->name.copy(reinterpret_cast<char*>(name), archive_name_field_size - 1);
        file.insert(file.end(), name, name + archive_name_field_size);
        // Distance from the end: in an archive of 1000 bytes, data at offset 300 is recorded as
        // 700.
        put32(file, static_cast<uint32_t>(total - p.offset));
        put32(file, static_cast<uint32_t>(p.stored.size()));
        put32(file, static_cast<uint32_t>(p.input->data.size()));
        file.push_back(static_cast<uint8_t>(p.method));
        file.push_back(static_cast<uint8_t>(p.method >> 8));
    }
    // Ten characters without a closing zero, which with the 4-byte count make up the 14-byte
    // trailer.
    const char tag[10] = {'Q', 'U', 'O', 'R', 'B', 'I', 'N', ' ', '#', '4'};
    file.insert(file.end(), tag, tag + sizeof tag);
    put32(file, static_cast<uint32_t>(packed.size()));
    return write_file_atomically(path, file, error);
}
