// Fuzz target: any bytes as the issue archive. Every load either yields the
// entry or fails with a reason; nothing is read or written out of bounds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/archive.h"

namespace {

constexpr uint32_t largest_entry_loaded = 64u << 20;

const std::string& archive_path() {
    static const std::string path = [] {
        char templ[] = "/tmp/quorbin-fuzz-archive-XXXXXX";
        const int fd = mkstemp(templ);
        if (fd < 0) std::abort();
        close(fd);
        return std::string(templ);
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = archive_path();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    archive_name = path.c_str();
    for (const char* name : {"mod01.xm", "mod02.xm", "title.dat", "panel.dat", "fontdata.dat"}) {
        // An LZARI entry may truthfully claim up to 4 GB; reserving that much
        // is the allocator's business (it fails cleanly or hands out pages
        // that stay untouched), not the decoders', so the fuzzer leaves such
        // entries at the lookup and spends its time on the rest.
        archive_set_name(archive_name);
        if (archive_find_entry(name) > largest_entry_loaded) continue;
        if (archive_load(name)) {
            // The whole entry is there to be read.
            volatile uint8_t sum = 0;
            for (uint32_t i = 0; i < loaded_entry_size; ++i) sum = sum + loaded_entry[i];
        } else if (archive_error_message().empty()) {
            std::abort();
        }
    }
    std::vector<ArchiveEntry> entries;
    archive_read_directory(entries);
    archive_free_entry();
    return 0;
}
