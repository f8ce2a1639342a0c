// LZARI decoder: literals and match lengths through an adaptive arithmetic
// model, match positions through a fixed one.
#include "engine/lzari.h"

#include <cstring>

namespace {

constexpr uint32_t look_ahead = 60;
constexpr uint32_t threshold = 2;
constexpr uint32_t quarter = 0x8000;
constexpr uint32_t half = 0x10000;
constexpr uint32_t three_quarters = 0x18000;
constexpr uint32_t whole = 0x20000;
constexpr uint32_t max_total = 0x7FFF;

// The code register reads ahead of the bits it has used: a well-formed stream
// asks for one or two bytes after its end. A stream that asks for many more
// has been cut short.
constexpr uint32_t read_ahead_allowance = 8;

// One bit of the stream, most significant bit of each byte first; the end
// of the data reads as 1-bits.
inline int next_bit() {
    bit_mask >>= 1;
    if (bit_mask == 0) {
        bit_buffer = lz_get_byte();
        bit_mask = 0x80;
    }
    return (bit_buffer & static_cast<int>(bit_mask)) != 0;
}

// The three cases depend on the coded bits and would be mispredicted about
// half the time as branches, so the amount to subtract is computed from the
// comparisons; only the test that ends the loop branches.
void normalise() {
    uint32_t low = arith_low, high = arith_high, value = arith_value;
    uint32_t mask = bit_mask;
    int buffer = bit_buffer;
    for (;;) {
        const uint32_t upper = low >= half;
        const uint32_t middle = (low >= quarter) & (high <= three_quarters) & (upper ^ 1);
        const uint32_t shift = upper << 16 | middle << 15;  // half, quarter or 0
        const uint32_t go_on = shift | (high <= half);  // one test, so one branch
        if (go_on == 0) break;
        low = 2 * (low - shift);
        high = 2 * (high - shift);
        mask >>= 1;
        if (mask == 0) {
            buffer = lz_get_byte();
            mask = 0x80;
        }
        value = 2 * (value - shift) + ((static_cast<uint32_t>(buffer) & mask) != 0);
    }
    arith_low = low;
    arith_high = high;
    arith_value = value;
    bit_mask = mask;
    bit_buffer = buffer;
}

}  // namespace

uint32_t arith_low = 0, arith_high = 0, arith_value = 0;
int bit_buffer = 0;
uint32_t bit_mask = 0;
uint32_t lzari_out_length = 0;
uint32_t symbol_freq[lzari_symbols + 1];
uint32_t symbol_cum[lzari_symbols + 1];
uint32_t symbol_to_char[lzari_symbols + 1];
uint32_t position_cum[lzari_positions + 1];

void lzari_unpack(const uint8_t* stream, uint8_t* buffer, uint32_t stored_size, uint32_t buffer_size) {
    lz_set_streams(stream, stored_size, buffer, buffer_size);
    lzari_out_length = 0;
    bit_buffer = 0;
    bit_mask = 0;
    arith_low = 0;
    arith_high = whole;
    arith_value = 0;
    lzari_decode();
}

int lzari_get_bit() { return next_bit(); }

void lzari_start_decode() {
    for (int i = 0; i < 17; ++i) arith_value = 2 * arith_value + static_cast<uint32_t>(lzari_get_bit());
}

void lzari_start_model() {
    symbol_cum[lzari_symbols] = 0;
    for (int s = lzari_symbols; s >= 1; --s) {
        symbol_to_char[s] = static_cast<uint32_t>(s - 1);
        symbol_freq[s] = 1;
        symbol_cum[s - 1] = symbol_cum[s] + 1;
    }
    symbol_freq[0] = 0;
    position_cum[lzari_positions] = 0;
    for (int i = lzari_positions; i >= 1; --i)
        position_cum[i - 1] = position_cum[i] + 10000 / static_cast<uint32_t>(i + 200);
}

void lzari_update_model(int symbol) {
    if (symbol_cum[0] >= max_total) {
        uint32_t c = 0;
        for (int i = lzari_symbols; i >= 1; --i) {
            symbol_cum[i] = c;
            symbol_freq[i] = (symbol_freq[i] + 1) / 2;
            c += symbol_freq[i];
        }
        symbol_cum[0] = c;
    }
    // Move the symbol in front of the others of its frequency, so that the
    // symbols stay sorted by frequency (symbol_freq[0] = 0 ends the walk).
    int i = symbol;
    while (symbol_freq[i] == symbol_freq[i - 1]) --i;
    if (i < symbol) {
        uint32_t t = symbol_to_char[i];
        symbol_to_char[i] = symbol_to_char[symbol];
        symbol_to_char[symbol] = t;
    }
    ++symbol_freq[i];
    for (int j = 0; j < i; ++j) ++symbol_cum[j];
}

int lzari_search_symbol(uint32_t x) {
    int lo = 1, hi = lzari_symbols;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (symbol_cum[mid] > x)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int lzari_search_position(uint32_t x) {
    int lo = 1, hi = lzari_positions;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (position_cum[mid] > x)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo - 1;
}

int lzari_decode_char() {
    const uint32_t range = arith_high - arith_low;
    const uint32_t x = ((arith_value - arith_low + 1) * symbol_cum[0] - 1) / range;
    const int s = lzari_search_symbol(x);
    arith_high = arith_low + range * symbol_cum[s - 1] / symbol_cum[0];
    arith_low += range * symbol_cum[s] / symbol_cum[0];
    normalise();
    const int c = static_cast<int>(symbol_to_char[s]);
    lzari_update_model(s);
    return c;
}

int lzari_decode_position() {
    const uint32_t range = arith_high - arith_low;
    const uint32_t x = ((arith_value - arith_low + 1) * position_cum[0] - 1) / range;
    const int p = lzari_search_position(x);
    arith_high = arith_low + range * position_cum[p] / position_cum[0];
    arith_low += range * position_cum[p + 1] / position_cum[0];
    normalise();
    return p;
}

void lzari_decode() {
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) {
        int b = lz_get_byte();
        if (b < 0) {
            lz_fault = LzFault::cut_short;
            return;
        }
        length = length << 8 | static_cast<uint32_t>(b);
    }
    lzari_out_length = length;
    // The buffer holds exactly the entry's unpacked size; a stream announcing
    // another length would either leave part of it unfilled or overrun it.
    if (length != lz_output_limit) {
        lz_fault = LzFault::length_mismatch;
        return;
    }
    if (length == 0) return;
    lzari_start_decode();
    lzari_start_model();
    std::memset(lz_ring, ' ', lz_ring_size - look_ahead);
    uint32_t r = lz_ring_size - look_ahead;
    const uint64_t read_limit = uint64_t(lz_source_limit) + read_ahead_allowance;
    for (uint32_t count = 0; count < length;) {
        const int c = lzari_decode_char();
        if (c < 256) {
            lz_put_byte(c);
            lz_ring[r] = static_cast<uint8_t>(c);
            r = (r + 1) & (lz_ring_size - 1);
            ++count;
        } else {
            const uint32_t p = static_cast<uint32_t>(lzari_decode_position());
            const uint32_t match = static_cast<uint32_t>(c) - 255 + threshold;
            lz_copy_match(r, r - p - 1, match);
            count += match;
        }
        if (lz_fault != LzFault::none) return;
        if (lz_source_count > read_limit) {
            lz_fault = LzFault::cut_short;
            return;
        }
    }
}
