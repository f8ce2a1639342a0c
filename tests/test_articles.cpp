// The Articles menu and the article page, through the headless runner.
#include <string>

#include "articles/article_page.h"
#include "engine/issue_data.h"
#include "platform/core/dac_colour.h"
#include "program_run.h"
#include "screen_helpers.h"

namespace {

using section_tests::menu_colour;
using section_tests::repeat;

// Pixels of `colour` in the band of text row r (the line drawn at y 120 + 20 r).
int pixels_in_row(const std::vector<uint32_t>& px, int r, uint32_t colour) {
    return section_tests::pixels_in_band(px, 120 + 20 * r, colour);
}

// The highlighted row of a menu page, 0 for none, -1 for more than one.
int highlighted_row(const std::vector<uint32_t>& px) {
    int found = 0;
    for (int r = 1; r <= 13; ++r)
        if (pixels_in_row(px, r, menu_colour(146)) > 20) {
            if (found) return -1;
            found = r;
        }
    return found;
}

// From the start to the Articles menu, waiting there.
const std::string to_articles = "wait\n" + repeat("press Down", 4) + "press Enter\nwait\n";

// Down to menu page p, row r of the Articles menu (from page 1, row 1).
std::string to_entry(int p, int r) { return repeat("press PgDn", p - 1) + repeat("press Down", r - 1) + "wait\n"; }

class Articles : public ProgramTest {
protected:
    void SetUp() override { use_stand_in_archive(); }
};

TEST_F(Articles, MenuOpensOnItsFirstPageAndTheOpeningEnterOpensNothing) {
    // Enter held down from the main menu: the menu releases it before its first poll.
    ProgramRun r = run("wait\n" + repeat("press Down", 4) + "hold Enter\nwait\nshot menu\nframes 30\nwait\n"
                       "shot menu_after\nrelease Enter\npress Esc\nwait\nshot main\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::vector<uint32_t> px = pixels("menu");
    EXPECT_EQ(highlighted_row(px), 1);
    EXPECT_EQ(shot("menu"), shot("menu_after"));
    EXPECT_GT(pixels_in_row(px, 0, menu_colour(140)), 20);  // the heading
    EXPECT_GT(pixels_in_row(px, 13, menu_colour(255)), 20); // row 13 holds an entry
    // Esc goes back to the main menu, "Articles" still selected.
    const std::vector<uint32_t> main = pixels("main");
    EXPECT_GT(pixels_in_row(main, 5, menu_colour(146)), 20);
}

TEST_F(Articles, MenuBoundsAndRowClamps) {
    struct Case {
        const char* what;
        std::string keys;  // from page 1, row 1
        int page, row;     // where the menu must stand: the same screen as going there directly
    };
    const Case cases[] = {
        {"Up on row 1", "press Up\n", 1, 1},
        {"Down past row 13", repeat("press Down", 14), 1, 13},
        {"PgUp on page 1 keeps the row", "press Down\npress Down\npress PgUp\n", 1, 3},
        {"PgDn turns the page to row 1", "press Down\npress Down\npress PgDn\n", 2, 1},
        {"PgDn stops at page 8", repeat("press PgDn", 9), 8, 1},
        {"page 6 ends at row 2", repeat("press PgDn", 5) + repeat("press Down", 4), 6, 2},
        {"page 8 ends at row 6", repeat("press PgDn", 7) + repeat("press Down", 9), 8, 6},
        {"Esc with PgDn stays on the next page", "press Esc PgDn\n", 2, 1},
        {"Up with PgDn: the page turns, row 1", "press Down\npress Up PgDn\n", 2, 1},
    };
    for (const Case& c : cases) {
        ProgramRun a = run(to_articles + c.keys + "wait\nshot got\n" + "press Esc\nwait\npress Esc\n");
        ASSERT_EQ(a.exit_code, 0) << c.what << ": " << a.err;
        const std::vector<uint8_t> got = shot("got");
        ProgramRun b = run(to_articles + to_entry(c.page, c.row) + "shot want\npress Esc\nwait\npress Esc\n");
        ASSERT_EQ(b.exit_code, 0) << c.what;
        EXPECT_EQ(got, shot("want")) << c.what;
    }
}

TEST_F(Articles, EscWithAnArrowLeavesNoRowHighlighted) {
    // Esc sets the row to 255; Up in the same poll makes it 254: no highlight,
    // Enter opens nothing, and one Down brings it to 255 again, which leaves.
    ProgramRun r = run(to_articles + "press Esc Up\nwait\nshot none\npress Enter\nwait\nshot still\n"
                       "press Down\nwait\nshot main\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(highlighted_row(pixels("none")), 0);
    EXPECT_EQ(shot("none"), shot("still"));
    EXPECT_GT(pixels_in_row(pixels("main"), 5, menu_colour(146)), 20);  // back in the main menu
}

TEST_F(Articles, HelpComesBackOnPageOneWithTheSameRow) {
    ProgramRun r = run(to_articles + to_entry(8, 6) + "press F1\nwait\npress Esc\nwait\nshot back\npress Esc\nwait\n"
                       "press Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::vector<uint8_t> back = shot("back");
    ProgramRun direct = run(to_articles + to_entry(1, 6) + "shot want\npress Esc\nwait\npress Esc\n");
    EXPECT_EQ(back, shot("want"));
}

TEST_F(Articles, AnArticleComesBackToItsEntry) {
    for (auto [page, row] : {std::pair{1, 1}, {6, 2}, {7, 4}, {8, 6}}) {
        ProgramRun r = run(to_articles + to_entry(page, row) + "shot before\npress Enter\nwait\nshot article\n"
                           "press Esc\nwait\nshot after\npress Esc\nwait\npress Esc\n");
        ASSERT_EQ(r.exit_code, 0) << page << "," << row << ": " << r.err;
        EXPECT_EQ(shot("before"), shot("after")) << page << "," << row;
        EXPECT_NE(shot("before"), shot("article")) << page << "," << row;
        EXPECT_EQ(highlighted_row(pixels("article")), 0) << page << "," << row;
    }
}

// The article page template, on an article of the standard key order.
TEST_F(Articles, ArticlePageSteppingAndBounds) {
    const Article& a = varia_articles[3];  // menu page 7, row 4
    const int n = a.screen_count;
    ASSERT_GE(n, 3);
    const std::string open = to_articles + to_entry(7, 4) + "press Enter\nwait\n";
    ProgramRun r = run(open + "shot s1\npress Up\nwait\nshot s1_again\n" + repeat("press Down", n - 1) +
                       "wait\nshot last\npress Down\nwait\nshot last_again\n" +
                       "press Up\nwait\nshot before_last\n"
                       "press PgDn\npress Enter\npress Left\npress Right\nwait\nshot untouched\n"
                       "press F2\nwait\nshot tune\npress Esc\nwait\npress Esc\nwait\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(shot("s1"), shot("s1_again"));
    EXPECT_EQ(shot("last"), shot("last_again"));
    EXPECT_NE(shot("last"), shot("before_last"));
    EXPECT_EQ(shot("before_last"), shot("untouched"));
    EXPECT_EQ(shot("before_last"), shot("tune"));
    // Up on screen 1, Down on screen N and F2 draw nothing new.
    EXPECT_EQ(r.count("present", r.find("shot s1"), r.find("shot s1_again")), 0);
    EXPECT_EQ(r.count("present", r.find("shot last"), r.find("shot last_again")), 0);
    EXPECT_EQ(r.count("present", r.find("shot untouched"), r.find("shot tune")), 0);
    EXPECT_GE(r.count("load module01.xm", r.find("shot untouched")), 1);
}

TEST_F(Articles, HelpAndReopeningStartOnScreenOne) {
    const std::string open = to_articles + to_entry(1, 1) + "press Enter\nwait\n";
    ProgramRun r = run(open + "shot s1\npress Down\npress Down\nwait\npress F1\nwait\nshot help\npress Esc\nwait\n"
                       "shot after_help\npress Down\npress Down\npress Down\nwait\npress Esc\nwait\npress Enter\nwait\n"
                       "shot reopened\npress Down\npress F1\nwait\npress Esc\nwait\nshot chord\n"
                       "press Esc F1\nwait\npress Esc\nwait\nshot menu\npress Esc\nwait\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(shot("s1"), shot("after_help"));
    EXPECT_EQ(shot("s1"), shot("reopened"));
    EXPECT_EQ(shot("s1"), shot("chord"));
    EXPECT_EQ(highlighted_row(pixels("menu")), 1);  // Esc with F1: help, then the page left
}

TEST_F(Articles, HelpWithAnArrowInEitherKeyOrderAndOneScreenPages) {
    // F1 with Down in one poll brings a page back on screen 1 in both key
    // orders: tested first, F1's help page drops the Down; tested after the
    // arrows, the help page puts the screen back to 1. So this chord holds on
    // SCENA 12 whichever order it is given; it cannot tell the orders apart
    // (no chord can), and the chords of every menu and page, where the order
    // does show, are in test_key_chords.cpp.
    ASSERT_EQ(scena_articles[11].keys, ArticleKeys::arrows_before_help);  // SCENA 12: page 1, row 12
    ProgramRun r = run(to_articles + to_entry(1, 12) + "press Enter\nwait\nshot s1\npress F1 Down\nwait\npress Esc\n"
                       "wait\nshot back\npress Esc\nwait\npress Esc\nwait\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(shot("s1"), shot("back"));

    // One-screen pages: Up and Down are not tested.
    ASSERT_EQ(scena_articles[25].keys, ArticleKeys::one_screen);  // SCENA 26: page 2, row 13
    ProgramRun o = run(to_articles + to_entry(2, 13) + "press Enter\nwait\nshot only\npress Down\npress Up\nwait\n"
                       "shot still\npress Esc\nwait\npress Esc\nwait\npress Esc\n");
    ASSERT_EQ(o.exit_code, 0) << o.err;
    EXPECT_EQ(shot("only"), shot("still"));
    EXPECT_EQ(o.count("present", o.find("shot only"), o.find("shot still")), 0);
}

}  // namespace
