// The screen's colours: the VGA DAC's 6-bit levels as 8-bit channels.
#pragma once

#include <cstdint>

// 6-bit DAC level to 8-bit colour channel; the one conversion of the platform.
inline constexpr uint8_t dac_level_to_8bit(uint8_t level) {
    return static_cast<uint8_t>(((level & 63) * 255 + 31) / 63);
}
