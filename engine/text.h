// The font and the drawing of text lines into the back buffer.
#pragma once

#include <cstdint>

#include "engine/glyph_table.h"

extern uint8_t font_image[font_image_size];
extern uint32_t font_row_offsets[font_height];
extern int32_t pen_x, pen_y;
extern uint8_t line_buffer[200];

// Draws one character at the pen in `colour` and moves the pen.
void draw_glyph(uint8_t code, uint8_t colour);
// How far draw_glyph moves the pen over one character: its glyph's advance,
// a built-in glyph's, or 9 for a blank, a tab or a code with neither.
int32_t glyph_advance(uint8_t code);
// How far draw_text moves the pen over a TextLine, up to its first '$'.
int32_t text_advance(const uint8_t* text);
// Draws a TextLine (bytes up to its first '$') with its top row at y.
void draw_text(const uint8_t* text, int32_t x, int32_t y, uint8_t colour);
// The same for the line held in line_buffer.
void draw_line_buffer(int32_t x, int32_t y, uint8_t colour);
// Copies a TextLine, '$' included (at most 200 bytes), into line_buffer.
void copy_to_line_buffer(const uint8_t* text);
// Copies a TextLine into line_buffer and draws it from there.
void draw_through_line_buffer(const uint8_t* text, int32_t x, int32_t y, uint8_t colour);
