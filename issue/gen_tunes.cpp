#include "issue/stand_in.h"

std::vector<uint8_t> make_tune(int) { return {}; }
