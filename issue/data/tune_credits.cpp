#include "engine/issue_data.h"

// The stand-in tunes' titles (also the modules' names) and their composers' handles.
const char* const tune_titles[2] = {"Raster Dreams", "Copper Sunrise"};
const char* const tune_musicians[2] = {"Kalmar", "Trixel"};
