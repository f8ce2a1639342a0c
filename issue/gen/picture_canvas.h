// Small drawing kit for the stand-in issue's pictures: an 8-bit canvas,
// ordered dithering along palette ramps, distance fields of masks, the big
// bevelled logo lettering and a small 5x7 alphabet.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "issue/data/picture_palette.h"

namespace picture {

// A picture of palette indices, row-major.
class Canvas {
public:
    Canvas(int width, int height, uint8_t fill = 0) : w_(width), h_(height), px_(width * height, fill) {}

    int width() const { return w_; }
    int height() const { return h_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
    uint8_t at(int x, int y) const { return px_[y * w_ + x]; }
    // Writes one pixel; pixels outside the canvas are ignored.
    void set(int x, int y, uint8_t c) {
        if (contains(x, y)) px_[y * w_ + x] = c;
    }
    void fill_rect(int x, int y, int w, int h, uint8_t c);
    const std::vector<uint8_t>& pixels() const { return px_; }
    std::vector<uint8_t> take() { return std::move(px_); }

private:
    int w_, h_;
    std::vector<uint8_t> px_;
};

// The 8x8 ordered-dither threshold at (x, y), in (0, 1).
double dither_threshold(int x, int y);

// The entry of the ramp first .. first+count-1 for a position t (0 = first
// entry, 1 = last), dithered between the two nearest entries.
uint8_t ramp_at(int first, int count, double t, int x, int y);

// The same ramp drawn as flat bands with dithered seams, the way a gradient
// is painted by hand: each entry holds most of its step flat, and only the
// last `seam` part of the step (0..1) is crossed into the next entry with the
// 4x4 ordered pattern. seam 1 is ramp_at with the coarser pattern.
uint8_t band_at(int first, int count, double t, int x, int y, double seam = 0.5);

// The 4x4 ordered-dither threshold at (x, y), in (0, 1): the coarse pattern
// whose crosshatch reads at a glance.
double dither_threshold4(int x, int y);

// A deterministic pseudo-random sequence (xorshift), so every build draws the
// same pictures.
class Random {
public:
    explicit Random(uint32_t seed) : s_(seed ? seed : 1) {}
    uint32_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    // Uniform in [0, 1).
    double unit() { return (next() >> 8) * (1.0 / 16777216.0); }
    int below(int n) { return static_cast<int>(unit() * n); }

private:
    uint32_t s_;
};

// A binary picture; the logo is rasterised into one before it is shaded.
struct Mask {
    int w = 0, h = 0;
    std::vector<uint8_t> on;
    Mask(int width, int height) : w(width), h(height), on(width * height, 0) {}
};

// For every pixel, the Euclidean distance in pixels to the nearest pixel whose
// mask value equals `target` (0 on such pixels; a large value when there is none).
std::vector<float> distance_field(const Mask& m, bool target);

// ---- big logo lettering ------------------------------------------------------

enum class LogoFill { chrome, gold };

struct LogoStyle {
    int cell = 9;          // pixels per cell of the logo alphabet (most letters are 7 cells wide, all 9 tall)
    int spacing = 1;       // empty cells between letters
    double bevel = 4;      // width of the shaded rim inside each letter, in pixels
    double outline = 3;    // width of the dark outline around the letters, in pixels
    int shadow_dx = 6;     // drop shadow offset, in pixels
    int shadow_dy = 6;
    int shadow = picture_palette::shadow_dark;  // palette entry of the drop shadow
    LogoFill fill = LogoFill::chrome;
};

// Width and height in pixels of `text` set in the logo alphabet (letters only,
// without outline and shadow). Characters without a logo glyph are skipped;
// a space is 4 cells wide.
int logo_width(std::string_view text, const LogoStyle& style);
int logo_height(const LogoStyle& style);

// Draws `text` with its top-left letter corner at (x, y): chrome or gold face,
// lit bevel (light from the top left), dark outline and a drop shadow.
void draw_logo(Canvas& canvas, std::string_view text, int x, int y, const LogoStyle& style);

// ---- small lettering ---------------------------------------------------------

// Width in pixels of `text` in the 5x7 alphabet at `scale` (6 columns a character).
int small_text_width(std::string_view text, int scale);

// Draws `text` (upper-case letters, digits and a little punctuation; lower
// case is drawn as upper case) at (x, y), each dot `scale` pixels square. The
// colour of each glyph row is taken from the ramp first..first+count-1, top
// row first (count 1 gives one flat colour). A shadow of colour `shadow` one
// dot down and right is drawn first unless shadow < 0.
void draw_small_text(Canvas& canvas, std::string_view text, int x, int y, int scale, int first, int count,
                     int shadow);

}  // namespace picture
