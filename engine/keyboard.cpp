#include "engine/keyboard.h"

#include <cstring>

#include "platform/core/ports.h"
#include "platform/core/service.h"

volatile uint8_t keys_down[256];
volatile uint8_t keys_released[256];
uint8_t one_shot_keys[256];
volatile uint8_t scan_prefix = 0;
uint8_t keyboard_installed = 0;
InterruptHandler saved_keyboard_vector = nullptr;

void keyboard_install() {
    if (keyboard_installed) return;
    for (int i = 0; i < 256; ++i) {
        keys_down[i] = 0;
        keys_released[i] = 1;
        one_shot_keys[i] = 0;
    }
    saved_keyboard_vector = get_interrupt_vector(keyboard_vector);
    set_interrupt_vector(keyboard_vector, keyboard_isr);
    keyboard_installed = 1;
}

void keyboard_remove() {
    if (keyboard_installed) set_interrupt_vector(keyboard_vector, saved_keyboard_vector);
    keyboard_installed = 0;
}

void keyboard_isr() {
    const uint8_t b = port_read(port_keyboard_data);
    port_write(port_pic_command, pic_end_of_interrupt);
    if (b == 0xE0) {
        scan_prefix = 0x80;
        return;
    }
    if (b >= 0x80) {
        const uint8_t code = static_cast<uint8_t>(b - 0x80 + scan_prefix);
        keys_released[code] = 1;
        keys_down[code] = 0;
    } else {
        const uint8_t code = static_cast<uint8_t>(b + scan_prefix);
        if (keys_down[code] == 0) {
            if (!one_shot_keys[code] || keys_released[code]) keys_down[code] = 1;
            if (keys_released[code]) keys_released[code] = 0;
        }
    }
    scan_prefix = 0;
}

bool any_key_down() {
    if (!keyboard_installed) return console_key_waiting();
    service_point(ServiceKind::key_test);
    for (int i = 0; i < 256; ++i)
        if (keys_down[i]) return true;
    return false;
}

uint8_t key_down(uint8_t code) { return keys_down[code]; }

// Interrupts are delivered only at service points, so nothing can arrive
// between the test and the clear of an entry here.
void release_one_shot_keys() {
    for (int i = 0; i < 256; ++i)
        if (one_shot_keys[i] && keys_down[i]) keys_down[i] = 0;
}

void toggle_one_shot(uint8_t code) { one_shot_keys[code] ^= 1; }

void setup_one_shot_keys() {
    const uint8_t keys[] = {f1_key,    f2_key, f3_key,   f4_key,    f5_key,   f6_key,    f7_key,
                            f8_key,    f9_key, f10_key,  f11_key,   f12_key,  enter_key, up_key,
                            down_key,  left_key, right_key, esc_key, pgup_key, pgdn_key};
    for (uint8_t k : keys) toggle_one_shot(k);
}
