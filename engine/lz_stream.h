// The decoders' byte source, byte sink and ring, shared by LZSS and LZARI.
//
// Each unpack call sets the source and the sink afresh (lz_set_streams) and
// refills the ring, so no entry depends on the one decoded before it. A
// decoder reports through these globals: lz_output_pos says how many bytes it
// wrote, lz_fault why it stopped early.
#pragma once

#include <cstdint>

enum class LzFault {
    none,
    overrun,          // a byte would have gone past the end of the output buffer
    cut_short,        // LZARI: the stream asked for far more bytes than it holds
    length_mismatch,  // LZARI: the length header differs from the output buffer's size
};

inline constexpr int lz_ring_size = 4096;

// The ring's storage runs on past its 4,096 indices by LZARI's 60-byte
// look-ahead less one: there the LZARI coder mirrors the ring's first 59
// bytes, so that comparing a look-ahead's worth of bytes from any index needs
// no wrap. The decoders never address these bytes; the ring keeps the
// coder's size.
inline constexpr int lz_ring_look_ahead_mirror = 60 - 1;

extern const uint8_t* lz_source;   // the entry's stored data
extern uint32_t lz_source_count;   // reads made since the source was set
extern uint32_t lz_source_limit;   // the entry's stored size
extern uint8_t* lz_output;         // the buffer being filled
extern uint32_t lz_output_pos;     // bytes written so far
extern uint32_t lz_output_limit;   // the buffer's size: no byte is written at or past it
extern LzFault lz_fault;
extern uint8_t lz_ring[lz_ring_size + lz_ring_look_ahead_mirror];

// The next byte of the entry's data (0..255), or -1 once the stored size has
// been read (every call counts as a read, the ones that yield -1 included).
inline int lz_get_byte() {
    if (lz_source_count >= lz_source_limit) {
        if (lz_source_count != UINT32_MAX) ++lz_source_count;  // counts reads past the end, never wraps
        return -1;
    }
    return lz_source[lz_source_count++];
}

// Appends one byte to the output; a byte that does not fit sets lz_fault.
inline void lz_put_byte(int byte) {
    if (lz_output_pos >= lz_output_limit) {
        lz_fault = LzFault::overrun;
        return;
    }
    lz_output[lz_output_pos++] = static_cast<uint8_t>(byte);
}

// Copies a match of `length` bytes from ring index `start` to the output and
// to the ring at index r (advancing r), byte for byte as if each byte were
// read after the ones before it had been written: a match that overlaps the
// bytes it writes repeats them.
void lz_copy_match(uint32_t& r, uint32_t start, uint32_t length);

// Sets the byte source (`stored_size` bytes at `stream`) and the sink
// (`buffer` of `buffer_size` bytes), clears lz_fault.
void lz_set_streams(const uint8_t* stream, uint32_t stored_size, uint8_t* buffer, uint32_t buffer_size);
