#include "bench/baseline_decoders.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int N = 4096;

std::FILE* in;
unsigned char ring[N + 60];

// LZARI state.
unsigned long low, high, value;
int bit_byte, bit_mask;
unsigned freq[315], cum[315], to_char[315], pos_cum[N + 1];

int get_bit() {
    if ((bit_mask >>= 1) == 0) {
        bit_byte = std::getc(in);
        bit_mask = 128;
    }
    return (bit_byte & bit_mask) != 0;
}

void start_model() {
    cum[314] = 0;
    for (int s = 314; s >= 1; --s) {
        to_char[s] = s - 1;
        freq[s] = 1;
        cum[s - 1] = cum[s] + 1;
    }
    freq[0] = 0;
    pos_cum[N] = 0;
    for (int i = N; i >= 1; --i) pos_cum[i - 1] = pos_cum[i] + 10000 / (i + 200);
}

void update(int sym) {
    if (cum[0] >= 0x7FFF) {
        unsigned c = 0;
        for (int i = 314; i > 0; --i) {
            cum[i] = c;
            c += (freq[i] = (freq[i] + 1) >> 1);
        }
        cum[0] = c;
    }
    int i = sym;
    while (freq[i] == freq[i - 1]) --i;
    if (i < sym) {
        unsigned t = to_char[i];
        to_char[i] = to_char[sym];
        to_char[sym] = t;
    }
    ++freq[i];
    while (--i >= 0) ++cum[i];
}

int search(const unsigned* table, int n, unsigned x) {
    int i = 1, j = n;
    while (i < j) {
        int k = (i + j) / 2;
        if (table[k] > x)
            i = k + 1;
        else
            j = k;
    }
    return i;
}

void normalise() {
    for (;;) {
        if (low >= 0x10000) {
            value -= 0x10000;
            low -= 0x10000;
            high -= 0x10000;
        } else if (low >= 0x8000 && high <= 0x18000) {
            value -= 0x8000;
            low -= 0x8000;
            high -= 0x8000;
        } else if (high > 0x10000) {
            break;
        }
        low += low;
        high += high;
        value = 2 * value + get_bit();
    }
}

int decode_char() {
    unsigned long range = high - low;
    int sym = search(cum, 314, (unsigned)(((value - low + 1) * cum[0] - 1) / range));
    high = low + range * cum[sym - 1] / cum[0];
    low += range * cum[sym] / cum[0];
    normalise();
    int c = to_char[sym];
    update(sym);
    return c;
}

int decode_position() {
    unsigned long range = high - low;
    int p = search(pos_cum, N, (unsigned)(((value - low + 1) * pos_cum[0] - 1) / range)) - 1;
    high = low + range * pos_cum[p] / pos_cum[0];
    low += range * pos_cum[p + 1] / pos_cum[0];
    normalise();
    return p;
}

}  // namespace

void baseline_lzss_decode(const uint8_t* stream, size_t size, uint8_t* out) {
    in = fmemopen(const_cast<uint8_t*>(stream), size, "rb");
    if (!in) return;
    std::memset(ring, ' ', N - 18);
    int r = N - 18, c;
    unsigned flags = 0;
    for (;;) {
        if (((flags >>= 1) & 256) == 0) {
            if ((c = std::getc(in)) == EOF) break;
            flags = c | 0xFF00;
        }
        if (flags & 1) {
            if ((c = std::getc(in)) == EOF) break;
            *out++ = (uint8_t)c;
            ring[r++] = (uint8_t)c;
            r &= N - 1;
        } else {
            int i, j;
            if ((i = std::getc(in)) == EOF) break;
            if ((j = std::getc(in)) == EOF) break;
            i |= (j & 0xF0) << 4;
            j = (j & 0x0F) + 2;
            for (int k = 0; k <= j; ++k) {
                c = ring[(i + k) & (N - 1)];
                *out++ = (uint8_t)c;
                ring[r++] = (uint8_t)c;
                r &= N - 1;
            }
        }
    }
    std::fclose(in);
}

void baseline_lzari_decode(const uint8_t* stream, size_t size, uint8_t* out) {
    in = fmemopen(const_cast<uint8_t*>(stream), size, "rb");
    if (!in) return;
    unsigned long length = 0;
    for (int i = 0; i < 4; ++i) length = length << 8 | (unsigned)std::getc(in);
    low = 0;
    high = 0x20000;
    value = 0;
    bit_mask = 0;
    if (length != 0) {
        for (int i = 0; i < 17; ++i) value = 2 * value + get_bit();
        start_model();
        std::memset(ring, ' ', N - 60);
        int r = N - 60;
        for (unsigned long count = 0; count < length;) {
            int c = decode_char();
            if (c < 256) {
                *out++ = (uint8_t)c;
                ring[r++] = (uint8_t)c;
                r &= N - 1;
                ++count;
            } else {
                int i = (r - decode_position() - 1) & (N - 1);
                int j = c - 253;
                for (int k = 0; k < j; ++k) {
                    c = ring[(i + k) & (N - 1)];
                    *out++ = (uint8_t)c;
                    ring[r++] = (uint8_t)c;
                    r &= N - 1;
                }
                count += j;
            }
        }
    }
    std::fclose(in);
}
