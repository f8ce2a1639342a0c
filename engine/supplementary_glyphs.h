// Built-in glyphs for the codes that the glyph table has no cell for: the ASCII signs ( ) { } \ " and every code
// above 127 that is not one of the Mazovia code page's Polish letters, shown as its code page 437 character
// (accented Latin letters, Greek letters and mathematical signs, shades, box drawing and blocks), plus 7Fh (the
// house). They are small bitmaps in the font's style and need no font picture, so they look the same over the
// stand-in font and the issue's own.
//
// Codes below 32 without a cell in the glyph table get none here: the tab moves the pen like a blank, and the
// others draw nothing.
#pragma once

#include <cstdint>

struct SupplementaryGlyph {
    uint8_t width;    // rectangle width in pixels
    uint8_t height;   // rectangle height in pixels (rows)
    uint8_t advance;  // how far the pen moves right after the glyph
    uint8_t raise;    // rows above pen_y at which the rectangle's top is drawn, as in the glyph table
    // `height` rows of `width` characters: '.' transparent, '#' ink, ':' shadow.
    const char* const* rows;

    // Pixel (x, y) of the rectangle, 0 outside it.
    uint8_t pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return transparent;
        const char c = rows[y][x];
        return c == '#' ? ink : c == ':' ? shadow : transparent;
    }

    static constexpr uint8_t transparent = 0;
    static constexpr uint8_t ink = 1;     // drawn in the text line's colour
    static constexpr uint8_t shadow = 2;  // drawn as palette entry 56, like the font picture's shadow
};

// The built-in glyph for a code the glyph table has none for, or nullptr.
const SupplementaryGlyph* find_supplementary_glyph(uint8_t code);
