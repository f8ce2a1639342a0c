// The stand-in issue's palettes, pictures and exit picture: the palette entries
// the program's drawing relies on, the sizes the engine takes, and whether the
// pictures do their job (text readable on the panel, a real picture on the
// cover, a tidy exit screen).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/issue_data.h"
#include "issue/data/picture_palette.h"
#include "issue/gen/stand_in.h"

namespace {

struct Colour {
    int r, g, b;
};

Colour entry_of(const uint8_t* palette, int i) { return {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]}; }

// Relative luminance (sRGB, 0..1) of a colour given in 6-bit DAC levels.
double luminance(Colour c) {
    auto lin = [](int level) {
        const double v = level / 63.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double contrast(Colour a, Colour b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::set<int> colours_in(const std::vector<uint8_t>& picture, int y0, int y1) {
    std::set<int> used;
    for (int y = y0; y <= y1; ++y)
        for (int x = 0; x < picture_width; ++x) used.insert(picture[y * picture_width + x]);
    return used;
}

constexpr int text_top = 95;
constexpr int text_bottom = 395;

}  // namespace

// ---- palettes ----------------------------------------------------------------

TEST(PicturePalettes, EntriesTheDrawingReliesOn) {
    struct Case {
        const char* palette_name;
        const uint8_t* palette;
        int entry;
        Colour want;
    };
    const Case cases[] = {
        {"menu", menu_palette, 0, {0, 0, 0}},        {"menu", menu_palette, 1, {0, 32, 63}},
        {"menu", menu_palette, 56, {0, 4, 4}},       {"menu", menu_palette, 140, {45, 8, 14}},
        {"menu", menu_palette, 146, {60, 57, 31}},   {"menu", menu_palette, 255, {63, 63, 63}},
        {"title", title_palette, 1, {63, 63, 63}},   {"title", title_palette, 140, {49, 18, 23}},
    };
    for (const Case& c : cases) {
        const Colour got = entry_of(c.palette, c.entry);
        EXPECT_TRUE(got.r == c.want.r && got.g == c.want.g && got.b == c.want.b)
            << c.palette_name << " entry " << c.entry << " is (" << got.r << ", " << got.g << ", " << got.b << ")";
    }
}

TEST(PicturePalettes, EveryLevelIsASixBitDacLevel) {
    for (int i = 0; i < palette_size; ++i) {
        EXPECT_LE(title_palette[i], 63) << "title byte " << i;
        EXPECT_LE(menu_palette[i], 63) << "menu byte " << i;
    }
}

TEST(PicturePalettes, ExactlyOneHundredNinetyOneEntriesShared) {
    int shared = 0;
    for (int i = 0; i < 256; ++i)
        shared += std::equal(title_palette + 3 * i, title_palette + 3 * i + 3, menu_palette + 3 * i);
    EXPECT_EQ(shared, 191);
}

TEST(PicturePalettes, LinkedTablesAreTheComputedOnes) {
    // The constant arrays are written out from the compile-time palettes; a
    // slip in that expansion (an entry repeated or skipped) shows here.
    EXPECT_TRUE(std::equal(title_palette, title_palette + palette_size, picture_palette::title.begin()));
    EXPECT_TRUE(std::equal(menu_palette, menu_palette + palette_size, picture_palette::menu.begin()));
}

// ---- the panel -----------------------------------------------------------------

class PicturePanel : public ::testing::Test {
protected:
    static void SetUpTestSuite() { panel = new std::vector<uint8_t>(make_panel_picture()); }
    static void TearDownTestSuite() {
        delete panel;
        panel = nullptr;
    }
    static std::vector<uint8_t>* panel;
};
std::vector<uint8_t>* PicturePanel::panel = nullptr;

TEST_F(PicturePanel, IsAFullPictureAndTheSameEveryTime) {
    ASSERT_EQ(panel->size(), static_cast<size_t>(picture_size));
    EXPECT_TRUE(make_panel_picture() == *panel);
}

TEST_F(PicturePanel, TextAreaIsDarkCoolAndCalm) {
    double darkest = 1.0, brightest = 0.0, biggest_step = 0.0;
    for (int y = text_top; y <= text_bottom; ++y) {
        for (int x = 0; x < picture_width; ++x) {
            const Colour c = entry_of(menu_palette, (*panel)[y * picture_width + x]);
            const double l = luminance(c);
            darkest = std::min(darkest, l);
            brightest = std::max(brightest, l);
            // Neutral or cool: no red or yellow cast under the dark red headings.
            ASSERT_LE(c.r, c.b) << "warm pixel at (" << x << ", " << y << ")";
            if (x > 0) {
                const double left = luminance(entry_of(menu_palette, (*panel)[y * picture_width + x - 1]));
                biggest_step = std::max(biggest_step, std::abs(l - left));
            }
            if (y > text_top) {
                const double above = luminance(entry_of(menu_palette, (*panel)[(y - 1) * picture_width + x]));
                biggest_step = std::max(biggest_step, std::abs(l - above));
            }
        }
    }
    EXPECT_LE(brightest, 0.006) << "the text area must stay close to black";
    EXPECT_LE(biggest_step, 0.002) << "no texture under the text";
}

TEST_F(PicturePanel, EveryTextColourStandsOutOnEveryBackgroundPixel) {
    // Minimum contrast ratios: the dark red is the weakest colour of the four,
    // so it only has to reach 3:1; the others must be clearly legible.
    struct Case {
        const char* name;
        int entry;
        double min_contrast;
    };
    const Case cases[] = {{"dark red", 140, 3.0}, {"white", 255, 7.0}, {"pale yellow", 146, 7.0}, {"blue", 1, 4.5}};
    const std::set<int> background = colours_in(*panel, text_top, text_bottom);
    for (const Case& c : cases) {
        EXPECT_EQ(background.count(c.entry), 0u) << c.name << " itself is used in the text area";
        for (int b : background) {
            const double ratio = contrast(entry_of(menu_palette, c.entry), entry_of(menu_palette, b));
            EXPECT_GE(ratio, c.min_contrast) << c.name << " on background entry " << b;
        }
    }
}

TEST_F(PicturePanel, TheFontsShadowReadsOnThePlate) {
    // The letters' drop shadow is entry 56 (0, 4, 4). On a plate darker than
    // it, or of nearly its colour, the shadow disappears or reads as a glow.
    std::array<int, 256> count{};
    for (int y = text_top; y <= text_bottom; ++y)
        for (int x = 0; x < picture_width; ++x) ++count[(*panel)[y * picture_width + x]];
    const int plate = static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());
    EXPECT_GE(count[plate], (text_bottom - text_top + 1) * picture_width * 3 / 4) << "one tone carries the text";
    const Colour p = entry_of(menu_palette, plate), s = entry_of(menu_palette, 56);
    EXPECT_GE(luminance(p), 0.95 * luminance(s)) << "plate entry " << plate << " is darker than the shadow";
    EXPECT_GE(std::abs(p.r - s.r) + std::abs(p.g - s.g) + std::abs(p.b - s.b), 8)
        << "plate entry " << plate << " is too close to the shadow's colour";
}

TEST_F(PicturePanel, HeaderAndFooterAreDecorated) {
    namespace pp = picture_palette;
    const std::set<int> header = colours_in(*panel, 0, text_top - 1);
    const std::set<int> footer = colours_in(*panel, text_bottom + 1, picture_height - 1);
    EXPECT_GE(header.size(), 40u);
    EXPECT_GE(footer.size(), 15u);
    // The chrome name and the gold issue number are in the header.
    auto any_in = [](const std::set<int>& used, int first, int count) {
        return std::any_of(used.begin(), used.end(), [&](int e) { return e >= first && e < first + count; });
    };
    EXPECT_TRUE(any_in(header, pp::chrome_first, pp::chrome_count));
    EXPECT_TRUE(any_in(header, pp::gold_first, pp::gold_count));
}

// ---- the cover -------------------------------------------------------------------

TEST(PictureTitle, IsAVariedPictureWithTheLogoOnTop) {
    namespace pp = picture_palette;
    const std::vector<uint8_t> title = make_title_picture();
    ASSERT_EQ(title.size(), static_cast<size_t>(picture_size));
    EXPECT_TRUE(make_title_picture() == title);

    std::array<int, 256> count{};
    for (uint8_t p : title) ++count[p];
    const int distinct = static_cast<int>(std::count_if(count.begin(), count.end(), [](int n) { return n > 0; }));
    EXPECT_GE(distinct, 100) << "a picture, not a flat fill";
    EXPECT_LE(*std::max_element(count.begin(), count.end()), picture_size / 5) << "no colour covers a fifth";

    double darkest = 1.0, brightest = 0.0;
    for (int i = 0; i < 256; ++i) {
        if (!count[i]) continue;
        const double l = luminance(entry_of(title_palette, i));
        darkest = std::min(darkest, l);
        brightest = std::max(brightest, l);
    }
    EXPECT_LE(darkest, 0.01);
    EXPECT_GE(brightest, 0.8);

    // The chrome logo sits in the top third.
    int chrome_top = 0, chrome_rest = 0;
    for (int i = 0; i < picture_size; ++i) {
        if (title[i] < pp::chrome_first || title[i] >= pp::chrome_first + pp::chrome_count) continue;
        (i / picture_width < picture_height / 3 ? chrome_top : chrome_rest)++;
    }
    EXPECT_GT(chrome_top, 10000);
    EXPECT_EQ(chrome_rest, 0);
}

// ---- the exit picture --------------------------------------------------------------

TEST(PictureExitScreen, UsesTextModeCellsSafely) {
    static_assert(exit_screen_size == 22 * 80 * 2);
    for (int cell = 0; cell < exit_screen_size / 2; ++cell) {
        const uint8_t ch = exit_screen[2 * cell], attr = exit_screen[2 * cell + 1];
        const int row = cell / 80, col = cell % 80;
        EXPECT_EQ(attr & 0x80, 0) << "blink bit at row " << row << " column " << col;
        EXPECT_NE(ch, 0) << "NUL character at row " << row << " column " << col;
        // A character drawn in its own background colour would be invisible.
        if (ch != ' ' && ch != 0xDB) {
            EXPECT_NE(attr & 0x0F, attr >> 4) << "row " << row << " column " << col;
        }
    }
}

TEST(PictureExitScreen, HoldsBlockGraphicsAndAThankYouLine) {
    int blocks = 0, letters = 0;
    bool thanks = false;
    for (int row = 0; row < 22; ++row) {
        std::string line;
        for (int col = 0; col < 80; ++col) {
            const uint8_t ch = exit_screen[(row * 80 + col) * 2];
            line += static_cast<char>(ch);
            blocks += ch == 0xDB || ch == 0xDC || ch == 0xDF || (ch >= 0xB0 && ch <= 0xB2);
            letters += (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
        }
        thanks = thanks || line.find("Thanks for reading QUORBIN") != std::string::npos;
    }
    EXPECT_GE(blocks, 200);
    EXPECT_GE(letters, 40);
    EXPECT_TRUE(thanks);
}
