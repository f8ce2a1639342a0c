// The keyboard handler on IRQ 1 and the key tests of every menu and page.
#pragma once

#include <cstdint>

#include "platform/core/interrupts.h"

// KeyCode: the scan code, plus 128 for a byte that came after the E0h prefix.
inline constexpr uint8_t esc_key = 1;
inline constexpr uint8_t enter_key = 28;
inline constexpr uint8_t f1_key = 59;
inline constexpr uint8_t f2_key = 60;
inline constexpr uint8_t f3_key = 61;
inline constexpr uint8_t f4_key = 62;
inline constexpr uint8_t f5_key = 63;
inline constexpr uint8_t f6_key = 64;
inline constexpr uint8_t f7_key = 65;
inline constexpr uint8_t f8_key = 66;
inline constexpr uint8_t f9_key = 67;
inline constexpr uint8_t f10_key = 68;
inline constexpr uint8_t f11_key = 87;
inline constexpr uint8_t f12_key = 88;
inline constexpr uint8_t up_key = 200;
inline constexpr uint8_t pgup_key = 201;
inline constexpr uint8_t left_key = 203;
inline constexpr uint8_t right_key = 205;
inline constexpr uint8_t down_key = 208;
inline constexpr uint8_t pgdn_key = 209;

extern volatile uint8_t keys_down[256];
extern volatile uint8_t keys_released[256];
extern uint8_t one_shot_keys[256];
extern volatile uint8_t scan_prefix;
extern uint8_t keyboard_installed;
extern InterruptHandler saved_keyboard_vector;

void keyboard_install();
void keyboard_remove();
void keyboard_isr();
bool any_key_down();
uint8_t key_down(uint8_t code);
void release_one_shot_keys();
void toggle_one_shot(uint8_t code);
void setup_one_shot_keys();
