// The window's icon: the logo's Q in chrome, drawn as the cover draws its
// lettering, from the stand-in issue's logo alphabet and title palette. It is
// made at build time by quorbin-icon (tools/quorbin_icon.cpp).
#pragma once

#include <cstdint>

inline constexpr int window_icon_size = 64;

// 0xAARRGGBB, row-major; transparent around the letter, its shadow half so.
extern const uint32_t window_icon[window_icon_size * window_icon_size];
