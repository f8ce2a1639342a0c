// The archive reader on archives laid out by hand: lookup, the layout's
// offsets, and every malformed archive it must refuse.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/archive.h"
#include "issue/pack/packer.h"
#include "test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

struct RawEntry {
    std::string name;  // up to 13 bytes; exactly 13 leaves no NUL
    uint32_t distance;
    uint32_t stored;
    uint32_t unpacked;
    uint16_t method;
};

// An archive whose file is `body` followed by the directory and the trailer;
// distances are counted from the end of the whole file.
Bytes layout(Bytes body, const std::vector<RawEntry>& entries, int32_t count) {
    const size_t dir = body.size();
    body.resize(dir + archive_entry_size * entries.size() + archive_trailer_size, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        const RawEntry& e = entries[i];
        const size_t at = body.size() - archive_trailer_size - archive_entry_size * (i + 1);
        std::memcpy(&body[at], e.name.data(), std::min<size_t>(e.name.size(), archive_name_field_size));
        put32(body, at + 13, e.distance);
        put32(body, at + 17, e.stored);
        put32(body, at + 21, e.unpacked);
        body[at + 25] = static_cast<uint8_t>(e.method);
        body[at + 26] = static_cast<uint8_t>(e.method >> 8);
    }
    put32(body, body.size() - 4, static_cast<uint32_t>(count));
    return body;
}

// The archive's size given its body and number of directory entries.
uint32_t file_size(size_t body, size_t entries) {
    return static_cast<uint32_t>(body + archive_entry_size * entries + archive_trailer_size);
}

class Archive : public ::testing::Test {
protected:
    void use(const Bytes& file) {
        write_bytes(path_, file);
        archive_name = name_.c_str();
    }
    void TearDown() override { archive_free_entry(); }

    TempDir dir_;
    std::string path_ = dir_.file("quorbin4.dat");
    std::string name_ = path_;
};

TEST_F(Archive, WorkedExampleOffsets) {
    // S = 1,000,000 with five entries: entry 0 at 999,959, entry 4 at 999,851;
    // distance 1,000,000 is offset 0, distance 600,000 offset 400,000.
    const uint32_t S = 1000000;
    Bytes body(S - 5 * archive_entry_size - archive_trailer_size, 0);
    std::memcpy(&body[0], "first", 5);
    std::memcpy(&body[400000], "second", 6);
    Bytes file = layout(body,
                        {{"a.dat", 1000000, 5, 5, 0},
                         {"b.dat", 600000, 6, 6, 0},
                         {"c.dat", 10, 0, 0, 0},
                         {"d.dat", 10, 0, 0, 0},
                         {"e.dat", 1000000, 1, 1, 0}},
                        5);
    ASSERT_EQ(file.size(), S);
    ASSERT_EQ(std::string(reinterpret_cast<char*>(&file[999959]), 5), "a.dat");
    ASSERT_EQ(std::string(reinterpret_cast<char*>(&file[999851]), 5), "e.dat");
    use(file);
    ASSERT_TRUE(archive_load("a.dat")) << archive_error_message();
    EXPECT_EQ(Bytes(loaded_entry, loaded_entry + loaded_entry_size), Bytes({'f', 'i', 'r', 's', 't'}));
    ASSERT_TRUE(archive_load("b.dat")) << archive_error_message();
    EXPECT_EQ(Bytes(loaded_entry, loaded_entry + loaded_entry_size), Bytes({'s', 'e', 'c', 'o', 'n', 'd'}));
    EXPECT_EQ(archive_trailer.entry_count, 5);
}

TEST_F(Archive, LookupIsExactAndTheEntryNearerTheEndWins) {
    // Three entries; entry 0 and entry 2 share a name, entry 0 is the one next
    // to the trailer.
    Bytes body = {'n', 'e', 'a', 'r', 'f', 'a', 'r', 'x'};
    const uint32_t S = file_size(body.size(), 3);
    use(layout(body, {{"title.dat", S, 4, 4, 0}, {"other.dat", S - 7, 1, 1, 0}, {"title.dat", S - 4, 3, 3, 0}}, 3));
    ASSERT_TRUE(archive_load("title.dat")) << archive_error_message();
    EXPECT_EQ(Bytes(loaded_entry, loaded_entry + loaded_entry_size), Bytes({'n', 'e', 'a', 'r'}));
    EXPECT_FALSE(archive_load("TITLE.DAT"));
    EXPECT_EQ(archive_error, ArchiveError::not_found);
    EXPECT_FALSE(archive_load("title.da"));
    EXPECT_FALSE(archive_load("title.dat "));
    EXPECT_TRUE(archive_load("other.dat"));
}

TEST_F(Archive, EachLoadReplacesTheLastAndAFailedLoadLeavesNone) {
    const Bytes body = {1, 2, 3};
    const uint32_t S = file_size(body.size(), 1);
    use(layout(body, {{"x.dat", S, 3, 3, 0}}, 1));
    ASSERT_TRUE(archive_load("x.dat"));
    EXPECT_NE(loaded_entry, nullptr);
    EXPECT_EQ(loaded_entry_size, 3u);
    EXPECT_FALSE(archive_load("y.dat"));
    EXPECT_EQ(loaded_entry, nullptr);
    EXPECT_EQ(loaded_entry_size, 0u);
}

TEST_F(Archive, EveryMethodLoadsAndAnEmptyEntryLoadsEmpty) {
    const Bytes data = random_bytes(3000, 9);
    Bytes text(4000, 'a');
    for (size_t i = 0; i < text.size(); i += 7) text[i] = 'b';
    std::vector<PackInput> inputs = {
        {"stored.bin", 0, data}, {"lzss.txt", 1, text}, {"lzari.txt", 2, text}, {"empty1", 1, {}}, {"empty2", 2, {}}};
    std::string error;
    ASSERT_TRUE(write_archive(path_, inputs, error)) << error;
    archive_name = name_.c_str();
    for (const PackInput& in : inputs) {
        ASSERT_TRUE(archive_load(in.name.c_str())) << archive_error_message();
        EXPECT_EQ(Bytes(loaded_entry, loaded_entry + loaded_entry_size), in.data) << in.name;
        EXPECT_NE(loaded_entry, nullptr) << in.name;
    }
}

struct BadArchive {
    const char* what;
    Bytes file;
    ArchiveError expected;
};

std::vector<BadArchive> bad_archives() {
    std::vector<BadArchive> v;
    const Bytes body = {'a', 'b', 'c', 'd', 'e', 'f'};
    const uint32_t S1 = file_size(body.size(), 1);
    auto one = [&](RawEntry e, int32_t count = 1) { return layout(body, {e}, count); };

    v.push_back({"empty file", {}, ArchiveError::too_short});
    v.push_back({"shorter than the trailer", Bytes(13, 0), ArchiveError::too_short});
    v.push_back({"no entries", layout({}, {}, 0), ArchiveError::not_found});
    v.push_back({"negative count", one({"t.dat", S1, 6, 6, 0}, -1), ArchiveError::bad_count});
    v.push_back({"most negative count", one({"t.dat", S1, 6, 6, 0}, INT32_MIN), ArchiveError::bad_count});
    v.push_back({"count larger than the file holds", one({"t.dat", S1, 6, 6, 0}, 2), ArchiveError::bad_count});
    v.push_back({"huge count", one({"t.dat", S1, 6, 6, 0}, INT32_MAX), ArchiveError::bad_count});
    v.push_back({"name without its NUL", one({"abcdefghijklm", S1, 6, 6, 0}), ArchiveError::bad_name});
    v.push_back({"distance past the start", one({"t.dat", S1 + 1, 6, 6, 0}), ArchiveError::outside_file});
    v.push_back({"data past the end", one({"t.dat", 20, 21, 21, 0}), ArchiveError::outside_file});
    v.push_back({"huge distance", one({"t.dat", UINT32_MAX, 6, 6, 0}), ArchiveError::outside_file});
    v.push_back({"stored larger than unpacked", one({"t.dat", S1, 6, 5, 0}), ArchiveError::size_mismatch});
    v.push_back({"stored smaller than unpacked", one({"t.dat", S1, 5, 6, 0}), ArchiveError::size_mismatch});
    v.push_back({"unknown method", one({"t.dat", S1, 6, 6, 3}), ArchiveError::unknown_method});
    v.push_back({"method 0x100", one({"t.dat", S1, 6, 6, 0x100}), ArchiveError::unknown_method});

    // Compressed entries: an LZSS stream of four literals "abcd" (flag 0x0F).
    const Bytes lzss = {0x0F, 'a', 'b', 'c', 'd'};
    const uint32_t S2 = file_size(lzss.size(), 1);
    v.push_back({"LZSS stream cut short", layout(lzss, {{"t.dat", S2, 5, 6, 1}}, 1), ArchiveError::stream_short});
    v.push_back({"LZSS stream yields too much", layout(lzss, {{"t.dat", S2, 5, 3, 1}}, 1),
                 ArchiveError::stream_overrun});
    v.push_back({"huge unpacked size", layout(lzss, {{"t.dat", S2, 5, 0x7FFFFFFF, 1}}, 1), ArchiveError::stream_short});
    v.push_back({"largest unpacked size", layout(lzss, {{"t.dat", S2, 5, UINT32_MAX, 1}}, 1), ArchiveError::stream_short});

    const Bytes text = {'h', 'e', 'l', 'l', 'o', ' ', 'h', 'e', 'l', 'l', 'o', ' ', 'h', 'e', 'l', 'l', 'o'};
    const Bytes lzari = lzari_encode(text);
    const uint32_t S3 = file_size(lzari.size(), 1);
    const uint32_t n3 = static_cast<uint32_t>(lzari.size());
    v.push_back({"LZARI header differs from the unpacked size", layout(lzari, {{"t.dat", S3, n3, 16, 2}}, 1),
                 ArchiveError::length_mismatch});
    v.push_back({"LZARI entry claims 4 GB", layout(lzari, {{"t.dat", S3, n3, UINT32_MAX, 2}}, 1),
                 ArchiveError::length_mismatch});
    v.push_back({"LZARI header cut short", layout(lzari, {{"t.dat", S3, 3, 17, 2}}, 1), ArchiveError::stream_short});
    Bytes long_text = random_bytes(5000, 1);
    Bytes long_lzari = lzari_encode(long_text);
    const uint32_t S4 = file_size(long_lzari.size(), 1);
    v.push_back({"LZARI stream cut short", layout(long_lzari, {{"t.dat", S4, 100, 5000, 2}}, 1),
                 ArchiveError::stream_short});
    return v;
}

TEST_F(Archive, MalformedArchivesAreRefusedWithAReason) {
    for (const BadArchive& bad : bad_archives()) {
        use(bad.file);
        EXPECT_FALSE(archive_load("t.dat")) << bad.what;
        EXPECT_EQ(archive_error, bad.expected) << bad.what << ": " << archive_error_message();
        EXPECT_EQ(loaded_entry, nullptr) << bad.what;
        const std::string message = archive_error_message();
        EXPECT_NE(message.find(path_), std::string::npos) << bad.what << ": " << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << bad.what;
    }
}

// One flag byte and eight 18-byte references: the most 17 LZSS bytes yield.
// That many loads; one byte more is refused before anything is reserved.
TEST_F(Archive, AnLzssEntryMayClaimNoMoreThanItsStreamCanYield) {
    Bytes stream = {0x00};
    for (int i = 0; i < 8; ++i) stream.insert(stream.end(), {0x00, 0x0F});
    const uint32_t S = file_size(stream.size(), 1);
    use(layout(stream, {{"t.dat", S, 17, 144, 1}}, 1));
    ASSERT_TRUE(archive_load("t.dat")) << archive_error_message();
    EXPECT_EQ(loaded_entry_size, 144u);

    use(layout(stream, {{"t.dat", S, 17, 145, 1}}, 1));
    EXPECT_FALSE(archive_load("t.dat"));
    EXPECT_EQ(archive_error, ArchiveError::stream_short);
    EXPECT_NE(archive_error_message().find("17 stored bytes yield at most 144, entry 145"), std::string::npos)
        << archive_error_message();
}

TEST_F(Archive, MissingAndUnreadableArchives) {
    archive_name = name_.c_str();
    EXPECT_FALSE(archive_load("title.dat"));
    EXPECT_EQ(archive_error, ArchiveError::cannot_open);
    EXPECT_NE(archive_error_message().find("quorbin4.dat: cannot open"), std::string::npos) << archive_error_message();

    std::filesystem::create_directory(path_);  // a directory opens but cannot be read
    EXPECT_FALSE(archive_load("title.dat"));
    EXPECT_NE(archive_error, ArchiveError::none);
}

TEST_F(Archive, MessagesNameTheEntry) {
    const Bytes body = {1};
    use(layout(body, {{"x.dat", file_size(1, 1), 1, 1, 0}}, 1));
    EXPECT_FALSE(archive_load("panel.dat"));
    EXPECT_EQ(archive_error_message(), path_ + ": entry \"panel.dat\": not found");
}

TEST_F(Archive, DirectoryListsEntryZeroFirst) {
    std::string error;
    ASSERT_TRUE(write_archive(path_, {{"one", 0, {1}}, {"two", 1, {2, 2}}, {"three", 2, {3, 3, 3}}}, error));
    archive_name = name_.c_str();
    std::vector<ArchiveEntry> entries;
    ASSERT_TRUE(archive_read_directory(entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_STREQ(entries[0].name, "one");
    EXPECT_STREQ(entries[2].name, "three");
    EXPECT_EQ(entries[1].method, method_lzss);
    EXPECT_EQ(entries[2].unpacked_size, 3u);
}

}  // namespace
