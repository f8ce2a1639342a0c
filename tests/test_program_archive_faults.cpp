// The real program on damaged archives: each fault ends it before a tune file
// is written, with one line naming the archive and what is wrong, and exit
// code 3; two entries of one name are no fault.
#include <algorithm>
#include <cstring>
#include <functional>

#include "program_run.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Directory entry i of an archive (entry 0 next to the trailer).
size_t entry_at(const Bytes& a, int i) { return a.size() - archive_trailer_size - archive_entry_size * size_t(i + 1); }

// Numbers are stored low byte first: 0x7FFFFFFF becomes FF FF FF 7F. get32 reads them back in the
// same order.
void put32(Bytes& a, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) a[at + size_t(k)] = uint8_t(v >> (8 * k));
}
uint32_t get32(const Bytes& a, size_t at) {
    return uint32_t(a[at]) | uint32_t(a[at + 1]) << 8 | uint32_t(a[at + 2]) << 16 | uint32_t(a[at + 3]) << 24;
}

class ArchiveFaults : public ProgramTest {};

TEST_F(ArchiveFaults, EachFaultEndsTheProgramBeforeAnyFileIsWritten) {
    const Bytes good = read_bytes(std::string(QUORBIN_BUILD_DIR) + "/quorbin4.dat");
    // The offsets below are counted back from the end of the file, so a missing or tiny archive
    // must stop the test here, before they wrap around.
    ASSERT_GT(good.size(), 1000u);
    // The stand-in archive's directory: 0 mod01.xm (LZARI), 1 mod02.xm (stored),
    // 2 title.dat (LZSS), 3 panel.dat (LZARI), 4 fontdata.dat (LZSS).
    auto field = [&](int entry, int offset) { return entry_at(good, entry) + size_t(offset); };
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* message;
    };
    // Each case changes one thing, so that the message can be tied to it. The two entry counts
    // test both bounds: 0xFFFFFFFF is -1 as a signed number, and 0x7FFFFFFF is the largest
    // positive one.
    const Case cases[] = {
        {"shorter than its trailer", [](Bytes& a) { a.resize(13); }, "too short"},
        {"negative entry count", [](Bytes& a) { put32(a, a.size() - 4, 0xFFFFFFFFu); }, "bad entry count"},
        {"entry count larger than the file holds", [](Bytes& a) { put32(a, a.size() - 4, 0x7FFFFFFFu); },
         "bad entry count"},
        {"data outside the file", [&](Bytes& a) { put32(a, field(0, 13), uint32_t(a.size() + 1)); },
         "entry \"mod01.xm\": data outside the file"},
        {"stored larger than unpacked", [&](Bytes& a) { put32(a, field(1, 21), get32(a, field(1, 21)) - 1); },
         "entry \"mod02.xm\": stored size differs from unpacked size"},
        {"unknown method", [&](Bytes& a) { a[field(0, 25)] = 7; }, "entry \"mod01.xm\": unknown method"},
        {"LZSS stream cut short", [&](Bytes& a) { put32(a, field(2, 17), get32(a, field(2, 17)) - 100); },
         "entry \"title.dat\": compressed data cut short"},
        {"LZARI stream cut short", [&](Bytes& a) { put32(a, field(3, 17), get32(a, field(3, 17)) - 100); },
         "entry \"panel.dat\": compressed data cut short"},
        {"an LZSS entry that claims 4 GB", [&](Bytes& a) { put32(a, field(2, 21), 0xFFFFFFFFu); },
         "entry \"title.dat\": compressed data cut short"},
        {"LZARI length header differs", [&](Bytes& a) { put32(a, field(3, 21), get32(a, field(3, 21)) + 1); },
         "entry \"panel.dat\": length header differs from the unpacked size"},
        {"name without its NUL", [&](Bytes& a) { std::memset(&a[field(0, 0)], 'x', 13); },
         "directory entry name not terminated"},
        {"a stream yielding too much", [&](Bytes& a) { put32(a, field(4, 21), get32(a, field(4, 21)) - 1000); },
         "entry \"fontdata.dat\""},
    };
    for (const Case& c : cases) {
        // Each case starts from a new copy, so damage does not add up from one to the next.
        Bytes damaged = good;
        c.damage(damaged);
        write_bytes(dir_.file("quorbin4.dat"), damaged);
        ProgramRun r = run("wait\npress Esc\n");
        EXPECT_EQ(r.exit_code, 3) << c.what << ": " << r.err;
        // Together these checks pin the form of the message: program name first, then the archive,
        // then the fault, all on one line.
        EXPECT_EQ(r.err.rfind("quorbin: ", 0), 0u) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find("quorbin4.dat: "), std::string::npos) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
        EXPECT_EQ(r.find("create"), -1) << c.what;
        EXPECT_TRUE(r.files_left.empty()) << c.what;
    }
}

TEST_F(ArchiveFaults, OfTwoEntriesOfOneNameTheOneNearerTheEndIsRead) {
    std::vector<PackInput> inputs = stand_in_inputs();
    // A broken title.dat further from the end than the good one: never read.
    inputs.push_back({"title.dat", 0, Bytes(10, 0)});
    use_archive(inputs);
    ProgramRun r = run("wait\npress Esc\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.files_left.empty());
}

}  // namespace
