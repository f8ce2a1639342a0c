// Generators of the stand-in issue's archive entries. Each returns the
// entry's bytes exactly as they go into quorbin4.dat.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/bios.h"

// The pictures are screens of the mode the reader sets.
inline constexpr int picture_width = screen_width;
inline constexpr int picture_height = screen_height;
inline constexpr int picture_size = picture_width * picture_height;

// "title.dat": 640x480 palette indices in title_palette.
std::vector<uint8_t> make_title_picture();

// "panel.dat": 640x480 palette indices in menu_palette.
std::vector<uint8_t> make_panel_picture();

// "fontdata.dat": the 320x200 font picture (64,000 bytes).
std::vector<uint8_t> make_font_picture();

// "mod01.xm" (which = 0) and "mod02.xm" (which = 1): complete XM files.
std::vector<uint8_t> make_tune(int which);
