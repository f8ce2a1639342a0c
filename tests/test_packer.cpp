// The quorbin-pack command, and the stand-in archive that the build packs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "engine/archive.h"
#include "issue/gen/stand_in.h"
#include "test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct PackRun {
    int code;
    std::string out;
    std::string err;
};

PackRun pack(const TempDir& dir, const std::string& args) {
    const std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
    const std::string command = "cd '" + dir.path().string() + "' && '" + QUORBIN_PACK + "' " + args + " >'" + out +
                                "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    const Bytes o = read_bytes(out), e = read_bytes(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(o.begin(), o.end()),
            std::string(e.begin(), e.end())};
}

TEST(PackCommand, CreateListExtract) {
    TempDir dir;
    const Bytes noise = random_bytes(10000, 4);
    const Bytes blanks(20000, ' ');
    Bytes text;
    for (int i = 0; i < 300; ++i)
        for (char c : std::string("Witajcie w czwartym numerze! ")) text.push_back(static_cast<uint8_t>(c));
    write_bytes(dir.file("noise.bin"), noise);
    write_bytes(dir.file("blanks.txt"), blanks);
    write_bytes(dir.file("text.txt"), text);
    std::filesystem::create_directory(dir.file("sub"));
    write_bytes(dir.file("sub/deep.dat"), {9, 8, 7});

    PackRun r = pack(dir, "create a.dat noise.bin -1 blanks.txt -2 text.txt -0 sub/deep.dat");
    ASSERT_EQ(r.code, 0) << r.err;
    r = pack(dir, "list a.dat");
    ASSERT_EQ(r.code, 0) << r.err;

    // NAME METHOD STORED UNPACKED DISTANCE, entry 0 first; the unmarked file
    // got the method that stores it smallest (random bytes: stored).
    std::istringstream lines(r.out);
    struct Row {
        std::string name;
        unsigned method, stored, unpacked, distance;
    };
    std::vector<Row> rows;
    Row row;
    while (lines >> row.name >> row.method >> row.stored >> row.unpacked >> row.distance) rows.push_back(row);
    ASSERT_EQ(rows.size(), 4u) << r.out;
    EXPECT_EQ(rows[0].name, "noise.bin");
    EXPECT_EQ(rows[0].method, 0u);
    EXPECT_EQ(rows[1].name, "blanks.txt");
    EXPECT_EQ(rows[1].method, 1u);
    EXPECT_EQ(rows[2].method, 2u);
    EXPECT_EQ(rows[3].name, "deep.dat");
    EXPECT_EQ(rows[3].unpacked, 3u);
    EXPECT_EQ(rows[0].distance, std::filesystem::file_size(dir.file("a.dat")));  // the first data begin the file
    EXPECT_LT(rows[1].stored, rows[1].unpacked / 5);

    for (auto [name, original] : {std::pair{"noise.bin", noise}, {"blanks.txt", blanks}, {"text.txt", text}}) {
        r = pack(dir, std::string("extract a.dat ") + name + " out.bin");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(read_bytes(dir.file("out.bin")), original) << name;
    }
}

TEST(PackCommand, FailuresSayWhyInOneLineAndLeaveNothingBehind) {
    TempDir dir;
    write_bytes(dir.file("ok.bin"), {1, 2, 3});
    write_bytes(dir.file("long-name-of-a-file.bin"), {1});
    write_bytes(dir.file("junk.dat"), random_bytes(100, 2));
    ASSERT_EQ(pack(dir, "create good.dat ok.bin").code, 0);
    struct Case {
        const char* args;
        const char* left_out;  // a file that must not exist afterwards
    };
    const Case cases[] = {
        {"create a.dat missing.bin", "a.dat"},
        {"create a.dat ok.bin long-name-of-a-file.bin", "a.dat"},
        {"create a.dat -3 ok.bin", "a.dat"},
        {"create a.dat .", "a.dat"},
        {"create nodir/a.dat ok.bin", "nodir/a.dat.tmp"},
        {"list missing.dat", ""},
        {"list junk.dat", ""},
        {"extract good.dat nothere.bin out.bin", "out.bin"},
        {"extract missing.dat ok.bin out.bin", "out.bin"},
        {"extract good.dat ok.bin nodir/out.bin", "nodir/out.bin.tmp"},
        {"frobnicate", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        PackRun r = pack(dir, c.args);
        EXPECT_NE(r.code, 0) << c.args;
        EXPECT_FALSE(r.err.empty()) << c.args;
        if (!r.err.empty() && r.err.rfind("usage:", 0) != 0) {
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.args << ": " << r.err;
        }
        if (*c.left_out) {
            EXPECT_FALSE(std::filesystem::exists(dir.file(c.left_out))) << c.args;
        }
    }
    EXPECT_NE(pack(dir, "extract good.dat nothere.bin out.bin").err.find("nothere.bin"), std::string::npos);
}

TEST(StandInArchive, HoldsTheFiveEntriesInEveryMethod) {
    const std::string path = std::string(QUORBIN_BUILD_DIR) + "/quorbin4.dat";
    archive_name = path.c_str();
    std::vector<ArchiveEntry> entries;
    ASSERT_TRUE(archive_read_directory(entries)) << archive_error_message();
    bool method_seen[3] = {};
    for (const ArchiveEntry& e : entries)
        if (e.method < 3) method_seen[e.method] = true;
    EXPECT_TRUE(method_seen[0] && method_seen[1] && method_seen[2]);

    struct Expected {
        const char* name;
        Bytes bytes;
    };
    const Expected expected[] = {
        {"mod01.xm", make_tune(0)},
        {"mod02.xm", make_tune(1)},
        {"title.dat", make_title_picture()},
        {"panel.dat", make_panel_picture()},
        {"fontdata.dat", make_font_picture()},
    };
    for (const Expected& e : expected) {
        ASSERT_TRUE(archive_load(e.name)) << archive_error_message();
        EXPECT_TRUE(Bytes(loaded_entry, loaded_entry + loaded_entry_size) == e.bytes) << e.name;
    }
    ASSERT_TRUE(archive_load("title.dat"));
    EXPECT_EQ(loaded_entry_size, 307200u);
    ASSERT_TRUE(archive_load("panel.dat"));
    EXPECT_EQ(loaded_entry_size, 307200u);
    ASSERT_TRUE(archive_load("fontdata.dat"));
    EXPECT_EQ(loaded_entry_size, 64000u);
    archive_free_entry();
}

}  // namespace
