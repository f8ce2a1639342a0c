#include "engine/issue_data.h"

// Placeholder; replaced with the stand-in tunes' credits.
const char* const tune_titles[2] = {"first tune", "second tune"};
const char* const tune_musicians[2] = {"nobody", "nobody"};
