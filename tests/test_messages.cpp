// The Messages section: the volumes' texts against their layout table, and the
// menu and the volumes through the headless runner.
#include <cctype>
#include <set>
#include <string>

#include "content_pages.h"
#include "screen_helpers.h"

// The section's volumes, defined in sections/messages.cpp.
void messages_a_h_page();
void messages_i_r_page();
void messages_s_z_page();

namespace {

using namespace section_tests;

const Json& layout() { return layout_table("messages"); }

const ContentPage* volume_text(const std::string& routine) {
    if (routine == "messages_a_h_page") return &content_messages_a_h_page;
    if (routine == "messages_i_r_page") return &content_messages_i_r_page;
    if (routine == "messages_s_z_page") return &content_messages_s_z_page;
    return nullptr;
}

// "To:" or "From:", with any capitals and blanks before the colon.
bool begins_with_word(const Bytes& text, const std::string& word) {
    size_t i = 0;
    for (char w : word) {
        if (i >= text.size() || std::tolower(text[i]) != w) return false;
        ++i;
    }
    while (i < text.size() && text[i] == ' ') ++i;
    return i < text.size() && text[i] == ':';
}

// The recipient's nick: what follows the colon and the blanks after it.
Bytes nick_of(const Bytes& text) {
    size_t i = 0;
    while (i < text.size() && text[i] != ':') ++i;
    ++i;
    while (i < text.size() && text[i] == ' ') ++i;
    return i < text.size() ? Bytes(text.begin() + long(i), text.end()) : Bytes{};
}

// The letter a nick is filed under: its first letter in capitals, a Polish
// letter under the Latin letter it is built on (Ćma under C, Łoś under L);
// 0 for a nick that begins with anything else.
uint8_t filing_letter(const Bytes& nick) {
    const uint8_t c = nick[0];
    if (c < 128) return std::isalpha(c) ? uint8_t(std::toupper(c)) : 0;
    static constexpr struct { char32_t polish; char latin; } letters[] = {
        {U'Ą', 'A'}, {U'ą', 'A'}, {U'Ć', 'C'}, {U'ć', 'C'}, {U'Ę', 'E'}, {U'ę', 'E'}, {U'Ł', 'L'}, {U'ł', 'L'},
        {U'Ń', 'N'}, {U'ń', 'N'}, {U'Ó', 'O'}, {U'ó', 'O'}, {U'Ś', 'S'}, {U'ś', 'S'}, {U'Ź', 'Z'}, {U'ź', 'Z'},
        {U'Ż', 'Z'}, {U'ż', 'Z'},
    };
    for (const auto& l : letters)
        if (mazovia_code(l.polish) == c) return uint8_t(l.latin);
    return 0;
}

TEST(MessagesLayout, VolumesFitTheirTable) {
    ASSERT_EQ(layout()["volumes"].size(), 3u);
    int widest_seen = 0;
    for (const Json& v : layout()["volumes"].items) {
        const std::string name = v["routine"].s;
        SCOPED_TRACE(name);
        const ContentPage* page = volume_text(name);
        ASSERT_NE(page, nullptr);
        const std::vector<int> lines_per_screen = v["lines_per_screen"].ints();
        ASSERT_EQ(page->screen_count, lines_per_screen.size());
        const Json& widest = v["widest_line"];
        const int empty_recipient_screen =
            v["empty_recipient_screen"].is_null() ? 0 : v["empty_recipient_screen"].as_int();
        const uint8_t first_letter = uint8_t(v["first_letter"].s[0]),
                      last_letter = uint8_t(v["last_letter"].s[0]);

        int lines = 0, messages = 0, min_body = 99, max_body = 0, longest = 0, paren_lines = 0, empty_recipients = 0;
        bool letter_nick_seen = false;
        for (int s = 1; s <= page->screen_count; ++s) {
            const ContentScreen& screen = page->screens[s - 1];
            ASSERT_EQ(screen.count, lines_per_screen[s - 1]) << "lines on screen " << s;
            lines += screen.count;
            std::vector<Bytes> text;
            for (int i = 0; i < screen.count; ++i) {
                const ContentLine& l = screen.lines[i];
                const std::string where = "screen " + std::to_string(s) + ", line " + std::to_string(i + 1);
                EXPECT_EQ(l.x, v["x"].as_int()) << where;
                EXPECT_EQ(l.y, v["y_first"].as_int() + v["line_step"].as_int() * i) << where;
                EXPECT_TRUE(l.colour == 1 || l.colour == 255) << where;
                const Bytes stored = stored_text(l);
                EXPECT_EQ(stored, drawn_text(l)) << where << ": a '$' inside";
                EXPECT_EQ(stored, without_trailing_blanks(stored)) << where << ": trailing blanks";
                longest = std::max(longest, int(stored.size()));
                bool no_glyph = false, only_parens = true;
                for (uint8_t c : stored)
                    if (!has_glyph(c)) {
                        no_glyph = true;
                        only_parens &= c == '(' || c == ')';
                    }
                EXPECT_TRUE(only_parens) << where << ": a character without a glyph: " << utf8(stored);
                paren_lines += no_glyph;
                const bool is_widest =
                    !widest.is_null() && s == widest["screen"].as_int() && i + 1 == widest["line"].as_int();
                const int end = right_edge(l.x, stored);
                if (is_widest) {
                    EXPECT_EQ(end, widest["last_column"].as_int()) << where << ": the widest line";
                    ++widest_seen;
                } else {
                    EXPECT_LE(end, 639) << where << ": runs past the screen's right edge: " << utf8(stored);
                }
                text.push_back(stored);
            }
            // Messages: recipient, sender, body lines, then empty lines up to
            // the next message or the end of the screen.
            int i = 0;
            while (i < screen.count) {
                const std::string where = "screen " + std::to_string(s) + ", line " + std::to_string(i + 1);
                const bool missing_recipient = text[i].empty() && screen.lines[i].colour == 1 && i + 1 < screen.count &&
                                               begins_with_word(text[i + 1], "from");
                if (missing_recipient) {
                    EXPECT_EQ(s, empty_recipient_screen) << where << ": a message without its recipient line";
                    EXPECT_GT(i, 0) << where << ": a screen begins with a recipient line";
                    ++empty_recipients;
                } else {
                    ASSERT_TRUE(begins_with_word(text[i], "to") && screen.lines[i].colour == 1)
                        << where << ": a recipient line in colour 1 expected: " << utf8(text[i]);
                    const Bytes nick = nick_of(text[i]);
                    ASSERT_FALSE(nick.empty()) << where;
                    const uint8_t initial = filing_letter(nick);
                    if (initial) {
                        EXPECT_TRUE(initial >= first_letter && initial <= last_letter) << where << ": " << utf8(nick);
                        letter_nick_seen = true;
                    } else {
                        EXPECT_TRUE(v["punctuation_first"].b && std::ispunct(nick[0]) && !letter_nick_seen)
                            << where << ": " << utf8(nick);
                    }
                }
                ASSERT_LT(i + 1, screen.count) << where << ": a message continues onto the next screen";
                ASSERT_TRUE(begins_with_word(text[i + 1], "from") && screen.lines[i + 1].colour == 1)
                    << where << ": a sender line in colour 1 expected next: " << utf8(text[i + 1]);
                int body = 0;
                for (i += 2; i < screen.count && !text[i].empty(); ++i, ++body)
                    EXPECT_EQ(int(screen.lines[i].colour), 255)
                        << "screen " << s << ", line " << i + 1 << ": a body line";
                EXPECT_GE(body, 1) << where << ": a message without a body";
                ++messages;
                min_body = std::min(min_body, body);
                max_body = std::max(max_body, body);
                while (i < screen.count && text[i].empty() &&
                       !(i + 1 < screen.count && begins_with_word(text[i + 1], "from")))
                    ++i;
            }
        }
        EXPECT_EQ(lines, v["lines_total"].as_int());
        EXPECT_EQ(messages, v["messages"].as_int());
        EXPECT_EQ(min_body, v["body_lines_per_message"][0].as_int());
        EXPECT_EQ(max_body, v["body_lines_per_message"][1].as_int());
        EXPECT_EQ(longest, v["longest_line"].as_int());
        EXPECT_EQ(paren_lines, v["lines_with_parentheses"].as_int());
        EXPECT_EQ(empty_recipients, empty_recipient_screen ? 1 : 0);
    }
    EXPECT_EQ(widest_seen, 1);
}

// --- through the runner --------------------------------------------------------

const std::string to_messages = open_main_item(4);

std::vector<Drawn> menu_screen(int selected) {
    const Json& m = layout()["menu"];
    std::vector<Drawn> v = {{mazovia(m["heading"]["text"].s), 10, 120, 140}};
    for (const Json& it : m["items"].items)
        v.push_back({mazovia(it["text"].s), it["x"].as_int(), it["y"].as_int(), uint8_t(it["colour"].as_int())});
    if (selected >= 1) {
        const Json& it = m["items"][size_t(selected - 1)];
        v.push_back({mazovia(it["text"].s), it["x"].as_int(), it["y"].as_int(), 146});
    }
    return v;
}

std::vector<Drawn> volume_screen(int volume, int screen) {
    const std::string name = layout()["volumes"][size_t(volume - 1)]["routine"].s;
    return drawn_lines(volume_text(name)->screens[screen - 1]);
}

int volume_screens(int volume) { return int(layout()["volumes"][size_t(volume - 1)]["lines_per_screen"].size()); }

class Messages : public SectionRun {};

TEST_F(Messages, MenuAndVolumesShowTheirScreens) {
    struct Shot {
        int volume, screen;
    };
    const Shot shots[] = {{1, 1},  {1, 2}, {1, 52}, {1, 56}, {1, 68}, {1, 69},
                          {1, 72}, {2, 1}, {2, 2},  {2, 40}, {3, 1},  {3, 16}};
    std::string script = to_messages + "shot menu_1\n";
    int open = 0, at = 0;
    for (const Shot& s : shots) {
        if (s.volume != open) {
            if (open) script += "press Esc\nwait\npress Down\nwait\nshot menu_" + std::to_string(s.volume) + "\n";
            script += "press Enter\nwait\n";
            open = s.volume;
            at = 1;
        }
        script += repeat("press Down", s.screen - at) + "wait\n";
        script += "shot v" + std::to_string(s.volume) + "_" + std::to_string(s.screen) + "\n";
        at = s.screen;
    }
    ProgramRun r = run(script + leave(2));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (int item = 1; item <= 3; ++item)
        expect_screen("menu_" + std::to_string(item), menu_screen(item), "menu, item " + std::to_string(item));
    for (const Shot& s : shots)
        expect_screen("v" + std::to_string(s.volume) + "_" + std::to_string(s.screen),
                      volume_screen(s.volume, s.screen),
                      "volume " + std::to_string(s.volume) + ", screen " + std::to_string(s.screen));
}

TEST_F(Messages, MenuCursorMovesWithinItsBounds) {
    struct Step {
        const char* keys;
        int item;      // selected afterwards
        bool redraws;  // the menu is drawn again
    };
    const Step steps[] = {
        {"Up", 1, false},   {"Down", 2, true},  {"Down", 3, true},  {"Down", 3, false},  {"Up", 2, true},
        {"PgDn", 2, false}, {"PgUp", 2, false}, {"Left", 2, false}, {"Right", 2, false}, {"Up", 1, true},
    };
    std::string script = to_messages + "shot s0\n";
    for (size_t i = 0; i < std::size(steps); ++i)
        script += std::string("press ") + steps[i].keys + "\nwait\nshot s" + std::to_string(i + 1) + "\n";
    ProgramRun r = run(script + leave(1));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const std::string what = "step " + std::to_string(i + 1) + " (" + steps[i].keys + ")";
        expect_screen("s" + std::to_string(i + 1), menu_screen(steps[i].item), what);
        const int presents =
            r.count("present", r.find("shot s" + std::to_string(i)), r.find("shot s" + std::to_string(i + 1)));
        EXPECT_EQ(presents > 0, steps[i].redraws) << what;
    }
}

TEST_F(Messages, EscWithAnArrowLeavesTheMenu) {
    for (const char* chord : {"Esc Up", "Esc Down"}) {
        ProgramRun r = run(to_messages + "press Down\nwait\npress " + chord + "\nwait\nshot main\npress Esc\n");
        ASSERT_EQ(r.exit_code, 0) << chord << ": " << r.err;
        EXPECT_EQ(main_menu_item(pixels("main")), 4) << chord;
    }
}

TEST_F(Messages, OpeningEnterAndHelpLeaveTheMenuOnItsItem) {
    // Enter held from the main menu opens nothing in the Messages menu; F1 on
    // item 3 comes back with item 3 selected.
    ProgramRun r =
        run("wait\n" + repeat("press Down", 3) + "hold Enter\nwait\nshot held\nframes 30\nwait\nshot still\n" +
            "release Enter\nwait\npress Down\npress Down\nwait\npress F1\nwait\nshot help\npress Esc\nwait\n"
            "shot back\n" +
            leave(1));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    expect_screen("held", menu_screen(1), "the opening Enter");
    expect_screen("still", menu_screen(1), "the opening Enter, held longer");
    EXPECT_NE(shot("help"), shot("back"));
    expect_screen("back", menu_screen(3), "after the help page");
}

TEST_F(Messages, AVolumeStartsOnScreenOneAndReturnsToItsItem) {
    // I-R: read to screen 3, leave, open again; F1 on screen 30 of A-H.
    ProgramRun r = run(to_messages +
                       "press Down\nwait\npress Enter\nwait\nshot first\npress Down\npress Down\nwait\n"
                       "press Esc\nwait\nshot menu\npress Enter\nwait\nshot again\npress Esc\nwait\npress Up\nwait\n"
                       "press Enter\nwait\n" +
                       repeat("press Down", 29) +
                       "wait\nshot s30\npress F1\nwait\npress Esc\n"
                       "wait\nshot after_help\n" +
                       leave(2));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    expect_screen("first", volume_screen(2, 1), "I-R opened");
    expect_screen("menu", menu_screen(2), "back from I-R");
    expect_screen("again", volume_screen(2, 1), "I-R opened again");
    expect_screen("s30", volume_screen(1, 30), "A-H, screen 30");
    expect_screen("after_help", volume_screen(1, 1), "A-H after the help page");
}

TEST_F(Messages, VolumeBounds) {
    for (int volume = 1; volume <= 3; ++volume) {
        const int n = volume_screens(volume);
        const std::string open = to_messages + repeat("press Down", volume - 1) + "wait\npress Enter\nwait\n";
        ProgramRun r = run(open + "shot first\npress Up\nwait\nshot up\n" + repeat("press Down", n - 1) +
                           "wait\nshot last\npress Down\nwait\nshot down\npress PgDn\npress PgUp\npress Left\n"
                           "press Right\npress Enter\nwait\nshot others\n" +
                           leave(2));
        const std::string what = "volume " + std::to_string(volume);
        ASSERT_EQ(r.exit_code, 0) << what << ": " << r.err;
        expect_screen("up", volume_screen(volume, 1), what + ": Up on screen 1");
        expect_screen("down", volume_screen(volume, n), what + ": Down on the last screen");
        expect_screen("others", volume_screen(volume, n), what + ": keys a volume does not test");
        EXPECT_EQ(r.count("present", r.find("shot first"), r.find("shot up")), 0) << what;
        EXPECT_EQ(r.count("present", r.find("shot last"), r.find("shot others")), 0) << what;
    }
}

TEST(MessagesInProcess, KeysDownWhenARoutineStartsAreDroppedBeforeTheFirstPoll) {
    // The first volume releases the keys on entry, the other two after every
    // screen they present, the menu after every drawing: each drops the keys
    // held with the Enter that opened it. (Keys reach the program only at its
    // key tests and frame waits, so a key pressed while a screen is being
    // drawn, which only the release after presenting drops, cannot be staged.)
    struct Case {
        const char* what;
        void (*routine)();
        uint8_t key;
    };
    const Case cases[] = {
        {"A-H", messages_a_h_page, down_key},
        {"I-R", messages_i_r_page, down_key},
        {"S-Z", messages_s_z_page, down_key},
        // A volume that opened would set page_no to 1; the menu leaves it alone.
        {"the menu", messages_menu, enter_key},
    };
    for (const Case& c : cases) {
        page_no = 77;
        run_with_keys_down(c.routine, {c.key});
        EXPECT_EQ(page_no, c.routine == messages_menu ? 77 : 1) << c.what;
        EXPECT_EQ(menu_cursor, 1) << c.what;
    }
}

}  // namespace
