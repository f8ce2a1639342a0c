// The "Editorial & Stuff" section: its texts against their layout table, and
// its menu and four pages through the headless runner, each screen compared
// pixel for pixel with the screen it must be.
#include "content_pages.h"
#include "screen_helpers.h"

namespace {

using namespace section_tests;

struct EditorialPage {
    const char* name;
    const ContentPage& content;
};

const EditorialPage editorial_pages[] = {
    {"editorial_menu", content_editorial_menu}, {"editorial_page", content_editorial_page},
    {"contact_page", content_contact_page},     {"credits_page", content_credits_page},
    {"greetings_page", content_greetings_page},
};

const Json& layout() { return layout_table("editorial"); }

TEST(EditorialLayout, PagesFitTheirLayout) {
    for (const EditorialPage& p : editorial_pages) check_page(p.name, p.content, layout()["pages"][p.name]);
}

TEST(EditorialLayout, EditorialBodyAndSignatures) {
    const Json& table = layout()["pages"]["editorial_page"];
    const ContentPage& page = content_editorial_page;
    int body = 0, empty = 0;
    for (int s = 0; s < page.screen_count; ++s) {
        const ContentScreen& screen = page.screens[s];
        ASSERT_GE(screen.count, 2);
        // The title stops short of the signature beside it.
        EXPECT_LT(right_edge(screen.lines[0].x, drawn(screen.lines[0])), screen.lines[1].x) << "screen " << s + 1;
        // The signature is the team's, the one the menu shows in rows 2 to 4.
        EXPECT_EQ(drawn(screen.lines[1]), drawn(content_editorial_menu.screens[0].lines[1])) << "screen " << s + 1;
        for (int i = 2; i < screen.count; ++i) {
            ++body;
            empty += without_trailing_blanks(drawn(screen.lines[i])).empty();
        }
    }
    EXPECT_EQ(body, table["body_lines"].as_int());
    EXPECT_EQ(empty, table["empty_body_lines"].as_int());
    // The three editors' signature differs from the team's.
    const ContentScreen& menu = content_editorial_menu.screens[0];
    EXPECT_NE(drawn(menu.lines[0]), drawn(menu.lines[1]));
}

// Credit lines with dot leaders ("Kod ...... Mlask"), and the lines that only
// go on with more names, begin their names at one x on screen.
TEST(EditorialLayout, CreditNamesStartAtOneColumn) {
    std::vector<std::pair<int, std::string>> starts;
    for (int s = 0; s < content_credits_page.screen_count; ++s) {
        const ContentScreen& screen = content_credits_page.screens[s];
        for (int i = 0; i < screen.count; ++i) {
            const std::string text = drawn(screen.lines[i]);
            const size_t leader = text.find(" ...");
            size_t name = std::string::npos;
            if (leader != std::string::npos)
                name = text.find_first_not_of(". ", leader);
            else if (!text.empty() && text[0] == ' ')
                name = text.find_first_not_of(' ');
            if (name != std::string::npos) starts.emplace_back(pen_after(screen.lines[i].x, text.substr(0, name)), text);
        }
    }
    ASSERT_GE(starts.size(), 2u);
    for (const auto& [x, text] : starts) EXPECT_EQ(x, starts[0].first) << text;
}

// The menu as it must stand with the cursor on `row` (0: no row highlighted).
std::vector<uint32_t> editorial_menu_screen(int row) {
    const Json& m = layout()["menus"]["editorial_menu"];
    ExpectedScreen e;
    e.menu(m, row);
    const ContentScreen& column = content_editorial_menu.screens[0];
    const Json& second = m["second_column"];
    for (size_t k = 1; k <= second.size(); ++k) {
        const ContentLine& text = column.lines[second[k - 1]["content_line"].as_int() - 1];
        e.text(text.bytes(), second[k - 1]["x"].as_int(), second[k - 1]["y"].as_int(), int(k) == row ? 146 : 255);
    }
    return e.rgb();
}

std::vector<uint32_t> page_screen(const ContentPage& page, int screen) {
    return ExpectedScreen().lines(page.screens[screen - 1]).rgb();
}

class Editorial : public SectionRun {};

TEST_F(Editorial, MenuRowsMoveTheHighlightWithinTheirBounds) {
    ProgramRun r = run("wait\nshot start\npress Enter\nwait\nshot row1\n" + presses("Down", 1) +
                       "wait\nshot row2\npress Down\nwait\nshot row3\npress Down\nwait\nshot row4\n"
                       "press Down\nwait\nshot row4_again\npress Up\nwait\nshot up3\npress Up\nwait\nshot up2\n"
                       "press Up\nwait\nshot up1\npress Up\nwait\nshot up1_again\n"
                       "press PgDn\npress PgUp\npress Left\npress Right\nwait\nshot untouched\n"
                       "press Esc\nwait\nshot main\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::pair<const char*, int> shots[] = {{"row1", 1}, {"row2", 2}, {"row3", 3}, {"row4", 4},
                                                 {"row4_again", 4}, {"up3", 3}, {"up2", 2}, {"up1", 1},
                                                 {"up1_again", 1}, {"untouched", 1}};
    // Each screen is the menu drawn afresh with that row highlighted: the
    // overdraw leaves nothing of the row highlighted before.
    for (auto [name, row] : shots) expect_screen(pixels(name), editorial_menu_screen(row), name);
    EXPECT_EQ(presents_between(r, "row4", "row4_again"), 0) << "Down on the last row";
    EXPECT_EQ(presents_between(r, "up1", "up1_again"), 0) << "Up on the first row";
    EXPECT_EQ(presents_between(r, "up1_again", "untouched"), 0) << "keys the menu does not test";
    EXPECT_EQ(shot("main"), shot("start"));  // back on "Editorial & Stuff", over a clean background
}

TEST_F(Editorial, EscLeavesTheMenuWhateverComesWithIt) {
    // From row 2, so that Up and Down could both move the cursor.
    const std::string chords[] = {"Esc Up", "Esc Down", "Down Esc", "Esc Enter", "Esc F1"};
    std::string script = "wait\nshot start\n";
    for (size_t i = 0; i < std::size(chords); ++i)
        script += "press Enter\nwait\npress Down\nwait\npress " + chords[i] + "\nwait\n" +
                  (chords[i] == "Esc F1" ? "shot help\npress Esc\nwait\n" : "") + "shot back" + std::to_string(i) +
                  "\n";
    ProgramRun r = run(script + "press Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (size_t i = 0; i < std::size(chords); ++i)
        EXPECT_EQ(shot("back" + std::to_string(i)), shot("start")) << chords[i];
    // Esc with F1: the help page first, then the section is left.
    EXPECT_NE(shot("help"), shot("start"));
}

TEST_F(Editorial, OneEnterOpensTheMenuAndOneEscLeavesOneLevel) {
    ProgramRun r = run("wait\nhold Enter\nwait\nframes 30\nwait\nshot menu\nrelease Enter\n"
                       "press Down\nwait\npress Enter\nwait\nshot contact\nhold Esc\nwait\nframes 30\nwait\n"
                       "shot held\nrelease Esc\nwait\nshot released\npress Esc\nwait\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The Enter held from the main menu opened the menu and no page.
    expect_screen(pixels("menu"), editorial_menu_screen(1), "menu with Enter held");
    expect_screen(pixels("contact"), page_screen(content_contact_page, 1), "contact");
    // Esc held in a page: back in the menu, on the page's row, and no further.
    expect_screen(pixels("held"), editorial_menu_screen(2), "Esc held");
    EXPECT_EQ(shot("held"), shot("released"));
}

TEST_F(Editorial, PagesShowTheirScreensInOrderAndKeepTheirBounds) {
    struct Case {
        const char* name;
        const ContentPage& content;
        int item;
    };
    const Case cases[] = {{"editorial_page", content_editorial_page, 1},
                          {"contact_page", content_contact_page, 2},
                          {"credits_page", content_credits_page, 3},
                          {"greetings_page", content_greetings_page, 4}};
    for (const Case& c : cases) {
        const int n = c.content.screen_count;
        std::string script = "wait\nshot start\npress Enter\nwait\n" + presses("Down", c.item - 1) +
                             "press Enter\nwait\nshot s1\npress Up\nwait\nshot up_on_1\n";
        for (int s = 2; s <= n; ++s) script += "press Down\nwait\nshot s" + std::to_string(s) + "\n";
        script += "press Down\nwait\nshot down_on_last\npress PgUp\npress PgDn\npress Left\npress Right\n"
                  "press Enter\nwait\nshot others\npress F3\nwait\nshot tune\npress Esc\nwait\nshot menu\n"
                  "press Esc\nwait\nshot main\npress Esc\n";
        ProgramRun r = run(script);
        ASSERT_EQ(r.exit_code, 0) << c.name << ": " << r.err;
        for (int s = 1; s <= n; ++s)
            expect_screen(pixels("s" + std::to_string(s)), page_screen(c.content, s),
                          std::string(c.name) + " screen " + std::to_string(s));
        EXPECT_EQ(presents_between(r, "s1", "up_on_1"), 0) << c.name << ": Up on screen 1";
        EXPECT_EQ(presents_between(r, "s" + std::to_string(n), "down_on_last"), 0) << c.name << ": Down on the last";
        EXPECT_EQ(presents_between(r, "down_on_last", "others"), 0) << c.name << ": keys the page does not test";
        EXPECT_EQ(presents_between(r, "others", "tune"), 0) << c.name << ": F3 redraws nothing";
        EXPECT_GE(r.count("load module02.xm", shot_at(r, "others")), 1) << c.name << ": F3 switches the tune";
        expect_screen(pixels("down_on_last"), page_screen(c.content, n), c.name);
        expect_screen(pixels("menu"), editorial_menu_screen(c.item), std::string(c.name) + ": back in the menu");
        EXPECT_EQ(shot("main"), shot("start")) << c.name;
    }
}

TEST_F(Editorial, HelpBringsPagesBackOnScreenOneAndTheMenuOnItsRow) {
    ProgramRun r = run("wait\npress F1\nwait\nshot help\npress Esc\nwait\n"
                       "press Enter\nwait\npress Enter\nwait\n" + presses("Down", 3) +
                       "wait\nshot s4\npress F1\nwait\nshot help_page\npress Esc\nwait\nshot after_help\n"
                       // Down with F1: the page moves on, then the help page puts it back on screen 1.
                       "press Down F1\nwait\nshot help_chord\npress Esc\nwait\nshot after_chord\n"
                       "press Esc\nwait\npress Down\npress Down\nwait\npress F1\nwait\nshot help_menu\n"
                       "press Esc\nwait\nshot menu_after_help\npress Esc\nwait\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    expect_screen(pixels("s4"), page_screen(content_editorial_page, 4), "editorial screen 4");
    for (const char* help : {"help_page", "help_chord", "help_menu"}) EXPECT_EQ(shot(help), shot("help")) << help;
    expect_screen(pixels("after_help"), page_screen(content_editorial_page, 1), "after the help page");
    expect_screen(pixels("after_chord"), page_screen(content_editorial_page, 1), "after Down with F1");
    expect_screen(pixels("menu_after_help"), editorial_menu_screen(3), "the menu after the help page");
}

}  // namespace
