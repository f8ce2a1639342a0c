// SDL's physical keys as the bytes a PC keyboard sends (scan-code set 1).
#pragma once

#include <cstdint>

enum class KeyAction { press, repeat, release };

// The longest sequence one key event produces (Pause: E1 1D 45 E1 9D C5).
inline constexpr int max_scan_bytes = 6;

// Fills `out` with the bytes a PC keyboard sends for one event of the key at
// SDL scan code `sdl_scancode` and returns how many there are: the make code
// on a press and on each auto-repeat, make + 80h on a release, E0h before the
// codes of the grey keys. `ctrl_held` turns Pause into Break. 0 for a key
// that has no PC code.
int sdl_key_scan_bytes(int sdl_scancode, KeyAction action, bool ctrl_held, uint8_t (&out)[max_scan_bytes]);
