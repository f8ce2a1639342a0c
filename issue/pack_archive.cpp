#include "issue/packer.h"
