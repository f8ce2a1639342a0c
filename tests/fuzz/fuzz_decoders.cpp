// Fuzz target: any bytes as an LZSS or LZARI stream into a buffer of any
// size. The decoders never write past the buffer nor read past the stream.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/lzari.h"
#include "engine/lzss.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const bool lzari = data[0] & 1;
    const uint32_t out_size = (uint32_t(data[1]) << 16 | uint32_t(data[2]) << 8 | data[3]) & 0x3FFFF;
    // The stream and the buffer in blocks of their exact sizes, so that any
    // access past either end is caught.
    std::vector<uint8_t> stream(data + 4, data + size);
    uint8_t* out = static_cast<uint8_t*>(std::malloc(out_size ? out_size : 1));
    if (lzari)
        lzari_unpack(stream.data(), out, uint32_t(stream.size()), out_size);
    else
        lzss_unpack(stream.data(), out, uint32_t(stream.size()), out_size);
    if (lz_output_pos > out_size) std::abort();
    std::free(out);
    return 0;
}
