// The Results section: the menu's and the eight results pages' texts against
// their layout table, and the menu and the pages through the headless runner.
#include <set>
#include <string>

#include "content_pages.h"
#include "screen_helpers.h"

// The section's pages, defined in sections/results.cpp.
void results_page_3();

namespace {

using namespace section_tests;

const Json& layout() { return layout_table("results"); }

const ContentPage* results_text(int k) { return k >= 1 && k <= 8 ? content_results_pages[k - 1] : nullptr; }


bool is_rule(const Bytes& text) {
    const Bytes t = without_trailing_blanks(text);
    size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    if (i == t.size()) return false;
    for (; i < t.size(); ++i)
        if (t[i] != '=') return false;
    return true;
}

TEST(ResultsLayout, MenuItems) {
    const Json& items = layout()["menu"]["items"];
    ASSERT_EQ(content_results_menu.screen_count, 1);
    ASSERT_EQ(content_results_menu.screens[0].count, items.size());
    for (const Json& it : items.items) {
        const int k = it["item"].as_int();
        const ContentLine& l = content_results_menu.screens[0].lines[k - 1];
        const Bytes text = stored_text(l);
        EXPECT_EQ(l.x, it["x"].as_int()) << "item " << k;
        EXPECT_EQ(l.y, it["y"].as_int()) << "item " << k;
        EXPECT_EQ(int(l.colour), it["colour"].as_int()) << "item " << k;
        EXPECT_FALSE(is_blank(text)) << "item " << k;
        for (uint8_t c : text) EXPECT_TRUE(has_glyph(c) && c != '$') << "item " << k << ": " << utf8(text);
        EXPECT_LE(right_edge(l.x, text), 639) << "item " << k;
    }
}

TEST(ResultsLayout, PagesFitTheirTable) {
    ASSERT_EQ(layout()["pages"].size(), 8u);
    for (int k = 1; k <= 8; ++k) {
        SCOPED_TRACE("results page " + std::to_string(k));
        const Json& t = page_table(layout(), k);
        const ContentPage& page = *results_text(k);
        ASSERT_EQ(page.screen_count, t["screens"].size());
        std::set<int> widths;
        for (int w : t["line_widths"].ints()) widths.insert(w);
        const int wider = t["wider_lines_width"].is_null() ? 0 : t["wider_lines_width"].as_int();
        std::set<std::pair<int, int>> dollar_rows, dollar_found;
        for (const Json& d : t["dollar_lines"].items) dollar_rows.insert({d["screen"].as_int(), d["row"].as_int()});
        std::set<int> widths_seen;
        int padded = 0, lines = 0, shorter_rules = 0;
        for (int s = 1; s <= page.screen_count; ++s) {
            const Json& st = t["screens"][size_t(s - 1)];
            const ContentScreen& screen = page.screens[s - 1];
            ASSERT_EQ(screen.count, st["lines"].as_int()) << "lines on screen " << s;
            for (int i = 0; i < screen.count; ++i) {
                const ContentLine& l = screen.lines[i];
                const int row = st["first_row"].as_int() + i;
                const std::string where = "screen " + std::to_string(s) + ", row " + std::to_string(row);
                EXPECT_EQ(l.x, t["x"].as_int()) << where;
                EXPECT_EQ(l.y, t["y_first"].as_int() + t["line_step"].as_int() * (row - 1)) << where;
                EXPECT_EQ(int(l.colour), t["colour"].as_int()) << where;
                const Bytes text = stored_text(l);
                ++lines;
                if (text != drawn_text(l)) dollar_found.insert({s, row});
                for (uint8_t c : text) EXPECT_TRUE(has_glyph(c)) << where << ": a character without a glyph";
                EXPECT_LE(without_trailing_blanks(text).size(), 80u) << where;
                const int width = int(text.size());
                if (widths.count(width) || width == wider) {
                    ++padded;
                    widths_seen.insert(width);
                } else if (t["rule_lines_shorter"].b && is_rule(text)) {
                    EXPECT_LT(width, *widths.rbegin()) << where;
                    ++shorter_rules;
                } else {
                    ADD_FAILURE() << where << ": " << width << " characters: " << utf8(text);
                }
            }
        }
        EXPECT_EQ(dollar_found, dollar_rows) << "lines cut by a '$' of their own";
        // Most lines are padded to the page's width; every width the table names is used.
        EXPECT_GT(padded, lines / 2);
        for (int w : widths) EXPECT_TRUE(widths_seen.count(w)) << "no line of width " << w;
        if (wider) {
            EXPECT_TRUE(widths_seen.count(wider)) << "no line of width " << wider;
        }
        if (t["rule_lines_shorter"].b) {
            EXPECT_GT(shorter_rules, 0);
        }
    }
}

// --- through the runner --------------------------------------------------------

const std::string to_results = open_main_item(7);

std::vector<Drawn> menu_screen(int selected) {
    const Json& heading = layout()["menu"]["heading"];
    std::vector<Drawn> v = {{mazovia(heading["text"].s), heading["x"].as_int(), heading["y"].as_int(),
                             uint8_t(heading["colour"].as_int())}};
    for (const Drawn& d : drawn_lines(content_results_menu.screens[0])) v.push_back(d);
    if (selected >= 1 && selected <= 8) {
        Drawn d = v[size_t(selected)];
        d.colour = 146;
        v.push_back(d);
    }
    return v;
}

std::vector<Drawn> page_screen(int k, int s) { return drawn_lines(results_text(k)->screens[s - 1]); }

class Results : public SectionRun {};

TEST_F(Results, EveryPageShowsItsScreensWithinItsBounds) {
    std::string script = to_results;
    for (int k = 1; k <= 8; ++k) {
        const std::string p = "p" + std::to_string(k) + "_";
        script += "shot menu_" + std::to_string(k) + "\npress Enter\nwait\nshot " + p + "1\npress Up\nwait\nshot " + p +
                  "up\n";
        for (int s = 2; s <= page_screens(layout(), k); ++s)
            script += "press Down\nwait\nshot " + p + std::to_string(s) + "\n";
        script += "press Down\npress PgDn\npress PgUp\npress Left\npress Right\npress Enter\nwait\nshot " + p +
                  "down\npress Esc\nwait\nshot back_" + std::to_string(k) + "\npress Down\nwait\n";
    }
    ProgramRun r = run(script + leave(1));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (int k = 1; k <= 8; ++k) {
        const std::string n = std::to_string(k), p = "p" + n + "_";
        const int last = page_screens(layout(), k);
        expect_screen("menu_" + n, menu_screen(k), "menu on item " + n);
        for (int s = 1; s <= last; ++s)
            expect_screen(p + std::to_string(s), page_screen(k, s), "page " + n + ", screen " + std::to_string(s));
        expect_screen(p + "up", page_screen(k, 1), "page " + n + ": Up on screen 1");
        expect_screen(p + "down", page_screen(k, last), "page " + n + ": Down on the last screen, keys not tested");
        EXPECT_EQ(r.count("present", r.find("shot " + p + "1"), r.find("shot " + p + "up")), 0) << "page " << n;
        EXPECT_EQ(r.count("present", r.find("shot " + p + std::to_string(last)), r.find("shot " + p + "down")), 0)
            << "page " << n;
        expect_screen("back_" + n, menu_screen(k), "menu after page " + n);
    }
}

TEST_F(Results, MenuCursorMovesWithinItsBounds) {
    struct Step {
        const char* key;
        int times;
        int item;
    };
    const Step steps[] = {{"Up", 1, 1},   {"Down", 7, 8}, {"Down", 1, 8}, {"Up", 1, 7},
                          {"PgUp", 1, 7}, {"PgDn", 1, 7}, {"Left", 1, 7}, {"Right", 1, 7}};
    std::string script = to_results + "shot s0\n";
    for (size_t i = 0; i < std::size(steps); ++i)
        script += repeat(std::string("press ") + steps[i].key, steps[i].times) + "wait\nshot s" +
                  std::to_string(i + 1) + "\n";
    ProgramRun r = run(script + leave(1));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    int before = 1;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const std::string what =
            "step " + std::to_string(i + 1) + ": " + steps[i].key + " from item " + std::to_string(before);
        expect_screen("s" + std::to_string(i + 1), menu_screen(steps[i].item), what);
        const int presents =
            r.count("present", r.find("shot s" + std::to_string(i)), r.find("shot s" + std::to_string(i + 1)));
        EXPECT_EQ(presents > 0, steps[i].item != before) << what;
        before = steps[i].item;
    }
}

TEST_F(Results, ChordsInTheMenu) {
    // Esc with an arrow leaves to the main menu, on its item 7; Down with
    // Enter opens the page of the item below (item 8's own on item 8).
    ProgramRun r = run(to_results +
                       "press Down\nwait\npress Esc Up\nwait\nshot main_1\npress Enter\nwait\n"
                       "press Esc Down\nwait\nshot main_2\npress Enter\nwait\npress Down Enter\nwait\nshot page_2\n"
                       "press Esc\nwait\nshot menu_2\n" +
                       repeat("press Down", 6) +
                       "press Down Enter\nwait\nshot page_8\n"
                       "press Esc\nwait\nshot menu_8\n" +
                       leave(1));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(main_menu_item(pixels("main_1")), 7);
    EXPECT_EQ(main_menu_item(pixels("main_2")), 7);
    expect_screen("page_2", page_screen(2, 1), "Down with Enter on item 1");
    expect_screen("menu_2", menu_screen(2), "back from page 2");
    expect_screen("page_8", page_screen(8, 1), "Down with Enter on item 8");
    expect_screen("menu_8", menu_screen(8), "back from page 8");
}

TEST_F(Results, HelpAndReturningFromAPage) {
    // F1 in the menu on item 3, F1 on screen 3 of page 3, Esc from screen 4,
    // Enter again.
    ProgramRun r =
        run(to_results +
            "press Down\npress Down\nwait\npress F1\nwait\nshot help\npress Esc\nwait\n"
            "shot menu_back\npress Enter\nwait\npress Down\npress Down\nwait\npress F1\nwait\npress Esc\nwait\n"
            "shot page_back\n" +
            repeat("press Down", 3) +
            "wait\npress Esc\nwait\nshot menu_after\n"
            "press Enter\nwait\nshot reopened\n" +
            leave(2));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(shot("help"), shot("menu_back"));
    expect_screen("menu_back", menu_screen(3), "the menu after the help page");
    expect_screen("page_back", page_screen(3, 1), "a page after the help page");
    expect_screen("menu_after", menu_screen(3), "the menu after page 3");
    expect_screen("reopened", page_screen(3, 1), "page 3 opened again");
}

TEST(ResultsInProcess, KeysDownWhenARoutineStartsAreDroppedBeforeTheFirstPoll) {
    // The menu and the pages release the keys on entry.
    page_no = 77;
    run_with_keys_down(results_menu, {enter_key});
    EXPECT_EQ(page_no, 77) << "the menu opened a page";  // a page sets page_no to 1
    run_with_keys_down(results_page_3, {down_key});
    EXPECT_EQ(page_no, 1) << "the page acted on Down";
    EXPECT_EQ(menu_cursor, 1);
}

}  // namespace
