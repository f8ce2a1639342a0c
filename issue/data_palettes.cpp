#include "engine/issue_data.h"

// Placeholder palettes; replaced by the stand-in issue's artwork.
const uint8_t title_palette[palette_size] = {};
const uint8_t menu_palette[palette_size] = {};
