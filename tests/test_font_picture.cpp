#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/glyph_table.h"
#include "issue/gen/font_art.h"
#include "issue/gen/stand_in.h"

namespace {

using font_art::ink;
using font_art::shadow;

const std::vector<uint8_t>& font() {
    static const std::vector<uint8_t> picture = make_font_picture();
    return picture;
}

const Glyph& glyph(int code) {
    const Glyph* g = find_glyph(static_cast<uint8_t>(code));
    if (!g) ADD_FAILURE() << "no glyph for code " << code;
    return g ? *g : glyph_table[0];
}

// How a failure names a glyph: the character itself and its code.
std::string name(int code) {
    static const struct {
        int code;
        const char* utf8;
    } polish[] = {
        {0x86, "ą"}, {0x8D, "ć"}, {0x8F, "Ą"}, {0x90, "Ę"}, {0x91, "ę"}, {0x92, "ł"}, {0x95, "Ć"}, {0x98, "Ś"},
        {0x9C, "Ł"}, {0x9E, "ś"}, {0xA0, "Ź"}, {0xA1, "Ż"}, {0xA2, "ó"}, {0xA3, "Ó"}, {0xA4, "ń"}, {0xA5, "Ń"},
        {0xA6, "ź"}, {0xA7, "ż"},
    };
    std::string shown;
    if (code >= 33 && code < 127) shown = std::string(1, static_cast<char>(code));
    for (const auto& p : polish)
        if (p.code == code) shown = p.utf8;
    return (shown.empty() ? "" : "'" + shown + "' ") + "(code " + std::to_string(code) + ")";
}

// Pixel (x, y) of a glyph's rectangle.
uint8_t at(const Glyph& g, int x, int y) { return font()[(g.src_y + y) * font_width + g.src_x + x]; }

// The row of a rectangle pixel counted from the line's top row, as the drawer places it.
int line_row(const Glyph& g, int y) { return y - g.raise; }

struct Extent {
    int top = 1000, bottom = -1000, right = -1000;  // in line rows and rectangle columns
};

// Where the glyph's pixels of one kind (ink, or anything non-zero) lie.
Extent extent(const Glyph& g, bool ink_only) {
    Extent e;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            const uint8_t p = at(g, x, y);
            if (!p || (ink_only && p == shadow)) continue;
            e.top = std::min(e.top, line_row(g, y));
            e.bottom = std::max(e.bottom, line_row(g, y));
            e.right = std::max(e.right, x);
        }
    return e;
}

// The glyph's pixel at line row `row`, or 0 where its rectangle does not reach.
uint8_t at_line(const Glyph& g, int x, int row) {
    const int y = row + g.raise;
    return (y < 0 || y >= g.height || x < 0 || x >= g.width) ? 0 : at(g, x, y);
}

// The glyph's pixels of line rows first..last, one string per row ('#' ink, 's' shadow), `width` columns wide
// (the rectangle's width unless given).
std::string rows_of(const Glyph& g, int first, int last, int width = 0) {
    std::string s;
    for (int row = first; row <= last; ++row) {
        for (int x = 0; x < (width ? width : g.width); ++x) {
            const uint8_t p = at_line(g, x, row);
            s += p == 0 ? '.' : p == shadow ? 's' : '#';
        }
        s += '\n';
    }
    return s;
}

}  // namespace

TEST(FontPicture, IsTheWholePictureInInkShadowAndTransparentOnly) {
    ASSERT_EQ(font().size(), static_cast<size_t>(font_image_size));
    for (size_t i = 0; i < font().size(); ++i) {
        const uint8_t p = font()[i];
        ASSERT_TRUE(p == 0 || p == ink || p == shadow) << "value " << int(p) << " at " << i % font_width << ","
                                                       << i / font_width;
    }
}

TEST(FontPicture, NothingLiesOutsideTheGlyphRectangles) {
    std::vector<bool> covered(font_image_size, false);
    for (const Glyph& g : glyph_table)
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) covered[(g.src_y + y) * font_width + g.src_x + x] = true;
    int stray = 0;
    for (int y = 0; y < font_height; ++y)
        for (int x = 0; x < font_width; ++x)
            if (font()[y * font_width + x] && (!covered[y * font_width + x] || y >= 112)) {
                if (++stray <= 5) ADD_FAILURE() << "pixel outside every rectangle at " << x << "," << y;
            }
    EXPECT_EQ(stray, 0);
}

TEST(FontPicture, EveryGlyphHasInkWithADropShadow) {
    for (const Glyph& g : glyph_table) {
        int inks = 0, shadows = 0;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                const uint8_t p = at(g, x, y);
                inks += p == ink;
                shadows += p == shadow;
                // Shadow only down and right of ink; ink always casts one where its rectangle has room.
                if (p == shadow) {
                    EXPECT_TRUE(x > 0 && y > 0 && at(g, x - 1, y - 1) == ink)
                        << name(g.code) << ": shadow without ink at " << x << "," << y;
                }
                if (p == ink && x + 1 < g.width && y + 1 < g.height) {
                    EXPECT_NE(at(g, x + 1, y + 1), 0) << name(g.code) << ": ink casts no shadow at " << x << "," << y;
                }
            }
        EXPECT_GT(inks, 0) << name(g.code);
        EXPECT_GT(shadows, 0) << name(g.code);
    }
}

// A copy-paste slip in the art or the code mapping would show as two codes with one picture.
TEST(FontPicture, NoTwoCodesLookAlike) {
    for (int i = 0; i < glyph_count; ++i)
        for (int j = i + 1; j < glyph_count; ++j) {
            const Glyph& a = glyph_table[i];
            const Glyph& b = glyph_table[j];
            if (a.src_x == b.src_x && a.src_y == b.src_y) continue;  // the comma and the apostrophe
            EXPECT_NE(rows_of(a, -5, 12, 11), rows_of(b, -5, 12, 11)) << name(a.code) << " and " << name(b.code);
        }
}

// Rows are counted from the line's top row: capitals and ascenders start at 0, the small letters at 3, the baseline
// is row 7 and descenders end at row 10; the marks of the Polish letters stand above the body.
TEST(FontPicture, LettersAndDigitsSitOnOneBaseline) {
    using namespace font_art;
    constexpr int any = -100;
    struct Case {
        std::string codes;
        int top, bottom;
    } cases[] = {
        {"ABCDEFGHIJKLMNOPRSTUVWXYZ\x9C", cap_top, baseline},
        {"0123456789", cap_top, baseline},
        {"bdfhikl\x92", cap_top, baseline},
        {"t", cap_top + 1, baseline},
        {"acemnorsuvwxz", x_height_top, baseline},
        {"gpqy", x_height_top, descender},
        {"j", cap_top, descender},
        {"Q", cap_top, descender},
        {"\x8F\x90", cap_top, descender},              // Ą Ę
        {"\x86\x91", x_height_top, descender},         // ą ę
        {"\x95\x98\xA0\xA1\xA3\xA5", -3, baseline},    // Ć Ś Ź Ż Ó Ń
        {"\x8D\x9E\xA2\xA4\xA6\xA7", -1, baseline},    // ć ś ó ń ź ż
        {"!?", cap_top, baseline},
        {".:", any, baseline},
        {"[]", cap_top, baseline + 2},
    };
    for (const Case& c : cases)
        for (unsigned char code : c.codes) {
            const Extent e = extent(glyph(code), true);
            if (c.top != any) {
                EXPECT_EQ(e.top, c.top) << name(code) << ": top row of ink";
            }
            EXPECT_EQ(e.bottom, c.bottom) << name(code) << ": bottom row of ink";
        }
}

// The rectangles are wider than the advance (letters 10 wide, advance 8): the next glyph is drawn over the last two
// columns. Ink ends two columns before the advance, so the shadow fits in the last column and neither is covered.
// The low line is the exception: it runs on into the next one.
TEST(FontPicture, InkKeepsClearOfTheNextGlyph) {
    for (const Glyph& g : glyph_table) {
        const int last_ink = g.code == '_' ? g.advance - 1 : g.advance - 2;
        const Extent e = extent(g, true);
        EXPECT_LE(e.right, last_ink) << name(g.code) << ", advance " << int(g.advance);
        EXPECT_LE(extent(g, false).right, last_ink + 1) << name(g.code) << ", advance " << int(g.advance);
    }
}

// What a reader sees: any glyph followed by any other, drawn as the engine draws them, keeps all of its ink.
TEST(FontPicture, NeighbouringGlyphsNeverCoverEachOthersInk) {
    constexpr int w = 40, h = 24, pen_y = 6;
    std::vector<uint8_t> screen(w * h);
    auto draw = [&](const Glyph& g, int pen_x) {
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                if (uint8_t p = at(g, x, y)) screen[(pen_y + y - g.raise) * w + pen_x + x] = p == shadow ? 2 : 1;
    };
    for (const Glyph& a : glyph_table)
        for (const Glyph& b : glyph_table) {
            std::fill(screen.begin(), screen.end(), 0);
            draw(a, 0);
            const std::vector<uint8_t> alone = screen;
            draw(b, a.advance);
            int covered = 0;
            for (int i = 0; i < w * h; ++i) covered += alone[i] == 1 && screen[i] != 1;
            EXPECT_EQ(covered, 0) << name(b.code) << " drawn after " << name(a.code);
        }
}

// The marked letters' rectangles begin 4 rows higher and are drawn raised by 4: their body must be the plain letter's
// body in the same rows, with the mark above it.
TEST(FontPicture, MarkedLettersAreThePlainLetterWithAMarkAbove) {
    struct Case {
        int marked, plain;
    } cases[] = {
        {0x8D, 'c'}, {0xA4, 'n'}, {0xA2, 'o'}, {0x9E, 's'}, {0xA6, 'z'}, {0xA7, 'z'},
        {0x95, 'C'}, {0xA5, 'N'}, {0xA3, 'O'}, {0x98, 'S'}, {0xA0, 'Z'}, {0xA1, 'Z'},
    };
    for (const Case& c : cases) {
        const Glyph& m = glyph(c.marked);
        const Glyph& p = glyph(c.plain);
        ASSERT_EQ(m.raise, 4) << name(c.marked);
        const int body_top = extent(p, true).top;
        // Below the mark and its shadow, the body must match the plain letter to the last row of the rectangle.
        EXPECT_EQ(rows_of(m, body_top, m.height - 1 - m.raise), rows_of(p, body_top, m.height - 1 - m.raise))
            << name(c.marked) << " against " << name(c.plain);
        // The plain letter has nothing below that last row for the marked one to lose.
        EXPECT_LE(extent(p, false).bottom, m.height - 1 - m.raise) << name(c.plain);
        // The mark: ink in the rows above the line, and nothing touching the body.
        bool ink_above = false;
        for (int y = 0; y < m.raise; ++y)
            for (int x = 0; x < m.width; ++x) ink_above |= at(m, x, y) == ink;
        EXPECT_TRUE(ink_above) << name(c.marked) << ": no mark in the rows above the line";
        EXPECT_EQ(rows_of(m, body_top - 1, body_top - 1).find('#'), std::string::npos)
            << name(c.marked) << ": the mark touches the body";
    }
    // Dot and acute differ: ż/ź and Ż/Ź.
    EXPECT_NE(rows_of(glyph(0xA7), -4, -1), rows_of(glyph(0xA6), -4, -1));
    EXPECT_NE(rows_of(glyph(0xA1), -4, -1), rows_of(glyph(0xA0), -4, -1));
}

// Letters with a tail are 13 rows tall: the tail reaches into the two rows below the ordinary 11-row body, and the
// rest is the plain letter.
TEST(FontPicture, TailedLettersUseTheirExtraRows) {
    for (unsigned char code : std::string("gjpyQ\x86\x91\x8F\x90")) {
        const Glyph& g = glyph(code);
        ASSERT_EQ(g.height, 13) << name(code);
        ASSERT_EQ(g.raise, 0) << name(code);
        EXPECT_GE(extent(g, false).bottom, 11) << name(code);
    }
    struct Case {
        int tailed, plain;
    } ogoneks[] = {{0x86, 'a'}, {0x91, 'e'}, {0x8F, 'A'}, {0x90, 'E'}};
    for (const Case& c : ogoneks) {
        // The body down to the baseline is the plain letter's, and the ogonek hangs below it.
        EXPECT_EQ(rows_of(glyph(c.tailed), 0, font_art::baseline), rows_of(glyph(c.plain), 0, font_art::baseline))
            << name(c.tailed) << " against " << name(c.plain);
        const Glyph& t = glyph(c.tailed);
        int tail = 0;
        for (int y = font_art::baseline + 1; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x) tail += at(t, x, y) == ink;
        EXPECT_GT(tail, 0) << name(c.tailed) << ": no ogonek";
    }
}

// Ł and ł: a stroke crosses the stem, so some middle row holds a run of ink wider than the stem.
TEST(FontPicture, BarredLettersCarryAStroke) {
    auto widest_middle_run = [](const Glyph& g) {
        int widest = 0;
        for (int row = 2; row <= 5; ++row) {
            int run = 0;
            for (int x = 0; x < g.width; ++x) {
                run = at_line(g, x, row) == ink ? run + 1 : 0;
                widest = std::max(widest, run);
            }
        }
        return widest;
    };
    EXPECT_EQ(widest_middle_run(glyph('L')), 2);
    EXPECT_EQ(widest_middle_run(glyph('l')), 2);
    EXPECT_GE(widest_middle_run(glyph(0x9C)), 3) << "capital L with stroke";
    EXPECT_GE(widest_middle_run(glyph(0x92)), 3) << "small l with stroke";
}

// One rectangle serves both: drawn as it is, the shape hangs from the baseline; drawn 5 rows higher as the
// apostrophe, it stands near the top of the capitals, above the small letters.
TEST(FontPicture, CommaAndApostropheShareOneShape) {
    const Glyph& comma = glyph(',');
    const Glyph& apostrophe = glyph('\'');
    ASSERT_EQ(comma.src_x, apostrophe.src_x);
    ASSERT_EQ(comma.src_y, apostrophe.src_y);
    const Extent c = extent(comma, true);
    const Extent a = extent(apostrophe, true);
    EXPECT_LE(c.top, font_art::baseline);
    EXPECT_GT(c.top, font_art::x_height_top) << "the comma's head is not on the baseline";
    EXPECT_GT(c.bottom, font_art::baseline) << "the comma has no tail below the baseline";
    EXPECT_LE(a.top, font_art::cap_top + 1) << "the apostrophe is not near the top of the capitals";
    EXPECT_LE(a.bottom, font_art::x_height_top + 1) << "the apostrophe reaches down into the small letters";
}

// The rectangles of ą (248,64 10x13) and ó (240,76 10x13) share the two pixels 248-249 of row 76: ą's bottom row
// (below its ogonek's shadow) and ó's top row (above its accent). Both glyphs need them blank.
TEST(FontPicture, PixelsSharedByTheRectanglesOfAOgonekAndOAcuteStayBlank) {
    const Glyph& a = glyph(0x86);
    const Glyph& o = glyph(0xA2);
    ASSERT_EQ(a.src_y + a.height - 1, o.src_y);
    ASSERT_EQ(o.src_x + o.width - 2, a.src_x);
    EXPECT_EQ(font()[o.src_y * font_width + a.src_x], 0);
    EXPECT_EQ(font()[o.src_y * font_width + a.src_x + 1], 0);
}

// The small letters carry the capitals' weight: their ink fills the same seven columns, and no stroke of theirs is
// a single pixel wide (m and w, with their middle stems, and the narrow i, j, l, f, t, r are left out).
TEST(FontPicture, SmallLettersAreAsWideAndHeavyAsTheCapitals) {
    const std::string wide = std::string("abcdeghknopqsuvxyz") + "\x86\x8D\x91\xA2\xA4\x9E\xA6\xA7";
    const Extent capital = extent(glyph('O'), true);
    for (unsigned char code : wide) {
        const Glyph& g = glyph(code);
        int left = g.width;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                if (at(g, x, y) == ink) left = std::min(left, x);
        EXPECT_EQ(left, 0) << name(code);
        EXPECT_EQ(extent(g, true).right, capital.right) << name(code);
        // Every horizontal run of ink is at least two pixels long, except the single pixel at the point of a v.
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                const bool lone = at(g, x, y) == ink && (x == 0 || at(g, x - 1, y) != ink) &&
                                  (x + 1 == g.width || at(g, x + 1, y) != ink);
                const bool point_of_v = code == 'v' && line_row(g, y) == font_art::baseline;
                EXPECT_FALSE(lone && !point_of_v) << name(code) << ": one pixel wide stroke at " << x << "," << y;
            }
    }
}
