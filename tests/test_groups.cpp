// The Polish Groups section: the menu's and the 38 group pages' texts against
// their layout table, and the three-column menu and the pages through the
// headless runner.
#include <map>
#include <string>

#include "content_pages.h"
#include "screen_helpers.h"

// The section's routines, defined in sections/groups.cpp.
void group_page_1();
void group_page_7();

namespace {

using namespace section_tests;

const Json& layout() { return layout_table("groups"); }

const ContentPage* group_text(int k) { return k >= 1 && k <= 38 ? content_group_pages[k - 1] : nullptr; }


const ContentLine& menu_item(int k) { return content_groups_menu.screens[0].lines[k - 1]; }

// Capitals of the Mazovia letters the texts use.
Bytes capitals(const Bytes& b) {
    static const std::map<uint8_t, uint8_t> polish = {{0x86, 0x8F}, {0x8D, 0x95}, {0x91, 0x90},
                                                      {0x92, 0x9C}, {0x9E, 0x98}, {0xA6, 0xA0},
                                                      {0xA7, 0xA1}, {0xA2, 0xA3}, {0xA4, 0xA5}};
    Bytes out;
    for (uint8_t c : b) {
        if (c >= 'a' && c <= 'z') c = uint8_t(c - 'a' + 'A');
        if (auto it = polish.find(c); it != polish.end()) c = it->second;
        out.push_back(c);
    }
    return out;
}

bool starts_with(const Bytes& text, const Bytes& prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin());
}

// "<blanks><handle> - <roles>", with exactly `indent` blanks before the handle.
bool member_form(const Bytes& text, int indent) {
    if (int(text.size()) <= indent + 3) return false;
    for (int i = 0; i < indent; ++i)
        if (text[i] != ' ') return false;
    if (text[indent] == ' ') return false;
    const Bytes dash = {' ', '-', ' '};
    return std::search(text.begin() + indent, text.end(), dash.begin(), dash.end()) != text.end();
}

TEST(GroupsLayout, MenuItemsStandInThreeColumns) {
    const Json& items = layout()["menu"]["items"];
    ASSERT_EQ(content_groups_menu.screen_count, 1);
    ASSERT_EQ(content_groups_menu.screens[0].count, items.size());
    const std::vector<int> column_x = layout()["menu"]["column_x"].ints();
    for (const Json& it : items.items) {
        const int k = it["item"].as_int();
        const ContentLine& l = menu_item(k);
        const Bytes text = stored_text(l);
        EXPECT_EQ(l.x, it["x"].as_int()) << "item " << k;
        EXPECT_EQ(l.y, it["y"].as_int()) << "item " << k;
        EXPECT_EQ(int(l.colour), it["colour"].as_int()) << "item " << k;
        EXPECT_FALSE(is_blank(text)) << "item " << k;
        for (uint8_t c : text) EXPECT_TRUE(has_glyph(c) && c != '$') << "item " << k << ": " << utf8(text);
        // A name stays within its column.
        const int column = it["column"].as_int();
        const int right = column < int(column_x.size()) ? column_x[size_t(column)] : 640;
        EXPECT_LT(right_edge(l.x, text), right - 8) << "item " << k << ": " << utf8(text);
    }
}

TEST(GroupsLayout, PagesFitTheirTable) {
    ASSERT_EQ(layout()["pages"].size(), 38u);
    for (int k = 1; k <= 38; ++k) {
        SCOPED_TRACE("group page " + std::to_string(k));
        const Json& t = page_table(layout(), k);
        const ContentPage& page = *group_text(k);
        ASSERT_EQ(page.screen_count, t["screens"].size());
        const Json& contact = t["contact_heading"];
        const int indent = t["member_indent"].as_int();
        int longest = 0;
        for (int s = 1; s <= page.screen_count; ++s) {
            const Json& st = t["screens"][size_t(s - 1)];
            const ContentScreen& screen = page.screens[s - 1];
            std::set<int> empty, second_column;
            for (int y : st["empty_rows_y"].ints()) empty.insert(y);
            if (!st["second_column"].is_null())
                for (int y : st["second_column"]["rows_y"].ints()) second_column.insert(y);
            std::map<int, int> colour_of;
            for (const Json& c : st["coloured_lines"].items) colour_of[c["y"].as_int()] = c["colour"].as_int();
            // The rows the program's headings take; the page's text leaves them free.
            std::set<int> heading_rows;
            if (s == 1) heading_rows.insert(t["members_heading"]["y"].as_int());
            if (!contact.is_null() && contact["screen"].as_int() == s) heading_rows.insert(contact["y"].as_int());

            std::map<int, const ContentLine*> at_10, at_300;
            for (int i = 0; i < screen.count; ++i) {
                const ContentLine& l = screen.lines[i];
                const std::string where = "screen " + std::to_string(s) + ", y " + std::to_string(l.y);
                EXPECT_TRUE(i == 0 || l.y >= screen.lines[i - 1].y) << where << ": rows from the top down";
                const bool second = l.x == 300 && second_column.count(l.y);
                EXPECT_TRUE(l.x == 10 || second) << where << ": x " << l.x;
                auto& row = second ? at_300 : at_10;
                EXPECT_EQ(row.count(l.y), 0u) << where << ": two lines in one row";
                row[l.y] = &l;
                const Bytes text = stored_text(l);
                EXPECT_EQ(text, drawn_text(l)) << where << ": a '$' inside";
                for (uint8_t c : text) EXPECT_TRUE(has_glyph(c)) << where << ": a character without a glyph";
                longest = std::max(longest, int(without_trailing_blanks(text).size()));
            }
            for (int y = st["first_y"].as_int(); y <= st["last_y"].as_int(); y += 20) {
                const std::string where = "screen " + std::to_string(s) + ", y " + std::to_string(y);
                if (heading_rows.count(y)) {
                    EXPECT_EQ(at_10.count(y), 0u) << where << ": the program's heading stands here";
                    continue;
                }
                ASSERT_EQ(at_10.count(y), 1u) << where << ": a row without its line";
                const ContentLine& l = *at_10[y];
                const Bytes text = stored_text(l);
                if (empty.count(y)) {
                    EXPECT_TRUE(is_blank(text)) << where << ": an empty row";
                    continue;
                }
                EXPECT_FALSE(is_blank(text)) << where << ": a row with text";
                int want = colour_of.count(y) ? colour_of[y] : 255;
                if (s == 1 && y == t["title"]["y"].as_int()) want = t["title"]["colour"].as_int();
                EXPECT_EQ(int(l.colour), want) << where;
            }
            for (const auto& [y, l] : at_10)
                EXPECT_TRUE(y >= st["first_y"].as_int() && y <= st["last_y"].as_int())
                    << "screen " << s << ": a line at y " << y << " outside the page's rows";
            EXPECT_EQ(at_300.size(), second_column.size()) << "screen " << s << ": the second column of members";
            for (const auto& [y, l] : at_300) {
                EXPECT_TRUE(member_form(stored_text(*l), indent)) << "x 300, y " << y << ": " << utf8(stored_text(*l));
                EXPECT_EQ(int(l->colour), 255);
                if (at_10.count(y)) {
                    EXPECT_LT(right_edge(10, stored_text(*at_10[y])), 300) << "y " << y << ": columns meet";
                }
            }
            if (s == 1) {
                // The title, then the member lines from the row under the members heading.
                ASSERT_TRUE(at_10.count(120) && at_10.count(160));
                const Bytes title = stored_text(*at_10[120]);
                const Bytes item = stored_text(menu_item(k));
                const Json& other = t["title"]["other_form"];
                if (t["title"]["equals_menu_item"].b)
                    EXPECT_EQ(utf8(title), utf8(item)) << "the title is the menu item";
                else if (other.s == "capitals")
                    EXPECT_EQ(utf8(title), utf8(capitals(item))) << "the title in capitals";
                else if (other.s == "platforms added")
                    EXPECT_TRUE(starts_with(title, item) && title.size() > item.size() + 2) << utf8(title);
                else
                    EXPECT_TRUE(title != item && title.size() > item.size()) << "written out in full: " << utf8(title);
                EXPECT_TRUE(member_form(stored_text(*at_10[160]), indent)) << utf8(stored_text(*at_10[160]));
                for (const Json& c : st["coloured_lines"].items) {
                    if (c["role"].s == "last member line") {
                        EXPECT_TRUE(member_form(stored_text(*at_10[c["y"].as_int()]), indent)) << "a member line";
                    }
                }
            }
        }
        if (t["longest_line"].is_null())
            EXPECT_LE(longest, 79);
        else
            EXPECT_EQ(longest, t["longest_line"].as_int());
    }
}

// --- through the runner --------------------------------------------------------

const std::string to_groups = open_main_item(6);

std::vector<Drawn> menu_screen(int selected) {
    std::vector<Drawn> v = drawn_lines(content_groups_menu.screens[0]);
    if (selected >= 1 && selected <= 38)
        v.push_back({drawn_text(menu_item(selected)), menu_item(selected).x, menu_item(selected).y, 146});
    return v;
}

// The page's lines with the program's headings in their rows.
std::vector<Drawn> page_screen(int k, int s) {
    const Json& t = page_table(layout(), k);
    std::vector<Drawn> v = drawn_lines(group_text(k)->screens[s - 1]);
    if (s == 1)
        v.push_back({mazovia(t["members_heading"]["text"].s), 10, t["members_heading"]["y"].as_int(),
                     uint8_t(t["members_heading"]["colour"].as_int())});
    const Json& c = t["contact_heading"];
    if (!c.is_null() && c["screen"].as_int() == s)
        v.push_back({mazovia(c["text"].s), 10, c["y"].as_int(), uint8_t(c["colour"].as_int())});
    return v;
}

class Groups : public SectionRun {};

TEST_F(Groups, EveryPageShowsItsScreensAndReturnsToItsItem) {
    std::string script = to_groups;
    for (int k = 1; k <= 38; ++k) {
        const std::string n = std::to_string(k);
        script += "shot menu_" + n + "\npress Enter\nwait\nshot g" + n + "_1\n";
        for (int s = 2; s <= page_screens(layout(), k); ++s)
            script += "press Down\nwait\nshot g" + n + "_" + std::to_string(s) + "\n";
        script += "press Esc\nwait\nshot back_" + n + "\npress Down\nwait\n";
    }
    ProgramRun r = run(script + leave(1));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (int k = 1; k <= 38; ++k) {
        const std::string n = std::to_string(k);
        expect_screen("menu_" + n, menu_screen(k), "menu on item " + n);
        for (int s = 1; s <= page_screens(layout(), k); ++s)
            expect_screen("g" + n + "_" + std::to_string(s), page_screen(k, s),
                          "group page " + n + ", screen " + std::to_string(s));
        expect_screen("back_" + n, menu_screen(k), "menu after group page " + n);
    }
}

TEST_F(Groups, MenuCursorMovesAcrossColumnsWithinItsBounds) {
    struct Step {
        const char* key;
        int times;
        int item;  // the highlighted item afterwards
    };
    const Step steps[] = {
        {"Up", 1, 1},     {"Left", 1, 1},  {"Right", 1, 15}, {"Up", 1, 14},    {"Down", 1, 15},  {"Left", 1, 1},
        {"Right", 2, 29}, {"Left", 1, 15}, {"Down", 9, 24},  {"Right", 1, 38}, {"Right", 1, 38}, {"Down", 1, 38},
        {"Up", 1, 37},    {"Left", 1, 23}, {"Right", 1, 37}, {"Left", 1, 23},  {"Down", 2, 25},  {"Right", 1, 25},
        {"Down", 3, 28},  {"Down", 1, 29}, {"Up", 1, 28},    {"Right", 1, 28}, {"Left", 1, 14},  {"Left", 1, 14},
        {"PgDn", 1, 14},  {"PgUp", 1, 14},
    };
    std::string script = to_groups + "shot s0\n";
    for (size_t i = 0; i < std::size(steps); ++i)
        script += repeat(std::string("press ") + steps[i].key, steps[i].times) + "wait\nshot s" +
                  std::to_string(i + 1) + "\n";
    ProgramRun r = run(script + leave(1));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    int before = 1;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const std::string what = "step " + std::to_string(i + 1) + ": " + steps[i].key + " x" +
                                 std::to_string(steps[i].times) + " from item " + std::to_string(before);
        expect_screen("s" + std::to_string(i + 1), menu_screen(steps[i].item), what);
        const int presents =
            r.count("present", r.find("shot s" + std::to_string(i)), r.find("shot s" + std::to_string(i + 1)));
        EXPECT_EQ(presents > 0, steps[i].item != before) << what << ": a redraw only when the cursor moves";
        before = steps[i].item;
    }
}

TEST_F(Groups, HelpComesBackOnTheSameItemAndTheSameScreen) {
    // F1 on item 31 of the menu; F1 on screen 3 of item 33's page.
    ProgramRun r = run(to_groups +
                       "press Right\npress Right\npress Down\npress Down\nwait\nshot on_31\npress F1\nwait\n"
                       "shot help\npress Esc\nwait\nshot menu_back\npress Down\npress Down\npress Enter\nwait\n"
                       "press Down\npress Down\nwait\npress F1\nwait\npress Esc\nwait\nshot page_back\npress Up\nwait\n"
                       "shot page_up\n" +
                       leave(2));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    expect_screen("on_31", menu_screen(31), "item 31");
    EXPECT_NE(shot("help"), shot("on_31"));
    expect_screen("menu_back", menu_screen(31), "the menu after the help page");
    expect_screen("page_back", page_screen(33, 3), "item 33's page after the help page");
    expect_screen("page_up", page_screen(33, 2), "Up after the help page");
}

TEST_F(Groups, KeysTogetherWithEnter) {
    struct Case {
        const char* what;
        std::string keys;  // from item 1 of the menu
        int page, screen;  // what is shown afterwards
        int menu_after;    // the menu's item after Esc in the page
    };
    const Case cases[] = {
        // The arrow acts first, Enter opens the item it moved to.
        {"Up with Enter on item 15", "press Right\npress Up Enter\n", 14, 1, 14},
        // The page opens; when it returns the menu stays on the item, since the
        // item's number replaces the 255 that Esc left in menu_cursor.
        {"Esc with Enter on item 3", "press Down\npress Down\npress Esc Enter\n", 3, 1, 3},
    };
    for (const Case& c : cases) {
        ProgramRun r = run(to_groups + c.keys + "wait\nshot page\npress Esc\nwait\nshot after\n" + leave(1));
        ASSERT_EQ(r.exit_code, 0) << c.what << ": " << r.err;
        expect_screen("page", page_screen(c.page, c.screen), c.what);
        expect_screen("after", menu_screen(c.menu_after), c.what);
    }
    // Esc with F1: the help page, then the menu leaves to the main menu.
    ProgramRun r =
        run(to_groups + "press Down\nwait\npress Esc F1\nwait\nshot help\npress Esc\nwait\nshot main\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(main_menu_item(pixels("help")), 0);
    EXPECT_EQ(main_menu_item(pixels("main")), 6);
}

TEST_F(Groups, PageKeysAndBounds) {
    // Item 1: one screen; item 12: two screens.
    ProgramRun r =
        run(to_groups +
            "press Enter\nwait\nshot one\npress Down\npress Up\npress PgDn\nwait\nshot one_still\n"
            "press Esc\nwait\n" +
            repeat("press Down", 11) +
            "press Enter\nwait\nshot s1\npress Up\nwait\n"
            "shot s1_up\npress Down\nwait\nshot s2\npress Down\npress Left\npress Right\npress PgUp\npress Enter\n"
            "wait\nshot s2_still\npress Esc\nwait\npress Enter\nwait\nshot reopened\n" +
            leave(2));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    expect_screen("one_still", page_screen(1, 1), "a one-screen page");
    EXPECT_EQ(r.count("present", r.find("shot one"), r.find("shot one_still")), 0);
    expect_screen("s1_up", page_screen(12, 1), "Up on screen 1");
    EXPECT_EQ(r.count("present", r.find("shot s1"), r.find("shot s1_up")), 0);
    expect_screen("s2", page_screen(12, 2), "Down to screen 2");
    expect_screen("s2_still", page_screen(12, 2), "Down on the last screen and keys a page does not test");
    EXPECT_EQ(r.count("present", r.find("shot s2"), r.find("shot s2_still")), 0);
    expect_screen("reopened", page_screen(12, 1), "a page opens on screen 1");
}

}  // namespace

namespace {

TEST(GroupsInProcess, KeysDownWhenARoutineStarts) {
    // The menu releases the keys after every screen it presents; a group page
    // never before its first poll, so a key held with the opening Enter acts.
    struct Case {
        const char* what;
        void (*routine)();
        std::vector<uint8_t> keys;
        int page_no;  // afterwards: the menu's cursor, or the page's screen
    };
    const Case cases[] = {
        {"the menu drops Down", groups_menu, {down_key}, 1},
        {"the menu drops Right", groups_menu, {right_key}, 1},
        {"a page of three screens acts on Down", group_page_7, {down_key}, 2},
        {"a one-screen page does not test Down", group_page_1, {down_key}, 1},
    };
    for (const Case& c : cases) {
        page_no = 99;
        run_with_keys_down(c.routine, c.keys);
        EXPECT_EQ(page_no, c.page_no) << c.what;
        EXPECT_EQ(menu_cursor, 1) << c.what;
        EXPECT_EQ(redraw_flag, 0) << c.what;
    }
}

}  // namespace
