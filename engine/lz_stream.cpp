/*
 * Holds the state shared by the decoders and copies matches for them. lz_set_streams must come
 * first, since the byte source, the sink and the match copy all work from its positions and
 * limits.
 */
#include "engine/lz_stream.h"

const uint8_t* lz_source = nullptr;
uint32_t lz_source_count = 0;
uint32_t lz_source_limit = 0;
uint8_t* lz_output = nullptr;
uint32_t lz_output_pos = 0;
uint32_t lz_output_limit = 0;
LzFault lz_fault = LzFault::none;
uint8_t lz_ring[lz_ring_size + lz_ring_look_ahead_mirror];

void lz_set_streams(const uint8_t* stream, uint32_t stored_size, uint8_t* buffer, uint32_t buffer_size) {
    lz_source = stream;
    lz_source_count = 0;
    lz_source_limit = stored_size;
    lz_output = buffer;
    lz_output_pos = 0;
    lz_output_limit = buffer_size;
    lz_fault = LzFault::none;
}

void lz_copy_match(uint32_t& r, uint32_t start, uint32_t length) {
    constexpr uint32_t mask = lz_ring_size - 1;
    start &= mask;
    const bool fits = lz_output_limit - lz_output_pos >= length;
    // With r = 4090 and length 10 the end would be 4100, past 4096, so the masked loop below does
    // the copy.
    const bool no_wrap = start + length <= lz_ring_size && r + length <= lz_ring_size;
    if (fits && no_wrap) {
        // Neither range wraps round the ring and the output has room: the same
        // byte order without the masks and checks.
        const uint8_t* from = lz_ring + start;
        uint8_t* to = lz_ring + r;
        uint8_t* out = lz_output + lz_output_pos;
        // The copy must run forward one byte at a time: with start = r - 1 and length 5, the last
        // byte is repeated five times, which a block copy would not do.
        for (uint32_t k = 0; k < length; ++k) {
            const uint8_t c = from[k];
            to[k] = c;
            out[k] = c;
        }
        lz_output_pos += length;
        // r + length may be exactly 4096; the mask turns that into 0.
        r = (r + length) & mask;
        return;
    }
    for (uint32_t k = 0; k < length; ++k) {
        const uint8_t c = lz_ring[(start + k) & mask];
        lz_put_byte(c);
        lz_ring[r] = c;
        r = (r + 1) & mask;
    }
}
