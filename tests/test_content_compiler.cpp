// The content compiler: pages of placed lines, and the faults it refuses
// with a message naming the file and line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

struct Compiled {
    int code;
    std::string err, cpp, header;
};

Compiled compile_pages(const TempDir& dir) {
    const std::string command = std::string("'") + QUORBIN_CONTENT + "' pages '" + dir.file("out.cpp") + "' '" +
                                dir.file("out.h") + "' '" + dir.file("pages") + "' 2>'" + dir.file("err.txt") + "'";
    const int status = std::system(command.c_str());
    auto text = [](const std::string& path) {
        const std::vector<uint8_t> b = read_bytes(path);
        return std::string(b.begin(), b.end());
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text(dir.file("err.txt")), text(dir.file("out.cpp")),
            text(dir.file("out.h"))};
}

void page(const TempDir& dir, const std::string& name, const std::string& text) {
    std::filesystem::create_directories(dir.file("pages"));
    write_bytes(dir.file("pages/" + name), std::vector<uint8_t>(text.begin(), text.end()));
}

TEST(ContentCompiler, PagesBecomeMazoviaLinesInTheirPlaces) {
    TempDir dir;
    page(dir, "news_page.txt",
         "# a comment\nscreen\n10 120 140|News$\n10 140 255|Zażółć gęślą jaźń   $\nscreen\n"
         "200 380 1|cut$ here$\n");
    Compiled c = compile_pages(dir);
    ASSERT_EQ(c.code, 0) << c.err;
    EXPECT_NE(c.header.find("extern const ContentPage content_news_page;"), std::string::npos);
    EXPECT_NE(c.cpp.find("{\"News$\", 10, 120, 140}"), std::string::npos) << c.cpp;
    // Polish letters in Mazovia, trailing blanks kept, a '$' inside kept as text.
    EXPECT_NE(c.cpp.find("\"Za\\247\\242\\222\\215 g\\221\\236l\\206 ja\\246\\244   $\""), std::string::npos) << c.cpp;
    EXPECT_NE(c.cpp.find("{\"cut$ here$\", 200, 380, 1}"), std::string::npos) << c.cpp;
    EXPECT_NE(c.cpp.find("content_news_page = {news_page_screens, 2}"), std::string::npos);
}

TEST(ContentCompiler, PagesNumberedFromOneAreGatheredInNumberOrder) {
    TempDir dir;
    for (const char* name : {"chart_10.txt", "chart_2.txt", "chart_1.txt", "chart_3.txt", "chart_4.txt", "chart_5.txt",
                             "chart_6.txt", "chart_7.txt", "chart_8.txt", "chart_9.txt", "year_1997.txt"})
        page(dir, name, "screen\n10 120 140|x$\n");
    Compiled c = compile_pages(dir);
    ASSERT_EQ(c.code, 0) << c.err;
    EXPECT_NE(c.header.find("extern const ContentPage* const content_charts[10];"), std::string::npos) << c.header;
    // Page 10 last, though its file name sorts before page 2's.
    EXPECT_NE(c.cpp.find("content_charts[10] = {\n    &content_chart_1,\n    &content_chart_2,\n"), std::string::npos)
        << c.cpp;
    EXPECT_NE(c.cpp.find("    &content_chart_9,\n    &content_chart_10,\n};"), std::string::npos) << c.cpp;
    // A number that does not start a series names a page of its own.
    EXPECT_EQ(c.header.find("content_years"), std::string::npos) << c.header;
}

TEST(ContentCompiler, ASeriesWithAPageMissingOrTwiceIsRefused) {
    struct Case {
        const char* what;
        std::vector<const char*> files;
        const char* message;
    };
    const Case cases[] = {
        {"a gap", {"chart_1.txt", "chart_3.txt"}, "chart_N.txt: no page 2 of the 3"},
        {"one number twice", {"chart_1.txt", "chart_01.txt"}, "page 1 of chart twice"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        for (const char* name : c.files) page(dir, name, "screen\n10 120 140|x$\n");
        Compiled r = compile_pages(dir);
        EXPECT_NE(r.code, 0) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.cpp"))) << c.what;
    }
}

TEST(ContentCompiler, FaultsNameTheFileAndLine) {
    struct Case {
        const char* what;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"no closing dollar", "screen\n10 120 140|News\n", "bad.txt:2: the line does not end with '$'"},
        {"a character without a code", "screen\n10 120 140|5 €$\n", "bad.txt:2: character U+20AC has no Mazovia"},
        {"no place", "screen\nNews$\n", "bad.txt:2: a line is"},
        {"off the screen", "screen\n10 480 140|News$\n", "bad.txt:2: a place or colour off the screen"},
        {"line before a screen", "10 120 140|News$\n", "bad.txt:1: a line before the first screen"},
        {"empty screen", "screen\nscreen\n10 120 140|x$\n", "bad.txt: screen 1 has no line"},
        {"not UTF-8", "screen\n10 120 140|\xff$\n", "bad.txt:2: not UTF-8"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        page(dir, "bad.txt", c.text);
        Compiled r = compile_pages(dir);
        EXPECT_NE(r.code, 0) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.cpp"))) << c.what;
    }
}

}  // namespace
