#include "engine/glyph_table.h"
#include "issue/stand_in.h"

std::vector<uint8_t> make_font_picture() { return std::vector<uint8_t>(font_image_size, 0); }
