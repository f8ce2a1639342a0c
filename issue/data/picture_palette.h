// Layout of the stand-in issue's two palettes, and the compile-time code that
// builds them.
//
// Both palettes share one layout: most ramps (logo chrome, gold, outlines, the
// dark steel and violet ramps, the grey ramp) sit at the same entries with the
// same levels, so the cover and the panel are drawn in one style. Entry 1 and
// entries 128..191 are each palette's own: the cover's sunset sky, sun, hills
// and floor, and the panel's red-to-yellow text ramp and copper-bar blues.
// That makes 191 entries equal between the two palettes and 65 different.
//
// Every level is a 6-bit DAC level, 0..63.
#pragma once

#include <array>
#include <cstdint>

namespace picture_palette {

using Palette = std::array<uint8_t, 768>;

struct Rgb {
    uint8_t r, g, b;
};

// ---- entries the same in both palettes --------------------------------------

inline constexpr int black = 0;

// Chrome for logo letters, read from the top of a letter (0) to its bottom
// (31): a sky half (blue to white) and an earth half (dark brown to warm tan)
// with a hard horizon in between, the usual chrome look.
inline constexpr int chrome_first = 2;
inline constexpr int chrome_count = 32;

// Gold, dark brown to pale yellow: the issue number, ornaments, small lettering.
inline constexpr int gold_first = 34;
inline constexpr int gold_count = 16;

// Letter outlines, darkest first, and two shadow tones (near black; dark violet).
inline constexpr int outline_first = 50;
inline constexpr int outline_count = 4;
inline constexpr int shadow_dark = 54;
inline constexpr int shadow_soft = 55;

// The font's shadow colour (0, 4, 4), followed by a teal ramp of seven that
// continues it upwards (glows, grid lines, glints).
inline constexpr int font_shadow = 56;
inline constexpr int teal_first = 57;
inline constexpr int teal_count = 7;

// Cool, very dark steel ramp (nearly black up to a light blue-grey): panel
// backgrounds, frames and bevels.
inline constexpr int steel_first = 64;
inline constexpr int steel_count = 32;

// Violet dusk ramp, nearly black up to pale lilac (shadows cast on the cover's sky).
inline constexpr int violet_first = 96;
inline constexpr int violet_count = 32;

// Neutral greys, level i at entry grey_first + i; the last one is white.
inline constexpr int grey_first = 192;
inline constexpr int grey_count = 64;
inline constexpr int white = 255;

// ---- entries of the title palette only --------------------------------------

inline constexpr int title_white = 1;
// Sky from the zenith (night blue) down to the horizon (pale yellow).
inline constexpr int sky_first = 128;
inline constexpr int sky_count = 24;
// Sun disc, top (pale yellow) to bottom (hot pink).
inline constexpr int sun_first = 152;
inline constexpr int sun_count = 16;
// Floor in front of the hills: horizon haze (far) to deep indigo (near).
inline constexpr int floor_first = 168;
inline constexpr int floor_count = 8;
// Hills on the horizon: far (hazy) to near (dark).
inline constexpr int hill_first = 176;
inline constexpr int hill_count = 8;
// Grid lines on the floor: dim (far) to bright (near), magenta to pink.
inline constexpr int grid_first = 184;
inline constexpr int grid_count = 8;

// ---- entries of the menu palette only ---------------------------------------

inline constexpr int menu_blue = 1;            // (0, 32, 63): secondary headings and notes
inline constexpr int menu_dark_red = 140;      // (45, 8, 14): headings and titles
inline constexpr int menu_pale_yellow = 146;   // (60, 57, 31): selected menu item
// Red ramp: near black up to the heading colour at 140, then on through orange
// to the highlight colour at 146 and on to nearly white at 159.
inline constexpr int fire_first = 128;
inline constexpr int fire_count = 32;
// Blue copper-bar ramp, deep blue to nearly white.
inline constexpr int ice_first = 160;
inline constexpr int ice_count = 16;
// Header background: deep indigo up to a muted blue.
inline constexpr int dusk_first = 176;
inline constexpr int dusk_count = 16;

// ---- construction ------------------------------------------------------------

// A control point of a ramp: the colour at entry `at` counted from the ramp's start.
struct Stop {
    int at;
    Rgb c;
};

constexpr void put(Palette& p, int entry, Rgb c) {
    p[3 * entry] = c.r;
    p[3 * entry + 1] = c.g;
    p[3 * entry + 2] = c.b;
}

constexpr Rgb entry(const Palette& p, int i) { return {p[3 * i], p[3 * i + 1], p[3 * i + 2]}; }

// Fills entries first.. with straight lines between consecutive stops
// (rounded to the nearest level). The first stop must be at 0; the last one
// gives the ramp's last entry.
template <int N>
constexpr void ramp(Palette& p, int first, const Stop (&stops)[N]) {
    for (int s = 0; s + 1 < N; ++s) {
        const Stop a = stops[s];
        const Stop b = stops[s + 1];
        const int span = b.at - a.at;
        for (int k = 0; k <= span; ++k) {
            auto mix = [&](int x, int y) { return static_cast<uint8_t>((x * (span - k) + y * k + span / 2) / span); };
            put(p, first + a.at + k, {mix(a.c.r, b.c.r), mix(a.c.g, b.c.g), mix(a.c.b, b.c.b)});
        }
    }
}

constexpr Palette shared_entries() {
    Palette p{};
    put(p, black, {0, 0, 0});
    ramp(p, chrome_first, {{0, {10, 20, 40}}, {7, {30, 42, 60}}, {13, {56, 60, 63}}, {15, {63, 63, 63}},
                           {16, {16, 9, 4}}, {19, {26, 16, 8}}, {26, {48, 34, 18}}, {31, {63, 56, 38}}});
    ramp(p, gold_first, {{0, {14, 4, 0}}, {5, {40, 17, 2}}, {10, {60, 40, 8}}, {15, {63, 62, 46}}});
    ramp(p, outline_first, {{0, {2, 2, 8}}, {3, {22, 24, 42}}});
    put(p, shadow_dark, {1, 0, 4});
    put(p, shadow_soft, {5, 3, 12});
    put(p, font_shadow, {0, 4, 4});
    ramp(p, teal_first, {{0, {0, 8, 10}}, {3, {4, 22, 26}}, {6, {30, 58, 60}}});
    ramp(p, steel_first, {{0, {0, 0, 1}}, {6, {2, 3, 7}}, {14, {8, 11, 20}}, {24, {22, 28, 40}}, {31, {48, 54, 62}}});
    ramp(p, violet_first, {{0, {2, 0, 5}}, {10, {12, 4, 24}}, {20, {30, 14, 44}}, {31, {54, 46, 62}}});
    for (int i = 0; i < grey_count; ++i) {
        const auto v = static_cast<uint8_t>(i);
        put(p, grey_first + i, {v, v, v});
    }
    return p;
}

constexpr Palette build_title_palette() {
    Palette p = shared_entries();
    put(p, title_white, {63, 63, 63});
    // Entry 140 (the sky's middle) is (49, 18, 23).
    ramp(p, sky_first, {{0, {1, 1, 9}}, {4, {6, 2, 18}}, {8, {22, 6, 30}}, {12, {49, 18, 23}}, {16, {60, 34, 16}},
                        {20, {63, 50, 22}}, {23, {63, 58, 38}}});
    ramp(p, sun_first, {{0, {63, 62, 42}}, {5, {63, 52, 18}}, {10, {63, 30, 24}}, {15, {58, 10, 42}}});
    ramp(p, floor_first, {{0, {26, 8, 30}}, {3, {12, 2, 22}}, {7, {3, 0, 9}}});
    ramp(p, hill_first, {{0, {36, 14, 38}}, {4, {16, 4, 28}}, {7, {6, 1, 14}}});
    ramp(p, grid_first, {{0, {30, 6, 36}}, {4, {56, 14, 54}}, {7, {63, 44, 63}}});
    return p;
}

constexpr Palette build_menu_palette() {
    Palette p = shared_entries();
    put(p, menu_blue, {0, 32, 63});
    // Entry 140 (stop 12) is the heading red, entry 146 (stop 18) the highlight yellow.
    ramp(p, fire_first,
         {{0, {3, 0, 1}}, {12, {45, 8, 14}}, {15, {56, 28, 17}}, {18, {60, 57, 31}}, {31, {63, 63, 58}}});
    ramp(p, ice_first, {{0, {0, 2, 12}}, {7, {8, 26, 52}}, {12, {30, 50, 63}}, {15, {56, 62, 63}}});
    ramp(p, dusk_first, {{0, {0, 0, 6}}, {8, {5, 4, 20}}, {15, {14, 14, 34}}});
    return p;
}

inline constexpr Palette title = build_title_palette();
inline constexpr Palette menu = build_menu_palette();

constexpr bool same_entry(const Palette& a, const Palette& b, int i) {
    return a[3 * i] == b[3 * i] && a[3 * i + 1] == b[3 * i + 1] && a[3 * i + 2] == b[3 * i + 2];
}

constexpr int shared_entry_count(const Palette& a, const Palette& b) {
    int n = 0;
    for (int i = 0; i < 256; ++i) n += same_entry(a, b, i);
    return n;
}

constexpr bool all_levels_valid(const Palette& p) {
    for (uint8_t v : p)
        if (v > 63) return false;
    return true;
}

static_assert(all_levels_valid(title) && all_levels_valid(menu));
static_assert(shared_entry_count(title, menu) == 191, "the palettes must share exactly 191 entries");
constexpr bool entry_is(const Palette& p, int i, int r, int g, int b) {
    return p[3 * i] == r && p[3 * i + 1] == g && p[3 * i + 2] == b;
}

// The entries the program's own drawing relies on.
static_assert(entry_is(menu, 0, 0, 0, 0) && entry_is(menu, menu_blue, 0, 32, 63) &&
              entry_is(menu, font_shadow, 0, 4, 4) && entry_is(menu, menu_dark_red, 45, 8, 14) &&
              entry_is(menu, menu_pale_yellow, 60, 57, 31) && entry_is(menu, white, 63, 63, 63));
static_assert(entry_is(title, title_white, 63, 63, 63) && entry_is(title, 140, 49, 18, 23));

}  // namespace picture_palette
