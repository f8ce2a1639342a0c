// Whole screens as the reader sees them, drawn again here over the panel
// picture from their texts, places and colours with the engine's own
// draw_text, and compared pixel for pixel with the program's screenshots: the
// main menu, the help page, pages of the Articles menu, and article screens
// whose rows stand lower than usual or are drawn in the notes' colour. For the
// article screens the colour each text row shows is also read back from the
// screenshot, row band by row band.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/issue_data.h"
#include "engine/mazovia.h"
#include "engine/screen.h"
#include "engine/text.h"
#include "platform/core/dac_colour.h"
#include "program_run.h"
#include "screen_helpers.h"

namespace {

constexpr uint8_t heading_colour = 140, text_colour = 255, selected_colour = 146, note_colour = 1, shadow_colour = 56;

using section_tests::menu_colour;

// UTF-8 to a TextLine in the Mazovia code page; the '$' is appended unless
// the text already ends with one.
std::string mazovia(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const char32_t c = utf8_next(utf8, i);
        const int code = mazovia_code(c);
        if (code < 0) {
            ADD_FAILURE() << "no Mazovia code for U+" << std::hex << unsigned(c) << " in \"" << utf8 << "\"";
            continue;
        }
        out.push_back(static_cast<char>(code));
    }
    if (out.empty() || out.back() != '$') out.push_back('$');
    return out;
}

const uint8_t* bytes(const std::string& line) { return reinterpret_cast<const uint8_t*>(line.data()); }

// One line of a screen: a TextLine at its place in its colour.
struct Row {
    std::string line;  // Mazovia, '$' included
    int x, y;
    uint8_t colour;
};

using Screen = std::vector<uint32_t>;  // 640 x 480 pixels, 0xRRGGBB

// The panel picture and font as the build packed them.
const std::vector<uint8_t>& panel() {
    static const std::vector<uint8_t> p = stand_in_entry("panel.dat");
    return p;
}

void load_font() {
    const std::vector<uint8_t> font = stand_in_entry("fontdata.dat");
    ASSERT_GE(font.size(), size_t(font_image_size));
    std::memcpy(font_image, font.data(), font_image_size);
    for (int y = 0; y < font_height; ++y) font_row_offsets[y] = uint32_t(y * font_width);
}

// The screen the rows make over the panel picture, drawn in order with
// draw_text into the back buffer and shown through the menu palette.
Screen drawn_screen(const std::vector<Row>& rows) {
    std::memcpy(back_buffer, panel().data(), screen_pixels);
    for (const Row& r : rows) draw_text(bytes(r.line), r.x, r.y, r.colour);
    Screen s(screen_pixels);
    for (int i = 0; i < screen_pixels; ++i) s[i] = menu_colour(back_buffer[i]);
    return s;
}

Screen background_screen() { return drawn_screen({}); }

// Whether draw_text puts any pixel of the line on the screen.
bool draws_something(const std::string& line) {
    std::memset(back_buffer, 0, screen_pixels);
    draw_text(bytes(line), 10, 200, text_colour);
    for (int i = 0; i < screen_pixels; ++i)
        if (back_buffer[i] != 0) return true;
    return false;
}

// The colours of text in the band of the line drawn at y (rows y - 5 to
// y + 12, every glyph's reach): the palette index of every pixel that differs
// from the background, among the colours lines are drawn in; the shadow
// colour 56, which every line shows, is left out; -1 stands for any other.
std::set<int> inks_in_band(const Screen& shot, const Screen& background, int y) {
    std::set<int> inks;
    for (int row = std::max(0, y - 5); row <= std::min(479, y + 12); ++row)
        for (int x = 0; x < 640; ++x) {
            const int i = row * 640 + x;
            if (shot[i] == background[i] || shot[i] == menu_colour(shadow_colour)) continue;
            int ink = -1;
            for (uint8_t c : {text_colour, heading_colour, selected_colour, note_colour})
                if (shot[i] == menu_colour(c)) ink = c;
            inks.insert(ink);
        }
    return inks;
}

// The first and last rows of the band of the line drawn at y that differ
// from the background, as "rows A-B", or "no rows".
std::string rows_in_band(const Screen& shot, const Screen& background, int y) {
    int first = -1, last = -1;
    for (int row = std::max(0, y - 5); row <= std::min(479, y + 12); ++row)
        for (int x = 0; x < 640; ++x)
            if (shot[row * 640 + x] != background[row * 640 + x]) {
                if (first < 0) first = row;
                last = row;
                break;
            }
    return first < 0 ? "no rows" : "rows " + std::to_string(first) + "-" + std::to_string(last);
}

std::string inks_text(const std::set<int>& inks) {
    if (inks.empty()) return "nothing";
    std::string s;
    for (int c : inks) s += (s.empty() ? "" : "+") + (c < 0 ? std::string("other") : std::to_string(c));
    return s;
}

// Equal screens, or the row bands where they differ, each with the colours
// expected and shown there.
::testing::AssertionResult same_screen(const Screen& expected, const Screen& shot) {
    if (shot.size() != expected.size())
        return ::testing::AssertionFailure() << "the screenshot holds " << shot.size() << " pixels, not "
                                             << expected.size();
    const Screen background = background_screen();
    std::map<int, int> differing;  // band top (y of the line drawn there) -> pixels
    int total = 0;
    for (int i = 0; i < screen_pixels; ++i)
        if (shot[i] != expected[i]) {
            ++total;
            const int row = i / 640;
            ++differing[((row + 5) / 20) * 20];  // the 20-row slot whose line reaches this row
        }
    if (total == 0) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    failure << total << " pixels differ:";
    for (const auto& [y, n] : differing)
        failure << "\n  line at y " << y << ": " << n << " pixels; expected " << inks_text(inks_in_band(expected, background, y))
                << " in " << rows_in_band(expected, background, y) << ", shown "
                << inks_text(inks_in_band(shot, background, y)) << " in " << rows_in_band(shot, background, y);
    return failure;
}

// ---------------------------------------------------------------- the article texts

const std::string articles_dir = std::string(QUORBIN_SOURCE_DIR) + "/content/articles/";

bool have_articles() { return std::ifstream(articles_dir + "menu.txt").good(); }

std::vector<std::string> text_lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

// The stored line: the text up to and including its last '$'.
std::string stored_line(const std::string& s) { return mazovia(s.substr(0, s.rfind('$') + 1)); }

// The Articles menu's entry texts, by article name ("scena_07", "varia_12").
const std::map<std::string, std::string>& menu_entries() {
    static const std::map<std::string, std::string> entries = [] {
        std::map<std::string, std::string> m;
        for (const std::string& l : text_lines(articles_dir + "menu.txt")) {
            if (l.empty() || l[0] == '#') continue;
            const size_t colon = l.find(": ");
            if (colon != std::string::npos) m[l.substr(0, colon)] = stored_line(l.substr(colon + 2));
        }
        return m;
    }();
    return entries;
}

std::string entry_text(const std::string& name) {
    auto it = menu_entries().find(name);
    if (it == menu_entries().end()) {
        ADD_FAILURE() << "no menu entry for " << name;
        return "$";
    }
    return it->second;
}

// An article's title line and the texts of its screens' body lines, in order.
struct ArticleText {
    std::string title;
    std::vector<std::vector<std::string>> screens;
};

ArticleText article_text(const std::string& name) {
    ArticleText a;
    for (const std::string& l : text_lines(articles_dir + name + ".txt")) {
        if (a.screens.empty()) {
            if (l.rfind("title: ", 0) == 0) a.title = stored_line(l.substr(7));
            if (l.rfind("screen", 0) == 0) a.screens.emplace_back();
            continue;
        }
        if (l.rfind("screen", 0) == 0)
            a.screens.emplace_back();
        else if (l.size() > 2)
            a.screens.back().push_back(stored_line(l.substr(2)));  // past the two-character prefix
    }
    return a;
}

std::string times(const std::string& command, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += command;
    return s;
}

const std::string down = "press Down\nwait\n";
const std::string enter = "press Enter\nwait\n";
const std::string page_down = "press PgDn\nwait\n";
const std::string open_articles = "wait\n" + times(down, 4) + enter;  // "Articles", item 5 of the main menu

// ---------------------------------------------------------------- the screens

// The main menu's lines: the heading, the seven items, the selected one again
// in the highlight colour.
std::vector<Row> main_menu_rows(int selected) {
    const char* items[7] = {"Editorial & Stuff", "Charts", "News", "Messages", "Articles", "Polish Groups", "Results"};
    std::vector<Row> rows{{mazovia("Todays breakfast?!"), 10, 120, heading_colour}};
    for (int i = 1; i <= 7; ++i) rows.push_back({mazovia(items[i - 1]), 10, 120 + 20 * i, text_colour});
    rows.push_back({mazovia(items[selected - 1]), 10, 120 + 20 * selected, selected_colour});
    return rows;
}

// The help page's lines, with the two tunes' titles and musicians.
std::vector<Row> help_rows() {
    auto tune_line = [](const char* key, int tune) {
        return mazovia(std::string(key) + " - zmiana muzyki na | " + tune_titles[tune] + " | by " + tune_musicians[tune]);
    };
    return {
        {mazovia("Help, dla zagubionych :> "), 10, 120, heading_colour},
        {mazovia("F1 - już chyba wiesz"), 10, 160, text_colour},
        {tune_line("F2", 0), 10, 180, text_colour},
        {tune_line("F3", 1), 10, 200, text_colour},
        {mazovia("W menu dla artów strony przerzucać PGUP i PGDOWN a arty"), 10, 240, text_colour},
        {mazovia("zmieniać UP & DOWN :> "), 10, 260, text_colour},
        {mazovia("Jeżeli coś się kopie na ekranie to wyjdź i uruchom UNIVBE."), 10, 300, text_colour},
        {mazovia("Jeżeli zacina się klawiatura to uruchom maga z NUMLOCK: OFF"), 10, 320, text_colour},
        {mazovia("AUTODETECT - naciśnij ESC gdy pojawi się setup od midasa"), 10, 340, text_colour},
    };
}

// A page of the Articles menu with `selected` its highlighted row: the
// heading, the entries of its rows, on page 6 the hint on row 4.
std::vector<Row> articles_menu_rows(int page, int selected) {
    const bool varia = page >= 7;
    const int first = varia ? 13 * (page - 7) + 1 : 13 * (page - 1) + 1;
    const int last = varia ? std::min(19, first + 12) : std::min(67, first + 12);
    std::vector<Row> rows{{mazovia(varia ? "VARIA" : "SCENA"), 10, 120, heading_colour}};
    char name[32];
    std::string selected_text;
    for (int n = first; n <= last; ++n) {
        std::snprintf(name, sizeof name, "%s_%02d", varia ? "varia" : "scena", n);
        const int r = n - first + 1;
        rows.push_back({entry_text(name), 10, 120 + 20 * r, text_colour});
        if (r == selected) selected_text = entry_text(name);
    }
    if (page == 6) rows.push_back({mazovia("press pgdown for VARIA menu"), 10, 200, note_colour});
    if (!selected_text.empty()) rows.push_back({selected_text, 10, 120 + 20 * selected, selected_colour});
    return rows;
}

class DrawnScreens : public ProgramTest {
protected:
    void SetUp() override {
        use_stand_in_archive();
        load_font();
        ASSERT_EQ(panel().size(), size_t(screen_pixels));
        // The colours lines are drawn in must tell apart on the screen.
        const std::set<uint32_t> inks{menu_colour(text_colour), menu_colour(heading_colour), menu_colour(selected_colour),
                                      menu_colour(note_colour), menu_colour(shadow_colour)};
        ASSERT_EQ(inks.size(), 5u) << "the menu palette shows two text colours alike";
    }
};

TEST_F(DrawnScreens, MainMenuWithTheFirstAndTheSixthItemSelected) {
    ProgramRun r = run("wait\nshot first\n" + times(down, 5) + "shot sixth\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(same_screen(drawn_screen(main_menu_rows(1)), pixels("first"))) << "main menu, item 1 selected";
    EXPECT_TRUE(same_screen(drawn_screen(main_menu_rows(6)), pixels("sixth"))) << "main menu, item 6 selected";
}

TEST_F(DrawnScreens, HelpPageFromTheMainMenu) {
    ProgramRun r = run("wait\npress F1\nwait\nshot help\npress Esc\nwait\nshot back\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(same_screen(drawn_screen(help_rows()), pixels("help"))) << "help page";
    // Rows 140, 220 and 280 stay empty, and nothing stands below row 340.
    const Screen shot = pixels("help"), background = background_screen();
    for (int y : {140, 220, 280, 360, 380})
        EXPECT_TRUE(inks_in_band(shot, background, y).empty()) << "help page, row at y " << y;
    EXPECT_TRUE(same_screen(drawn_screen(main_menu_rows(1)), pixels("back"))) << "main menu after the help page";
}

TEST_F(DrawnScreens, ArticlesMenuPages) {
    if (!have_articles()) GTEST_SKIP() << "the issue's articles are not in this tree";
    ProgramRun r = run(open_articles + "shot p1\n" + times(page_down, 5) + "shot p6\n" + page_down + "shot p7\n" +
                       page_down + times(down, 2) + "shot p8\npress Esc\nwait\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const struct {
        const char* shot;
        int page, selected;
    } pages[] = {{"p1", 1, 1}, {"p6", 6, 1}, {"p7", 7, 1}, {"p8", 8, 3}};
    for (const auto& p : pages)
        EXPECT_TRUE(same_screen(drawn_screen(articles_menu_rows(p.page, p.selected)), pixels(p.shot)))
            << "Articles menu page " << p.page << ", row " << p.selected << " selected";

    // Page 6: row 3 empty, the hint on row 4 in the notes' colour, nothing below.
    const Screen p6 = pixels("p6"), background = background_screen();
    EXPECT_EQ(inks_in_band(p6, background, 180), std::set<int>{}) << "page 6, row 3";
    EXPECT_EQ(inks_in_band(p6, background, 200), std::set<int>{note_colour}) << "page 6, row 4 (the hint)";
    for (int y = 220; y <= 380; y += 20) EXPECT_EQ(inks_in_band(p6, background, y), std::set<int>{}) << "page 6, y " << y;
}

// ---------------------------------------------------------------- article rows as drawn

struct ScreenCase {
    int screen;
    int first_y;                   // y of the first body line
    int lines;                     // body lines the screen draws
    std::set<int> note_lines;      // body lines (from 1) drawn in colour 1; the others in 255
};

struct ArticleCase {
    const char* name;
    int menu_page, row;  // where the Articles menu holds its entry
    std::vector<ScreenCase> screens;  // in ascending order
};

const ArticleCase article_cases[] = {
    // A page of the common layout: 13 lines from y 140, the last one empty.
    {"scena_01", 1, 1, {{3, 140, 13, {}}}},
    // One screen of ten lines from y 160.
    {"scena_26", 2, 13, {{1, 160, 10, {}}}},
    // One screen of seven lines from y 160, all in the notes' colour.
    {"scena_27", 3, 1, {{1, 160, 7, {1, 2, 3, 4, 5, 6, 7}}}},
    // Its first screen starts at y 160 (with a blank line); the next at y 140.
    {"scena_44", 4, 5, {{1, 160, 12, {}}, {2, 140, 13, {}}}},
    // Notes: line 6 of screen 8, lines 8 to 10 of the last screen.
    {"scena_54", 5, 2, {{8, 140, 13, {6}}, {13, 140, 10, {8, 9, 10}}}},
    // A VARIA page's last screen: one line at y 140.
    {"varia_16", 8, 3, {{10, 140, 1, {}}}},
};

void PrintTo(const ArticleCase& c, std::ostream* os) { *os << c.name; }

class DrawnArticleRows : public DrawnScreens, public ::testing::WithParamInterface<ArticleCase> {};

TEST_P(DrawnArticleRows, EachRowInItsPlaceAndColour) {
    if (!have_articles()) GTEST_SKIP() << "the issue's articles are not in this tree";
    const ArticleCase& c = GetParam();
    const ArticleText text = article_text(c.name);
    ASSERT_FALSE(text.screens.empty()) << c.name;

    std::string script = open_articles + times(page_down, c.menu_page - 1) + times(down, c.row - 1) + enter;
    int at = 1;
    for (const ScreenCase& s : c.screens) {
        script += times(down, s.screen - at) + "shot s" + std::to_string(s.screen) + "\n";
        at = s.screen;
    }
    ProgramRun r = run(script + "press Esc\nwait\npress Esc\nwait\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;

    const Screen background = background_screen();
    for (const ScreenCase& s : c.screens) {
        const std::string where = std::string(c.name) + " screen " + std::to_string(s.screen);
        ASSERT_LE(size_t(s.screen), text.screens.size()) << where;
        const std::vector<std::string>& body = text.screens[s.screen - 1];
        ASSERT_EQ(int(body.size()), s.lines) << where << ": body lines in the article's text";

        std::vector<Row> rows{{text.title, 10, 120, heading_colour}};
        std::map<int, std::set<int>> expected_inks;  // every row slot from y 100 to 400
        for (int y = 100; y <= 400; y += 20) expected_inks[y] = {};
        expected_inks[120] = {heading_colour};
        for (int i = 1; i <= s.lines; ++i) {
            const int y = s.first_y + 20 * (i - 1);
            const uint8_t colour = s.note_lines.count(i) ? note_colour : text_colour;
            rows.push_back({body[i - 1], 10, y, colour});
            if (draws_something(body[i - 1])) expected_inks[y] = {colour};
        }

        const Screen shot = pixels("s" + std::to_string(s.screen));
        ASSERT_EQ(shot.size(), size_t(screen_pixels)) << where;
        // Row by row, the colours the screenshot shows against those the rows are drawn in.
        std::string shown_table, expected_table;
        for (const auto& [y, inks] : expected_inks) {
            shown_table += "y " + std::to_string(y) + ": " + inks_text(inks_in_band(shot, background, y)) + "\n";
            expected_table += "y " + std::to_string(y) + ": " + inks_text(inks) + "\n";
        }
        EXPECT_EQ(shown_table, expected_table) << where << ": the colours of the text rows";
        EXPECT_TRUE(same_screen(drawn_screen(rows), shot)) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(DrawnScreens, DrawnArticleRows, ::testing::ValuesIn(article_cases),
                         [](const ::testing::TestParamInfo<ArticleCase>& info) { return std::string(info.param.name); });

}  // namespace
