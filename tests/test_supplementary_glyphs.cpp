#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/glyph_table.h"
#include "engine/supplementary_glyphs.h"
#include "issue/gen/font_art.h"
#include "issue/gen/stand_in.h"

namespace {

using font_art::baseline;
using font_art::cap_top;
using font_art::descender;
using font_art::x_height_top;

constexpr int letter_advance = 8;
constexpr int blank_advance = 9;
constexpr int line_step = 20;  // rows between the tops of two text lines of a page

// A glyph of either source as the drawer places it: rows of '.', '#' (ink) and ':' (shadow), the first of them at
// line row `top` (rows counted from the line's top row, the pen's y).
struct Art {
    int top = 0;
    int advance = 0;
    std::vector<std::string> rows;

    char at(int x, int row) const {
        const int y = row - top;
        if (y < 0 || y >= int(rows.size()) || x < 0 || x >= int(rows[y].size())) return '.';
        return rows[y][x];
    }
    bool ink(int x, int row) const { return at(x, row) == '#'; }
    int bottom() const { return top + int(rows.size()) - 1; }
    int width() const { return rows.empty() ? 0 : int(rows[0].size()); }
};

const std::vector<uint8_t>& font() {
    static const std::vector<uint8_t> picture = make_font_picture();
    return picture;
}

Art art_of(const SupplementaryGlyph& g) {
    Art a{-g.raise, g.advance, {}};
    for (int y = 0; y < g.height; ++y) a.rows.emplace_back(g.rows[y], g.width);
    return a;
}

Art art_of(const Glyph& g) {
    Art a{-g.raise, g.advance, {}};
    for (int y = 0; y < g.height; ++y) {
        std::string row;
        for (int x = 0; x < g.width; ++x) {
            const uint8_t p = font()[(g.src_y + y) * font_width + g.src_x + x];
            row += p == 0 ? '.' : p == font_art::shadow ? ':' : '#';
        }
        a.rows.push_back(row);
    }
    return a;
}

std::string name(int code) {
    char buf[32];
    if (code > 32 && code < 127)
        std::snprintf(buf, sizeof buf, "'%c' (%02Xh)", code, code);
    else
        std::snprintf(buf, sizeof buf, "code %02Xh", code);
    return buf;
}

// The glyph a code is drawn with, from the font picture or built in.
Art glyph(int code) {
    if (const Glyph* g = find_glyph(uint8_t(code))) return art_of(*g);
    if (const SupplementaryGlyph* s = find_supplementary_glyph(uint8_t(code))) return art_of(*s);
    ADD_FAILURE() << "no glyph for " << name(code);
    return {};
}

std::vector<int> covered_codes() {
    std::vector<int> codes;
    for (int code = 0; code < 256; ++code)
        if (find_supplementary_glyph(uint8_t(code))) codes.push_back(code);
    return codes;
}

struct Extent {
    int top = 1000, bottom = -1000, left = 1000, right = -1000;  // line rows and columns
    bool empty() const { return bottom < top; }
};

Extent extent(const Art& a, char kind, int first_row = -1000, int last_row = 1000) {
    Extent e;
    for (int y = 0; y < int(a.rows.size()); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const int row = a.top + y;
            if (a.rows[y][x] != kind || row < first_row || row > last_row) continue;
            e.top = std::min(e.top, row);
            e.bottom = std::max(e.bottom, row);
            e.left = std::min(e.left, x);
            e.right = std::max(e.right, x);
        }
    return e;
}

// Line rows first..last of the glyph, columns 0..width-1, one string per row.
std::string rows_of(const Art& a, int first, int last, int width) {
    std::string s;
    for (int row = first; row <= last; ++row) {
        for (int x = 0; x < width; ++x) s += a.at(x, row);
        s += '\n';
    }
    return s;
}

// The ink alone, cut to its bounding box, optionally turned: mirrored left to right, or turned half round.
enum class Turn { none, mirror, half };
std::string ink_shape(const Art& a, Turn turn) {
    const Extent e = extent(a, '#');
    std::string s;
    for (int row = e.top; row <= e.bottom; ++row) {
        for (int x = e.left; x <= e.right; ++x) {
            const int sx = turn == Turn::none ? x : e.right - (x - e.left);
            const int srow = turn == Turn::half ? e.bottom - (row - e.top) : row;
            s += a.ink(sx, srow) ? '#' : '.';
        }
        s += '\n';
    }
    return s;
}

// A strip of screen drawn the way the engine draws text: glyph after glyph from the pen, lines `line_step` apart.
struct Canvas {
    static constexpr int w = 120, h = 120, margin = 10;
    std::vector<char> px = std::vector<char>(w * h, '.');

    void draw(const Art& a, int pen_x, int pen_y) {
        for (int y = 0; y < int(a.rows.size()); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.rows[y][x] != '.') px[(pen_y + a.top + y) * w + pen_x + x] = a.rows[y][x];
    }
    // Lines of codes: each line begins at the margin, the first one's top row `margin` rows down. Small letters
    // only move the pen, so that what is drawn is the rest alone.
    void draw_lines(const std::vector<std::string>& lines) {
        for (size_t i = 0; i < lines.size(); ++i) {
            int pen_x = margin;
            for (unsigned char code : lines[i]) {
                const Art a = glyph(code);
                if (code < 'a' || code > 'z') draw(a, pen_x, margin + int(i) * line_step);
                pen_x += a.advance;
            }
        }
    }
    // Number of connected regions of ink ('#'), its pixels joined through their four sides, or of everything else,
    // joined through sides and corners too: ink that meets only corner to corner leaves a gap.
    int regions(bool of_ink) const {
        std::vector<bool> seen(px.size(), false);
        int count = 0;
        std::vector<int> stack;
        for (int start = 0; start < w * h; ++start) {
            if (seen[start] || (px[start] == '#') != of_ink) continue;
            ++count;
            stack.push_back(start);
            seen[start] = true;
            while (!stack.empty()) {
                const int i = stack.back();
                stack.pop_back();
                const int x = i % w, y = i / w;
                const int next[8][2] = {{x - 1, y},     {x + 1, y},     {x, y - 1},     {x, y + 1},
                                        {x - 1, y - 1}, {x + 1, y - 1}, {x - 1, y + 1}, {x + 1, y + 1}};
                for (int k = 0; k < (of_ink ? 4 : 8); ++k) {
                    const int* n = next[k];
                    if (n[0] < 0 || n[0] >= w || n[1] < 0 || n[1] >= h) continue;
                    const int j = n[1] * w + n[0];
                    if (!seen[j] && (px[j] == '#') == of_ink) {
                        seen[j] = true;
                        stack.push_back(j);
                    }
                }
            }
        }
        return count;
    }
};

// Pieces that fill their whole cell so that they join the next one: box drawing, blocks, the integral's halves.
bool joins_neighbours(int code) { return (code >= 0xB0 && code <= 0xDF) || code == 0xF4 || code == 0xF5; }

}  // namespace

// Every code from 33 up is drawn by exactly one of the two sources; the blank, the tab and the other control codes
// without a picture cell get nothing here.
TEST(SupplementaryGlyphs, CoverExactlyThePrintableCodesTheGlyphTableLacks) {
    for (int code = 0; code < 256; ++code) {
        const bool in_table = find_glyph(uint8_t(code)) != nullptr;
        const bool built_in = find_supplementary_glyph(uint8_t(code)) != nullptr;
        if (code <= 32) {
            EXPECT_FALSE(built_in) << name(code);
        } else {
            EXPECT_NE(in_table, built_in) << name(code) << (in_table ? " is in both" : " is in neither");
        }
    }
}

TEST(SupplementaryGlyphs, RowsAreTheRectangleInThreeKindsOfPixel) {
    for (int code : covered_codes()) {
        const SupplementaryGlyph& g = *find_supplementary_glyph(uint8_t(code));
        if (g.height == 0) continue;
        ASSERT_NE(g.rows, nullptr) << name(code);
        for (int y = 0; y < g.height; ++y) {
            ASSERT_NE(g.rows[y], nullptr) << name(code) << " row " << y;
            const std::string row = g.rows[y];
            EXPECT_EQ(row.size(), g.width) << name(code) << " row " << y;
            for (size_t x = 0; x < row.size(); ++x) {
                const uint8_t expected = row[x] == '#'   ? SupplementaryGlyph::ink
                                         : row[x] == ':' ? SupplementaryGlyph::shadow
                                                         : SupplementaryGlyph::transparent;
                EXPECT_TRUE(row[x] == '.' || row[x] == '#' || row[x] == ':')
                    << name(code) << ": '" << row[x] << "' at " << x << "," << y;
                EXPECT_EQ(g.pixel(int(x), y), expected) << name(code) << " at " << x << "," << y;
            }
        }
        EXPECT_EQ(g.pixel(-1, 0), SupplementaryGlyph::transparent) << name(code);
        EXPECT_EQ(g.pixel(g.width, 0), SupplementaryGlyph::transparent) << name(code);
        EXPECT_EQ(g.pixel(0, g.height), SupplementaryGlyph::transparent) << name(code);
    }
}

// The font's drop shadow: one pixel right and down of the ink wherever that pixel is not ink itself, nowhere else,
// and always inside the rectangle.
TEST(SupplementaryGlyphs, InkCastsTheFontsShadowInsideTheRectangle) {
    for (int code : covered_codes()) {
        const Art a = glyph(code);
        if (code == 0xFF) {
            // The no-break space: nothing to draw, the pen moves as for a blank.
            EXPECT_TRUE(a.rows.empty()) << name(code);
            EXPECT_EQ(a.advance, blank_advance) << name(code);
            continue;
        }
        int inks = 0, shadows = 0;
        for (int y = 0; y < int(a.rows.size()); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const char p = a.rows[y][x];
                const bool lit_from = x > 0 && y > 0 && a.rows[y - 1][x - 1] == '#';
                inks += p == '#';
                shadows += p == ':';
                if (p != '#') {
                    EXPECT_EQ(p == ':', lit_from) << name(code) << " at " << x << "," << y;
                }
            }
        EXPECT_GT(inks, 0) << name(code);
        EXPECT_GT(shadows, 0) << name(code);
        // Ink in the last column or row would cast its shadow outside the rectangle.
        const Extent e = extent(a, '#');
        EXPECT_LT(e.right, a.width() - 1) << name(code);
        EXPECT_LT(e.bottom, a.bottom()) << name(code);
    }
}

// Ink ends two columns before the advance, so the shadow fits in the last column and the next glyph starts after
// it; the pieces that join their neighbours run to the advance's last column, their shadow falling under the next.
TEST(SupplementaryGlyphs, InkKeepsClearOfTheNextGlyph) {
    for (int code : covered_codes()) {
        const Art a = glyph(code);
        if (a.rows.empty()) continue;
        const int last_ink = joins_neighbours(code) ? a.advance - 1 : a.advance - 2;
        EXPECT_LE(extent(a, '#').right, last_ink) << name(code) << ", advance " << a.advance;
        EXPECT_LE(extent(a, ':').right, last_ink + 1) << name(code) << ", advance " << a.advance;
    }
}

// What a reader sees: any glyph followed by any other, a built-in one on at least one side, keeps all of its ink.
TEST(SupplementaryGlyphs, NeighbouringGlyphsNeverCoverEachOthersInk) {
    std::vector<Art> all;
    std::vector<int> codes;
    for (int code = 33; code < 256; ++code) {
        if (!find_glyph(uint8_t(code)) && !find_supplementary_glyph(uint8_t(code))) continue;
        all.push_back(glyph(code));
        codes.push_back(code);
    }
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = 0; j < all.size(); ++j) {
            if (!find_supplementary_glyph(uint8_t(codes[i])) && !find_supplementary_glyph(uint8_t(codes[j]))) continue;
            Canvas alone, both;
            alone.draw(all[i], 0, 10);
            both.draw(all[i], 0, 10);
            both.draw(all[j], all[i].advance, 10);
            int covered = 0;
            for (size_t p = 0; p < alone.px.size(); ++p) covered += alone.px[p] == '#' && both.px[p] != '#';
            EXPECT_EQ(covered, 0) << name(codes[j]) << " drawn after " << name(codes[i]);
        }
}

// The pen moves as for the glyphs of the same kind in the font picture.
TEST(SupplementaryGlyphs, AdvanceLikeTheirNeighbours) {
    struct Case {
        const char* kind;
        std::vector<int> codes;
        int like;  // a code of the glyph table with the advance they share
    } cases[] = {
        {"parentheses", {'(', ')'}, '['},
        {"backslash", {'\\'}, '/'},
        {"braces", {'{', '}'}, '<'},
        {"comparisons", {0xF2, 0xF3}, '<'},
        {"accented letters", {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8E, 0x93,
                              0x94, 0x96, 0x97, 0x99, 0x9A},
         'a'},
        {"Greek letters", {0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xED, 0xEE}, 'A'},
        {"signs as wide as letters", {0x7F, 0x9B, 0x9D, 0x9F, 0xAB, 0xAC, 0xAE, 0xAF, 0xEC, 0xEF, 0xF0, 0xF1,
                                      0xF6, 0xF7, 0xFB, 0xFE},
         '#'},
        {"middle dot", {0xFA}, ';'},
    };
    for (const Case& c : cases)
        for (int code : c.codes) EXPECT_EQ(glyph(code).advance, glyph(c.like).advance) << c.kind << ": " << name(code);
    // Box drawing and blocks keep to the letters' grid, so a frame lines up with the text of other lines.
    for (int code = 0xB0; code <= 0xDF; ++code) EXPECT_EQ(glyph(code).advance, letter_advance) << name(code);
    EXPECT_EQ(glyph(0xF4).advance, letter_advance);
    EXPECT_EQ(glyph(0xF5).advance, letter_advance);
}

// Rows from the line's top row: the built-in glyphs stand on the font's own lines.
TEST(SupplementaryGlyphs, SitOnTheFontsRows) {
    constexpr int any = -100;
    struct Case {
        const char* kind;
        std::vector<int> codes;
        int top, bottom;  // rows of the ink's first and last row
    } cases[] = {
        {"parentheses and braces, like brackets", {'(', ')', '{', '}'}, cap_top, baseline + 2},
        {"backslash, like slash", {'\\'}, cap_top, baseline},
        {"capitals with a cedilla", {0x80}, cap_top, descender},
        {"small letters with a cedilla", {0x87}, x_height_top, descender},
        {"capitals with marks", {0x8E, 0x99, 0x9A}, -3, baseline},
        {"small letters with marks",
         {0x81, 0x82, 0x83, 0x84, 0x85, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x93, 0x94, 0x96, 0x97},
         -1,
         baseline},
        {"tall Greek letters and signs", {0xE1, 0xE2, 0xE4, 0xE8, 0xE9, 0xEA, 0xEB, 0x9D}, cap_top, baseline},
        {"fractions, the denominator reaching down like a bracket", {0xAB, 0xAC}, cap_top, baseline + 2},
        {"small Greek letters", {0xE0, 0xE3, 0xE5, 0xE7, 0xEE}, x_height_top, baseline},
        {"signs with a tail", {0xE6, 0x9F}, any, descender},
        {"inverted marks, hanging from the x-height", {0xA8, 0xAD}, x_height_top, descender},
    };
    for (const Case& c : cases)
        for (int code : c.codes) {
            const Extent e = extent(glyph(code), '#');
            if (c.top != any) {
                EXPECT_EQ(e.top, c.top) << c.kind << ": " << name(code) << ", top row of ink";
            }
            if (c.bottom != any) {
                EXPECT_EQ(e.bottom, c.bottom) << c.kind << ": " << name(code) << ", bottom row of ink";
            }
        }
    // Quotes, the degree sign and the superscripts stand above the middle of the small letters.
    for (int code : {int('"'), 0xF8, 0xFC, 0xFD}) {
        const Extent e = extent(glyph(code), '#');
        EXPECT_LE(e.top, cap_top + 1) << name(code);
        EXPECT_LE(e.bottom, x_height_top + 1) << name(code);
    }
    // The double quote takes the apostrophe's rows.
    const Extent quote = extent(glyph('"'), '#'), apostrophe = extent(glyph('\''), '#');
    EXPECT_EQ(quote.top, apostrophe.top);
    EXPECT_LE(quote.bottom, apostrophe.bottom);
}

// An accented letter is the font picture's own letter, its shadow included, with the mark above (or the cedilla
// below) in the rows where the Polish letters keep theirs; letters with the same mark carry the same one.
TEST(SupplementaryGlyphs, AccentedLettersAreTheFontsLetterWithTheMark) {
    struct Case {
        int code, plain;
        const char* mark;
        int body_top;  // first row of the plain letter that the accented one keeps (i without its dot)
    } cases[] = {
        {0x81, 'u', "diaeresis", 3}, {0x82, 'e', "acute", 3},     {0x83, 'a', "circumflex", 3},
        {0x84, 'a', "diaeresis", 3}, {0x85, 'a', "grave", 3},     {0x87, 'c', "cedilla", 0},
        {0x88, 'e', "circumflex", 3}, {0x89, 'e', "diaeresis", 3}, {0x8A, 'e', "grave", 3},
        {0x8B, 'i', "diaeresis", 3}, {0x8C, 'i', "circumflex", 3}, {0x93, 'o', "circumflex", 3},
        {0x94, 'o', "diaeresis", 3}, {0x96, 'u', "circumflex", 3}, {0x97, 'u', "grave", 3},
        {0x80, 'C', "cedilla", 0},   {0x8E, 'A', "diaeresis", 0}, {0x99, 'O', "diaeresis", 0},
        {0x9A, 'U', "diaeresis", 0},
    };
    std::vector<std::pair<std::string, std::string>> marks_seen;  // (mark and letter case, the mark's rows)
    for (const Case& c : cases) {
        const Art letter = glyph(c.code);
        const Art plain = glyph(c.plain);
        const bool capital = c.plain < 'a';
        const bool cedilla = std::string(c.mark) == "cedilla";
        const int width = plain.width();
        // The body and its shadow, down to the baseline's shadow row (where a cedilla already hangs).
        const int body_bottom = cedilla ? baseline : baseline + 1;
        EXPECT_EQ(rows_of(letter, c.body_top, body_bottom, width), rows_of(plain, c.body_top, body_bottom, width))
            << name(c.code) << " against '" << char(c.plain) << "'";
        // The mark: its ink fills its band; a mark above stands apart from the body, with a blank row between.
        const int mark_top = cedilla ? baseline + 1 : capital ? -3 : -1;
        const int mark_bottom = cedilla ? descender : capital ? -2 : 0;
        const Extent mark = cedilla ? extent(letter, '#', baseline + 1) : extent(letter, '#', -100, c.body_top - 1);
        ASSERT_FALSE(mark.empty()) << name(c.code) << ": no " << c.mark;
        EXPECT_EQ(mark.top, mark_top) << name(c.code) << ": " << c.mark;
        EXPECT_EQ(mark.bottom, mark_bottom) << name(c.code) << ": " << c.mark;
        EXPECT_LE(mark.right, width - 2) << name(c.code) << ": " << c.mark << " wider than the letter";
        const std::string key = std::string(c.mark) + (capital ? " on a capital" : " on a small letter");
        const std::string rows = rows_of(letter, mark_top, mark_bottom, width);
        for (const auto& [seen_key, seen_rows] : marks_seen)
            if (seen_key == key) {
                EXPECT_EQ(rows, seen_rows) << name(c.code) << ": its " << key << " differs from the others'";
            }
        marks_seen.emplace_back(key, rows);
    }
}

// Signs built on a small letter's body take the font's letter as it is, so they carry its width and weight: µ
// is u on a stem, δ an o under a hook.
TEST(SupplementaryGlyphs, SignsBuiltOnALetterKeepItsBody) {
    struct Case {
        int code, letter;
        int first, last;  // the rows they share, shadow included
    } cases[] = {
        {0xE6, 'u', x_height_top, baseline - 1},  // µ: its stem runs on below the u's last row
        {0xEB, 'o', x_height_top, baseline + 1},  // δ
    };
    for (const Case& c : cases)
        EXPECT_EQ(rows_of(glyph(c.code), c.first, c.last, 10), rows_of(glyph(c.letter), c.first, c.last, 10))
            << name(c.code) << " against '" << char(c.letter) << "'";
}

// Pairs drawn as each other's mirror image (or turned half round), against each other or against the font's own.
TEST(SupplementaryGlyphs, MirroredPairsMatch) {
    struct Case {
        int a, b;
        Turn turn;
    } cases[] = {
        {'(', ')', Turn::mirror},  {'{', '}', Turn::mirror},   {0xAE, 0xAF, Turn::mirror},  // « »
        {0xF2, 0xF3, Turn::mirror},                                                          // ≥ ≤
        {0xA9, 0xAA, Turn::mirror},                                                          // ⌐ ¬
        {'\\', '/', Turn::mirror}, {0xA8, '?', Turn::half},    {0xAD, '!', Turn::half},     // ¿ ¡
        {0xF4, 0xF5, Turn::half},                                                            // ⌠ ⌡
    };
    for (const Case& c : cases) {
        const Art a = glyph(c.a), b = glyph(c.b);
        EXPECT_EQ(ink_shape(a, c.turn), ink_shape(b, Turn::none)) << name(c.a) << " against " << name(c.b);
        EXPECT_EQ(a.advance, b.advance) << name(c.a) << " against " << name(c.b);
        if (c.turn == Turn::mirror) {
            const Extent ea = extent(a, '#'), eb = extent(b, '#');
            EXPECT_EQ(ea.top, eb.top) << name(c.a) << " against " << name(c.b);
            EXPECT_EQ(ea.bottom, eb.bottom) << name(c.a) << " against " << name(c.b);
        }
    }
    // Mirror images sit in the same columns; the halves of the integral share their stem's columns.
    EXPECT_EQ(extent(glyph('('), '#').left, extent(glyph(')'), '#').left);
    EXPECT_EQ(extent(glyph('{'), '#').left, extent(glyph('}'), '#').left);
    EXPECT_EQ(rows_of(glyph(0xF4), 10, 14, 8), rows_of(glyph(0xB3), 10, 14, 8)) << "⌠ runs into the line below";
    EXPECT_EQ(rows_of(glyph(0xF5), -5, -1, 8), rows_of(glyph(0xB3), -5, -1, 8)) << "⌡ runs into the line above";
}

// Each box-drawing piece fills the cell of one character on the page: the advance wide and a line step high, its
// lines leaving the cell where the neighbour's begin. `up`, `down`, `left`, `right`: 0 none, 1 single, 2 double.
TEST(SupplementaryGlyphs, BoxPiecesLeaveTheirCellWhereTheNeighbourJoins) {
    struct Case {
        int code, up, down, left, right;
    } cases[] = {
        {0xB3, 1, 1, 0, 0}, {0xB4, 1, 1, 1, 0}, {0xB5, 1, 1, 2, 0}, {0xB6, 2, 2, 1, 0}, {0xB7, 0, 2, 1, 0},
        {0xB8, 0, 1, 2, 0}, {0xB9, 2, 2, 2, 0}, {0xBA, 2, 2, 0, 0}, {0xBB, 0, 2, 2, 0}, {0xBC, 2, 0, 2, 0},
        {0xBD, 2, 0, 1, 0}, {0xBE, 1, 0, 2, 0}, {0xBF, 0, 1, 1, 0}, {0xC0, 1, 0, 0, 1}, {0xC1, 1, 0, 1, 1},
        {0xC2, 0, 1, 1, 1}, {0xC3, 1, 1, 0, 1}, {0xC4, 0, 0, 1, 1}, {0xC5, 1, 1, 1, 1}, {0xC6, 1, 1, 0, 2},
        {0xC7, 2, 2, 0, 1}, {0xC8, 2, 0, 0, 2}, {0xC9, 0, 2, 0, 2}, {0xCA, 2, 0, 2, 2}, {0xCB, 0, 2, 2, 2},
        {0xCC, 2, 2, 0, 2}, {0xCD, 0, 0, 2, 2}, {0xCE, 2, 2, 2, 2}, {0xCF, 1, 0, 2, 2}, {0xD0, 2, 0, 1, 1},
        {0xD1, 0, 1, 2, 2}, {0xD2, 0, 2, 1, 1}, {0xD3, 2, 0, 0, 1}, {0xD4, 1, 0, 0, 2}, {0xD5, 0, 1, 0, 2},
        {0xD6, 0, 2, 0, 1}, {0xD7, 2, 2, 1, 1}, {0xD8, 1, 1, 2, 2}, {0xD9, 1, 0, 1, 0}, {0xDA, 0, 1, 0, 1},
    };
    const int first = -5, last = first + line_step - 1;  // the cell's rows
    // Where a line crosses the cell's edge: columns of the vertical ones, rows of the horizontal ones.
    const std::vector<int> columns[3] = {{}, {3, 4}, {1, 2, 5, 6}};
    const std::vector<int> rows[3] = {{}, {4}, {2, 6}};
    auto ink_columns = [](const Art& a, int row) {
        std::vector<int> v;
        for (int x = 0; x < letter_advance; ++x)
            if (a.ink(x, row)) v.push_back(x);
        return v;
    };
    auto ink_rows = [&](const Art& a, int x) {
        std::vector<int> v;
        for (int row = first; row <= last; ++row)
            if (a.ink(x, row)) v.push_back(row);
        return v;
    };
    for (const Case& c : cases) {
        const Art a = glyph(c.code);
        const Extent e = extent(a, '#');
        EXPECT_GE(e.top, first) << name(c.code);
        EXPECT_LE(e.bottom, last) << name(c.code);
        EXPECT_EQ(ink_columns(a, first), columns[c.up]) << name(c.code) << ": up";
        EXPECT_EQ(ink_columns(a, last), columns[c.down]) << name(c.code) << ": down";
        EXPECT_EQ(ink_rows(a, 0), rows[c.left]) << name(c.code) << ": left";
        EXPECT_EQ(ink_rows(a, letter_advance - 1), rows[c.right]) << name(c.code) << ": right";
    }
}

// Frames put together from the pieces, the way a text draws a table: every line meets the next, none pokes through.
// Ink and the rest are counted as regions; a gap at a joint merges two regions of the rest, a stray arm splits one.
TEST(SupplementaryGlyphs, FramesFromPiecesClose) {
    struct Case {
        const char* kind;
        std::vector<std::string> lines;
        int ink_regions, other_regions;
    } cases[] = {
        // ┌─┬─┐
        // │a│b│  One ring of ink around four cells.
        // ├─┼─┤
        // └─┴─┘
        {"single",
         {"\xDA\xC4\xC2\xC4\xBF", "\xB3" "a" "\xB3" "b" "\xB3", "\xC3\xC4\xC5\xC4\xB4", "\xC0\xC4\xC1\xC4\xD9"},
         1, 5},
        // ╔═╦═╗
        // ║a║b║  The outer line and the cells' four inner rings; outside, the channel between the lines, four cells.
        // ╠═╬═╣
        // ╚═╩═╝
        {"double",
         {"\xC9\xCD\xCB\xCD\xBB", "\xBA" "a" "\xBA" "b" "\xBA", "\xCC\xCD\xCE\xCD\xB9", "\xC8\xCD\xCA\xCD\xBC"},
         5, 6},
        // ╒═╤═╕
        // │a│b│  Single verticals across double horizontals: the channel between the double lines runs through the
        // ╞═╪═╡  top and bottom crossings and is cut at the middle one: outside, four cells, channels 1 + 2 + 1.
        // ╘═╧═╛
        {"single down, double across",
         {"\xD5\xCD\xD1\xCD\xB8", "\xB3" "a" "\xB3" "b" "\xB3", "\xC6\xCD\xD8\xCD\xB5", "\xD4\xCD\xCF\xCD\xBE"},
         1, 9},
        // ╓─╥─╖
        // ║a║b║  The same turned round: double verticals, single horizontals.
        // ╟─╫─╢
        // ╙─╨─╜
        {"double down, single across",
         {"\xD6\xC4\xD2\xC4\xB7", "\xBA" "a" "\xBA" "b" "\xBA", "\xC7\xC4\xD7\xC4\xB6", "\xD3\xC4\xD0\xC4\xBD"},
         1, 9},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        canvas.draw_lines(c.lines);
        EXPECT_EQ(canvas.regions(true), c.ink_regions) << c.kind;
        EXPECT_EQ(canvas.regions(false), c.other_regions) << c.kind;
    }
    // ⌠, │ and ⌡ on three lines: one stroke.
    Canvas integral;
    integral.draw_lines({"\xF4", "\xB3", "\xF5"});
    EXPECT_EQ(integral.regions(true), 1);
}

// Blocks fill their part of the cell; the shades are patterns of period 2, so they run on unbroken across the
// advance and the line step, darker from light to dark.
TEST(SupplementaryGlyphs, BlocksFillTheirPartOfTheCell) {
    const int first = -5, last = first + line_step - 1;
    const int middle_row = first + line_step / 2, middle_column = letter_advance / 2;
    struct Case {
        int code;
        int top, bottom, left, right;  // the part filled, for the solid ones
        int inked;                     // pixels of ink in the cell
    } cases[] = {
        {0xDB, first, last, 0, letter_advance - 1, 8 * 20},            // █
        {0xDC, middle_row, last, 0, letter_advance - 1, 8 * 10},       // ▄
        {0xDF, first, middle_row - 1, 0, letter_advance - 1, 8 * 10},  // ▀
        {0xDD, first, last, 0, middle_column - 1, 4 * 20},             // ▌
        {0xDE, first, last, middle_column, letter_advance - 1, 4 * 20},  // ▐
        {0xB0, 0, -1, 0, -1, 8 * 20 / 4},                              // ░
        {0xB1, 0, -1, 0, -1, 8 * 20 / 2},                              // ▒
        {0xB2, 0, -1, 0, -1, 8 * 20 * 3 / 4},                          // ▓
    };
    for (const Case& c : cases) {
        const Art a = glyph(c.code);
        int inked = 0;
        for (int row = first; row <= last; ++row)
            for (int x = 0; x < letter_advance; ++x) {
                inked += a.ink(x, row);
                if (c.top <= c.bottom) {
                    const bool inside = row >= c.top && row <= c.bottom && x >= c.left && x <= c.right;
                    EXPECT_EQ(a.ink(x, row), inside) << name(c.code) << " at " << x << "," << row;
                } else {
                    EXPECT_EQ(a.ink(x, row), a.ink((x + 2) % letter_advance, row)) << name(c.code) << " at " << x
                                                                                   << "," << row;
                    EXPECT_EQ(a.ink(x, row), a.ink(x, first + (row - first + 2) % line_step))
                        << name(c.code) << " at " << x << "," << row;
                }
            }
        EXPECT_EQ(inked, c.inked) << name(c.code);
    }
}

// A slip in the art (a piece pasted twice, a code given the wrong picture) shows as two codes that look alike.
TEST(SupplementaryGlyphs, NoTwoCodesLookAlike) {
    std::vector<int> codes;
    for (int code = 33; code < 255; ++code)
        if (find_glyph(uint8_t(code)) || find_supplementary_glyph(uint8_t(code))) codes.push_back(code);
    std::vector<std::string> pictures;
    for (int code : codes) pictures.push_back(rows_of(glyph(code), -5, 15, 10));
    for (size_t i = 0; i < codes.size(); ++i)
        for (size_t j = i + 1; j < codes.size(); ++j) {
            if (!find_supplementary_glyph(uint8_t(codes[i])) && !find_supplementary_glyph(uint8_t(codes[j]))) continue;
            EXPECT_NE(pictures[i], pictures[j]) << name(codes[i]) << " and " << name(codes[j]);
        }
}
