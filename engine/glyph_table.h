// The glyph table: where each character of the Mazovia code page lies in the
// 320x200 font picture, and how the pen moves past it.
#pragma once

#include <array>
#include <cstdint>

struct Glyph {
    uint8_t code;     // character code (Mazovia code page)
    uint16_t src_x;   // left column of the glyph's rectangle in font_image
    uint8_t src_y;    // top row of the rectangle
    uint8_t width;    // rectangle width in pixels
    uint8_t height;   // rectangle height in pixels
    uint8_t advance;  // how far the pen moves right after the glyph
    uint8_t raise;    // rows above pen_y at which the rectangle's top is drawn
};

inline constexpr int glyph_count = 130;
inline constexpr int font_width = 320;
inline constexpr int font_height = 200;
inline constexpr int font_image_size = font_width * font_height;

extern const Glyph glyph_table[glyph_count];

// Index into glyph_table for each code, or -1 when the code has no glyph.
extern const std::array<int16_t, 256> glyph_index;

// The code's glyph, or nullptr.
inline const Glyph* find_glyph(uint8_t code) {
    int i = glyph_index[code];
    return i < 0 ? nullptr : &glyph_table[i];
}
