// The two stand-in tunes, each composed into an XM module.
#pragma once

#include "issue/gen/xm_writer.h"

// "mod01.xm": opens the issue. Its intro is orders 0 and 1 (about 9.6 s), order 2
// brings in the drums and order 3 (about 3.8 s later) the theme; the song loops
// back to order 3.
xm::Module first_tune();

// "mod02.xm": the second tune, switched to with F3.
xm::Module second_tune();
