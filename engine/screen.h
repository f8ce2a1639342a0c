// The back buffer, the panel background, the palettes and the fades.
#pragma once

#include <cstdint>

#include "engine/issue_data.h"
#include "platform/core/bios.h"

inline constexpr int screen_pixels = screen_width * screen_height;

extern uint8_t back_buffer[screen_pixels];
extern uint8_t background_image[screen_pixels];
extern uint8_t current_palette[palette_size];

// Shows back_buffer through the five 64 KB banks of window A.
void present_back_buffer();
void copy_background();
void upload_palette();
// 71 steps of three frames each: raises every byte of current_palette that
// differs from `target` by one level a step.
void fade_to_palette(const uint8_t* target);
// 71 steps of three frames each: lowers every non-zero byte by one level.
void fade_to_black();
