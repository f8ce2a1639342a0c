// What the tests of the Editorial & Stuff, Charts and News sections share:
// their layout tables (content/sections/*_layout.json), a check of a compiled
// page against its table, and the screens the program must show, drawn here
// with the engine's own text drawer over the stand-in panel, so that a
// screenshot of a run can be compared with them pixel for pixel.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/content_page.h"
#include "engine/issue_data.h"
#include "engine/mazovia.h"
#include "engine/screen.h"
#include "engine/supplementary_glyphs.h"
#include "engine/text.h"
#include "platform/core/dac_colour.h"
#include "json.h"
#include "program_run.h"

namespace section_tests {

using ::Json;
using ::JsonReader;

// content/sections/<name>_layout.json.
inline Json read_layout(const std::string& name) {
    const std::vector<uint8_t> bytes =
        read_bytes(std::string(QUORBIN_SOURCE_DIR) + "/content/sections/" + name + "_layout.json");
    const std::string text(bytes.begin(), bytes.end());
    JsonReader reader(text);
    Json doc = reader.document();
    EXPECT_FALSE(text.empty()) << name << "_layout.json";
    EXPECT_FALSE(reader.failed()) << name << "_layout.json: " << reader.error();
    return doc;
}

// --- texts ----------------------------------------------------------------------

// A UTF-8 text of the layout tables as a TextLine in the Mazovia code page.
inline std::vector<uint8_t> mazovia(const std::string& utf8) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < utf8.size();) {
        const int code = mazovia_code(utf8_next(utf8, i));
        out.push_back(code < 0 ? uint8_t('?') : uint8_t(code));
    }
    out.push_back('$');
    return out;
}

// The text that a line draws: its bytes before the first '$'.
inline std::string drawn(const ContentLine& l) {
    const char* end = std::strchr(l.text, '$');
    return end ? std::string(l.text, end) : std::string(l.text);
}

inline std::string without_trailing_blanks(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// How one code draws: the width of its glyph rectangle and how far the pen
// moves past it (a blank or a tab draws nothing and moves 9).
struct GlyphCell {
    int width = 0, advance = 9;
};

inline GlyphCell glyph_cell(unsigned char c) {
    if (c == ' ' || c == '\t') return {};
    if (const Glyph* g = find_glyph(c)) return {g->width, g->advance};
    if (const SupplementaryGlyph* s = find_supplementary_glyph(c)) return {s->width, s->advance};
    return {};
}

// The rightmost pixel column that the glyph rectangles of `text` at x reach
// (x - 1 when it draws nothing).
inline int right_edge(int x, const std::string& text) {
    int pen = x, edge = x - 1;
    for (unsigned char c : text) {
        const GlyphCell cell = glyph_cell(c);
        if (cell.width > 0) edge = std::max(edge, pen + cell.width - 1);
        pen += cell.advance;
    }
    return edge;
}

// Where the pen stands after `text` drawn from x (the font is proportional).
inline int pen_after(int x, const std::string& text) {
    for (unsigned char c : text) x += glyph_cell(c).advance;
    return x;
}

// The page's lines in order, screen by screen, as text (for messages).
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

// --- the screens the program must show --------------------------------------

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
    ExpectedScreen& text(const std::vector<uint8_t>& line, int x, int y, uint8_t colour) {
        draw_text(line.data(), x, y, colour);
        return *this;
    }
    ExpectedScreen& text(const uint8_t* line, int x, int y, uint8_t colour) {
        draw_text(line, x, y, colour);
        return *this;
    }
    ExpectedScreen& text(const std::string& utf8, int x, int y, uint8_t colour) {
        return text(mazovia(utf8), x, y, colour);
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

// Reports how a screenshot differs from the screen it should be.
inline void expect_screen(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want,
                          const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what << ": no screenshot";
    int differ = 0, first = -1;
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i]) {
            if (first < 0) first = int(i);
            ++differ;
        }
    EXPECT_EQ(differ, 0) << what << ": " << differ << " pixels differ, the first at (" << first % 640 << ", "
                         << first / 640 << ")";
}

// Script pieces: n presses of a key, and the road to a main-menu item.
inline std::string presses(const std::string& key, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "press " + key + "\n";
    return s;
}
inline std::string open_main_item(int item) { return "wait\n" + presses("Down", item - 1) + "press Enter\nwait\n"; }

class SectionRun : public ProgramTest {
protected:
    void SetUp() override { use_stand_in_archive(); }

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
