// The screen: presenting through the window's banks, the one colour
// conversion, text drawing into the back buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "engine/mazovia.h"
#include "engine/screen.h"
#include "engine/text.h"
#include "fake_backend.h"
#include "issue/gen/stand_in.h"
#include "platform/core/bios.h"
#include "platform/core/core_internal.h"
#include "platform/core/dac_colour.h"
#include "platform/core/ports.h"
#include "platform/core/service.h"

namespace {

TEST(DacLevels, EveryLevelMapsToItsEightBitValue) {
    // level * 255 / 63, rounded: 0 -> 0, 63 -> 255, and evenly spaced between.
    const uint8_t expected[64] = {0,   4,   8,   12,  16,  20,  24,  28,  32,  36,  40,  45,  49,  53,  57,  61,
                                  65,  69,  73,  77,  81,  85,  89,  93,  97,  101, 105, 109, 113, 117, 121, 125,
                                  130, 134, 138, 142, 146, 150, 154, 158, 162, 166, 170, 174, 178, 182, 186, 190,
                                  194, 198, 202, 206, 210, 215, 219, 223, 227, 231, 235, 239, 243, 247, 251, 255};
    for (int level = 0; level < 64; ++level)
        EXPECT_EQ(dac_level_to_8bit(uint8_t(level)), expected[level]) << "level " << level;
}

// A palette in which entry i is a colour no other entry has.
void upload_distinct_palette() {
    port_write(port_dac_write_index, 0);
    for (int i = 0; i < 256; ++i) {
        port_write(port_dac_data, uint8_t(i & 63));
        port_write(port_dac_data, uint8_t(i >> 6));
        port_write(port_dac_data, 7);
    }
}

uint32_t colour_of(uint8_t index) {
    return uint32_t(dac_level_to_8bit(index & 63)) << 16 | uint32_t(dac_level_to_8bit(index >> 6)) << 8 |
           dac_level_to_8bit(7);
}

TEST(Present, BackBufferReachesTheScreenThroughFiveBanks) {
    fake_backend();
    vesa_set_mode(0x101);
    upload_distinct_palette();
    for (int i = 0; i < screen_pixels; ++i) back_buffer[i] = uint8_t((i / 640 + i % 640) & 0xFF);
    vesa_set_window_position(0, 3);  // left elsewhere: a present starts from bank 0
    present_back_buffer();
    service_point(ServiceKind::key_test);
    const uint32_t* shown = platform_shown_frame();
    struct Pixel {
        int x, y;
    };
    // The last pixel of bank 3, the first of bank 4, the last of the screen, and other bank edges.
    for (Pixel p : {Pixel{383, 409}, Pixel{384, 409}, Pixel{639, 479}, Pixel{255, 102}, Pixel{256, 102},
                    Pixel{511, 204}, Pixel{512, 204}, Pixel{127, 307}, Pixel{128, 307}, Pixel{0, 0}}) {
        const int i = p.y * 640 + p.x;
        EXPECT_EQ(shown[i], colour_of(back_buffer[i])) << p.x << "," << p.y;
    }
    for (int i = 0; i < screen_pixels; ++i)
        ASSERT_EQ(shown[i], colour_of(back_buffer[i])) << "pixel " << i;

    // The present leaves window A at position 0: a byte written through the
    // window afterwards lands in the first bank, not in the last.
    const uint8_t mark = uint8_t(back_buffer[0] ^ 0x55);
    vesa_window()[0] = mark;
    upload_distinct_palette();  // the same palette again, so that the screen is shown anew
    fake_backend().now += 20'000'000;
    service_point(ServiceKind::key_test);
    EXPECT_EQ(platform_shown_frame()[0], colour_of(mark));
    EXPECT_EQ(platform_shown_frame()[4 * 65536], colour_of(back_buffer[4 * 65536]));
}

class Text : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::vector<uint8_t> font = make_font_picture();
        std::memcpy(font_image, font.data(), font_image_size);
        for (int y = 0; y < font_height; ++y) font_row_offsets[y] = uint32_t(y * font_width);
    }
    void SetUp() override { std::memset(back_buffer, 7, screen_pixels); }

    // Rows of the back buffer that hold anything but the fill.
    static std::set<int> rows_touched() {
        std::set<int> rows;
        for (int i = 0; i < screen_pixels; ++i)
            if (back_buffer[i] != 7) rows.insert(i / 640);
        return rows;
    }
};

TEST_F(Text, EmptyLinesAndBlanksDrawNothing) {
    const uint8_t dollar[] = {'$'};
    draw_text(dollar, 100, 200, 255);
    EXPECT_EQ(pen_x, 100);
    const uint8_t blanks[] = {' ', ' ', ' ', '$'};
    draw_text(blanks, 100, 200, 255);
    EXPECT_EQ(pen_x, 127);
    EXPECT_TRUE(rows_touched().empty());
}

TEST_F(Text, GlyphRowsByKind) {
    struct Case {
        const char* what;
        uint8_t code;
        int first, last;  // rows relative to y that the glyph's rectangle covers
    };
    const Case cases[] = {
        {"ordinary letter", 'H', 0, 10},  {"letter with a tail", 'g', 0, 12},
        {"mark above", 0xA2 /* ó */, -4, 8}, {"comma", ',', 0, 10},
        {"apostrophe", '\'', -5, 5},
    };
    for (const Case& c : cases) {
        std::memset(back_buffer, 7, screen_pixels);
        const uint8_t line[] = {c.code, '$'};
        draw_text(line, 50, 200, 255);
        std::set<int> rows = rows_touched();
        ASSERT_FALSE(rows.empty()) << c.what;
        EXPECT_GE(*rows.begin(), 200 + c.first) << c.what;
        EXPECT_LE(*rows.rbegin(), 200 + c.last) << c.what;
    }
}

TEST_F(Text, OnlyGlyphPixelsChangeAndShadowStays56) {
    constexpr auto heading = mazovia_line(u8"Todays breakfast?!");
    draw_text(heading.data(), 10, 120, 140);
    // Each glyph moves the pen by its advance, not by its rectangle's width:
    // 15 letters of 8, ? of 7, ! of 5 and one blank of 9.
    EXPECT_EQ(pen_x, 151);
    int ink = 0, shadow = 0;
    for (int i = 0; i < screen_pixels; ++i) {
        if (back_buffer[i] == 7) continue;
        ASSERT_TRUE(back_buffer[i] == 140 || back_buffer[i] == 56) << int(back_buffer[i]);
        (back_buffer[i] == 140 ? ink : shadow)++;
        ASSERT_GE(i / 640, 120 - 5);
        ASSERT_LE(i / 640, 120 + 12);
    }
    EXPECT_GT(ink, 100);
    EXPECT_GT(shadow, 50);
    // Drawn again in the highlight colour, it covers the first drawing exactly.
    draw_text(heading.data(), 10, 120, 146);
    for (int i = 0; i < screen_pixels; ++i)
        ASSERT_TRUE(back_buffer[i] == 7 || back_buffer[i] == 146 || back_buffer[i] == 56);
}

TEST_F(Text, LineBufferKeepsItsLine) {
    constexpr auto line = mazovia_line(u8"Ważne");
    copy_to_line_buffer(line.data());
    draw_line_buffer(10, 140, 255);
    const std::vector<uint8_t> first(back_buffer, back_buffer + screen_pixels);
    EXPECT_EQ(std::memcmp(line_buffer, line.data(), sizeof line.bytes), 0);
    draw_line_buffer(10, 300, 255);
    int differing = 0;
    for (int i = 0; i < screen_pixels; ++i) differing += back_buffer[i] != first[i];
    EXPECT_GT(differing, 0);
    // The second drawing is the first moved down 160 rows.
    for (int y = 135; y < 155; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(back_buffer[(y + 160) * 640 + x], first[y * 640 + x] == 7 ? 7 : first[y * 640 + x]);
}

TEST_F(Text, PixelsPastTheRightEdgeAreCutNotWrapped) {
    const uint8_t line[] = {'W', 'W', 'W', 'W', '$'};
    draw_text(line, 620, 200, 255);
    for (int y = 195; y < 215; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(back_buffer[(y + 1) * 640 + x], 7) << x << "," << y;
    draw_text(line, 2000, 470, 255);  // far outside: nothing is written anywhere
    draw_text(line, -100, -50, 255);
    // At the ends of the pen's range the pen stops rather than overflowing.
    draw_text(line, INT32_MAX - 10, INT32_MIN, 255);
    EXPECT_EQ(pen_x, INT32_MAX);
    for (int i = 0; i < screen_pixels; ++i) {
        if (i / 640 < 195 || i / 640 > 215) {
            ASSERT_EQ(back_buffer[i], 7) << "pixel " << i;
        }
    }
}

// text_advance says where draw_text leaves the pen, whatever the line holds.
TEST_F(Text, TextAdvanceIsHowFarThePenMoves) {
    constexpr auto heading = mazovia_line(u8"Todays breakfast?!");
    EXPECT_EQ(10 + text_advance(heading.data()), 151);
    const struct {
        const char* what;
        std::vector<uint8_t> line;
    } cases[] = {
        {"the heading", std::vector<uint8_t>(heading.bytes.begin(), heading.bytes.end())},
        {"nothing", {'$'}},
        {"blanks and a tab", {' ', '\t', ' ', '$'}},
        {"letters", {'H', 'g', 'i', 0xA2, '$'}},
        {"built-in glyphs", {'(', '}', 0xE6, 0xC4, '$'}},
        {"codes with no glyph", {7, 0, 'x', '$'}},
        {"a '$' ends the line", {'a', '$', 'b', 'c', '$'}},
    };
    for (const auto& c : cases) {
        draw_text(c.line.data(), 10, 200, 255);
        EXPECT_EQ(10 + text_advance(c.line.data()), pen_x) << c.what;
        int32_t sum = 0;
        for (size_t i = 0; c.line[i] != '$'; ++i) sum += glyph_advance(c.line[i]);
        EXPECT_EQ(text_advance(c.line.data()), sum) << c.what;
    }
    EXPECT_EQ(glyph_advance(' '), 9);
    EXPECT_EQ(glyph_advance('\t'), 9);
    EXPECT_EQ(glyph_advance(7), 9);
}

TEST_F(Text, CodesWithoutACellDrawTheirBuiltInGlyph) {
    struct Case {
        const char* what;
        uint8_t code;
        bool draws;
    };
    const Case cases[] = {
        {"parenthesis", '(', true}, {"brace", '}', true}, {"backslash", '\\', true}, {"quote", '"', true},
        {"micro sign", 0xE6, true}, {"degree sign", 0xF8, true}, {"box drawing", 0xC4, true},
        {"tab", '\t', false},      {"code 7", 7, false},
    };
    for (const Case& c : cases) {
        std::memset(back_buffer, 7, screen_pixels);
        const uint8_t line[] = {c.code, 'x', '$'};
        draw_text(line, 100, 200, 255);
        int ink = 0, shadow = 0;
        for (int y = 190; y < 215; ++y)
            for (int x = 100; x < 108; ++x) {
                ink += back_buffer[y * 640 + x] == 255;
                shadow += back_buffer[y * 640 + x] == 56;
            }
        EXPECT_EQ(ink > 0, c.draws) << c.what;
        EXPECT_EQ(shadow > 0, c.draws) << c.what;
        // The pen moved on, so the x after it is drawn right of the code.
        EXPECT_GT(pen_x, 100 + 8) << c.what;
    }
}

TEST(Mazovia, PolishLettersAndPlainText) {
    constexpr auto line = mazovia_line(u8"ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ a$");
    const uint8_t expected[] = {0x86, 0x8D, 0x91, 0x92, 0xA4, 0xA2, 0x9E, 0xA6, 0xA7, ' ',  0x8F, 0x95,
                                0x90, 0x9C, 0xA5, 0xA3, 0x98, 0xA0, 0xA1, ' ',  'a',  '$',  '$'};
    ASSERT_EQ(sizeof line.bytes, sizeof expected);
    EXPECT_EQ(std::memcmp(line.data(), expected, sizeof expected), 0);
    static_assert(mazovia_code(U'°') == 0xF8 && mazovia_code(U'µ') == 0xE6 && mazovia_code(U'€') == -1);
}

}  // namespace
