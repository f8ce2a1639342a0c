// quorbin-pack: builds, lists and extracts issue archives.
//
//   quorbin-pack create ARCHIVE [-0|-1|-2] FILE...
//   quorbin-pack list ARCHIVE
//   quorbin-pack extract ARCHIVE NAME OUT
//
// Listing and extracting go through the reader's own code, so what they show
// is what the magazine sees.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/archive.h"
#include "issue/pack/packer.h"
#include "tools/read_file.h"

namespace {

// Packs files into an archive, prints an archive's directory or copies one entry out, as main
// chooses by the first argument. Reading goes through the engine's globals: archive_name must be
// set before archive_read_directory or archive_load is called, and a successful load leaves its
// result in loaded_entry and loaded_entry_size. Wrong usage returns 2, a failed operation 1.
int usage() {
    std::fprintf(stderr,
                 "usage: quorbin-pack create ARCHIVE [-0|-1|-2] FILE...\n"
                 "       quorbin-pack list ARCHIVE\n"
                 "       quorbin-pack extract ARCHIVE NAME OUT\n");
    return 2;
}

int error(const std::string& message) {
    std::fprintf(stderr, "quorbin-pack: %s\n", message.c_str());
    return 1;
}

int create(int argc, char** argv) {
    if (argc < 4) return usage();
    const std::string archive = argv[2];
    std::vector<PackInput> inputs;
    // Stays -1 until an option is met, and an option holds for the files after it: "a -1 b -2 c"
    // gives a -1, b 1 and c 2.
    int method = -1;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-0" || arg == "-1" || arg == "-2") {
            method = arg[1] - '0';
            continue;
        }
        if (!arg.empty() && arg[0] == '-') return error("unknown option " + arg);
        PackInput in;
        // Only the last part of the path is stored, so data/title.dat is packed as title.dat.
        in.name = std::filesystem::path(arg).filename().string();
        in.method = method;
        if (std::filesystem::is_directory(arg) || !read_file(arg, in.data)) return error("cannot read " + arg);
        inputs.push_back(std::move(in));
    }
    if (inputs.empty()) return usage();
    std::string message;
    if (!write_archive(archive, inputs, message)) return error(message);
    return 0;
}

int list(int argc, char** argv) {
    if (argc != 3) return usage();
    archive_name = argv[2];
    std::vector<ArchiveEntry> entries;
    if (!archive_read_directory(entries)) return error(archive_error_message());
    for (const ArchiveEntry& e : entries)
        std::printf("%s %u %u %u %u\n", e.name, unsigned(e.method), unsigned(e.stored_size), unsigned(e.unpacked_size),
                    unsigned(e.distance));
    // Output is buffered, so a failed write, as on a full disk, may show only when it is flushed.
    return std::fflush(stdout) == 0 ? 0 : error("cannot write the listing");
}

int extract(int argc, char** argv) {
    if (argc != 5) return usage();
    archive_name = argv[2];
    if (!archive_load(argv[3])) return error(archive_error_message());
    std::string message;
    // The entry's bytes are copied out of the engine's buffer into a vector, the form the writer
    // takes.
    if (!write_file_atomically(argv[4], std::vector<uint8_t>(loaded_entry, loaded_entry + loaded_entry_size), message))
        return error(message);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    if (command == "create") return create(argc, argv);
    if (command == "list") return list(argc, argv);
    if (command == "extract") return extract(argc, argv);
    return usage();
}
