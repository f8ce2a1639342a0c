// The archive packer: LZSS and LZARI encoders and the archive writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
