#include "engine/issue_data.h"
#include "issue/gen/picture_expand.h"
#include "issue/data/picture_palette.h"

// The two palettes are computed at compile time (issue/picture_palette.h,
// which also checks the entries the program relies on) and written out here
// as plain constant arrays.
static_assert(picture_palette::title.size() == palette_size && picture_palette::menu.size() == palette_size);

const uint8_t title_palette[palette_size] = {
    QUORBIN_EXPAND_256(picture_palette::title, 0) QUORBIN_EXPAND_256(picture_palette::title, 256)
        QUORBIN_EXPAND_256(picture_palette::title, 512)};

const uint8_t menu_palette[palette_size] = {
    QUORBIN_EXPAND_256(picture_palette::menu, 0) QUORBIN_EXPAND_256(picture_palette::menu, 256)
        QUORBIN_EXPAND_256(picture_palette::menu, 512)};
