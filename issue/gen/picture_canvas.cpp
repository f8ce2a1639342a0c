/*
 * Draws into an indexed-colour canvas by turning positions on a palette ramp into entries, with
 * ordered dithering to blend neighbouring entries. Large lettering is laid out in cells,
 * rasterised into a mask, and measured by two distance fields, which then decide for each pixel
 * whether it is shadow, outline, rim or face. Small lettering skips the mask and stamps each dot
 * of a glyph as a filled square. Dither thresholds depend on canvas coordinates alone, so shapes
 * drawn separately share one continuous pattern. Later drawing overwrites earlier drawing, so
 * shadows have to come before the letters.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "issue/gen/picture_canvas.h"
#include "issue/gen/picture_logo_font.h"
#include "issue/data/picture_palette.h"

namespace picture {

namespace pp = picture_palette;
using namespace logo_font;

// The rectangle is clipped to the canvas before the loops run, so it may lie partly or wholly
// outside; a zero or negative width or height draws nothing.
void Canvas::fill_rect(int x, int y, int w, int h, uint8_t c) {
    for (int yy = std::max(y, 0); yy < std::min(y + h, h_); ++yy)
        for (int xx = std::max(x, 0); xx < std::min(x + w, w_); ++xx) px_[yy * w_ + xx] = c;
}

double dither_threshold(int x, int y) {
    // Bayer matrix by bit interleaving: the 6-bit rank of (x, y) in an 8x8 tile.
    const unsigned a = static_cast<unsigned>(x) & 7;
    // Converting to unsigned before masking keeps the tile repeating evenly across negative
    // coordinates as well.
    const unsigned b = static_cast<unsigned>(y) & 7;
    const unsigned c = a ^ b;
    // The lowest coordinate bits supply the highest rank bits, so pixels close together get ranks
    // far apart. The top left 2x2 pixels have ranks 0 and 32 above 48 and 16.
    const unsigned rank = ((c & 1) << 5) | ((b & 1) << 4) | ((c & 2) << 2) | ((b & 2) << 1) | ((c & 4) >> 1) |
                          ((b & 4) >> 2);
    // The half step centres each rank in its interval, so thresholds run from 1/128 to 127/128 and
    // never reach 0 or 1.
    return (rank + 0.5) / 64.0;
}

// The fraction of the position between two entries becomes the share of pixels that take the upper
// one. With first 10, count 5 and t 0.3 the position is 1.2, so 13 of every 64 pixels get entry 12
// and the rest entry 11.
uint8_t ramp_at(int first, int count, double t, int x, int y) {
    const double pos = std::clamp(t, 0.0, 1.0) * (count - 1);
    int base = static_cast<int>(pos);
    // At the top of the ramp there is no next entry to dither into. This also covers count 1,
    // where the position is always 0.
    if (base >= count - 1) return static_cast<uint8_t>(first + count - 1);
    if (pos - base > dither_threshold(x, y)) ++base;
    return static_cast<uint8_t>(first + base);
}

double dither_threshold4(int x, int y) {
    // Indexed by row, then column. Each rank from 0 to 15 occurs once, so a rising level switches
    // on one more pixel of the tile at a time.
    static constexpr int rank[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (rank[y & 3][x & 3] + 0.5) / 16.0;
}

uint8_t band_at(int first, int count, double t, int x, int y, double seam) {
    const double pos = std::clamp(t, 0.0, 1.0) * (count - 1);
    int base = static_cast<int>(pos);
    if (base >= count - 1) return static_cast<uint8_t>(first + count - 1);
    // The lower bound prevents a division by zero and turns a seam of 0 into a practically hard
    // edge.
    seam = std::clamp(seam, 1e-6, 1.0);
    // Negative over the flat part of the step, so no threshold is passed there. With seam 0.5, a
    // position of 1.4 gives -0.2 and stays flat, while 1.6 gives 0.2 and moves 3 of every 16
    // pixels to the next entry.
    const double into_seam = (pos - base - (1.0 - seam)) / seam;
    if (into_seam > dither_threshold4(x, y)) ++base;
    return static_cast<uint8_t>(first + base);
}

namespace {

// Squared distance transform of one line (Felzenszwalb and Huttenlocher):
// d[q] = min over p of (q - p)^2 + f[p].
void distance_1d(const std::vector<double>& f, std::vector<double>& d, std::vector<int>& v, std::vector<double>& z) {
    // Each sample is a parabola with its lowest point at p and height f[p]. The first loop builds
    // the lower envelope of them all and the second reads it off. v[i] is the sample that owns the
    // i-th piece, which spans z[i] to z[i + 1], so v needs n entries and z needs n + 1.
    const int n = static_cast<int>(f.size());
    const double inf = std::numeric_limits<double>::infinity();
    int k = 0;
    v[0] = 0;
    z[0] = -inf;
    z[1] = inf;
    // The position where the parabolas of q and p cross. Callers pass q greater than p, so the
    // divisor is positive, and beyond the crossing q is the lower one.
    auto meet = [&](int q, int p) {
        return ((f[q] + double(q) * q) - (f[p] + double(p) * p)) / (2.0 * q - 2.0 * p);
    };
    for (int q = 1; q < n; ++q) {
        // If the new parabola takes over at or before the start of the last piece, that piece is
        // hidden completely and is dropped before trying the one below it.
        double s = meet(q, v[k]);
        while (s <= z[k]) s = meet(q, v[--k]);  // stops at k = 0, where z is minus infinity
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = inf;
    }
    // Both q and the piece boundaries only increase, so k never has to move back and the whole
    // transform takes linear time.
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q) ++k;
        d[q] = double(q - v[k]) * (q - v[k]) + f[v[k]];
    }
}

}  // namespace

std::vector<float> distance_field(const Mask& m, bool target) {
    // Finite on purpose: with infinity, two samples without a target would make the crossing
    // formula subtract infinity from infinity. A mask with no target pixel gives the root of this,
    // 1,000,000, everywhere.
    const double far = 1e12;
    std::vector<double> grid(m.w * m.h);
    for (int i = 0; i < m.w * m.h; ++i) grid[i] = (m.on[i] != 0) == target ? 0.0 : far;
    // The work arrays v and z are sized for the longer side so that both passes can share them; f
    // and d are resized for each pass because distance_1d takes the line length from f.
    const int n = std::max(m.w, m.h);
    std::vector<double> f(n), d(n), z(n + 1);
    std::vector<int> v(n);
    f.resize(m.h), d.resize(m.h);
    // The column pass stores squared vertical distances, and the row pass adds the squared
    // horizontal ones. For a single target at (0, 0), pixel (3, 4) finds 16 in column 0 of its
    // row, adds 9, and the final root of 25 gives 5.
    for (int x = 0; x < m.w; ++x) {
        for (int y = 0; y < m.h; ++y) f[y] = grid[y * m.w + x];
        distance_1d(f, d, v, z);
        for (int y = 0; y < m.h; ++y) grid[y * m.w + x] = d[y];
    }
    f.resize(m.w), d.resize(m.w);
    for (int y = 0; y < m.h; ++y) {
        for (int x = 0; x < m.w; ++x) f[x] = grid[y * m.w + x];
        distance_1d(f, d, v, z);
        for (int x = 0; x < m.w; ++x) grid[y * m.w + x] = d[x];
    }
    std::vector<float> out(m.w * m.h);
    for (int i = 0; i < m.w * m.h; ++i) out[i] = static_cast<float>(std::sqrt(std::min(grid[i], far)));
    return out;
}

// ---- big logo lettering ------------------------------------------------------

namespace {

// Points into the constant glyph table and owns nothing.
struct PlacedGlyph {
    const LogoGlyph* glyph;
    int cell_x;  // left column, in cells
};

// Places the letters of `text` one after another; characters without a glyph
// are skipped, a space is 4 cells wide. Returns the width in cells.
int place_logo(std::string_view text, const LogoStyle& style, std::vector<PlacedGlyph>* out) {
    // The pen and the width are tracked apart because a glyph can be wider than its advance. With
    // spacing 1, Q covers 9 cells but moves the pen by 8, so U starts at cell 9, and "QUORBIN"
    // comes to 51 cells.
    int pen = 0, width = 0;
    bool first = true;
    for (char c : text) {
        const LogoGlyph* g = find_logo_glyph(c);
        // Skipping before the spacing is added means an unknown character leaves no gap. The
        // lookup is case-sensitive, so lower-case letters are skipped too.
        if (!g && c != ' ') continue;
        if (!first) pen += style.spacing;
        first = false;
        if (!g) {
            pen += 4;
            width = std::max(width, pen);
            continue;
        }
        if (out) out->push_back({g, pen});
        width = std::max(width, pen + glyph_cells(*g));
        pen += glyph_advance(*g);
    }
    return width;
}

}  // namespace

int logo_width(std::string_view text, const LogoStyle& style) { return place_logo(text, style, nullptr) * style.cell; }

int logo_height(const LogoStyle& style) { return glyph_rows * style.cell; }

void draw_logo(Canvas& canvas, std::string_view text, int x0, int y0, const LogoStyle& style) {
    // Room around the letters for the outline and the shifted shadow, which would otherwise be cut
    // off at the mask's edge. An outline of 3 and shadow offsets of 6 give 3 + 6 + 2 = 11 pixels.
    const int margin = static_cast<int>(std::ceil(style.outline)) + std::max(style.shadow_dx, style.shadow_dy) + 2;
    std::vector<PlacedGlyph> placed;
    const int lw = place_logo(text, style, &placed) * style.cell;
    const int lh = logo_height(style);
    Mask letters(lw + 2 * margin, lh + 2 * margin);

    // Rasterise, sampling each pixel at its centre.
    for (const PlacedGlyph& p : placed) {
        const int cells = glyph_cells(*p.glyph);
        for (int py = 0; py < lh; ++py) {
            for (int px = 0; px < cells * style.cell; ++px) {
                const double fx = (px + 0.5) / style.cell;
                const double fy = (py + 0.5) / style.cell;
                const int col = static_cast<int>(fx), row = static_cast<int>(fy);
                // The fractions locate the sample inside its cell, which lets diagonal cells be
                // cut at pixel resolution. Every row string must be as long as row 0, which sets
                // the column range. Pixels are only set, never cleared, so overlapping glyphs
                // merge.
                if (cell_covers(p.glyph->rows[row][col], fx - col, fy - row))
                    letters.on[(py + margin) * letters.w + p.cell_x * style.cell + px + margin] = 1;
            }
        }
    }

    // Zero outside the letters and at least 1 on them, so it doubles as the inside test and the
    // depth below the edge. The second field is the reverse: zero on letters, growing outwards.
    const std::vector<float> to_outside = distance_field(letters, false);
    const std::vector<float> to_inside = distance_field(letters, true);
    auto inside_depth = [&](int x, int y) {
        x = std::clamp(x, 0, letters.w - 1);
        y = std::clamp(y, 0, letters.h - 1);
        return to_outside[y * letters.w + x];
    };
    // True on the letters as well as around them, because their distance is 0; the shadow is
    // therefore cast by the whole outlined shape.
    auto in_outline = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= letters.w || y >= letters.h) return false;
        return to_inside[y * letters.w + x] <= style.outline;
    };

    // Shadow first, then outline and faces over it.
    for (int y = 0; y < letters.h; ++y) {
        for (int x = 0; x < letters.w; ++x) {
            const int sx = x0 - margin + x, sy = y0 - margin + y;
            if (in_outline(x, y)) continue;
            // A pixel is in shadow when the point one shadow offset back, up and left for positive
            // offsets, belongs to the outlined shape.
            if (in_outline(x - style.shadow_dx, y - style.shadow_dy))
                canvas.set(sx, sy, static_cast<uint8_t>(style.shadow));
        }
    }
    const double inv_sqrt2 = 1.0 / std::sqrt(2.0);
    for (int y = 0; y < letters.h; ++y) {
        for (int x = 0; x < letters.w; ++x) {
            const int sx = x0 - margin + x, sy = y0 - margin + y;
            const float depth = to_outside[y * letters.w + x];
            if (depth == 0.0f) {
                const float gap = to_inside[y * letters.w + x];
                // Pixels beyond the outline are left alone, which preserves the background and the
                // shadow already drawn.
                if (gap > style.outline) continue;
                // Outline: darkest at its outer edge, a little lighter next to the letter.
                const double t = 1.0 - gap / (style.outline + 0.5);
                // With an outline of 3, a gap of 1 lands at about 0.39 of the ramp and a gap of 3
                // at about 0.08, so the upper part of the ramp stays unused.
                canvas.set(sx, sy, ramp_at(pp::outline_first, pp::outline_count, t * 0.55, sx, sy));
                continue;
            }
            // The letter face: a vertical gradient through the whole line of letters.
            const double v = (y - margin + 0.5) / lh;
            uint8_t face;
            if (style.fill == LogoFill::chrome) {
                // The horizon of the chrome sits a little below the middle.
                const double horizon = 0.55;
                // Each side of the horizon runs through its own 16 entries, with no dithering
                // across the boundary, so the horizon stays a sharp line.
                face = v < horizon ? ramp_at(pp::chrome_first, 16, v / horizon, sx, sy)
                                   : ramp_at(pp::chrome_first + 16, 16, (v - horizon) / (1.0 - horizon), sx, sy);
            } else {
                face = ramp_at(pp::gold_first + 3, pp::gold_count - 3, 1.0 - v * 0.85, sx, sy);
            }
            if (depth <= style.bevel) {
                // Rim: the slope faces away from the letter's interior; light comes from the top left.
                const double gx = inside_depth(x + 1, y) - inside_depth(x - 1, y);
                const double gy = inside_depth(x, y + 1) - inside_depth(x, y - 1);
                // Depth grows inwards, so the gradient points into the letter. On a straight left
                // edge gx is 2 and gy 0, giving light 0.71; a right edge gives -0.71. Where the
                // neighbours balance out, as along the middle of a thin stroke, the length is 0
                // and the light is neutral.
                const double len = std::hypot(gx, gy);
                const double light = len > 0 ? (gx + gy) * inv_sqrt2 / len : 0.0;  // -1 (dark) .. 1 (lit)
                if (style.fill == LogoFill::chrome)
                    face = ramp_at(pp::grey_first + 14, 50, 0.5 + 0.5 * light, sx, sy);
                else
                    face = ramp_at(pp::gold_first, pp::gold_count, 0.45 + 0.55 * light, sx, sy);
            }
            canvas.set(sx, sy, face);
        }
    }
}

// ---- small lettering ---------------------------------------------------------

namespace {

struct SmallGlyph {
    char ch;
    const char* rows[7];
};

// Rows run top to bottom and must hold five characters each, since the drawing code reads exactly
// five columns.
constexpr SmallGlyph small_glyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {',', {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {'-', {".....", ".....", ".....", ".###.", ".....", ".....", "....."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
    {'/', {"....#", "...#.", "...#.", "..#..", ".#...", ".#...", "#...."}},
    {'&', {".##..", "#..#.", "#.#..", ".#...", "#.#.#", "#..#.", ".##.#"}},
    {'*', {".....", "..#..", "#.#.#", ".###.", "#.#.#", "..#..", "....."}},
    {'#', {".#.#.", ".#.#.", "#####", ".#.#.", "#####", ".#.#.", ".#.#."}},
    {'\'', {"..#..", "..#..", ".#...", ".....", ".....", ".....", "....."}},
};

// Returns null for a character not in the table, including the space; callers must allow for that.
const SmallGlyph* find_small_glyph(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const SmallGlyph& g : small_glyphs)
        if (g.ch == c) return &g;
    return nullptr;
}

}  // namespace

int small_text_width(std::string_view text, int scale) {
    // Six columns a character less the gap after the last one, so "AB" at scale 2 is 22 pixels.
    // Characters without a glyph count too, matching the pen movement in draw_small_text.
    return text.empty() ? 0 : (static_cast<int>(text.size()) * 6 - 1) * scale;
}

void draw_small_text(Canvas& canvas, std::string_view text, int x, int y, int scale, int first, int count,
                     int shadow) {
    // The shadow of the whole text is drawn before any letter, so one character's shadow cannot
    // cover its neighbour. A negative shadow starts at the second pass.
    for (int pass = shadow < 0 ? 1 : 0; pass < 2; ++pass) {
        const int off = pass == 0 ? scale : 0;
        int pen = x;
        for (char c : text) {
            const SmallGlyph* g = find_small_glyph(c);
            for (int row = 0; g && row < 7; ++row) {
                // Integer division spreads the seven rows over the ramp: count 4 gives offsets 0,
                // 0, 1, 1, 2, 2, 3, and the result stays below count.
                const uint8_t colour = pass == 0 ? static_cast<uint8_t>(shadow)
                                                 : static_cast<uint8_t>(first + row * count / 7);
                for (int col = 0; col < 5; ++col) {
                    if (g->rows[row][col] != '#') continue;
                    canvas.fill_rect(pen + col * scale + off, y + row * scale + off, scale, scale, colour);
                }
            }
            // Advances even when no glyph was found, which is how spaces and unknown characters
            // become blanks.
            pen += 6 * scale;
        }
    }
}

}  // namespace picture
