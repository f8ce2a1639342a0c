// The video BIOS, the VESA window and the text screen, as the program sees them.
#pragma once

#include <cstdint>

inline constexpr uint16_t vesa_ok = 0x004F;
inline constexpr uint32_t vesa_window_size = 65536;
inline constexpr int text_columns = 80;
inline constexpr int text_rows = 25;
inline constexpr int text_screen_size = text_columns * text_rows * 2;

// INT 10h, AH = 00h: sets a BIOS video mode. Mode 3 (80x25 colour text) is
// the only one the program uses; setting it closes the graphics window.
void bios_set_video_mode(uint8_t mode);

// INT 10h, AX = 4F02h: sets a VESA mode. 101h is 640x480 in 256 colours,
// shown through the 64 KB window at A0000h; setting it opens the window.
// Returns AX: 004Fh when the mode was set.
uint16_t vesa_set_mode(uint16_t mode);
// The screen of mode 101h, the one the program sets.
inline constexpr int screen_width = 640, screen_height = 480;

// INT 10h, AX = 4F05h, BH = 0: sets the position of window A (window 0) in
// 64 KB units. Returns AX.
uint16_t vesa_set_window_position(uint8_t window, uint16_t position);

// The 64 KB window at A0000h: writes land in video memory at the window's
// position.
uint8_t* vesa_window();

// The 80x25 colour text screen at B8000h: character and attribute bytes.
uint8_t* text_screen();
