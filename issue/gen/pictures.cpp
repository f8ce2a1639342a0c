// The stand-in issue's two pictures: the cover shown during the intro
// ("title.dat", in title_palette) and the panel every menu and page is drawn
// on ("panel.dat", in menu_palette). Both are drawn procedurally.
#include <algorithm>
#include <cmath>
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

    // How much of a line covers pixel (x, y): 0 (bare floor) .. 1. Lines that
    // come closer together than a few pixels fade out instead of turning into noise.
    double coverage(int x, int y) const {
        const double dy = y + 0.5 - horizon;
        if (dy <= 0) return 0.0;
        const double sx = x + 0.5 - centre;
        // Across: X = sx / dy. In depth: Z = depth_scale / dy + depth_offset.
        const double wx = sx / dy;
        const double grad_x = std::sqrt(1.0 / (dy * dy) + sx * sx / (dy * dy * dy * dy));
        const double z = depth_scale / dy + depth_offset;
        const double grad_z = depth_scale / (dy * dy);
        const double fx = wx / gap_x, fz = z / gap_z;
        const double px_x = std::abs(fx - std::round(fx)) * gap_x / grad_x;  // pixels to the nearest line
        const double px_z = std::abs(fz - std::round(fz)) * gap_z / grad_z;
        const double width = width_far + (width_near - width_far) * std::min(dy / near_rows, 1.0);
        const double keep_x = smoothstep(3.0, 12.0, gap_x / grad_x);
        const double keep_z = smoothstep(3.0, 12.0, gap_z / grad_z);
        return std::max(std::clamp(1.0 + width - px_x, 0.0, 1.0) * keep_x,
                        std::clamp(1.0 + width - px_z, 0.0, 1.0) * keep_z);
    }
};

// ---- the cover ---------------------------------------------------------------

constexpr int horizon = 330;
constexpr int sun_x = 320;
constexpr int sun_y = 318;
constexpr int sun_r = 118;

// Sky position 0 (zenith) .. 1 (horizon), brightened around the sun.
double sky_position(int x, int y) {
    const double t = std::clamp(y / double(horizon), 0.0, 1.0);
    const double d = std::hypot(x - sun_x, (y - sun_y) * 1.4) / sun_r;
    const double glow = 0.22 * std::exp(-(d - 1.0) * (d - 1.0) * 1.5) * smoothstep(0.0, 1.0, d);
    return std::min(1.0, std::pow(t, 1.7) + glow * t);
}

bool in_sun(int x, int y) {
    if (y >= horizon) return false;
    const double dx = x + 0.5 - sun_x, dy = y + 0.5 - sun_y;
    if (dx * dx + dy * dy > double(sun_r) * sun_r) return false;
    // Bands cut out of the lower half, wider towards the horizon.
    const int band_top = sun_y - sun_r / 2;
    if (y < band_top) return true;
    const int period = 13;
    const int offset = y - band_top;
    return offset % period >= 1 + 2 * (offset / period);
}

void draw_sky(Canvas& c) {
    for (int y = 0; y < horizon; ++y)
        for (int x = 0; x < W; ++x) c.set(x, y, ramp_at(pp::sky_first, pp::sky_count, sky_position(x, y), x, y));

    // Stars, thinning out as the sky brightens.
    picture::Random rnd(0x51A75u);
    for (int i = 0; i < 700; ++i) {
        const int x = rnd.below(W), y = rnd.below(horizon - 90);
        const double sky = sky_position(x, y);
        const double bright = rnd.unit();
        if (sky > 0.35 || rnd.unit() < sky * 2.5) continue;
        const int level = 18 + static_cast<int>(bright * bright * 40 * (1.0 - sky * 2));
        c.set(x, y, static_cast<uint8_t>(pp::grey_first + std::clamp(level, 10, 63)));
        if (bright > 0.965 && sky < 0.2) {
            // A few large stars with a small cross.
            c.set(x, y, pp::title_white);
            for (int k = 1; k <= 2; ++k) {
                const auto arm = static_cast<uint8_t>(pp::grey_first + 44 - k * 12);
                c.set(x - k, y, arm), c.set(x + k, y, arm), c.set(x, y - k, arm), c.set(x, y + k, arm);
            }
        }
    }

    // The sun: a gradient disc with bands cut out of its lower half.
    for (int y = sun_y - sun_r; y < horizon; ++y) {
        for (int x = sun_x - sun_r; x <= sun_x + sun_r; ++x) {
            if (!in_sun(x, y)) continue;
            const double t = (y - (sun_y - sun_r)) / double(horizon - (sun_y - sun_r));
            c.set(x, y, ramp_at(pp::sun_first, pp::sun_count, t, x, y));
        }
    }
}

void draw_hills(Canvas& c) {
    const std::vector<double> far = ridge(W, 0xBEEF01u, 0.7);
    const std::vector<double> near = ridge(W, 0x0DDBA11u, 0.68);
    for (int x = 0; x < W; ++x) {
        // Low in the middle so that the sun's bands stay in view.
        const double side = smoothstep(60, 300, std::abs(x - sun_x));
        const int far_top = horizon - static_cast<int>(6 + (12 + 56 * far[x]) * (0.2 + 0.8 * side));
        const int near_top = horizon - static_cast<int>(2 + (4 + 26 * near[x]) * (0.1 + 0.9 * side));
        for (int y = far_top; y < horizon; ++y) {
            const double t = (y - far_top) / 60.0;
            c.set(x, y, ramp_at(pp::hill_first, 4, 0.2 + t, x, y));
        }
        for (int y = near_top; y < horizon; ++y) {
            const double t = (y - near_top) / 30.0;
            c.set(x, y, ramp_at(pp::hill_first + 4, 4, 0.3 + t, x, y));
        }
    }
}

// A floor of glowing grid lines in perspective, vanishing at the sun.
void draw_floor(Canvas& c) {
    const Grid grid{horizon, double(sun_x), 120.0, 0.4, 0.45, 1.0, 0.45, 1.75, double(H - horizon)};
    for (int y = horizon; y < H; ++y) {
        const double near = std::clamp((y - horizon + 0.5) / (H - horizon), 0.0, 1.0);
        const double fog = smoothstep(0.0, 0.4, near);
        for (int x = 0; x < W; ++x) {
            const double line = grid.coverage(x, y) * (0.35 + 0.65 * fog);
            if (line > picture::dither_threshold(x, y) * 0.9 + 0.05) {
                c.set(x, y, ramp_at(pp::grid_first, pp::grid_count, line * (0.3 + 0.7 * near), x, y));
            } else {
                // The haze is lighter below the sun.
                const double sx = x + 0.5 - sun_x;
                const double under_sun = std::exp(-(sx * sx) / (170.0 * 170.0)) * (1.0 - near);
                c.set(x, y, ramp_at(pp::floor_first, pp::floor_count, std::sqrt(near) - 0.3 * under_sun, x, y));
            }
        }
    }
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

    const char* tagline = "DISK MAGAZINE * ISSUE 4";
    const int tw = picture::small_text_width(tagline, 2);
    picture::draw_small_text(c, tagline, (W - tw) / 2, y0 + picture::logo_height(chrome) + 22, 2, pp::gold_first + 8,
                             8, pp::shadow_soft);
}

// ---- the panel ---------------------------------------------------------------

constexpr int text_top = 95;      // first row of the text area
constexpr int text_bottom = 395;  // last row of the text area

// A horizontal bevelled steel bar with gold rivets, rows y .. y + 10, lit
// from above like the lettering.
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
}

void draw_header(Canvas& c) {
    for (int y = 0; y < 84; ++y)
        for (int x = 0; x < W; ++x) c.set(x, y, ramp_at(pp::dusk_first, pp::dusk_count, 0.05 + y / 100.0, x, y));
    // A few faint stars, as on the cover.
    picture::Random rnd(0x57A125u);
    for (int i = 0; i < 90; ++i) {
        const int x = rnd.below(W), y = 9 + rnd.below(70);
        c.set(x, y, static_cast<uint8_t>(pp::grey_first + 16 + rnd.below(30)));
    }
    // A thin copper bar along the top edge.
    for (int y = 0; y < 7; ++y) {
        const double t = 1.0 - std::abs(y - 3) / 3.5;
        for (int x = 0; x < W; ++x) c.set(x, y, ramp_at(pp::ice_first, pp::ice_count, t * 0.9, x, y));
    }

    // A small banded sun setting behind the bar, as on the cover, between the name and the number.
    constexpr int sun_cx = 418, sun_cy = 86, sun_radius = 40;
    for (int y = sun_cy - sun_radius; y < 84; ++y) {
        for (int x = sun_cx - sun_radius; x <= sun_cx + sun_radius; ++x) {
            const double dx = x + 0.5 - sun_cx, dy = y + 0.5 - sun_cy;
            if (dx * dx + dy * dy > sun_radius * sun_radius) continue;
            const int offset = y - (sun_cy - sun_radius / 2);
            if (offset >= 0 && offset % 7 < 1 + offset / 7) continue;
            const double t = (y - (sun_cy - sun_radius)) / double(84 - (sun_cy - sun_radius));
            c.set(x, y, ramp_at(pp::fire_first + 6, 13, 1.0 - t, x, y));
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

void draw_text_area(Canvas& c) {
    // A calm, nearly black, cool tone: a shade lighter right under the header,
    // darkest in the middle, lighter again towards the footer.
    for (int y = text_top; y <= text_bottom; ++y) {
        const double t = (y - text_top) / double(text_bottom - text_top);
        const double lift = std::max(1.0 - t * 3.0, 0.0) + 0.75 * std::max(t * 3.0 - 2.0, 0.0);  // 0..1
        const int entry = pp::steel_first + 1 + static_cast<int>(std::lround(lift * 3));
        for (int x = 0; x < W; ++x) c.set(x, y, static_cast<uint8_t>(entry));
    }
}

void draw_footer(Canvas& c) {
    draw_bar(c, 396);
    // The cover's grid floor again, in teal.
    constexpr int top = 407;
    const Grid grid{double(top), W / 2.0, 60.0, 0.0, 0.9, 1.0, 0.2, 0.7, double(H - top)};
    for (int y = top; y < H; ++y) {
        const double near = (y - top + 0.5) / (H - top);
        for (int x = 0; x < W; ++x) {
            const double line = grid.coverage(x, y) * smoothstep(0.0, 0.5, near);
            if (line > picture::dither_threshold(x, y) * 0.9 + 0.05)
                c.set(x, y, ramp_at(pp::teal_first, pp::teal_count, 0.15 + line * 0.55 * (0.4 + 0.6 * near), x, y));
            else
                c.set(x, y, ramp_at(pp::dusk_first, 8, 0.6 - near * 0.5, x, y));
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
    draw_hills(c);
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
