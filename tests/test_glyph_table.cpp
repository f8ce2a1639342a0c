#include <gtest/gtest.h>

#include "engine/glyph_table.h"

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
