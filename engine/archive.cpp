#include "engine/archive.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/lzari.h"
#include "engine/lzss.h"

const char* archive_name = "quorbin4.dat";
char* archive_name_copy = nullptr;
ArchiveTrailer archive_trailer{};
ArchiveEntry found_entry{};
uint8_t* loaded_entry = nullptr;
uint32_t loaded_entry_size = 0;
ArchiveError archive_error = ArchiveError::none;

namespace {

// What the last failure was about, for archive_error_message().
std::string error_entry;   // the entry asked for, or empty
std::string error_detail;  // more words on the fault, or empty

bool fail(ArchiveError error, std::string detail = {}) {
    archive_error = error;
    error_detail = std::move(detail);
    return false;
}

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The archive, opened for one operation and closed when it goes out of scope.
struct ArchiveFile {
    std::FILE* f = nullptr;
    uint64_t size = 0;

    ~ArchiveFile() {
        if (f) std::fclose(f);
    }

    bool open() {
        f = std::fopen(archive_name_copy ? archive_name_copy : "", "rb");
        if (!f) return fail(ArchiveError::cannot_open, std::strerror(errno));
        if (std::fseek(f, 0, SEEK_END) != 0) return fail(ArchiveError::read_failed, std::strerror(errno));
        long end = std::ftell(f);
        if (end < 0) return fail(ArchiveError::read_failed, std::strerror(errno));
        size = static_cast<uint64_t>(end);
        return true;
    }

    // Reads `n` bytes that begin `back` bytes before the end of the file.
    bool read_from_end(uint64_t back, void* to, size_t n) {
        if (back > size) return fail(ArchiveError::outside_file);
        if (std::fseek(f, static_cast<long>(size - back), SEEK_SET) != 0)
            return fail(ArchiveError::read_failed, std::strerror(errno));
        if (n && std::fread(to, 1, n, f) != n)
            return fail(ArchiveError::read_failed, std::ferror(f) ? std::strerror(errno) : "unexpected end of file");
        return true;
    }
};

void parse_entry(const uint8_t* raw, ArchiveEntry& e) {
    std::memcpy(e.name, raw, archive_name_field_size);
    e.distance = le32(raw + 13);
    e.stored_size = le32(raw + 17);
    e.unpacked_size = le32(raw + 21);
    e.method = static_cast<uint16_t>(raw[25] | raw[26] << 8);
}

bool name_terminated(const ArchiveEntry& e) {
    return std::memchr(e.name, 0, archive_name_field_size) != nullptr;
}

// Reads the trailer and checks the entry count against the file's size.
bool read_trailer(ArchiveFile& file) {
    if (file.size < archive_trailer_size)
        return fail(ArchiveError::too_short, std::to_string(file.size) + " bytes");
    uint8_t raw[archive_trailer_size];
    if (!file.read_from_end(archive_trailer_size, raw, sizeof raw)) return false;
    std::memcpy(archive_trailer.unused, raw, 10);
    archive_trailer.entry_count = static_cast<int32_t>(le32(raw + 10));
    const int64_t count = archive_trailer.entry_count;
    const uint64_t room = (file.size - archive_trailer_size) / archive_entry_size;
    if (count < 0 || static_cast<uint64_t>(count) > room)
        return fail(ArchiveError::bad_count, std::to_string(count) + " entries in " + std::to_string(file.size) +
                                                 " bytes");
    return true;
}

bool read_directory_entry(ArchiveFile& file, int32_t i, ArchiveEntry& e) {
    uint8_t raw[archive_entry_size];
    if (!file.read_from_end(archive_trailer_size + uint64_t(archive_entry_size) * (uint64_t(i) + 1), raw, sizeof raw))
        return false;
    parse_entry(raw, e);
    if (!name_terminated(e)) return fail(ArchiveError::bad_name, "directory entry " + std::to_string(i));
    return true;
}

// The most bytes an LZSS stream of `stored` bytes can yield: each group is
// a flag byte and up to eight references of two bytes and 18 bytes each.
uint64_t lzss_most_yield(uint32_t stored) {
    const uint64_t groups = stored / 17, rest = stored % 17;
    const uint64_t tail = rest == 0 ? 0 : (rest - 1) / 2 * 18 + (rest - 1) % 2;
    return groups * 144 + tail;
}

// Checks what can be checked of a found entry before its buffer is allocated.
bool check_entry(ArchiveFile& file, const ArchiveEntry& e) {
    if (e.distance > file.size || e.stored_size > e.distance)
        return fail(ArchiveError::outside_file, std::to_string(e.stored_size) + " bytes at " +
                                                    std::to_string(e.distance) + " before the end of a " +
                                                    std::to_string(file.size) + "-byte file");
    switch (e.method) {
        case method_stored:
            if (e.stored_size != e.unpacked_size)
                return fail(ArchiveError::size_mismatch, "stored " + std::to_string(e.stored_size) +
                                                             " bytes, unpacked " + std::to_string(e.unpacked_size));
            return true;
        case method_lzss:
            // An entry that claims more than its stream can yield is refused
            // before anything is allocated for it.
            if (uint64_t(e.unpacked_size) > lzss_most_yield(e.stored_size))
                return fail(ArchiveError::stream_short,
                            std::to_string(e.stored_size) + " stored bytes yield at most " +
                                std::to_string(lzss_most_yield(e.stored_size)) + ", entry " +
                                std::to_string(e.unpacked_size));
            return true;
        case method_lzari:
            // The stream's length header must agree with the entry, so that a
            // directory entry alone cannot make the reader reserve gigabytes.
            if (e.stored_size >= 4) {
                uint8_t h[4];
                if (!file.read_from_end(e.distance, h, sizeof h)) return false;
                const uint32_t header = uint32_t(h[0]) << 24 | uint32_t(h[1]) << 16 | uint32_t(h[2]) << 8 | h[3];
                if (header != e.unpacked_size)
                    return fail(ArchiveError::length_mismatch, "header " + std::to_string(header) + ", entry " +
                                                                   std::to_string(e.unpacked_size));
            }
            return true;
        default:
            return fail(ArchiveError::unknown_method, "method " + std::to_string(e.method));
    }
}

const char* error_text(ArchiveError e) {
    switch (e) {
        case ArchiveError::none: return "no error";
        case ArchiveError::cannot_open: return "cannot open";
        case ArchiveError::read_failed: return "cannot read";
        case ArchiveError::too_short: return "too short to be an archive";
        case ArchiveError::bad_count: return "bad entry count";
        case ArchiveError::bad_name: return "directory entry name not terminated";
        case ArchiveError::not_found: return "not found";
        case ArchiveError::outside_file: return "data outside the file";
        case ArchiveError::size_mismatch: return "stored size differs from unpacked size";
        case ArchiveError::unknown_method: return "unknown method";
        case ArchiveError::no_memory: return "out of memory";
        case ArchiveError::stream_short: return "compressed data cut short";
        case ArchiveError::stream_overrun: return "compressed data yield more than the unpacked size";
        case ArchiveError::length_mismatch: return "length header differs from the unpacked size";
    }
    return "unknown error";
}

}  // namespace

void archive_set_name(const char* name) {
    std::free(archive_name_copy);
    archive_name_copy = name ? strdup(name) : nullptr;
}

uint32_t archive_find_entry(const char* name) {
    error_entry = name;
    ArchiveFile file;
    if (!file.open() || !read_trailer(file)) return 0;
    for (int32_t i = 0; i < archive_trailer.entry_count; ++i) {
        ArchiveEntry e;
        if (!read_directory_entry(file, i, e)) return 0;
        found_entry = e;
        if (std::strcmp(e.name, name) == 0) {
            if (!check_entry(file, e)) return 0;
            archive_error = ArchiveError::none;
            return e.unpacked_size;
        }
    }
    fail(ArchiveError::not_found);
    return 0;
}

bool archive_read_entry(uint8_t* buffer) {
    ArchiveFile file;
    if (!file.open()) return false;
    const ArchiveEntry& e = found_entry;
    if (!check_entry(file, e)) return false;  // the file may have changed since the lookup
    if (e.method == method_stored) return file.read_from_end(e.distance, buffer, e.stored_size);

    std::vector<uint8_t> stream(e.stored_size);
    if (!file.read_from_end(e.distance, stream.data(), stream.size())) return false;
    if (e.method == method_lzss)
        lzss_unpack(stream.data(), buffer, e.stored_size, e.unpacked_size);
    else
        lzari_unpack(stream.data(), buffer, e.stored_size, e.unpacked_size);
    switch (lz_fault) {
        case LzFault::none: break;
        case LzFault::overrun: return fail(ArchiveError::stream_overrun);
        case LzFault::cut_short: return fail(ArchiveError::stream_short);
        case LzFault::length_mismatch:
            return fail(ArchiveError::length_mismatch, "header " + std::to_string(lzari_out_length) + ", entry " +
                                                           std::to_string(e.unpacked_size));
    }
    if (lz_output_pos != e.unpacked_size)
        return fail(ArchiveError::stream_short,
                    std::to_string(lz_output_pos) + " of " + std::to_string(e.unpacked_size) + " bytes");
    return true;
}

void archive_free_entry() {
    std::free(loaded_entry);
    loaded_entry = nullptr;
    loaded_entry_size = 0;
}

bool archive_load(const char* name) {
    archive_free_entry();
    archive_set_name(archive_name);
    const uint32_t size = archive_find_entry(name);
    if (archive_error != ArchiveError::none) return false;
    // One byte more than needed, so that an empty entry still has a buffer.
    uint8_t* buffer = static_cast<uint8_t*>(std::malloc(size_t(size) + 1));
    if (!buffer) return fail(ArchiveError::no_memory, std::to_string(size) + " bytes");
    if (!archive_read_entry(buffer)) {
        std::free(buffer);
        return false;
    }
    loaded_entry = buffer;
    loaded_entry_size = size;
    archive_error = ArchiveError::none;
    return true;
}

std::string archive_error_message() {
    std::string m = archive_name_copy ? archive_name_copy : archive_name;
    m += ": ";
    const bool about_the_file = archive_error == ArchiveError::cannot_open ||
                                archive_error == ArchiveError::too_short || archive_error == ArchiveError::bad_count;
    if (!error_entry.empty() && !about_the_file)
        m += "entry \"" + error_entry + "\": ";
    m += error_text(archive_error);
    if (!error_detail.empty()) m += " (" + error_detail + ")";
    return m;
}

bool archive_read_directory(std::vector<ArchiveEntry>& entries) {
    error_entry.clear();
    entries.clear();
    archive_set_name(archive_name);
    ArchiveFile file;
    if (!file.open() || !read_trailer(file)) return false;
    for (int32_t i = 0; i < archive_trailer.entry_count; ++i) {
        ArchiveEntry e;
        if (!read_directory_entry(file, i, e)) return false;
        entries.push_back(e);
    }
    archive_error = ArchiveError::none;
    return true;
}
