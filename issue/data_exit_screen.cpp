#include "engine/issue_data.h"

// Placeholder; replaced by the stand-in exit picture.
const uint8_t exit_screen[exit_screen_size] = {};
