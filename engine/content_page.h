// A page of the text as the build compiles it from content/: screens
// of lines, each line a TextLine (Mazovia bytes ended by '$') with its own
// place and colour. The sections draw them as their routines say.
#pragma once

#include <cstdint>

struct ContentLine {
    const char* text;
    int16_t x;
    int16_t y;
    uint8_t colour;

    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(text); }
};

struct ContentScreen {
    const ContentLine* lines;
    uint16_t count;
};

struct ContentPage {
    const ContentScreen* screens;
    uint16_t screen_count;
};

enum class DrawWith { draw_text, line_buffer };

// Draws screen `screen` (1..screen_count) of a page, every line at its own
// place and colour, with draw_text or through line_buffer; a screen the page
// does not have draws nothing.
void draw_content_screen(const ContentPage& page, int32_t screen, DrawWith how);
