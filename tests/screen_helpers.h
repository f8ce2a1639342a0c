// What the tests of the sections share: their layout tables
// (content/sections/*_layout.json), the texts of compiled lines, how far a
// line reaches on the screen, a check of a compiled page against its table,
// and the screens the program must show, drawn here with the engine's own
// text drawer over the stand-in panel, so that a screenshot of a run can be
// compared with them pixel for pixel.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/content_page.h"
#include "engine/glyph_table.h"
#include "engine/issue_data.h"
#include "engine/keyboard.h"
#include "engine/mazovia.h"
#include "engine/page_state.h"
#include "engine/screen.h"
#include "engine/supplementary_glyphs.h"
#include "engine/text.h"
#include "fake_backend.h"
#include "platform/core/core_internal.h"
#include "platform/core/dac_colour.h"
#include "platform/core/service.h"
#include "platform/term/utf8.h"
#include "json.h"
#include "program_run.h"

namespace section_tests {

using ::Json;
using ::JsonReader;

// --- layout tables ------------------------------------------------------------

// content/sections/NAME_layout.json.
inline Json read_layout(const std::string& name) {
    const std::string path = std::string(QUORBIN_SOURCE_DIR) + "/content/sections/" + name + "_layout.json";
    const std::vector<uint8_t> bytes = read_bytes(path);
    const std::string text(bytes.begin(), bytes.end());
    JsonReader reader(text);
    Json doc = reader.document();
    EXPECT_FALSE(text.empty()) << path;
    EXPECT_FALSE(reader.failed()) << path << ": " << reader.error();
    return doc;
}

// The table of section NAME, read once.
inline const Json& layout_table(const std::string& name) {
    static std::map<std::string, Json> tables;
    auto it = tables.find(name);
    if (it == tables.end()) it = tables.emplace(name, read_layout(name)).first;
    return it->second;
}

// Page k's table (from 1), and how many screens it has.
inline const Json& page_table(const Json& layout, int k) { return layout["pages"][size_t(k - 1)]; }
inline int page_screens(const Json& layout, int k) { return int(page_table(layout, k)["screens"].size()); }

// --- texts --------------------------------------------------------------------

// Mazovia bytes, without a TextLine's terminating '$'.
using Bytes = std::vector<uint8_t>;

// UTF-8 to Mazovia bytes; a character without a code fails the test and
// stands as '?'.
inline Bytes mazovia(const std::string& utf8) {
    Bytes out;
    for (size_t i = 0; i < utf8.size();) {
        const int code = mazovia_code(utf8_next(utf8, i));
        EXPECT_GE(code, 0) << utf8;
        out.push_back(code < 0 ? uint8_t('?') : uint8_t(code));
    }
    return out;
}

// The same as a TextLine, with its '$'.
inline Bytes text_line(const std::string& utf8) {
    Bytes line = mazovia(utf8);
    line.push_back('$');
    return line;
}

// Mazovia bytes shown as UTF-8, for messages.
inline std::string utf8(const Bytes& b) {
    std::string out;
    for (uint8_t c : b) utf8_append(out, c < 128 ? char32_t(c) : mazovia_chars[c - 128]);
    return out;
}

// The stored text of a compiled line: every byte before its last '$' (a '$'
// before that one is part of the text and ends what is drawn).
inline Bytes stored_text(const ContentLine& line) {
    const uint8_t* p = line.bytes();
    Bytes b(p, p + std::strlen(line.text));
    while (!b.empty() && b.back() != '$') b.pop_back();
    if (!b.empty()) b.pop_back();
    return b;
}

// What draw_text draws of it: the bytes before the first '$'.
inline Bytes drawn_text(const ContentLine& line) {
    Bytes b;
    for (const uint8_t* p = line.bytes(); *p != '$'; ++p) b.push_back(*p);
    return b;
}
inline std::string drawn(const ContentLine& line) {
    const Bytes b = drawn_text(line);
    return std::string(b.begin(), b.end());
}

inline bool is_blank(const Bytes& b) {
    return std::all_of(b.begin(), b.end(), [](uint8_t c) { return c == ' '; });
}

template <class Text>
Text without_trailing_blanks(Text t) {
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

// A code that the font picture has a glyph for; the blank only moves the pen.
inline bool has_glyph(uint8_t code) { return code == ' ' || find_glyph(code) != nullptr; }

// --- where a text reaches -------------------------------------------------------

// The width of the glyph rectangle a code draws (none for a blank or a tab).
inline int glyph_width(uint8_t c) {
    if (c == ' ' || c == '\t') return 0;
    if (const Glyph* g = find_glyph(c)) return g->width;
    if (const SupplementaryGlyph* s = find_supplementary_glyph(c)) return s->width;
    return 0;
}

// The rightmost pixel column that the glyph rectangles of `text` drawn at x
// reach, up to a '$' (x - 1 when it draws nothing).
template <class Text>
int right_edge(int x, const Text& text) {
    int pen = x, edge = x - 1;
    for (const auto ch : text) {
        const uint8_t c = uint8_t(ch);
        if (c == '$') break;
        if (const int width = glyph_width(c)) edge = std::max(edge, pen + width - 1);
        pen += glyph_advance(c);
    }
    return edge;
}

// Where the pen stands after `text` (without its '$') drawn from x.
inline int pen_after(int x, const std::string& text) {
    const std::string line = text + '$';
    return x + text_advance(reinterpret_cast<const uint8_t*>(line.data()));
}

// --- checks of a compiled page ------------------------------------------------

inline std::string where(const std::string& page, int screen, int line) {
    return page + " screen " + std::to_string(screen) + " line " + std::to_string(line);
}

// Checks a compiled page against its layout table: the screens, and on each
// the lines in order with their places and colours, empty where the table
// says so and holding text everywhere else; no line reaches past x 639 or
// holds a character the font cannot show (but those the table allows); the
// lines marked for every screen are the same on all of them; no body line is
// longer than the table's bound. Every fault is reported, not only the first.
inline void check_page(const std::string& name, const ContentPage& page, const Json& layout) {
    const Json& screens = layout["screens"];
    ASSERT_EQ(size_t(page.screen_count), screens.size()) << name << ": screens";
    std::vector<std::string> empty_forms = {"", " "};
    if (layout.has("empty_forms")) {
        empty_forms.clear();
        for (const Json& f : layout["empty_forms"].items) empty_forms.push_back(f.s);
    }
    const std::string allowed = layout.has("no_glyph_allowed") ? layout["no_glyph_allowed"].s : "";
    const int max_chars = layout.has("max_chars") ? layout["max_chars"].as_int() : 80;
    std::map<int, std::string> every_screen;  // line index -> text of screen 1
    for (size_t s = 0; s < screens.size(); ++s) {
        const ContentScreen& screen = page.screens[s];
        const Json& lines = screens[s]["lines"];
        EXPECT_EQ(size_t(screen.count), lines.size()) << name << " screen " << s + 1 << ": lines";
        for (size_t i = 0; i < lines.size() && i < screen.count; ++i) {
            const Json& want = lines[i];
            const ContentLine& got = screen.lines[i];
            const std::string at = where(name, int(s) + 1, int(i) + 1);
            const std::string text = drawn(got);
            EXPECT_EQ(got.x, want["x"].as_int()) << at;
            EXPECT_EQ(got.y, want["y"].as_int()) << at;
            EXPECT_EQ(got.colour, want["colour"].as_int()) << at;
            EXPECT_EQ(std::string(got.text), text + "$") << at << ": a '$' inside the line";
            const bool is_empty = std::find(empty_forms.begin(), empty_forms.end(), text) != empty_forms.end();
            if (want["empty"].b) {
                EXPECT_TRUE(is_empty) << at << ": should be empty, holds \"" << text << "\"";
            } else {
                EXPECT_FALSE(without_trailing_blanks(text).empty()) << at << ": should hold text";
            }
            EXPECT_LE(without_trailing_blanks(text).size(), size_t(max_chars)) << at;
            EXPECT_LE(right_edge(got.x, text), 639) << at << ": runs off the screen";
            for (unsigned char c : text) {
                if (c != ' ' && !find_glyph(c)) {
                    EXPECT_NE(allowed.find(char(c)), std::string::npos)
                        << at << ": code " << int(c) << " has no glyph in the font";
                }
            }
            if (want.has("every_screen") && want["every_screen"].b) {
                if (s == 0) {
                    every_screen[int(i)] = text;
                } else {
                    EXPECT_EQ(text, every_screen[int(i)]) << at << ": differs from screen 1";
                }
            }
        }
    }
}

// --- the screens the program must show ------------------------------------------

inline uint32_t menu_colour(int index) {
    return uint32_t(dac_level_to_8bit(menu_palette[3 * index])) << 16 |
           uint32_t(dac_level_to_8bit(menu_palette[3 * index + 1])) << 8 |
           dac_level_to_8bit(menu_palette[3 * index + 2]);
}

// A screen drawn in this process with the engine's drawer, over the stand-in
// panel and font that the build made.
class ExpectedScreen {
public:
    ExpectedScreen() {
        // Loaded afresh every time: other tests may draw with fonts of their own.
        static const std::vector<uint8_t> font = stand_in_entry("fontdata.dat");
        static const std::vector<uint8_t> panel = stand_in_entry("panel.dat");
        if (font.size() < size_t(font_image_size) || panel.size() < size_t(screen_pixels)) {
            ADD_FAILURE() << "the stand-in font and panel are missing";
            return;
        }
        std::memcpy(font_image, font.data(), font_image_size);
        std::memcpy(background_image, panel.data(), screen_pixels);
        for (int y = 0; y < font_height; ++y) font_row_offsets[y] = uint32_t(y * font_width);
        copy_background();
    }
    ExpectedScreen& text(const uint8_t* line, int x, int y, uint8_t colour) {
        draw_text(line, x, y, colour);
        return *this;
    }
    ExpectedScreen& text(const Bytes& line, int x, int y, uint8_t colour) { return text(line.data(), x, y, colour); }
    ExpectedScreen& text(const std::string& utf8, int x, int y, uint8_t colour) {
        return text(text_line(utf8), x, y, colour);
    }
    ExpectedScreen& lines(const ContentScreen& screen) {
        for (int i = 0; i < screen.count; ++i) text(screen.lines[i].bytes(), screen.lines[i].x, screen.lines[i].y,
                                                    screen.lines[i].colour);
        return *this;
    }
    // A menu of the layout tables: heading, items at x 10, the cursor's row in colour 146.
    ExpectedScreen& menu(const Json& m, int cursor) {
        text(m["heading"].s, 10, 120, 140);
        for (size_t k = 1; k <= m["items"].size(); ++k) {
            const int y = 140 + 20 * int(k - 1);
            text(m["items"][k - 1].s, 10, y, int(k) == cursor ? 146 : 255);
        }
        return *this;
    }
    std::vector<uint32_t> rgb() const {
        std::vector<uint32_t> px(screen_pixels);
        for (int i = 0; i < screen_pixels; ++i) px[size_t(i)] = menu_colour(back_buffer[i]);
        return px;
    }
};

// One line of a screen: its text without the '$', its place and colour.
struct Drawn {
    Bytes text;
    int x, y;
    uint8_t colour;
};

// The lines drawn in order, shown through the menu palette.
inline std::vector<uint32_t> expected_screen(const std::vector<Drawn>& lines) {
    ExpectedScreen screen;
    for (const Drawn& d : lines) {
        Bytes t = d.text;
        t.push_back('$');
        screen.text(t, d.x, d.y, d.colour);
    }
    return screen.rgb();
}

// The compiled lines of one screen as they are drawn.
inline std::vector<Drawn> drawn_lines(const ContentScreen& screen) {
    std::vector<Drawn> v;
    for (int i = 0; i < screen.count; ++i)
        v.push_back({drawn_text(screen.lines[i]), screen.lines[i].x, screen.lines[i].y, screen.lines[i].colour});
    return v;
}

// "" when the screenshot shows exactly the expected screen, else where it
// first differs and how many pixels do.
inline std::string screen_difference(const std::vector<uint32_t>& shot, const std::vector<uint32_t>& want) {
    if (shot.size() != want.size()) return "no screenshot";
    int differ = 0, first = -1;
    for (size_t i = 0; i < shot.size(); ++i)
        if (shot[i] != want[i]) {
            if (first < 0) first = int(i);
            ++differ;
        }
    if (!differ) return "";
    return std::to_string(differ) + " pixels differ, the first at x " + std::to_string(first % screen_width) +
           ", y " + std::to_string(first / screen_width);
}

// Pixels of `colour` in the band of a line drawn at y (its 11 rows), x0 <= x < x1.
inline int pixels_in_band(const std::vector<uint32_t>& px, int y, uint32_t colour, int x0 = 0,
                          int x1 = screen_width) {
    int n = 0;
    for (int row = y; row < y + 11; ++row)
        for (int x = x0; x < x1; ++x) n += px[row * screen_width + x] == colour;
    return n;
}

// The main-menu item drawn in the highlight colour, 0 for none, -1 for several.
inline int main_menu_item(const std::vector<uint32_t>& px) {
    if (px.size() != size_t(screen_pixels)) return 0;
    int found = 0;
    for (int item = 1; item <= 7; ++item)
        if (pixels_in_band(px, 140 + 20 * (item - 1), menu_colour(146), 10, 200) > 20) {
            if (found) return -1;
            found = item;
        }
    return found;
}

// --- routines run in this process --------------------------------------------

// Runs a menu or page routine in the test process with `keys` counted down
// when it starts, as keys held together with the Enter that opened it (which
// a script cannot stage: its chords are released at the next poll). At the
// first key test F4 comes down, a key no routine tests, so that the first
// poll runs its tests on the held keys alone; from then on Esc comes at every
// key test, so the routine, and any routine it opened, leaves at its next
// poll. What the held keys did shows in the page state afterwards.
inline void run_with_keys_down(void (*routine)(), const std::vector<uint8_t>& keys) {
    fake_backend();
    keyboard_remove();
    keyboard_install();
    setup_one_shot_keys();
    platform_key_byte(0x3E);  // F4 pressed
    platform_key_byte(0xBE);  // and released, delivered with the next press
    for (int i = 0; i < 8; ++i) {
        platform_key_byte(0x01);  // Esc pressed
        platform_key_byte(0x81);  // and released, delivered with the next press
    }
    for (uint8_t k : keys) {
        keys_down[k] = 1;
        keys_released[k] = 0;
    }
    routine();
    while (platform_busy()) service_point(ServiceKind::key_test);
    keyboard_remove();
}

// --- scripts -----------------------------------------------------------------

inline std::string repeat(const std::string& command, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += command + "\n";
    return s;
}
inline std::string presses(const std::string& key, int n) { return repeat("press " + key, n); }

// From the start to main-menu item k opened, waiting there.
inline std::string open_main_item(int k) { return "wait\n" + presses("Down", k - 1) + "press Enter\nwait\n"; }

// From anywhere `levels` routines deep back to the main menu, then the end.
inline std::string leave(int levels) { return repeat("press Esc\nwait", levels) + "press Esc\n"; }

class SectionRun : public ProgramTest {
protected:
    void SetUp() override { use_stand_in_archive(); }

    // Reports how a screenshot differs from the screen it should be.
    static void expect_screen(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want,
                              const std::string& what) {
        EXPECT_EQ(screen_difference(got, want), "") << what;
    }
    // The screenshot NAME of the last run against the expected screen.
    void expect_screen(const std::string& name, const std::vector<Drawn>& lines, const std::string& what) {
        expect_screen(pixels(name), expected_screen(lines), what + " (shot " + name + ")");
    }

    // The log line of a shot of a run, -1 for none.
    static int shot_at(const ProgramRun& r, const std::string& name) {
        for (size_t i = 0; i < r.log.size(); ++i)
            if (r.log[i].event == "shot " + name) return int(i);
        return -1;
    }
    // Presents between two shots of a run.
    static int presents_between(const ProgramRun& r, const std::string& a, const std::string& b) {
        const int from = shot_at(r, a), to = shot_at(r, b);
        EXPECT_TRUE(from >= 0 && to > from) << "shots " << a << " and " << b;
        return from >= 0 && to > from ? r.count("present", from, to) : -1;
    }
};

}  // namespace section_tests
