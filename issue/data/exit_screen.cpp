// The text-mode picture left on the screen when the reader quits: 22 rows of
// 80 cells (character, attribute), code page 437. A double frame, the
// QUORBIN 4 logo in half-block "pixels" with a blue drop shadow, and a few
// lines of text. Built at compile time from the logo alphabet shared with the
// pictures.
#include <array>
#include <cstdint>
#include <string_view>

#include "engine/issue_data.h"
#include "issue/gen/picture_expand.h"
#include "issue/gen/picture_logo_font.h"

namespace {

constexpr int cols = 80;
constexpr int rows = exit_screen_size / (2 * cols);
static_assert(rows == 22);

// Text colours.
enum : uint8_t {
    black = 0, blue = 1, green = 2, cyan = 3, red = 4, magenta = 5, brown = 6, light_grey = 7,
    dark_grey = 8, light_blue = 9, light_green = 10, light_cyan = 11, light_red = 12, light_magenta = 13,
    yellow = 14, white = 15,
};

constexpr uint8_t attr(uint8_t fg, uint8_t bg = black) { return static_cast<uint8_t>(bg << 4 | fg); }

// Code page 437 characters used here.
enum : uint8_t {
    light_shade = 0xB0, medium_shade = 0xB1, dark_shade = 0xB2, full_block = 0xDB, lower_half = 0xDC,
    upper_half = 0xDF, box_h = 0xC4, frame_h = 0xCD, frame_v = 0xBA, frame_tl = 0xC9, frame_tr = 0xBB,
    frame_bl = 0xC8, frame_br = 0xBC, frame_tee_l = 0xC7, frame_tee_r = 0xB6, diamond = 0x04,
};

using Screen = std::array<uint8_t, exit_screen_size>;

struct Painter {
    Screen s{};

    constexpr void put(int row, int col, uint8_t ch, uint8_t a) {
        if (row < 0 || row >= rows || col < 0 || col >= cols) return;
        s[(row * cols + col) * 2] = ch;
        s[(row * cols + col) * 2 + 1] = a;
    }
    constexpr void text(int row, int col, std::string_view t, uint8_t a) {
        for (char c : t) put(row, col++, static_cast<uint8_t>(c), a);
    }
    constexpr void centred(int row, std::string_view t, uint8_t a) {
        text(row, (cols - static_cast<int>(t.size())) / 2, t, a);
    }
    constexpr void hline(int row, int from, int to, uint8_t ch, uint8_t a) {
        for (int c = from; c <= to; ++c) put(row, c, ch, a);
    }
};

// ---- the logo in half blocks ---------------------------------------------------
//
// Each cell shows two square "pixels", upper and lower. A glyph row of the logo
// alphabet is one pixel row, so the 9-row letters take 5 text rows.

constexpr int logo_pixel_rows = 10;
// Pixel columns between letters: the first takes the shadow of the letter on
// its left, the second stays empty so that each letter stands apart.
constexpr int letter_gap = 2;
constexpr int logo_gap = 4;  // pixel columns between "QUORBIN" and "4"

// Calls `at(glyph, x)` for each letter of `word` with the pixel column it starts at.
template <typename At>
constexpr int set_word(std::string_view word, At at) {
    int pen = 0, width = 0;
    for (char c : word) {
        const logo_font::LogoGlyph* g = logo_font::find_logo_glyph(c);
        if (!g) continue;
        if (pen) pen += letter_gap;
        at(*g, pen);
        width = pen + logo_font::glyph_cells(*g);
        pen += logo_font::glyph_advance(*g);
    }
    return width;
}

constexpr int logo_width_of(std::string_view word) {
    return set_word(word, [](const logo_font::LogoGlyph&, int) {});
}

constexpr int name_width = logo_width_of("QUORBIN");
constexpr int logo_width = name_width + logo_gap + logo_width_of("4");

// Colour of each pixel row: chrome (white, light cyan, cyan over a brown
// horizon, then yellow) for the name, gold for the number.
constexpr uint8_t chrome_rows[logo_pixel_rows] = {white, white, light_cyan, light_cyan, cyan,
                                                  brown, yellow, yellow,     white, white};
constexpr uint8_t gold_rows[logo_pixel_rows] = {yellow, yellow, yellow, yellow, yellow,
                                                yellow, yellow, brown,  brown,  brown};
constexpr uint8_t shadow_colour = blue;

// The logo as a picture of colours (0 = nothing), logo_width x logo_pixel_rows,
// before its shadow.
struct LogoPixels {
    uint8_t px[logo_pixel_rows][logo_width + 1]{};
};

constexpr void draw_word(LogoPixels& out, std::string_view word, int x0, const uint8_t (&colours)[logo_pixel_rows]) {
    set_word(word, [&](const logo_font::LogoGlyph& g, int pen) {
        for (int r = 0; r < logo_font::glyph_rows; ++r)
            for (int k = 0; k < logo_font::glyph_cells(g); ++k)
                if (g.rows[r][k] == '#') out.px[r][x0 + pen + k] = colours[r];
    });
}

constexpr LogoPixels logo_pixels() {
    LogoPixels p{};
    draw_word(p, "QUORBIN", 0, chrome_rows);
    draw_word(p, "4", name_width + logo_gap, gold_rows);
    return p;
}

// Colour of the logo pixel at (x, y) with the shadow one pixel down and right.
constexpr uint8_t logo_pixel(const LogoPixels& p, int x, int y) {
    auto at = [&](int xx, int yy) -> uint8_t {
        return xx >= 0 && yy >= 0 && xx < logo_width && yy < logo_pixel_rows ? p.px[yy][xx] : 0;
    };
    if (uint8_t c = at(x, y)) return c;
    return at(x - 1, y - 1) ? shadow_colour : 0;
}

// Whether an empty pixel column, shadow included, runs down the logo in front
// of every letter but the first.
constexpr bool letters_stand_apart() {
    const LogoPixels px = logo_pixels();
    auto empty_column = [&](int x) {
        for (int y = 0; y < logo_pixel_rows; ++y)
            if (logo_pixel(px, x, y)) return false;
        return true;
    };
    bool apart = true;
    auto check = [&](int x0) {
        return [&, x0](const logo_font::LogoGlyph&, int pen) {
            if (x0 + pen == 0) return;
            bool found = false;
            for (int x = x0 + pen - letter_gap; x < x0 + pen; ++x) found = found || empty_column(x);
            apart = apart && found;
        };
    };
    set_word("QUORBIN", check(0));
    set_word("4", check(name_width + logo_gap));
    return apart;
}
static_assert(letters_stand_apart());

// One cell from its upper and lower pixel colours. A background colour must be
// one of the eight dark ones (the high bit of the attribute would blink), so a
// cell whose two pixels are both bright shows the lower one in its dark twin.
constexpr void put_pixels(Painter& p, int row, int col, uint8_t upper, uint8_t lower) {
    if (upper == lower) {
        if (upper == 0)
            p.put(row, col, ' ', attr(light_grey));
        else
            p.put(row, col, full_block, attr(upper));
    } else if (lower == 0) {
        p.put(row, col, upper_half, attr(upper));
    } else if (upper == 0) {
        p.put(row, col, lower_half, attr(lower));
    } else if (lower < 8) {
        p.put(row, col, upper_half, attr(upper, lower));
    } else if (upper < 8) {
        p.put(row, col, lower_half, attr(lower, upper));
    } else {
        p.put(row, col, upper_half, attr(upper, static_cast<uint8_t>(lower & 7)));
    }
}

constexpr void draw_logo(Painter& p, int top, int left) {
    const LogoPixels px = logo_pixels();
    for (int r = 0; r < logo_pixel_rows / 2; ++r)
        for (int x = 0; x <= logo_width; ++x)
            put_pixels(p, top + r, left + x, logo_pixel(px, x, 2 * r), logo_pixel(px, x, 2 * r + 1));
}

// ---- the whole screen ---------------------------------------------------------

constexpr Screen build_exit_screen() {
    Painter p;
    for (int r = 0; r < rows; ++r) p.hline(r, 0, cols - 1, ' ', attr(light_grey));

    // Double frame with a divider under the logo.
    const uint8_t frame = attr(light_blue);
    p.hline(0, 1, cols - 2, frame_h, frame);
    p.hline(rows - 1, 1, cols - 2, frame_h, frame);
    for (int r = 1; r < rows - 1; ++r) {
        p.put(r, 0, frame_v, frame);
        p.put(r, cols - 1, frame_v, frame);
    }
    p.put(0, 0, frame_tl, frame);
    p.put(0, cols - 1, frame_tr, frame);
    p.put(rows - 1, 0, frame_bl, frame);
    p.put(rows - 1, cols - 1, frame_br, frame);
    p.text(0, 3, " QUORBIN #4 ", attr(light_cyan));

    draw_logo(p, 2, (cols - logo_width) / 2);

    // A shaded band with the kind of magazine in it.
    constexpr std::string_view band_ramp = "\xB0\xB1\xB2\xDB";
    constexpr std::string_view kind = " POLISH & ENGLISH DISK MAGAZINE ";
    const int kind_col = (cols - static_cast<int>(kind.size())) / 2;
    for (int c = 2; c < kind_col; ++c) {
        const int dist = kind_col - 1 - c;  // 0 next to the words
        p.put(8, c, static_cast<uint8_t>(band_ramp[dist < 4 ? 3 - dist : 0]), attr(dist < 8 ? light_blue : blue));
        p.put(8, cols - 1 - c, static_cast<uint8_t>(band_ramp[dist < 4 ? 3 - dist : 0]),
              attr(dist < 8 ? light_blue : blue));
    }
    p.text(8, kind_col, kind, attr(yellow, blue));

    p.put(10, 0, frame_tee_l, frame);
    p.hline(10, 1, cols - 2, box_h, attr(blue));
    p.put(10, cols - 1, frame_tee_r, frame);

    p.centred(12, "Thanks for reading QUORBIN #4!", attr(white));
    p.centred(13, "Dzieki za lekture - do zobaczenia w numerze 5!", attr(light_cyan));

    p.put(15, 30, diamond, attr(light_red));
    p.hline(15, 32, 47, box_h, attr(dark_grey));
    p.put(15, 49, diamond, attr(light_red));

    p.centred(17, "code, graphics and tunes: the QUORBIN crew", attr(light_grey));
    p.centred(18, "greetings to every reader, writer and scener out there", attr(dark_grey));
    p.text(rows - 1, cols - 16, " see you soon ", attr(light_cyan));
    return p.s;
}

constexpr Screen screen = build_exit_screen();

}  // namespace

const uint8_t exit_screen[exit_screen_size] = {
    QUORBIN_EXPAND_1024(screen, 0) QUORBIN_EXPAND_1024(screen, 1024) QUORBIN_EXPAND_1024(screen, 2048)
        QUORBIN_EXPAND_256(screen, 3072) QUORBIN_EXPAND_64(screen, 3328) QUORBIN_EXPAND_64(screen, 3392)
            QUORBIN_EXPAND_64(screen, 3456)};
