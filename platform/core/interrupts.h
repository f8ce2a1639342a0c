// Interrupt vectors. Vector 9 (IRQ 1) is raised once for every byte the
// keyboard sends; its handler reads the byte from port 60h and ends the
// interrupt through port 20h. The system's own handler puts keys into the
// console's buffer, which console_key_waiting() tests.
#pragma once

#include <cstdint>

using InterruptHandler = void (*)();

inline constexpr uint8_t keyboard_vector = 9;

InterruptHandler get_interrupt_vector(uint8_t vector);
void set_interrupt_vector(uint8_t vector, InterruptHandler handler);

// True when a key is waiting at the console (a service point, like every key test).
bool console_key_waiting();
