#include "engine/text.h"

#include <cstdint>

#include "engine/screen.h"
#include "engine/supplementary_glyphs.h"

uint8_t font_image[font_image_size];
uint32_t font_row_offsets[font_height];
int32_t pen_x = 0, pen_y = 0;
uint8_t line_buffer[200];

namespace {

constexpr uint8_t shadow_value = 56;
constexpr int32_t blank_advance = 9;

// One pixel into the back buffer; pixels outside the screen are dropped (a
// line that runs past x 639 is cut there, not wrapped onto the next row).
inline void put_pixel(int64_t x, int64_t y, uint8_t value) {
    if (x < 0 || x >= screen_width || y < 0 || y >= screen_height) return;
    back_buffer[y * screen_width + x] = value;
}

// Moves the pen right; far off the screen it stays at the largest position
// rather than overflowing.
inline void advance_pen(int advance) {
    const int64_t x = int64_t(pen_x) + advance;
    pen_x = x > INT32_MAX ? INT32_MAX : int32_t(x);
}

}  // namespace

int32_t glyph_advance(uint8_t code) {
    if (code == ' ' || code == '\t') return blank_advance;
    if (const Glyph* g = find_glyph(code)) return g->advance;
    if (const SupplementaryGlyph* s = find_supplementary_glyph(code)) return s->advance;
    return blank_advance;
}

int32_t text_advance(const uint8_t* text) {
    int32_t advance = 0;
    for (const uint8_t* p = text; *p != '$'; ++p) advance += glyph_advance(*p);
    return advance;
}

void draw_glyph(uint8_t code, uint8_t colour) {
    if (code == ' ' || code == '\t') {
        advance_pen(blank_advance);
        return;
    }
    const Glyph* g = find_glyph(code);
    if (!g) {
        // The font picture has no cell for it: the built-in glyph in the font's
        // style, drawn the same way (the original drew whatever glyph came last).
        if (const SupplementaryGlyph* s = find_supplementary_glyph(code)) {
            const int64_t top = int64_t(pen_y) - s->raise;
            for (int i = 0; i < s->height; ++i)
                for (int j = 0; j < s->width; ++j)
                    if (const uint8_t p = s->pixel(j, i))
                        put_pixel(int64_t(pen_x) + j, top + i, p == SupplementaryGlyph::shadow ? shadow_value : colour);
            advance_pen(s->advance);
            return;
        }
        // Nothing to draw: the pen moves as for a blank.
        advance_pen(blank_advance);
        return;
    }
    const int64_t top = int64_t(pen_y) - g->raise;
    for (int i = 0; i < g->height; ++i) {
        const uint8_t* row = font_image + font_row_offsets[g->src_y + i] + g->src_x;
        for (int j = 0; j < g->width; ++j) {
            const uint8_t p = row[j];
            if (p == 0) continue;
            put_pixel(int64_t(pen_x) + j, top + i, p == shadow_value ? shadow_value : colour);
        }
    }
    advance_pen(g->advance);
}

void draw_text(const uint8_t* text, int32_t x, int32_t y, uint8_t colour) {
    pen_x = x;
    pen_y = y;
    for (const uint8_t* p = text; *p != '$'; ++p) draw_glyph(*p, colour);
}

void draw_line_buffer(int32_t x, int32_t y, uint8_t colour) {
    pen_x = x;
    pen_y = y;
    for (int i = 0; i < int(sizeof line_buffer) && line_buffer[i] != '$'; ++i) draw_glyph(line_buffer[i], colour);
}

void copy_to_line_buffer(const uint8_t* text) {
    int i = 0;
    while (i < int(sizeof line_buffer) - 1 && text[i] != '$') {
        line_buffer[i] = text[i];
        ++i;
    }
    line_buffer[i] = '$';
}

void draw_through_line_buffer(const uint8_t* text, int32_t x, int32_t y, uint8_t colour) {
    copy_to_line_buffer(text);
    draw_line_buffer(x, y, colour);
}
