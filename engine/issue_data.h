// What the engine takes from the issue besides its archive: the two
// palettes, the text-mode exit picture and the credits of the two tunes.
#pragma once

#include <cstdint>

inline constexpr int palette_size = 768;     // 256 entries of red, green, blue (6-bit levels)
inline constexpr int exit_screen_size = 3520;  // 22 rows x 80 cells x (character, attribute)

extern const uint8_t title_palette[palette_size];
extern const uint8_t menu_palette[palette_size];
extern const uint8_t exit_screen[exit_screen_size];

// Shown on the help page: "F2 - zmiana muzyki na | <title> | by <musician>".
// Plain ASCII.
extern const char* const tune_titles[2];
extern const char* const tune_musicians[2];
