// LZSS decoder: eight items to a flag byte, each a literal or a match of
// 3 to 18 bytes from the ring.
#include "engine/lzss.h"

#include <cstring>

void lzss_unpack(const uint8_t* stream, uint8_t* buffer, uint32_t stored_size, uint32_t buffer_size) {
    lz_set_streams(stream, stored_size, buffer, buffer_size);
    lzss_decode();
}

void lzss_decode() {
    constexpr uint32_t look_ahead = 18;
    constexpr uint32_t threshold = 2;
    // Matches may refer to ring bytes not yet written by the stream; those read as spaces. Writing
    // starts at index 4078.
    std::memset(lz_ring, ' ', lz_ring_size - look_ahead);
    uint32_t r = lz_ring_size - look_ahead;
    uint32_t flags = 0;
    for (;;) {
        flags >>= 1;
        if ((flags & 0x100) == 0) {
            int c = lz_get_byte();
            if (c < 0) return;
            // The eight high 1-bits count the items: bit 8 stays set through seven shifts and is
            // clear after the eighth, which makes the test above fetch a new flag byte.
            flags = uint32_t(c) | 0xFF00;
        }
        if (flags & 1) {
            int c = lz_get_byte();
            if (c < 0) return;
            lz_put_byte(c);
            lz_ring[r] = static_cast<uint8_t>(c);
            r = (r + 1) & (lz_ring_size - 1);
        } else {
            int b1 = lz_get_byte();
            if (b1 < 0) return;
            int b2 = lz_get_byte();
            if (b2 < 0) return;
            // For b1 = 34h and b2 = 52h the position is 534h and the length 2 + 2 + 1 = 5.
            const uint32_t position = uint32_t(b1) | (uint32_t(b2 & 0xF0) << 4);
            lz_copy_match(r, position, uint32_t(b2 & 0x0F) + threshold + 1);
        }
        if (lz_fault != LzFault::none) return;
    }
}
