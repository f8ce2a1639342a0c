/*
 * Supplies both pictures as picture_size zero bytes, with nothing drawn.
 */
#include "issue/stand_in.h"

std::vector<uint8_t> make_title_picture() { return std::vector<uint8_t>(picture_size, 0); }
std::vector<uint8_t> make_panel_picture() { return std::vector<uint8_t>(picture_size, 0); }
