// The stand-in issue's two pictures: the cover shown during the intro
// ("title.dat", in title_palette) and the panel every menu and page is drawn
// on ("panel.dat", in menu_palette). Both are drawn procedurally.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "issue/gen/picture_canvas.h"
#include "issue/data/picture_palette.h"
#include "issue/gen/stand_in.h"

namespace {

namespace pp = picture_palette;
using picture::Canvas;
using picture::ramp_at;

constexpr int W = picture_width;
constexpr int H = picture_height;

double smoothstep(double a, double b, double x) {
    const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// A ridge line of `n` heights by midpoint displacement, values about 0..1.
std::vector<double> ridge(int n, uint32_t seed, double roughness) {
    int size = 1;
    while (size < n) size *= 2;
    std::vector<double> h(size + 1, 0.5);
    picture::Random rnd(seed);
    h[0] = 0.3 + 0.4 * rnd.unit();
    h[size] = 0.3 + 0.4 * rnd.unit();
    double amp = 0.5;
    for (int step = size; step > 1; step /= 2) {
        for (int i = step / 2; i < size; i += step)
            h[i] = (h[i - step / 2] + h[i + step / 2]) / 2 + (rnd.unit() - 0.5) * amp;
        amp *= roughness;
    }
    h.resize(n);
    return h;
}

// A floor of grid lines in perspective seen from above, its horizon at row
// `horizon` and its vanishing point at column `centre`: the lines running into
// the distance lie `gap_x` apart across, the cross lines `gap_z` apart in depth.
struct Grid {
    double horizon, centre;
    double depth_scale;  // the depth of a floor row is depth_scale / (rows below the horizon) + depth_offset
    double depth_offset;
    double gap_x, gap_z;
    double width_far, width_near;  // line half-widths in pixels at the horizon and at `near_rows` below it
    double near_rows;

    // What pixel (x, y) shows: 0 bare floor, 1 the dim rim of a line, 2 the
    // line itself. Lines are drawn crisp, never dithered: where the lines
    // into the distance crowd together, every other one stops, then every
    // other one of the rest; cross lines closer than five pixels are left out.
    int line_at(int x, int y) const {
        const double dy = y + 0.5 - horizon;
        if (dy <= 0) return 0;
        const double sx = x + 0.5 - centre;
        // Across: X = sx / dy. In depth: Z = depth_scale / dy + depth_offset.
        const double grad_x = std::sqrt(1.0 / (dy * dy) + sx * sx / (dy * dy * dy * dy));
        const double grad_z = depth_scale / (dy * dy);
        double px = 1e9;  // pixels to the nearest line
        int step = 1;
        while (gap_x * step / grad_x < 9.0 && step < 8) step *= 2;
        if (gap_x * step / grad_x >= 9.0) {
            const double fx = sx / dy / (gap_x * step);
            px = std::abs(fx - std::round(fx)) * gap_x * step / grad_x;
        }
        if (gap_z / grad_z >= 5.0) {
            const double fz = (depth_scale / dy + depth_offset) / gap_z;
            px = std::min(px, std::abs(fz - std::round(fz)) * gap_z / grad_z);
        }
        const double width = std::max(0.72, width_far + (width_near - width_far) * std::min(dy / near_rows, 1.0));
        // Only lines wider than a pixel get a rim; far away it would fill the gaps.
        return px <= width ? 2 : px <= width + 1.0 && width > 1.0 ? 1 : 0;
    }
};

// ---- the cover ---------------------------------------------------------------
//
// A sunset over a grid floor, painted the way it would be by hand: the sky in
// flat bands with dithered seams, a banded sun behind streaks of cloud, a
// mountain range lit from the sun's side, a small city on the right, and a
// floor with a glowing horizon and the sun's reflection broken into streaks.

constexpr int horizon = 330;
constexpr int sun_x = 320;
constexpr int sun_y = 320;
constexpr int sun_r = 116;

// Sky position 0 (zenith) .. 1 (horizon), lifted in rings around the sun.
double sky_position(int x, int y) {
    const double t = std::clamp(y / double(horizon), 0.0, 1.0);
    const double d = std::hypot(x - sun_x, (y - sun_y) * 1.25) / sun_r;
    const double glow = d > 1.0 ? 0.30 * std::exp(-(d - 1.0) * 2.4) : 0.30;
    return std::min(1.0, std::pow(t, 1.6) + glow * (0.25 + 0.75 * t));
}

// The sun's slits: gaps cut out of its lower half, each wider than the one above.
bool in_sun(int x, int y) {
    if (y >= horizon) return false;
    const double dx = x + 0.5 - sun_x, dy = y + 0.5 - sun_y;
    if (dx * dx + dy * dy > double(sun_r) * sun_r) return false;
    const int band_top = sun_y - sun_r / 2;
    if (y < band_top) return true;
    const int period = 12;
    const int offset = y - band_top;
    return offset % period >= 1 + offset / period;
}

struct Star {
    int x, y, arm;  // arm 0: a single bright pixel; otherwise a cross this long
};
// The bright stars are placed, not scattered: a loose arc over the logo and a few in the corners.
constexpr Star bright_stars[] = {{28, 18, 3},  {118, 152, 2}, {212, 12, 2}, {402, 20, 3}, {611, 16, 2},
                                 {604, 206, 2}, {36, 210, 1}, {470, 160, 1}, {300, 166, 1}, {160, 230, 0},
                                 {520, 228, 0}, {70, 110, 1}, {632, 120, 1}};

void draw_star(Canvas& c, const Star& s) {
    c.set(s.x, s.y, pp::title_white);
    for (int k = 1; k <= s.arm; ++k) {
        const auto level = static_cast<uint8_t>(pp::grey_first + 50 - k * 12);
        c.set(s.x - k, s.y, level), c.set(s.x + k, s.y, level), c.set(s.x, s.y - k, level), c.set(s.x, s.y + k, level);
    }
    if (s.arm >= 3) {
        const auto diagonal = static_cast<uint8_t>(pp::grey_first + 30);
        c.set(s.x - 1, s.y - 1, diagonal), c.set(s.x + 1, s.y - 1, diagonal);
        c.set(s.x - 1, s.y + 1, diagonal), c.set(s.x + 1, s.y + 1, diagonal);
    }
}

// A shooting star falling to the lower left, its tail thinning into dots.
void draw_shooting_star(Canvas& c) {
    constexpr int head_x = 548, head_y = 200, length = 70;
    for (int i = length; i >= 0; --i) {
        const int x = head_x + i, y = head_y - i * 2 / 5;
        const double fade = 1.0 - i / double(length);
        if (i > length / 2 && i % 2) continue;  // the far half of the tail breaks up
        c.set(x, y, static_cast<uint8_t>(pp::grey_first + 18 + static_cast<int>(fade * fade * 45)));
    }
    draw_star(c, {head_x, head_y, 1});
}

void draw_stars(Canvas& c) {
    // Faint stars on a jittered grid, so that they neither clump nor line up.
    picture::Random rnd(0x51A75u);
    for (int gy = 0; gy < 240; gy += 14) {
        for (int gx = 0; gx < W; gx += 18) {
            const int x = gx + rnd.below(18), y = gy + rnd.below(14);
            const double sky = sky_position(x, y);
            const double bright = rnd.unit();
            if (sky > 0.32 || rnd.unit() < 0.35 + sky * 2) continue;
            const int level = 14 + static_cast<int>(bright * bright * 38 * (1.0 - sky * 2.2));
            c.set(x, y, static_cast<uint8_t>(pp::grey_first + std::clamp(level, 10, 60)));
        }
    }
    for (const Star& s : bright_stars)
        if (sky_position(s.x, s.y) < 0.45) draw_star(c, s);
    draw_shooting_star(c);
}

// A bank of evening cloud: puffs strung along a flat base, dark violet on
// top and lit along the base by the sun below it.
struct Cloud {
    int base, x0, x1;  // the row of its flat underside, and its ends
    int puff;          // the tallest puff's height in rows
    uint32_t seed;
};
constexpr Cloud clouds[] = {{186, 34, 232, 9, 11}, {242, 156, 466, 15, 23}, {270, 398, 626, 11, 37},
                            {294, 14, 222, 10, 41}};

void draw_clouds(Canvas& c) {
    for (const Cloud& cl : clouds) {
        // The bank's top edge: the highest of its puffs, half-ellipses that are
        // tallest in the middle of the bank.
        const int n = cl.x1 - cl.x0 + 1;
        std::vector<double> top(n, 0.0);
        picture::Random rnd(cl.seed * 2654435761u);
        for (int k = 0; k < n / 9; ++k) {
            const double centre = rnd.unit() * n;
            const double reach = 10 + rnd.unit() * 22;
            const double u = centre / n;
            const double height = cl.puff * (0.3 + 0.7 * std::sin(u * 3.14159265)) * (0.5 + 0.5 * rnd.unit());
            for (int i = 0; i < n; ++i) {
                const double d = (i - centre) / reach;
                if (std::abs(d) < 1) top[i] = std::max(top[i], height * std::sqrt(1 - d * d));
            }
        }
        for (int i = 0; i < n; ++i) {
            const int rows = static_cast<int>(std::lround(top[i]));
            const int x = cl.x0 + i;
            for (int k = 0; k < rows; ++k) {
                const int y = cl.base - k;
                uint8_t e;
                if (k == 0)
                    e = in_sun(x, y - 1) ? static_cast<uint8_t>(pp::sun_first + 1)
                                         : static_cast<uint8_t>(pp::sky_first + 17);
                else if (k == 1 && rows > 3)
                    e = static_cast<uint8_t>(pp::sky_first + 12);
                else
                    e = picture::band_at(pp::violet_first + 8, 14, 0.85 - 0.6 * k / double(cl.puff), x, y, 0.6);
                c.set(x, y, e);
            }
        }
    }
}

// A few birds crossing the sun, each a small "v" of two wing strokes.
struct Bird {
    int x, y, span;
    bool wings_up;
};
constexpr Bird birds[] = {{352, 214, 4, true}, {366, 208, 3, false}, {378, 216, 3, true}, {391, 211, 2, true}};

void draw_birds(Canvas& c) {
    const auto dark = static_cast<uint8_t>(pp::violet_first + 4);
    for (const Bird& b : birds) {
        c.set(b.x, b.y, dark);
        for (int k = 1; k <= b.span; ++k) {
            const int lift = b.wings_up ? -(k + 1) / 2 : (k == b.span ? 1 : 0);
            c.set(b.x - k, b.y + lift, dark), c.set(b.x + k, b.y + lift, dark);
        }
    }
}

void draw_sky(Canvas& c) {
    for (int y = 0; y < horizon; ++y)
        for (int x = 0; x < W; ++x)
            c.set(x, y, picture::band_at(pp::sky_first, pp::sky_count, sky_position(x, y), x, y, 0.45));
    draw_stars(c);

    // The sun: banded from pale yellow at the top to hot pink, its rim lit a
    // shade paler on the upper left.
    for (int y = sun_y - sun_r; y < horizon; ++y) {
        for (int x = sun_x - sun_r; x <= sun_x + sun_r; ++x) {
            if (!in_sun(x, y)) continue;
            const double t = (y - (sun_y - sun_r)) / double(horizon - (sun_y - sun_r));
            const double dx = x + 0.5 - sun_x, dy = y + 0.5 - sun_y;
            const double rim = std::hypot(dx, dy) > sun_r - 2.5 && dx + dy < 0 ? 0.12 : 0.0;
            c.set(x, y, picture::band_at(pp::sun_first, pp::sun_count, t - rim, x, y, 0.5));
        }
    }
    draw_clouds(c);
    draw_birds(c);
}

// ---- the land on the horizon

struct Peak {
    int x, height;
    double left, right;  // fall in pixels per column on each side
};
constexpr Peak far_peaks[] = {{18, 64, 0.7, 0.9},  {92, 96, 1.1, 0.8},  {150, 70, 0.9, 1.3}, {196, 44, 0.8, 0.7},
                              {246, 22, 0.5, 0.5}, {404, 26, 0.5, 0.6}, {468, 80, 1.2, 0.7}, {510, 62, 0.8, 0.9},
                              {552, 108, 0.9, 1.0}, {622, 74, 1.0, 0.6}};

// The height of a range above the horizon at column x: the highest of its
// peaks there, roughened by midpoint displacement.
std::vector<int> range_heights(const Peak* peaks, int n, uint32_t seed) {
    // Each summit gets a few shoulders on its flanks, so that the skyline
    // breaks into crags instead of running down in straight lines.
    std::vector<Peak> all(peaks, peaks + n);
    picture::Random rnd(seed);
    for (int i = 0; i < n; ++i) {
        const Peak p = peaks[i];
        for (int k = 0; k < 4; ++k) {
            const int side = k % 2 ? 1 : -1;
            const int away = 10 + rnd.below(16 + p.height / 2);
            const double fall = side < 0 ? p.left : p.right;
            const int height = static_cast<int>(p.height - away * fall + 3 + rnd.below(8));
            all.push_back({p.x + side * away, height, 0.9 + rnd.unit() * 0.9, 0.9 + rnd.unit() * 0.9});
        }
    }
    const std::vector<double> coarse = ridge(W, seed, 0.55);
    std::vector<int> h(W);
    int jitter = 0;
    for (int x = 0; x < W; ++x) {
        double top = 6;
        for (const Peak& p : all) top = std::max(top, p.height - std::abs(x - p.x) * (x < p.x ? p.left : p.right));
        // A short random walk adds the single-pixel steps of rock.
        if (rnd.below(3) == 0) jitter = std::clamp(jitter + (rnd.below(2) ? 1 : -1), -2, 2);
        h[x] = static_cast<int>(std::lround(top + (coarse[x] - 0.5) * 16 + jitter));
    }
    return h;
}

// Whether the slope at column x faces the sun: the sun is low in the middle,
// so the slopes falling towards the middle catch its light.
bool faces_sun(const std::vector<int>& h, int x) {
    const int a = h[std::max(x - 3, 0)], b = h[std::min(x + 3, W - 1)];
    return x < sun_x ? b < a : a < b;
}

void draw_mountains(Canvas& c) {
    const std::vector<int> far = range_heights(far_peaks, std::size(far_peaks), 0xBEEF01u);
    for (int x = 0; x < W; ++x) {
        const int top = horizon - far[x];
        const bool lit = faces_sun(far, x);
        for (int y = top; y < horizon; ++y) {
            const int below = y - top;
            // Dark under the crest, fading into the haze at the foot; lit faces a band paler.
            double t = 0.75 - 0.6 * smoothstep(0, 90, below) - (lit ? 0.28 : 0.0);
            uint8_t e = picture::band_at(pp::hill_first, 6, t, x, y, 0.5);
            // Snow on the two high summits, ragged at its lower edge.
            const int snow_line = 80 + static_cast<int>(5 * std::sin(x * 0.37) + 6 * picture::dither_threshold4(x / 2, x));
            if (horizon - y > snow_line) e = static_cast<uint8_t>(lit ? pp::violet_first + 27 : pp::violet_first + 19);
            if (below == 0 && lit) e = static_cast<uint8_t>(pp::sky_first + 12);  // a pink rim where the light grazes
            c.set(x, y, e);
        }
    }

    // The near hills: low and dark, lowest under the sun so that its slits stay in view.
    const std::vector<double> near = ridge(W, 0x0DDBA11u, 0.6);
    for (int x = 0; x < W; ++x) {
        const double side = smoothstep(70, 290, std::abs(x - sun_x));
        const int top = horizon - static_cast<int>(2 + (3 + 24 * near[x]) * (0.1 + 0.9 * side));
        for (int y = top; y < horizon; ++y) {
            const double t = 0.35 + (y - top) / 28.0;
            c.set(x, y, picture::band_at(pp::hill_first + 4, 4, t, x, y, 0.6));
        }
    }
}

// A small city on the right: towers with stepped tops, lit windows, masts
// with a warning light.
struct Tower {
    int x, w, h;
    int step;  // a narrower top storey this many pixels in from each side (0: flat roof)
    int mast;  // mast height above the roof (0: none)
};
constexpr Tower towers[] = {{452, 14, 26, 0, 0}, {464, 10, 40, 2, 0},  {476, 18, 34, 0, 8}, {492, 12, 58, 3, 14},
                            {506, 16, 44, 0, 0}, {520, 9, 30, 0, 0},   {528, 20, 70, 4, 20}, {550, 12, 48, 2, 0},
                            {563, 16, 38, 0, 6}, {578, 10, 54, 2, 0},  {590, 22, 30, 0, 0},  {610, 12, 46, 3, 10},
                            {622, 18, 34, 0, 0}};

void draw_city(Canvas& c) {
    const uint8_t wall = static_cast<uint8_t>(pp::hill_first + 7);
    const uint8_t edge = static_cast<uint8_t>(pp::hill_first + 5);
    for (const Tower& t : towers) {
        const int roof = horizon - t.h;
        c.fill_rect(t.x, roof, t.w, t.h, wall);
        if (t.step) c.fill_rect(t.x + t.step, roof - 6, t.w - 2 * t.step, 6, wall);
        // The edge towards the sun catches a little light.
        for (int y = roof; y < horizon; ++y) c.set(t.x, y, edge);
        if (t.mast) {
            const int mast_x = t.x + t.w / 2;
            const int mast_top = roof - (t.step ? 6 : 0) - t.mast;
            for (int y = mast_top; y < roof; ++y) c.set(mast_x, y, wall);
            c.set(mast_x, mast_top - 1, static_cast<uint8_t>(pp::sun_first + 14));
        }
        // Windows on a grid of two by three pixels; which are lit depends only on their place.
        for (int y = roof + 3; y < horizon - 8; y += 3) {
            for (int x = t.x + 2; x < t.x + t.w - 1; x += 2) {
                const uint32_t hash = (uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u);
                if ((hash >> 13) % 7 >= 2) continue;
                c.set(x, y, static_cast<uint8_t>((hash >> 7) % 3 ? pp::sun_first + 4 : pp::sun_first + 11));
            }
        }
    }
}

// ---- the floor

// How much the horizon glows at floor row y and column x, 0..1.
double horizon_glow(int x, int y) {
    const double dy = y - horizon;
    const double sx = (x + 0.5 - sun_x) / 260.0;
    return std::exp(-dy / 9.0) * (0.55 + 0.45 * std::exp(-sx * sx));
}

// Whether floor pixel (x, y) shows the sun's reflection: streaks that grow
// farther apart and narrower towards the viewer, with ragged ends.
bool in_reflection(int x, int y) {
    const int dy = y - horizon;
    if (dy < 2 || dy > 110) return false;
    const double depth = std::sqrt(dy * 4.0);
    if (std::fmod(depth, 2.0) > 0.9) return false;
    const double half = sun_r * 0.85 * (1.0 - dy / 125.0) * (0.75 + 0.25 * std::sin(dy * 1.7));
    const double ragged = 6.0 * picture::dither_threshold4(x / 3, y);
    return std::abs(x + 0.5 - sun_x) < half - ragged;
}

void draw_floor(Canvas& c) {
    const Grid grid{horizon, double(sun_x), 120.0, 0.4, 0.45, 1.0, 0.45, 1.75, double(H - horizon)};
    for (int y = horizon; y < H; ++y) {
        const double near = std::clamp((y - horizon + 0.5) / (H - horizon), 0.0, 1.0);
        for (int x = 0; x < W; ++x) {
            const int line = grid.line_at(x, y);
            const double glow = horizon_glow(x, y);
            if (line == 2) {
                // Lines catch the glow at the horizon and burn brighter close by.
                c.set(x, y, picture::band_at(pp::grid_first, pp::grid_count, std::max(0.3 + 0.7 * near, glow), x, y,
                                             0.6));
            } else if (glow > 0.22) {
                c.set(x, y, picture::band_at(pp::sky_first + 10, 14, glow, x, y, 0.5));
            } else if (in_reflection(x, y)) {
                const double t = (y - horizon) / 110.0;
                c.set(x, y, picture::band_at(pp::sun_first + 9, 7, 0.2 + t, x, y, 0.5));
            } else if (line == 1) {
                c.set(x, y, picture::band_at(pp::grid_first, 3, near * 1.4 - 0.2, x, y, 0.6));
            } else {
                const double sx = x + 0.5 - sun_x;
                const double under_sun = std::exp(-(sx * sx) / (170.0 * 170.0)) * (1.0 - near);
                c.set(x, y, picture::band_at(pp::floor_first, pp::floor_count, std::sqrt(near) - 0.3 * under_sun,
                                             x, y, 0.5));
            }
        }
    }
}

// A glint on the chrome: a four-pointed star, long across and shorter up and
// down, fading out along its arms.
void draw_glint(Canvas& c, int x, int y, int reach) {
    for (int k = 1; k <= reach; ++k) {
        const auto across = static_cast<uint8_t>(pp::grey_first + 63 - k * 36 / reach);
        c.set(x - k, y, across), c.set(x + k, y, across);
        if (k <= reach * 2 / 3) c.set(x, y - k, across), c.set(x, y + k, across);
    }
    const auto diagonal = static_cast<uint8_t>(pp::grey_first + 40);
    c.set(x - 1, y - 1, diagonal), c.set(x + 1, y - 1, diagonal), c.set(x - 1, y + 1, diagonal),
        c.set(x + 1, y + 1, diagonal);
    c.set(x, y, pp::title_white);
}

void draw_cover_lettering(Canvas& c) {
    picture::LogoStyle chrome;
    chrome.cell = 9;
    chrome.bevel = 4;
    chrome.outline = 3;
    chrome.shadow_dx = chrome.shadow_dy = 6;
    chrome.shadow = pp::violet_first;  // nearly black, a touch of the dusk sky in it

    picture::LogoStyle gold = chrome;
    gold.cell = 12;
    gold.fill = picture::LogoFill::gold;
    gold.bevel = 5;

    const int name_w = picture::logo_width("QUORBIN", chrome);
    const int number_w = picture::logo_width("4", gold);
    const int gap = 26;
    const int x0 = (W - (name_w + gap + number_w)) / 2;
    const int y0 = 40;
    picture::draw_logo(c, "QUORBIN", x0, y0, chrome);
    picture::draw_logo(c, "4", x0 + name_w + gap, y0 - 18, gold);
    // Light catching the upper left of the Q, the top of the N and the 4's crossbar.
    draw_glint(c, x0 + 6, y0 + 4, 9);
    draw_glint(c, x0 + name_w - 8, y0 + 2, 6);
    draw_glint(c, x0 + name_w + gap + number_w - 14, y0 + 50, 7);

    const char* tagline = "DISK MAGAZINE * ISSUE 4";
    const int tw = picture::small_text_width(tagline, 2);
    picture::draw_small_text(c, tagline, (W - tw) / 2, y0 + picture::logo_height(chrome) + 22, 2, pp::gold_first + 8,
                             8, pp::shadow_soft);

    // The painter's signature in the corner, small and dim.
    const char* signature = "MOTYL 96";  // the cover and panels are Motyl's (the credits)
    picture::draw_small_text(c, signature, W - 8 - picture::small_text_width(signature, 1), H - 13, 1,
                             pp::grid_first + 3, 1, pp::floor_first + 7);
}

// ---- the panel ---------------------------------------------------------------

constexpr int text_top = 95;      // first row of the text area
constexpr int text_bottom = 395;  // last row of the text area

// A horizontal bevelled steel bar with gold rivets, rows y .. y + 10, lit
// from above like the lettering, ending in gold caps that hold the plate's
// corners.
void draw_bar(Canvas& c, int y) {
    static constexpr int shade[11] = {27, 22, 17, 14, 12, 11, 10, 9, 8, 6, 3};
    for (int i = 0; i < 11; ++i)
        for (int x = 0; x < W; ++x) c.set(x, y + i, static_cast<uint8_t>(pp::steel_first + shade[i]));
    // Rivets: small gold diamonds lit from the top left.
    for (int cx = 40; cx < W; cx += 80) {
        const int cy = y + 5;
        for (int dy = -4; dy <= 4; ++dy) {
            for (int dx = -4; dx <= 4; ++dx) {
                if (std::abs(dx) + std::abs(dy) > 4) continue;
                const double light = 0.55 - (dx + dy) * 0.12;
                c.set(cx + dx, cy + dy, ramp_at(pp::gold_first, pp::gold_count, light, cx + dx, cy + dy));
            }
        }
    }
    // The caps: gold blocks with a bevel, a screw in the middle and a dark seam where they meet the steel.
    constexpr int cap_w = 16;
    for (int x0 : {0, W - cap_w}) {
        for (int i = 0; i < 11; ++i) {
            for (int k = 0; k < cap_w; ++k) {
                const int x = x0 + k;
                double light = 0.5 - i * 0.025;
                if (i == 0 || k == 0) light = 0.95;
                else if (i == 10 || k == cap_w - 1) light = 0.12;
                else if (i == 1 || k == 1) light = 0.78;
                else if (i == 9 || k == cap_w - 2) light = 0.28;
                c.set(x, y + i, ramp_at(pp::gold_first, pp::gold_count, light, x, y + i));
            }
        }
        const int sx = x0 + cap_w / 2, sy = y + 5;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (dx * dx + dy * dy <= 5) c.set(sx + dx, sy + dy, static_cast<uint8_t>(pp::gold_first + (dx + dy < 0 ? 2 : 6)));
        for (int d = -1; d <= 1; ++d) c.set(sx + d, sy - d, static_cast<uint8_t>(pp::outline_first));  // the slot
        const int seam = x0 ? x0 - 1 : cap_w;
        for (int i = 0; i < 11; ++i) c.set(seam, y + i, static_cast<uint8_t>(pp::steel_first + 1));
    }
}

// The cover's sunset again, small: the header's dusk in bands, a sun with
// slits setting between the name and the number, a glow round it and a low
// range of hills in front of it.
constexpr int header_sun_x = 418, header_sun_y = 86, header_sun_r = 40;
constexpr Peak header_peaks[] = {{326, 12, 0.5, 0.6}, {362, 22, 0.7, 0.6}, {404, 8, 0.4, 0.4},
                                 {448, 14, 0.5, 0.8}, {488, 24, 0.7, 0.5}, {542, 13, 0.5, 0.5}};

void draw_header(Canvas& c) {
    for (int y = 0; y < 84; ++y) {
        for (int x = 0; x < W; ++x) {
            const double d = std::hypot(x - header_sun_x, (y - header_sun_y) * 1.3) / header_sun_r;
            const double glow = 0.34 * std::exp(-std::max(d - 1.0, 0.0) * 1.6);
            c.set(x, y, picture::band_at(pp::dusk_first, pp::dusk_count, 0.05 + y / 100.0 + glow, x, y, 0.45));
        }
    }
    // A few faint stars, as on the cover.
    picture::Random rnd(0x57A125u);
    for (int i = 0; i < 90; ++i) {
        const int x = rnd.below(W), y = 9 + rnd.below(70);
        if (std::hypot(x - header_sun_x, y - header_sun_y) < header_sun_r * 1.6) continue;
        c.set(x, y, static_cast<uint8_t>(pp::grey_first + 16 + rnd.below(30)));
    }
    // A thin copper bar along the top edge.
    for (int y = 0; y < 7; ++y) {
        const double t = 1.0 - std::abs(y - 3) / 3.5;
        for (int x = 0; x < W; ++x) c.set(x, y, ramp_at(pp::ice_first, pp::ice_count, t * 0.9, x, y));
    }

    for (int y = header_sun_y - header_sun_r; y < 84; ++y) {
        for (int x = header_sun_x - header_sun_r; x <= header_sun_x + header_sun_r; ++x) {
            const double dx = x + 0.5 - header_sun_x, dy = y + 0.5 - header_sun_y;
            if (dx * dx + dy * dy > header_sun_r * header_sun_r) continue;
            const int offset = y - (header_sun_y - header_sun_r / 2);
            if (offset >= 0 && offset % 7 < 1 + offset / 7) continue;
            const double t = (y - (header_sun_y - header_sun_r)) / double(84 - (header_sun_y - header_sun_r));
            c.set(x, y, picture::band_at(pp::fire_first + 6, 13, 1.0 - t, x, y, 0.5));
        }
    }

    // The hills: dark violet, a warm rim on the slopes that face the sun.
    std::vector<int> hills(W, 0);
    for (int x = 300; x < 580; ++x) {
        double top = 0;
        for (const Peak& p : header_peaks)
            top = std::max(top, p.height - std::abs(x - p.x) * (x < p.x ? p.left : p.right));
        hills[x] = static_cast<int>(top + ((x * 7) % 5 == 0 ? 1 : 0) + ((x * 13) % 11 == 0 ? -1 : 0));
    }
    for (int x = 300; x < 580; ++x) {
        if (hills[x] <= 0) continue;
        const bool lit = x < header_sun_x ? hills[x + 2] < hills[x - 2] : hills[x - 2] < hills[x + 2];
        for (int y = 84 - hills[x]; y < 84; ++y) {
            const bool rim = y == 84 - hills[x] && lit;
            c.set(x, y, rim ? static_cast<uint8_t>(pp::fire_first + 12)
                            : picture::band_at(pp::violet_first + 4, 10, (lit ? 0.75 : 0.45) - (y - 84 + hills[x]) / 40.0,
                                               x, y, 0.5));
        }
    }

    picture::LogoStyle chrome;
    chrome.cell = 6;
    chrome.bevel = 3;
    chrome.outline = 2;
    chrome.shadow_dx = chrome.shadow_dy = 4;
    picture::draw_logo(c, "QUORBIN", 24, 17, chrome);

    picture::LogoStyle gold = chrome;
    gold.fill = picture::LogoFill::gold;
    const int number_x = W - 26 - picture::logo_width("4", gold);
    picture::draw_logo(c, "4", number_x, 17, gold);
    const char* issue = "ISSUE";
    const int issue_right = number_x - 14;
    picture::draw_small_text(c, issue, issue_right - picture::small_text_width(issue, 2), 25, 2, pp::gold_first + 7, 8,
                             pp::shadow_dark);
    const char* kind = "DISK MAGAZINE";
    picture::draw_small_text(c, kind, issue_right - picture::small_text_width(kind, 1), 50, 1, pp::teal_first + 3, 4,
                             pp::shadow_dark);
    draw_bar(c, 84);
}

// The text area is a recessed plate in a deep indigo: as light as the
// heading red's contrast allows, and bluer than the font's shadow (0, 4, 4),
// so that the shadow reads as a darker, greener edge to every letter. Its
// frame is engraved, not painted: grooves and corner ornaments in two darker
// tones, each a small step from its neighbour, so that nothing under the
// text jumps out.
constexpr int plate = pp::dusk_first + 3;    // (2, 2, 11)
constexpr int groove_edge = pp::dusk_first + 1;  // (1, 1, 8)
constexpr int groove = pp::dusk_first;           // (0, 0, 6)

// The engraving of the upper left corner, from the corner of the grooves
// ('#' cut deepest; the softer edge around every cut is added when it is
// drawn). The inner line runs on down the margin, `corner_reach` rows in all.
constexpr const char* corner_art[] = {
    "##################################################",
    "#.................................................",
    "#.................................................",
    "#..##############################################.",
    "#..#..............................................",
    "#..#..................................................",
    "#..#..################.....",
    "#..#..#....................",
    "#..#..#....#...............",
    "#..#..#...###..............",
    "#..#..#..##.##.............",
    "#..#..#.##...##............",
    "#..#..#..##.##.............",
    "#..#..#...###..............",
    "#..#..#....#...............",
    "#..#..#....................",
    "#..#..#....................",
    "#..#..#....................",
    "#..#..#....................",
    "#..#..#....................",
    "#..#..#....................",
};

// The centre of the upper edge: a rule with a diamond, engraved like the corners.
constexpr int corner_reach = 52;

constexpr const char* rule_art[] = {
    "..............................#..............................",
    ".............................###.............................",
    "###########################.#####.###########################",
    ".............................###.............................",
    "..............................#..............................",
};

void engrave(Canvas& c, int x0, int y0, const char* const* rows, int n, bool mirror) {
    for (int i = 0; i < n; ++i) {
        const int len = static_cast<int>(std::char_traits<char>::length(rows[i]));
        for (int k = 0; k < len; ++k)
            if (rows[i][k] == '#') c.set(mirror ? x0 - k : x0 + k, y0 + i, groove);
    }
}

// Every plate pixel beside a cut becomes its softer edge.
void soften_cuts(Canvas& c) {
    for (int y = text_top; y <= text_bottom; ++y)
        for (int x = 0; x < W; ++x) {
            if (c.at(x, y) != plate) continue;
            const bool beside = (x > 0 && c.at(x - 1, y) == groove) || (x + 1 < W && c.at(x + 1, y) == groove) ||
                                (y > text_top && c.at(x, y - 1) == groove) ||
                                (y < text_bottom && c.at(x, y + 1) == groove);
            if (beside) c.set(x, y, groove_edge);
        }
}

void draw_text_area(Canvas& c) {
    c.fill_rect(0, text_top, W, text_bottom - text_top + 1, plate);
    // The header's bar casts a short shadow onto the plate.
    c.fill_rect(0, text_top, W, 1, groove);
    c.fill_rect(0, text_top + 1, W, 1, groove_edge);

    // The grooves run round the plate three pixels in from its edges, outside
    // the text, which begins ten pixels in and twenty-five rows down.
    constexpr int left = 3, right = W - 4, top = text_top + 5, bottom = text_bottom - 2;
    for (int x = left; x <= right; ++x) c.set(x, top, groove), c.set(x, bottom, groove);
    for (int y = top; y <= bottom; ++y) c.set(left, y, groove), c.set(right, y, groove);
    constexpr int corner_rows = static_cast<int>(std::size(corner_art));
    engrave(c, left, top, corner_art, corner_rows, false);
    engrave(c, right, top, corner_art, corner_rows, true);
    for (int y = top + corner_rows; y < top + corner_reach; ++y) c.set(left + 3, y, groove), c.set(right - 3, y, groove);
    c.set(left + 4, top + corner_reach - 1, groove), c.set(right - 4, top + corner_reach - 1, groove);
    const int rule_w = static_cast<int>(std::char_traits<char>::length(rule_art[0]));
    engrave(c, (W - rule_w) / 2, top + 5, rule_art, static_cast<int>(std::size(rule_art)), false);
    // Small diamonds on the side grooves, one between every two lines of text.
    for (int y = text_top + 77; y < bottom - 8; y += 20) {
        for (int d = -2; d <= 2; ++d) {
            const int half = 2 - std::abs(d);
            for (int k = -half; k <= half; ++k) c.set(left + k, y + d, groove), c.set(right + k, y + d, groove);
        }
    }
    // The lower corners have only the rows under the last line: a diamond where the grooves meet.
    for (int d = 1; d <= 2; ++d) {
        c.set(left + d, bottom - d, groove), c.set(right - d, bottom - d, groove);
    }
    soften_cuts(c);
}

void draw_footer(Canvas& c) {
    draw_bar(c, 396);
    // The cover's grid floor again, in teal.
    constexpr int top = 407;
    const Grid grid{double(top), W / 2.0, 60.0, 0.0, 0.9, 1.0, 0.2, 0.7, double(H - top)};
    for (int y = top; y < H; ++y) {
        const double near = (y - top + 0.5) / (H - top);
        for (int x = 0; x < W; ++x) {
            const int line = near < 0.08 ? 0 : grid.line_at(x, y);
            if (line == 2)
                c.set(x, y, picture::band_at(pp::teal_first, pp::teal_count, 0.25 + 0.45 * near, x, y, 0.6));
            else if (line == 1)
                c.set(x, y, picture::band_at(pp::teal_first, 3, 0.2 + 0.6 * near, x, y, 0.6));
            else
                c.set(x, y, picture::band_at(pp::dusk_first, 8, 0.6 - near * 0.5, x, y, 0.5));
        }
    }
    // The thin copper bar of the header again, along the bottom edge.
    for (int y = H - 7; y < H; ++y) {
        const double t = 1.0 - std::abs(y - (H - 4)) / 3.5;
        for (int x = 0; x < W; ++x) c.set(x, y, ramp_at(pp::ice_first, pp::ice_count, t * 0.9, x, y));
    }
    const char* tagline = "QUORBIN * POLISH & ENGLISH DISK MAGAZINE * ISSUE 4";
    const int tw = picture::small_text_width(tagline, 1);
    const int tx = (W - tw) / 2, ty = 438;
    // A small bevelled plate under the line.
    c.fill_rect(tx - 11, ty - 7, tw + 22, 21, pp::steel_first + 14);
    c.fill_rect(tx - 10, ty - 6, tw + 21, 20, pp::steel_first + 5);
    c.fill_rect(tx - 10, ty - 6, tw + 20, 19, pp::steel_first + 2);
    picture::draw_small_text(c, tagline, tx, ty, 1, pp::gold_first + 9, 6, -1);
}

}  // namespace

std::vector<uint8_t> make_title_picture() {
    Canvas c(W, H);
    draw_sky(c);
    draw_mountains(c);
    draw_city(c);
    draw_floor(c);
    draw_cover_lettering(c);
    return c.take();
}

std::vector<uint8_t> make_panel_picture() {
    Canvas c(W, H);
    draw_header(c);
    draw_text_area(c);
    draw_footer(c);
    return c.take();
}
