// The stand-in font's pixel values and vertical metrics, shared by the font
// generator and its tests.
//
// Every glyph is drawn in one ink value with a drop shadow one pixel right and
// one pixel down. The glyph drawer writes any non-zero value other than 56 in
// the text line's colour and 56 always as palette entry 56 (a near-black), so
// the ink takes the line's colour and the shadow stays dark.
#pragma once

#include <cstdint>

namespace font_art {

inline constexpr uint8_t ink = 15;
inline constexpr uint8_t shadow = 56;

// Rows counted from the line's top row (the row where an ordinary letter's
// rectangle begins).
inline constexpr int cap_top = 0;       // top row of capitals, digits and ascenders
inline constexpr int x_height_top = 3;  // top row of lower-case letters without ascender
inline constexpr int baseline = 7;      // last row of ink of letters without descender
inline constexpr int descender = 10;    // last row of ink of g, j, p, q, y and Q

}  // namespace font_art
