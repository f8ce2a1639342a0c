#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string_view>
#include <tuple>

#include "engine/glyph_table.h"
#include "engine/mazovia.h"

TEST(GlyphTable, IndexFindsEveryGlyphAndNothingElse) {
    int found = 0;
    for (int code = 0; code < 256; ++code) {
        const Glyph* g = find_glyph(static_cast<uint8_t>(code));
        if (!g) continue;
        ++found;
        EXPECT_EQ(g->code, code);
        EXPECT_LE(g->src_x + g->width, font_width) << "code " << code;
        EXPECT_LE(g->src_y + g->height, 112) << "code " << code;
    }
    EXPECT_EQ(found, glyph_count);
    for (int code : std::initializer_list<int>{0, 32, '(', ')', '{', '}', '\\', '"', '\t', 0xE6, 0xF8, 0xFC})
        EXPECT_EQ(find_glyph(static_cast<uint8_t>(code)), nullptr) << "code " << code;
}

namespace {

const Glyph& glyph(char32_t c) {
    const Glyph* g = find_glyph(static_cast<uint8_t>(mazovia_code(c)));
    EXPECT_NE(g, nullptr) << uint32_t(c);
    static const Glyph none{};
    return g ? *g : none;
}

bool is_one_of(char32_t c, std::u32string_view set) { return set.find(c) != std::u32string_view::npos; }

constexpr std::u32string_view tails = U"gjpyQąęĄĘ";
constexpr std::u32string_view marks = U"ćńóśźżĆŃÓŚŹŻ";

}  // namespace

// The font picture's rows of cells, each left to right as the picture has them
// (W before V, w before v). The table is checked against this order and the
// letters' shapes, not against a copy of itself.
TEST(GlyphTable, FollowsThePictureRowByRow) {
    struct Row {
        int y;
        std::u32string_view glyphs;
    };
    const Row rows[] = {
        {16, U"!|#$%&*+-,./012"},
        {32, U"3456789:;<=>?@AĄBCĆD"},
        {48, U"EĘFGHIJKLŁMNŃOÓPQRSŚ"},
        {64, U"TUWVXYZŹŻ[]^_`aąbcć"},
        {80, U"deęfghijklłmnńoópqrs"},
        {96, U"śtuwvxyzźż~"},
    };
    for (const Row& row : rows) {
        int previous_x = -1;
        for (char32_t c : row.glyphs) {
            const Glyph& g = glyph(c);
            const int cell_y = is_one_of(c, marks) ? g.src_y + 4 : g.src_y;
            EXPECT_EQ(cell_y, row.y) << "U+" << std::hex << uint32_t(c);
            EXPECT_GT(int(g.src_x), previous_x) << "U+" << std::hex << uint32_t(c) << " out of order";
            previous_x = g.src_x;
        }
    }
}

TEST(GlyphTable, LetterShapes) {
    for (char32_t c : std::u32string_view(U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyzĄĆĘŁŃÓŚŹŻąćęłńóśźż")) {
        const Glyph& g = glyph(c);
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << uint32_t(c));
        EXPECT_EQ(g.width, 10);
        EXPECT_EQ(g.advance, 8);
        if (is_one_of(c, marks)) {
            EXPECT_EQ(g.height, 13);
            EXPECT_EQ(g.raise, 4);
        } else {
            EXPECT_EQ(g.height, is_one_of(c, tails) ? 13 : 11);
            EXPECT_EQ(g.raise, 0);
        }
    }
    for (char32_t c : std::u32string_view(U"123456789")) {
        const Glyph& g = glyph(c);
        EXPECT_EQ(g.width, 9) << char(c);
        EXPECT_EQ(g.height, 11) << char(c);
        EXPECT_EQ(g.advance, 8) << char(c);
    }
}

// One rectangle is shared (the apostrophe is the comma drawn higher) and one
// pair touches (ą and ó, by two pixels); every other glyph has its own pixels.
TEST(GlyphTable, RectanglesShareOnlyWhereThePictureDoes) {
    const Glyph& comma = glyph(',');
    const Glyph& apostrophe = glyph('\'');
    EXPECT_EQ(std::tie(apostrophe.src_x, apostrophe.src_y, apostrophe.width, apostrophe.height),
              std::tie(comma.src_x, comma.src_y, comma.width, comma.height));
    EXPECT_EQ(apostrophe.raise, 5);
    EXPECT_EQ(comma.raise, 0);

    auto shared_pixels = [](const Glyph& a, const Glyph& b) {
        const int w = std::min(a.src_x + a.width, b.src_x + b.width) - std::max(a.src_x, b.src_x);
        const int h = std::min(a.src_y + a.height, b.src_y + b.height) - std::max(a.src_y, b.src_y);
        return w > 0 && h > 0 ? w * h : 0;
    };
    const uint8_t a_ogonek = uint8_t(mazovia_code(U'ą')), o_acute = uint8_t(mazovia_code(U'ó'));
    for (int i = 0; i < glyph_count; ++i)
        for (int j = i + 1; j < glyph_count; ++j) {
            const Glyph& a = glyph_table[i];
            const Glyph& b = glyph_table[j];
            const std::set<uint8_t> pair = {a.code, b.code};
            if (pair == std::set<uint8_t>{',', '\''}) continue;
            const int expected = pair == std::set<uint8_t>{a_ogonek, o_acute} ? 2 : 0;
            EXPECT_EQ(shared_pixels(a, b), expected) << "codes " << int(a.code) << " and " << int(b.code);
        }
}
