#include "engine/screen.h"

#include <cstring>

#include "engine/tune.h"
#include "platform/core/bios.h"
#include "platform/core/ports.h"

uint8_t back_buffer[screen_pixels];
uint8_t background_image[screen_pixels];
uint8_t current_palette[palette_size];

namespace {
constexpr int fade_steps = 71;
constexpr int frames_per_step = 3;
}  // namespace

void present_back_buffer() {
    uint8_t* window = vesa_window();
    for (uint16_t bank = 0; bank < 5; ++bank) {
        vesa_set_window_position(0, bank);
        const uint32_t offset = uint32_t(bank) * vesa_window_size;
        const uint32_t n = bank < 4 ? vesa_window_size : screen_pixels - offset;  // bank 4: 45,056 bytes
        std::memcpy(window, back_buffer + offset, n);
    }
    vesa_set_window_position(0, 0);
}

void copy_background() { std::memcpy(back_buffer, background_image, screen_pixels); }

void upload_palette() {
    port_write(port_dac_write_index, 0);
    for (int j = 0; j < palette_size; ++j) port_write(port_dac_data, current_palette[j]);
}

void fade_to_palette(const uint8_t* target) {
    for (int step = 0; step < fade_steps; ++step) {
        for (int j = 0; j < palette_size; ++j)
            if (current_palette[j] != target[j]) ++current_palette[j];
        upload_palette();
        for (int f = 0; f < frames_per_step; ++f) wait_frame();
    }
}

void fade_to_black() {
    for (int step = 0; step < fade_steps; ++step) {
        for (int j = 0; j < palette_size; ++j)
            if (current_palette[j] != 0) --current_palette[j];
        upload_palette();
        for (int f = 0; f < frames_per_step; ++f) wait_frame();
    }
}
