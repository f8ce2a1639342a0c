// The "News" section: the news column against its layout table, and the
// page through the headless runner, each screen compared pixel for pixel
// with the screen it must be.
#include "content_pages.h"
#include "screen_helpers.h"

namespace {

using namespace section_tests;

const Json& layout() { return layout_table("news")["pages"]["news_page"]; }

TEST(NewsLayout, ColumnFitsItsLayout) {
    const Json& t = layout();
    check_page("news_page", content_news_page, t);
    const std::string first = t["item_first"].s, more = t["item_more"].s;
    int lines = 0, items = 0, empty = 0;
    size_t longest = 0;
    std::map<char, int> lines_with;
    for (int s = 0; s < content_news_page.screen_count; ++s) {
        const ContentScreen& screen = content_news_page.screens[s];
        const Json& want = t["screens"][size_t(s)]["lines"];
        for (int i = 0; i < screen.count; ++i) {
            const std::string text = drawn(screen.lines[i]), at = where("news_page", s + 1, i + 1);
            ++lines;
            longest = std::max(longest, without_trailing_blanks(text).size());
            for (const auto& [c, n] : t["lines_with"].members()) lines_with[c[0]] += text.find(c[0]) != std::string::npos;
            if (without_trailing_blanks(text).empty()) {
                ++empty;
                continue;
            }
            // An item's first line, or a further line of the item before it.
            const bool opens = text.compare(0, first.size(), first) == 0;
            EXPECT_TRUE(opens || (text.compare(0, more.size(), more) == 0 && text.size() > more.size() &&
                                  text[more.size()] != ' '))
                << at << ": \"" << text << "\"";
            EXPECT_TRUE(opens || lines > 1) << at << ": the column starts inside an item";
            items += opens;
            if (size_t(i) < want.size() && want[size_t(i)].has("begins")) {
                EXPECT_EQ(opens, want[size_t(i)]["begins"].s == "item")
                    << at << (opens ? ": should go on with the item before" : ": should open an item");
            }
        }
    }
    EXPECT_EQ(lines, t["lines"].as_int());
    EXPECT_EQ(items, t["items"].as_int());
    EXPECT_EQ(empty, 1);
    EXPECT_EQ(int(longest), t["longest_line"].as_int());
    for (const auto& [c, n] : t["lines_with"].members())
        EXPECT_EQ(lines_with[c[0]], n.as_int()) << "lines holding '" << c << "'";
}

std::vector<uint32_t> news_screen(int screen) {
    return ExpectedScreen()
        .text(layout()["heading"].s, 10, 120, 140)
        .lines(content_news_page.screens[screen - 1])
        .rgb();
}

// From the start to the first screen of the news, with a shot of the main menu on "News".
const std::string to_news = "wait\npress Down\npress Down\nwait\nshot main\npress Enter\nwait\n";

class News : public SectionRun {};

TEST_F(News, ScreensInOrderWithinTheirBounds) {
    std::string script = to_news + "shot s1\npress Up\nwait\nshot up_on_1\n";
    for (int s = 2; s <= 8; ++s) script += "press Down\nwait\nshot s" + std::to_string(s) + "\n";
    script += "press Down\nwait\nshot down_on_8\npress PgUp\npress PgDn\npress Left\npress Right\npress Enter\n"
              "press F2\nwait\nshot untouched\n";
    for (int s = 7; s >= 1; --s) script += "press Up\nwait\nshot back" + std::to_string(s) + "\n";
    ProgramRun r = run(script + "press Esc\nwait\nshot left\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (int s = 1; s <= 8; ++s) {
        expect_screen(pixels("s" + std::to_string(s)), news_screen(s), "screen " + std::to_string(s));
        if (s < 8) expect_screen(pixels("back" + std::to_string(s)), news_screen(s), "Up to " + std::to_string(s));
    }
    EXPECT_EQ(presents_between(r, "s1", "up_on_1"), 0) << "Up on screen 1";
    EXPECT_EQ(presents_between(r, "s8", "down_on_8"), 0) << "Down on screen 8";
    EXPECT_EQ(presents_between(r, "down_on_8", "untouched"), 0) << "keys that redraw nothing";
    EXPECT_GE(r.count("load module01.xm", shot_at(r, "down_on_8")), 1) << "F2";
    // Back in the main menu, on "News", over a clean background.
    EXPECT_EQ(shot("left"), shot("main"));
}

TEST_F(News, HelpBringsTheColumnBackOnScreenOne) {
    ProgramRun r = run(to_news + presses("Down", 4) + "wait\nshot s5\npress F1\nwait\nshot help\npress Esc\nwait\n"
                       "shot after_help\n"
                       // Down with F1: the help page releases the keys as it starts, so the column comes
                       // back on screen 1 whichever of the two is tested first.
                       "press Down F1\nwait\nshot help_chord\npress Esc\nwait\nshot after_chord\n"
                       "press Esc\nwait\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    expect_screen(pixels("s5"), news_screen(5), "screen 5");
    EXPECT_NE(shot("help"), shot("s5"));
    EXPECT_EQ(shot("help_chord"), shot("help"));
    expect_screen(pixels("after_help"), news_screen(1), "after the help page");
    expect_screen(pixels("after_chord"), news_screen(1), "after Down with F1");
}

TEST_F(News, EscLeavesAtOnceWhateverComesWithIt) {
    // Esc with Down: the page moves on to screen 4 but leaves without drawing it;
    // the one present that follows is the main menu's.
    ProgramRun r = run(to_news + "press Down\npress Down\nwait\nshot s3\npress Esc Down\nwait\nshot left\n"
                       "press Enter\nwait\nhold Esc\nwait\nframes 30\nwait\nshot held\nrelease Esc\nwait\n"
                       "shot released\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    expect_screen(pixels("s3"), news_screen(3), "screen 3");
    EXPECT_EQ(presents_between(r, "s3", "left"), 1);
    EXPECT_EQ(shot("left"), shot("main"));
    // Esc held: back in the main menu and no further.
    EXPECT_EQ(shot("held"), shot("main"));
    EXPECT_EQ(shot("released"), shot("main"));
}

}  // namespace
