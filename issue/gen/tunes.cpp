/*
 * Builds one of two songs as XM bytes; any index but 0 or 1 gives nothing.
 */
#include "engine/issue_data.h"
#include "issue/gen/stand_in.h"
#include "issue/gen/tune_songs.h"

std::vector<uint8_t> make_tune(int which) {
    if (which != 0 && which != 1) return {};
    xm::Module m = which == 0 ? first_tune() : second_tune();
    m.name = tune_titles[which];
    return xm::write_module(m);
}
