// What the tests of the Messages, Polish Groups and Results sections share:
// their layout tables (content/sections/{messages,groups,results}_layout.json),
// the text of a compiled line, the pixel extent of a line, and the screens the
// program must show, drawn here with the engine's own text drawer over the
// stand-in panel so that a screenshot of a run can be compared pixel for pixel.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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
#include "json.h"
#include "program_run.h"

namespace page_tests {

using ::Json;
using ::JsonReader;

// content/sections/NAME_layout.json.
inline Json read_layout(const std::string& name) {
    const std::string path = std::string(QUORBIN_SOURCE_DIR) + "/content/sections/" + name + "_layout.json";
    const std::vector<uint8_t> bytes = read_bytes(path);
    const std::string text(bytes.begin(), bytes.end());
    JsonReader parser(text);
    Json j = parser.document();
    EXPECT_TRUE(parser.error().empty()) << path << ": " << parser.error();
    EXPECT_FALSE(bytes.empty()) << path;
    return j;
}

// --- lines -------------------------------------------------------------------

// A TextLine in Mazovia bytes, without its terminating '$'.
using Bytes = std::vector<uint8_t>;

// The stored text of a compiled line: every byte before its last '$' (a '$'
// before that one is part of the text and ends what is drawn).
inline Bytes stored_text(const ContentLine& line) {
    const uint8_t* p = line.bytes();
    size_t n = std::strlen(line.text);
    Bytes b(p, p + n);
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

inline bool is_blank(const Bytes& b) {
    for (uint8_t c : b)
        if (c != ' ') return false;
    return true;
}

inline Bytes trimmed(const Bytes& b) {
    Bytes t = b;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

// UTF-8 to Mazovia bytes (every character of the tables has a code).
inline Bytes mazovia(const std::string& utf8) {
    Bytes out;
    for (size_t i = 0; i < utf8.size();) {
        const int code = mazovia_code(utf8_next(utf8, i));
        EXPECT_GE(code, 0) << utf8;
        out.push_back(static_cast<uint8_t>(code));
    }
    return out;
}

// Mazovia bytes shown as UTF-8, for messages.
inline std::string utf8(const Bytes& b) {
    std::string out;
    for (uint8_t c : b) utf8_append(out, c < 128 ? char32_t(c) : mazovia_chars[c - 128]);
    return out;
}

// A code that the font picture has a glyph for; the blank only moves the pen.
inline bool has_glyph(uint8_t code) { return code == ' ' || find_glyph(code) != nullptr; }

// The last pixel column that the line's last glyph rectangle covers when it
// is drawn at x (x - 1 for a line that draws nothing).
inline int right_end(const Bytes& text, int x) {
    int pen = x, end = x - 1;
    for (uint8_t c : text) {
        if (c == '$') break;
        if (c == ' ') {
            pen += 9;
            continue;
        }
        int width = 0, advance = 0;
        if (const Glyph* g = find_glyph(c)) {
            width = g->width;
            advance = g->advance;
        } else if (const SupplementaryGlyph* s = find_supplementary_glyph(c)) {
            width = s->width;
            advance = s->advance;
        }
        if (width > 0) end = std::max(end, pen + width - 1);
        pen += advance;
    }
    return end;
}

// --- screens as the program must show them ------------------------------------

struct Drawn {
    Bytes text;
    int x, y;
    uint8_t colour;
};

inline uint32_t menu_colour(int index) {
    return uint32_t(dac_level_to_8bit(menu_palette[3 * index])) << 16 |
           uint32_t(dac_level_to_8bit(menu_palette[3 * index + 1])) << 8 |
           dac_level_to_8bit(menu_palette[3 * index + 2]);
}

// The lines drawn with the engine's draw_text over the stand-in panel, in
// order, and shown through the menu palette.
inline std::vector<uint32_t> expected_screen(const std::vector<Drawn>& lines) {
    static const bool loaded = [] {
        const std::vector<uint8_t> font = stand_in_entry("fontdata.dat");
        const std::vector<uint8_t> panel = stand_in_entry("panel.dat");
        if (font.size() < size_t(font_image_size) || panel.size() < size_t(screen_pixels)) return false;
        std::memcpy(font_image, font.data(), font_image_size);
        for (int y = 0; y < font_height; ++y) font_row_offsets[y] = uint32_t(y * font_width);
        std::memcpy(background_image, panel.data(), screen_pixels);
        return true;
    }();
    EXPECT_TRUE(loaded) << "the stand-in font or panel";
    std::memcpy(back_buffer, background_image, screen_pixels);
    for (const Drawn& d : lines) {
        Bytes t = d.text;
        t.push_back('$');
        draw_text(t.data(), d.x, d.y, d.colour);
    }
    std::vector<uint32_t> px(screen_pixels);
    for (int i = 0; i < screen_pixels; ++i) px[i] = menu_colour(back_buffer[i]);
    return px;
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
    return std::to_string(differ) + " pixels differ, the first at x " + std::to_string(first % 640) + ", y " +
           std::to_string(first / 640);
}

// Pixels of `colour` in the band of a line drawn at y (its 11 rows), x0 <= x < x1.
inline int pixels_in_band(const std::vector<uint32_t>& px, int y, uint32_t colour, int x0 = 0, int x1 = 640) {
    int n = 0;
    for (int row = y; row < y + 11; ++row)
        for (int x = x0; x < x1; ++x) n += px[row * 640 + x] == colour;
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

// From the start to main-menu item k opened, waiting there.
inline std::string open_main_item(int k) { return "wait\n" + repeat("press Down", k - 1) + "press Enter\nwait\n"; }

// From anywhere `levels` routines deep back to the main menu, then the end.
inline std::string leave(int levels) { return repeat("press Esc\nwait", levels) + "press Esc\n"; }

class SectionRun : public ProgramTest {
protected:
    void SetUp() override { use_stand_in_archive(); }

    // The screenshot NAME of the last run against the expected screen.
    void expect_screen(const std::string& name, const std::vector<Drawn>& lines, const std::string& what) {
        EXPECT_EQ(screen_difference(pixels(name), expected_screen(lines)), "") << what << " (shot " << name << ")";
    }
};

}  // namespace page_tests
