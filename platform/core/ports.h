// I/O ports: the VGA DAC (3C8h write index, 3C9h data, 6-bit levels), the
// keyboard controller's data port (60h) and the interrupt controller (20h).
#pragma once

#include <cstdint>

inline constexpr uint16_t port_dac_write_index = 0x3C8;
inline constexpr uint16_t port_dac_data = 0x3C9;
inline constexpr uint16_t port_keyboard_data = 0x60;
inline constexpr uint16_t port_pic_command = 0x20;
inline constexpr uint8_t pic_end_of_interrupt = 0x20;

void port_write(uint16_t port, uint8_t value);
uint8_t port_read(uint16_t port);
