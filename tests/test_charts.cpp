// The "Charts" section: the chart tables and the voters list against their
// layout table, and the three menus, twenty tables and the voters list
// through the headless runner, each screen compared pixel for pixel with the
// screen it must be.
#include <cstdio>

#include "content_pages.h"
#include "screen_helpers.h"

namespace {

using namespace section_tests;

const Json& layout() { return layout_table("charts"); }

std::string table_name(const std::string& series, int k) {
    char name[32];
    std::snprintf(name, sizeof name, "%s_chart_%02d", series.c_str(), k);
    return name;
}

// Every table of a series: its name and compiled page.
std::vector<std::pair<std::string, const ContentPage*>> tables(const std::string& series) {
    std::vector<std::pair<std::string, const ContentPage*>> v;
    const int n = series == "polish" ? 13 : 7;
    const ContentPage* const* pages = series == "polish" ? content_polish_charts : content_world_charts;
    for (int k = 1; k <= n; ++k) v.push_back({table_name(series, k), pages[k - 1]});
    return v;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

TEST(ChartsLayout, TablesFitTheirLayout) {
    for (const std::string series : {"polish", "world"}) {
        for (const auto& [name, page] : tables(series)) {
            const Json& t = layout()["pages"][name];
            check_page(name, *page, t);
            const ContentScreen& rows = page->screens[0];
            ASSERT_EQ(rows.count, 2 * t["rows"].as_int()) << name;
            for (int i = 1; i <= t["rows"].as_int(); ++i) {
                const std::string entry = drawn(rows.lines[2 * i - 2]), vote = drawn(rows.lines[2 * i - 1]);
                char place[16];
                std::snprintf(place, sizeof place, "%02d. ", i);
                // "01. " and the entry, places in order without gaps.
                EXPECT_EQ(entry.substr(0, 4), place) << name << " row " << i;
                EXPECT_GT(without_trailing_blanks(entry).size(), 4u) << name << " row " << i << ": no entry";
                // "[nnn]" in the vote column, and the entry ends left of it.
                EXPECT_TRUE(vote.size() == 5 && vote[0] == '[' && is_digit(vote[1]) && is_digit(vote[2]) &&
                            is_digit(vote[3]) && vote[4] == ']')
                    << name << " row " << i << ": vote figure \"" << vote << "\"";
                EXPECT_LT(right_edge(10, entry), t["vote_x"].as_int()) << name << " row " << i << ": reaches the votes";
            }
        }
    }
}

// Letters in the order of the Polish alphabet; other characters after them.
int alphabet_rank(unsigned char c) {
    static const std::vector<uint8_t> order = text_line("aąbcćdeęfghijklłmnńoópqrsśtuvwxyzźż");
    static const std::vector<uint8_t> upper = text_line("AĄBCĆDEĘFGHIJKLŁMNŃOÓPQRSŚTUVWXYZŹŻ");
    for (size_t i = 0; i + 1 < order.size(); ++i)
        if (order[i] == c || upper[i] == c) return int(i);
    return 100 + c;
}

bool handle_before(const std::string& a, const std::string& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (alphabet_rank(uint8_t(a[i])) != alphabet_rank(uint8_t(b[i])))
            return alphabet_rank(uint8_t(a[i])) < alphabet_rank(uint8_t(b[i]));
    return a.size() <= b.size();
}

TEST(ChartsLayout, VotersListHoldsItsEntriesFromAToZ) {
    const Json& t = layout()["pages"]["voters_list_page"];
    check_page("voters_list_page", content_voters_list_page, t);
    std::string all;
    int lines = 0, total = 0;
    for (int s = 0; s < content_voters_list_page.screen_count; ++s)
        total += content_voters_list_page.screens[s].count;
    for (int s = 0; s < content_voters_list_page.screen_count; ++s) {
        const ContentScreen& screen = content_voters_list_page.screens[s];
        for (int i = 0; i < screen.count; ++i) {
            const std::string line = without_trailing_blanks(drawn(screen.lines[i]));
            ++lines;
            // Entries run on from line to line, separated by commas.
            if (lines < total) {
                EXPECT_EQ(line.back(), ',') << where("voters_list_page", s + 1, i + 1);
            }
            all += line + " ";
        }
    }
    std::vector<std::string> entries;
    for (size_t from = 0; from < all.size();) {
        size_t comma = all.find(',', from);
        if (comma == std::string::npos) comma = all.size();
        std::string e = without_trailing_blanks(all.substr(from, comma - from));
        e.erase(0, e.find_first_not_of(' '));
        entries.push_back(e);
        from = comma + 1;
    }
    // The heading's number is the count of entries.
    const std::string heading = t["heading"].s;
    const size_t open = heading.find('<'), close = heading.find('>');
    ASSERT_TRUE(open != std::string::npos && close > open) << heading;
    EXPECT_EQ(std::stoi(heading.substr(open + 1, close - open - 1)), t["entries"].as_int());
    ASSERT_EQ(int(entries.size()), t["entries"].as_int());
    std::string last_handle;
    for (const std::string& e : entries) {
        // A handle, as a rule with "/" and its groups joined by "^".
        const std::string handle = e.substr(0, e.find('/'));
        EXPECT_FALSE(handle.empty()) << "entry \"" << e << "\"";
        if (e.find('/') != std::string::npos) {
            const std::string groups = e.substr(e.find('/') + 1);
            EXPECT_TRUE(!groups.empty() && groups.front() != '^' && groups.back() != '^' &&
                        groups.find("^^") == std::string::npos && groups.find('/') == std::string::npos)
                << "entry \"" << e << "\"";
        }
        if (!last_handle.empty()) {
            EXPECT_TRUE(handle_before(last_handle, handle)) << last_handle << " before " << handle;
        }
        last_handle = handle;
    }
}

// --- the screens ------------------------------------------------------------------

std::vector<uint32_t> menu_screen(const std::string& menu, int row) {
    return ExpectedScreen().menu(layout()["menus"][menu], row).rgb();
}

std::vector<uint32_t> table_screen(const std::string& name, const ContentPage& page) {
    const Json& t = layout()["pages"][name];
    return ExpectedScreen()
        .text(t["title"].s, 10, 120, 140)
        .text(t["separator"].s, 10, 140, 255)
        .lines(page.screens[0])
        .rgb();
}

std::vector<uint32_t> voters_screen(int screen) {
    ExpectedScreen e;
    if (screen == 1) {
        const Json& t = layout()["pages"]["voters_list_page"];
        e.text(t["heading"].s, 10, t["heading_y"].as_int(), 140);
    }
    return e.lines(content_voters_list_page.screens[screen - 1]).rgb();
}

// From the start to the Charts menu, with a shot of the main menu on "Charts".
const std::string to_charts = "wait\npress Down\nwait\nshot main\npress Enter\nwait\n";

class Charts : public SectionRun {};

TEST_F(Charts, MenusMoveTheHighlightWithinTheirBounds) {
    struct Case {
        const char* menu;
        std::string open;  // from the Charts menu
        int items;
    };
    const Case cases[] = {{"charts_menu", "", 3},
                          {"polish_charts_menu", "press Enter\nwait\n", 13},
                          {"world_charts_menu", "press Down\nwait\npress Enter\nwait\n", 7}};
    for (const Case& c : cases) {
        std::string script = to_charts + c.open + "shot down1\n";
        for (int k = 2; k <= c.items; ++k) script += "press Down\nwait\nshot down" + std::to_string(k) + "\n";
        script += "press Down\nwait\nshot past_last\n";
        for (int k = c.items - 1; k >= 1; --k) script += "press Up\nwait\nshot up" + std::to_string(k) + "\n";
        script += "press Up\nwait\nshot past_first\npress PgDn\npress PgUp\npress Left\npress Right\npress F2\nwait\n"
                  "shot untouched\npress Esc\nwait\npress Esc\nwait\npress Esc\nwait\npress Esc\n";
        ProgramRun r = run(script);
        ASSERT_EQ(r.exit_code, 0) << c.menu << ": " << r.err;
        // Drawn over the last screen, each screen is still exactly the menu
        // drawn afresh with the cursor's row highlighted.
        for (int k = 1; k <= c.items; ++k) {
            expect_screen(pixels("down" + std::to_string(k)), menu_screen(c.menu, k),
                          std::string(c.menu) + " down to " + std::to_string(k));
            if (k < c.items)
                expect_screen(pixels("up" + std::to_string(k)), menu_screen(c.menu, k),
                              std::string(c.menu) + " up to " + std::to_string(k));
        }
        expect_screen(pixels("past_first"), menu_screen(c.menu, 1), c.menu);
        EXPECT_EQ(presents_between(r, "down" + std::to_string(c.items), "past_last"), 0)
            << c.menu << ": Down on the last";
        EXPECT_EQ(presents_between(r, "up1", "past_first"), 0) << c.menu << ": Up on the first";
        EXPECT_EQ(presents_between(r, "past_first", "untouched"), 0) << c.menu << ": keys that redraw nothing";
        EXPECT_GE(r.count("load module01.xm", shot_at(r, "past_first")), 1) << c.menu << ": F2";
    }
}

TEST_F(Charts, EveryTableShowsItsRowsAndTheMenuComesBackOnItsItem) {
    for (const std::string series : {"polish", "world"}) {
        const std::string menu = series + "_charts_menu";
        const auto all = tables(series);
        std::string script = to_charts + (series == "world" ? "press Down\nwait\n" : "") + "press Enter\nwait\n";
        for (size_t k = 1; k <= all.size(); ++k) {
            const std::string n = std::to_string(k);
            script += "press Enter\nwait\nshot table" + n +
                      "\npress Up\npress Down\npress Enter\npress PgDn\npress Right\nwait\nshot still" + n +
                      "\npress Esc\nwait\nshot menu" + n + "\n" + (k < all.size() ? "press Down\nwait\n" : "");
        }
        script += "press Esc\nwait\nshot charts\npress Esc\nwait\nshot back_in_main\npress Esc\n";
        ProgramRun r = run(script);
        ASSERT_EQ(r.exit_code, 0) << series << ": " << r.err;
        for (size_t k = 1; k <= all.size(); ++k) {
            const std::string n = std::to_string(k);
            expect_screen(pixels("table" + n), table_screen(all[k - 1].first, *all[k - 1].second), all[k - 1].first);
            EXPECT_EQ(presents_between(r, "table" + n, "still" + n), 0)
                << all[k - 1].first << ": keys it does not test";
            // Back on the item that opened the table, with no trace of the table.
            expect_screen(pixels("menu" + n), menu_screen(menu, int(k)), menu + " after " + all[k - 1].first);
        }
        // Esc in the category menu: "Charts" on the category's item; Esc there: the main menu.
        expect_screen(pixels("charts"), menu_screen("charts_menu", series == "polish" ? 1 : 2), series);
        EXPECT_EQ(shot("back_in_main"), shot("main")) << series;
    }
}

TEST_F(Charts, EachLevelStartsOnItsFirstItemAndOneEnterOpensOneLevel) {
    ProgramRun r = run("wait\npress Down\nwait\nshot main\nhold Enter\nwait\nframes 20\nwait\nshot charts_held\n"
                       "release Enter\nwait\nhold Enter\nwait\nframes 20\nwait\nshot polish_held\nrelease Enter\n" +
                       presses("Down", 4) + "wait\nshot polish5\npress Esc\nwait\nshot charts_after\n"
                       "press Enter\nwait\nshot polish_again\npress Esc\nwait\npress Down\npress Down\nwait\n"
                       "press Enter\nwait\nshot voters\npress Esc\nwait\nshot charts_voters\npress Esc\nwait\n"
                       "press Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Enter held from the main menu opens "Charts" and nothing below it, and
    // held again there opens the category menu but no table.
    expect_screen(pixels("charts_held"), menu_screen("charts_menu", 1), "Charts with Enter held");
    expect_screen(pixels("polish_held"), menu_screen("polish_charts_menu", 1), "Polish charts with Enter held");
    expect_screen(pixels("polish5"), menu_screen("polish_charts_menu", 5), "Polish charts on item 5");
    expect_screen(pixels("charts_after"), menu_screen("charts_menu", 1), "Charts after Polish charts");
    // The category menu does not remember its cursor.
    expect_screen(pixels("polish_again"), menu_screen("polish_charts_menu", 1), "Polish charts opened again");
    expect_screen(pixels("voters"), voters_screen(1), "the voters list");
    expect_screen(pixels("charts_voters"), menu_screen("charts_menu", 3), "Charts after the voters list");
}

TEST_F(Charts, VotersListScreensAndBounds) {
    ProgramRun r = run(to_charts + "press Down\npress Down\nwait\npress Enter\nwait\nshot s1\npress Up\nwait\n"
                       "shot up_on_1\npress Down\nwait\nshot s2\npress Down\nwait\nshot down_on_2\n"
                       "press PgUp\npress PgDn\npress Left\npress Right\npress Enter\npress F3\nwait\nshot untouched\n"
                       "press F1\nwait\nshot help\npress Esc\nwait\nshot after_help\n"
                       // Down with F1: the help page releases the keys as it starts, so the list comes back
                       // on screen 1 whichever of the two is tested first.
                       "press F1 Down\nwait\npress Esc\nwait\nshot after_chord\n"
                       "press Esc\nwait\npress Esc\nwait\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    expect_screen(pixels("s1"), voters_screen(1), "voters screen 1");
    expect_screen(pixels("s2"), voters_screen(2), "voters screen 2");
    EXPECT_EQ(presents_between(r, "s1", "up_on_1"), 0) << "Up on screen 1";
    EXPECT_EQ(presents_between(r, "s2", "down_on_2"), 0) << "Down on screen 2";
    EXPECT_EQ(presents_between(r, "down_on_2", "untouched"), 0) << "keys that redraw nothing";
    EXPECT_GE(r.count("load module02.xm", shot_at(r, "down_on_2")), 1) << "F3";
    EXPECT_NE(shot("help"), shot("s2"));
    expect_screen(pixels("after_help"), voters_screen(1), "after the help page");
    expect_screen(pixels("after_chord"), voters_screen(1), "after F1 with Down");
}

TEST_F(Charts, HelpAndKeysTogetherInOnePoll) {
    ProgramRun r = run(to_charts + "press F1\nwait\nshot help\npress Esc\nwait\nshot charts_help\n"
                       "press Enter\nwait\n" + presses("Down", 4) +
                       "press F1\nwait\npress Esc\nwait\nshot polish_help\n"
                       "press Enter\nwait\nshot table\npress F1\nwait\nshot help_table\npress Esc\nwait\n"
                       "shot table_help\npress Esc F1\nwait\nshot help_leaving\npress Esc\nwait\nshot left_table\n"
                       "press Up\nwait\npress Esc Up\nwait\nshot left_polish\npress Esc Enter\nwait\nshot left_charts\n"
                       "press Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    expect_screen(pixels("charts_help"), menu_screen("charts_menu", 1), "Charts after the help page");
    expect_screen(pixels("polish_help"), menu_screen("polish_charts_menu", 5), "Polish charts after the help page");
    expect_screen(pixels("table"), table_screen("polish_chart_05", content_polish_chart_05), "Best Musician");
    EXPECT_EQ(shot("table_help"), shot("table"));
    for (const char* help : {"help_table", "help_leaving"}) EXPECT_EQ(shot(help), shot("help")) << help;
    // Esc with F1 in a table: the help page, then the table is left.
    expect_screen(pixels("left_table"), menu_screen("polish_charts_menu", 5), "after Esc with F1");
    // Esc with Up in a menu leaves it; Esc with Enter opens nothing and leaves.
    expect_screen(pixels("left_polish"), menu_screen("charts_menu", 1), "after Esc with Up");
    EXPECT_EQ(shot("left_charts"), shot("main"));
}

}  // namespace
