// The LZSS and LZARI decoders on hand-made streams, and round trips through
// the packer's encoders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/archive.h"
#include "engine/lz_stream.h"
#include "engine/lzari.h"
#include "engine/lzss.h"
#include "issue/pack/packer.h"
#include "test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Decodes `stream` into a buffer of `size` bytes followed by guard bytes, and
// checks that the guard is untouched.
struct Decoded {
    Bytes out;
    uint32_t written;
    LzFault fault;
    uint32_t reads;
};

Decoded decode(uint16_t method, const Bytes& stream, uint32_t size, uint32_t limit = UINT32_MAX) {
    constexpr size_t guard = 64;
    Bytes buffer(size + guard, 0xA5);
    const uint32_t stored = limit == UINT32_MAX ? static_cast<uint32_t>(stream.size()) : limit;
    if (method == method_lzss)
        lzss_unpack(stream.data(), buffer.data(), stored, size);
    else
        lzari_unpack(stream.data(), buffer.data(), stored, size);
    for (size_t i = size; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xA5) << "write past the buffer at " << i;
    buffer.resize(size);
    return {buffer, lz_output_pos, lz_fault, lz_source_count};
}

Bytes text(const char* s) { return Bytes(s, s + std::strlen(s)); }

TEST(ByteSource, YieldsMinusOneAfterTheStoredSizeEvenIfTheDataGoOn) {
    const Bytes data = {1, 2, 3, 4, 5};
    uint8_t out[1];
    lz_set_streams(data.data(), 2, out, 1);
    EXPECT_EQ(lz_get_byte(), 1);
    EXPECT_EQ(lz_get_byte(), 2);
    EXPECT_EQ(lz_get_byte(), -1);
    EXPECT_EQ(lz_get_byte(), -1);
    EXPECT_EQ(lz_source_count, 4u);  // every call counts, the -1s included
}

TEST(ByteSink, RefusesBytesPastTheBuffer) {
    uint8_t out[3] = {0, 0, 0};
    lz_set_streams(nullptr, 0, out, 2);
    lz_put_byte(7);
    lz_put_byte(8);
    EXPECT_EQ(lz_fault, LzFault::none);
    lz_put_byte(9);
    EXPECT_EQ(lz_fault, LzFault::overrun);
    EXPECT_EQ(lz_output_pos, 2u);
    EXPECT_EQ(out[2], 0);
}

TEST(Lzss, HandMadeStreams) {
    struct Case {
        const char* what;
        Bytes stream;
        Bytes expected;
    };
    const Case cases[] = {
        // Literals a, b at ring 4078 and 4079, then a match at 4078 of length 3
        // that re-reads the a it has just written; the next item is cut off.
        {"overlapping match", {0x03, 0x61, 0x62, 0xEE, 0xF0}, text("ababa")},
        // A match at 4077 of length 6: the first byte from the initial blanks,
        // the rest from what the match itself writes.
        {"match into the initial blanks", {0x00, 0xED, 0xF3}, text("      ")},
        {"ends after a flag byte", {0x03}, {}},
        {"ends between the bytes of a match", {0x03, 0x61, 0x62, 0xEE}, text("ab")},
        {"stored size 0", {}, {}},
        {"flag bits from the least significant", {0x05, 'x', 0xEE, 0xF0, 'y'}, text("xxxxy")},
        {"second flag byte after eight items",
         {0xFF, '1', '2', '3', '4', '5', '6', '7', '8', 0x01, '9'},
         text("123456789")},
    };
    for (const Case& c : cases) {
        Decoded d = decode(method_lzss, c.stream, static_cast<uint32_t>(c.expected.size()));
        EXPECT_EQ(d.fault, LzFault::none) << c.what;
        EXPECT_EQ(d.written, c.expected.size()) << c.what;
        EXPECT_EQ(d.out, c.expected) << c.what;
    }
}

TEST(Lzss, PositionIsAnAbsoluteRingIndex) {
    // 0x00 0x00: a match at ring index 0 of length 3; index 0 holds a blank
    // at the start, whatever has been written since.
    Decoded d = decode(method_lzss, {0x01, 'q', 0x00, 0x00}, 4);
    EXPECT_EQ(d.out, text("q   "));
}

TEST(Lzss, StreamYieldingMoreThanTheBufferStopsAtItsEnd) {
    // Eight literals into a buffer of five.
    Decoded d = decode(method_lzss, {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, 5);
    EXPECT_EQ(d.fault, LzFault::overrun);
    EXPECT_EQ(d.written, 5u);
    EXPECT_EQ(d.out, text("abcde"));
    // A match of 18 into a buffer of 4.
    d = decode(method_lzss, {0x00, 0x00, 0x0F}, 4);
    EXPECT_EQ(d.fault, LzFault::overrun);
    EXPECT_EQ(d.written, 4u);
}

TEST(Lzari, EmptyHeaderWritesNothingAndReadsFourBytes) {
    Decoded d = decode(method_lzari, {0, 0, 0, 0, 0xFF, 0xFF}, 0);
    EXPECT_EQ(d.fault, LzFault::none);
    EXPECT_EQ(d.written, 0u);
    EXPECT_EQ(d.reads, 4u);
}

TEST(Lzari, HeaderIsBigEndian) {
    const Bytes in = random_bytes(65536, 7);
    const Bytes stream = lzari_encode(in);
    ASSERT_GE(stream.size(), 4u);
    EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 4), (Bytes{0x00, 0x01, 0x00, 0x00}));
    Decoded d = decode(method_lzari, stream, 65536);
    EXPECT_EQ(lzari_out_length, 65536u);
    EXPECT_EQ(d.out, in);
}

TEST(Lzari, HeaderDifferentFromTheBufferIsRefusedBeforeAnythingIsWritten) {
    const Bytes stream = lzari_encode(text("hello, hello, hello"));
    for (uint32_t size : {0u, 18u, 20u, 1000u}) {
        Decoded d = decode(method_lzari, stream, size);
        EXPECT_EQ(d.fault, LzFault::length_mismatch) << size;
        EXPECT_EQ(d.written, 0u) << size;
    }
    Decoded d = decode(method_lzari, {0x00, 0x01}, 1);  // header cut short
    EXPECT_EQ(d.fault, LzFault::cut_short);
}

TEST(Lzari, FreshModelEndsOfTheRange) {
    struct Case {
        uint32_t code;
        int expected_char;
    };
    for (Case c : {Case{0x1FFFF, 0}, Case{0, 313}}) {
        lzari_start_model();
        arith_low = 0;
        arith_high = 0x20000;
        arith_value = c.code;
        bit_mask = 0x80;
        bit_buffer = 0;
        lz_set_streams(nullptr, 0, nullptr, 0);
        EXPECT_EQ(lzari_decode_char(), c.expected_char) << std::hex << c.code;
    }
}

TEST(Lzari, ModelAfterTheFirstCharacter) {
    lzari_start_model();
    EXPECT_EQ(symbol_cum[0], 314u);
    for (int s = 1; s <= lzari_symbols; ++s) {
        ASSERT_EQ(symbol_to_char[s], uint32_t(s - 1));
        ASSERT_EQ(symbol_cum[s], uint32_t(lzari_symbols - s));
    }
    lzari_update_model(66);  // character 65
    EXPECT_EQ(symbol_to_char[1], 65u);
    EXPECT_EQ(symbol_freq[1], 2u);
    EXPECT_EQ(symbol_to_char[66], 0u);
    EXPECT_EQ(symbol_cum[0], 315u);
}

TEST(Lzari, HalvingRoundsUpBeforeTheUpdate) {
    lzari_start_model();
    symbol_freq[1] = 4;
    symbol_freq[2] = 3;
    symbol_cum[0] = 32767;  // the total that triggers halving
    lzari_update_model(lzari_symbols);
    EXPECT_EQ(symbol_freq[1], 2u);  // 4 -> 2
    EXPECT_EQ(symbol_freq[2], 2u);  // 3 -> 2
    EXPECT_EQ(symbol_freq[4], 1u);  // 1 stays 1
    // Counted after the halving: the last symbol moves up to the first of the
    // ones (symbol 3) and counts there, 1 + 1. Counted before it, the 2 would
    // have been halved back to 1.
    EXPECT_EQ(symbol_to_char[3], uint32_t(lzari_symbols - 1));
    EXPECT_EQ(symbol_freq[3], 2u);
    // 2 + 2 + 312 ones after the halving, then the count.
    EXPECT_EQ(symbol_cum[0], 317u);
    uint32_t sum = 0;
    for (int s = 1; s <= lzari_symbols; ++s) sum += symbol_freq[s];
    EXPECT_EQ(symbol_cum[0], sum);
}

TEST(Lzari, FixedPositionModel) {
    lzari_start_model();
    EXPECT_EQ(position_cum[0], 28568u);
    EXPECT_EQ(position_cum[0] - position_cum[1], 49u);      // position 0
    EXPECT_EQ(position_cum[4095] - position_cum[4096], 2u); // position 4095
    EXPECT_EQ(lzari_search_position(0), 4095);
    EXPECT_EQ(lzari_search_position(28567), 0);
}

TEST(Lzari, LiteralAndMatchAtPositionZeroMakeARun) {
    // One literal, then a match of length 5 from the byte written last.
    const Bytes in(6, 'Z');
    Decoded d = decode(method_lzari, lzari_encode(in), 6);
    EXPECT_EQ(d.fault, LzFault::none);
    EXPECT_EQ(d.out, in);
}

TEST(Lzari, OutputDoesNotDependOnBytesAfterTheStream) {
    const Bytes in = text("The quick brown fox jumps over the lazy dog. The quick brown fox jumps again.");
    const Bytes stream = lzari_encode(in);
    for (uint8_t fill : {0x00, 0x55, 0xFF}) {
        Bytes longer = stream;
        longer.insert(longer.end(), 8, fill);
        // The source hands out the following bytes as if they belonged to the entry.
        Decoded d = decode(method_lzari, longer, static_cast<uint32_t>(in.size()));
        EXPECT_EQ(d.out, in) << int(fill);
    }
}

TEST(Lzari, CutShortStreamIsCaughtWithoutWritingPastTheBuffer) {
    const Bytes in = random_bytes(20000, 3);
    Bytes stream = lzari_encode(in);
    stream.resize(stream.size() / 2);
    Decoded d = decode(method_lzari, stream, static_cast<uint32_t>(in.size()));
    EXPECT_NE(d.fault, LzFault::none);
}

TEST(Lzari, LastMatchPassingTheLengthIsAnOverrun) {
    // Seven identical bytes coded as literal + match of 6, decoded with a
    // length header of 4.
    Bytes stream = lzari_encode(Bytes(7, 'k'));
    stream[3] = 4;
    Decoded d = decode(method_lzari, stream, 4);
    EXPECT_EQ(d.fault, LzFault::overrun);
    EXPECT_EQ(d.written, 4u);
}

// ---------------------------------------------------------------------------

std::vector<std::pair<std::string, Bytes>> round_trip_inputs() {
    std::vector<std::pair<std::string, Bytes>> v;
    v.push_back({"empty", {}});
    v.push_back({"one byte", {0x42}});
    v.push_back({"blanks", Bytes(5000, ' ')});
    v.push_back({"zero run", Bytes(100000, 0)});
    Bytes all;
    for (int r = 0; r < 40; ++r)
        for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
    v.push_back({"every byte", all});
    std::string t;
    for (int i = 0; i < 2000; ++i)
        t += "Linia " + std::to_string(i) + ": szybki brązowy lis przeskakuje nad leniwym psem. ";
    v.push_back({"text", Bytes(t.begin(), t.end())});
    Bytes picture(307200);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            picture[y * 640 + x] = static_cast<uint8_t>(((x / 16) ^ (y / 12)) % 9 + ((x * y) % 97 == 0 ? 100 : 0));
    v.push_back({"picture", picture});
    v.push_back({"random 400 KB", random_bytes(400 * 1024, 11)});
    Bytes lengths;  // runs of every length around the coders' limits
    for (int len = 1; len < 130; ++len) lengths.insert(lengths.end(), size_t(len), static_cast<uint8_t>(len));
    v.push_back({"run lengths", lengths});
    Bytes far = random_bytes(4200, 5);  // repeats at distances near the ring size
    for (int d : {4036, 4078, 4095, 4096, 4097}) {
        const Bytes piece(far.end() - d, far.end() - d + 70);
        far.insert(far.end(), piece.begin(), piece.end());
    }
    v.push_back({"far repeats", far});
    return v;
}

TEST(RoundTrip, BothEncodersDecodeBackThroughTheEngine) {
    for (const auto& [name, in] : round_trip_inputs()) {
        for (uint16_t method : {method_lzss, method_lzari}) {
            const Bytes stream = encode_entry(method, in);
            Decoded d = decode(method, stream, static_cast<uint32_t>(in.size()));
            EXPECT_EQ(d.fault, LzFault::none) << name << " method " << method;
            EXPECT_EQ(d.written, in.size()) << name << " method " << method;
            EXPECT_TRUE(d.out == in) << name << " method " << method;
            EXPECT_TRUE(decodes_to(method, stream, in)) << name << " method " << method;
        }
    }
}

// A second LZARI decoder, written apart from the engine's and sharing none of
// its code or tables: a stream that both the packer and the engine misread the
// same way still fails here.
class ReferenceLzari {
public:
    explicit ReferenceLzari(const Bytes& stream) : in_(stream) {}

    Bytes decode() {
        Bytes out;
        uint32_t length = 0;
        for (int i = 0; i < 4; ++i) length = length << 8 | uint32_t(next_byte() & 0xFF);
        if (length == 0) return out;
        for (int i = 0; i < 17; ++i) value_ = 2 * value_ + bit();
        for (int s = 1; s <= 314; ++s) {
            to_char_[s] = s - 1;
            freq_[s] = 1;
        }
        freq_[0] = 0;
        total_ = 314;
        for (int p = 0; p < 4096; ++p) position_total_ += position_width_[p] = 10000 / (p + 201);
        std::vector<uint8_t> ring(4096, 0);
        std::fill(ring.begin(), ring.begin() + 4036, uint8_t(' '));
        unsigned r = 4036;
        while (out.size() < length) {
            const int c = decode_char();
            if (c < 256) {
                out.push_back(uint8_t(c));
                ring[r] = uint8_t(c);
                r = (r + 1) & 4095;
                continue;
            }
            const unsigned from = (r - unsigned(decode_position()) - 1) & 4095;
            for (int k = 0; k < c - 253; ++k) {
                const uint8_t b = ring[(from + unsigned(k)) & 4095];
                out.push_back(b);
                ring[r] = b;
                r = (r + 1) & 4095;
            }
        }
        return out;
    }

private:
    int next_byte() { return pos_ < in_.size() ? in_[pos_++] : -1; }

    uint32_t bit() {
        mask_ >>= 1;
        if (mask_ == 0) {
            byte_ = next_byte();
            mask_ = 0x80;
        }
        return (byte_ & int(mask_)) ? 1 : 0;
    }

    // Narrows the interval to [lo_part, hi_part) of `total`, then shifts out
    // the settled bits.
    void narrow(uint32_t lo_part, uint32_t hi_part, uint32_t total) {
        const uint32_t range = high_ - low_;
        high_ = low_ + uint32_t(uint64_t(range) * hi_part / total);
        low_ = low_ + uint32_t(uint64_t(range) * lo_part / total);
        for (;;) {
            if (low_ >= 0x10000) {
                value_ -= 0x10000, low_ -= 0x10000, high_ -= 0x10000;
            } else if (low_ >= 0x8000 && high_ <= 0x18000) {
                value_ -= 0x8000, low_ -= 0x8000, high_ -= 0x8000;
            } else if (high_ > 0x10000) {
                return;
            }
            low_ *= 2;
            high_ *= 2;
            value_ = 2 * value_ + bit();
        }
    }

    // Where a code point falls in a model that lists its widths from the top.
    uint32_t target(uint32_t total) const {
        return uint32_t((uint64_t(value_ - low_ + 1) * total - 1) / (high_ - low_));
    }

    // Symbol 1 holds the top of the range, the last symbol its bottom; the
    // search walks down from the top, where the frequent symbols are.
    int decode_char() {
        const uint32_t x = target(total_);
        uint32_t top = total_;
        int s = 1;
        while (top - freq_[s] > x) top -= freq_[s++];
        narrow(top - freq_[s], top, total_);
        const int c = to_char_[s];
        count(s);
        return c;
    }

    // Position 0 holds the top of the range, position 4095 its bottom.
    int decode_position() {
        const uint32_t x = target(position_total_);
        uint32_t top = position_total_;
        int p = 0;
        while (top - position_width_[p] > x) top -= position_width_[p++];
        narrow(top - position_width_[p], top, position_total_);
        return p;
    }

    // The adaptive model: halve when the total has reached its limit, then
    // move the symbol in front of the others of its frequency and count it.
    void count(int s) {
        if (total_ >= 0x7FFF) {
            total_ = 0;
            for (int i = 1; i <= 314; ++i) total_ += freq_[i] = (freq_[i] + 1) / 2;
        }
        int i = s;
        while (freq_[i] == freq_[i - 1]) --i;
        std::swap(to_char_[i], to_char_[s]);
        ++freq_[i];
        ++total_;
    }

    const Bytes& in_;
    size_t pos_ = 0;
    int byte_ = 0;
    uint32_t mask_ = 0;
    uint32_t low_ = 0, high_ = 0x20000, value_ = 0;
    uint32_t freq_[315] = {};
    int to_char_[315] = {};
    uint32_t total_ = 0;
    uint32_t position_width_[4096] = {};
    uint32_t position_total_ = 0;
};

// Long enough for the model to halve many times, with matches from next door
// to the far end of the ring, runs, literals and text.
Bytes varied_input() {
    Bytes v;
    const Bytes noise = random_bytes(6000, 21);
    v.insert(v.end(), noise.begin(), noise.end());
    uint32_t x = 7;
    for (int i = 0; v.size() < 180000; ++i) {
        x = x * 1103515245u + 12345u;
        const int kind = int(x >> 28) % 4;
        if (kind == 0) {  // a copy from a distance chosen across the ring
            const size_t distance = 1 + (x >> 8) % 4095, length = 3 + (x >> 4) % 70;
            for (size_t k = 0; k < length; ++k) v.push_back(v[v.size() - distance]);
        } else if (kind == 1) {  // a run
            v.insert(v.end(), 2 + (x >> 6) % 90, uint8_t(x >> 16));
        } else if (kind == 2) {  // words
            static const char* words[] = {"raster ", "copper ", "swap ", "party ", "kompo ", "demo "};
            const char* w = words[(x >> 10) % 6];
            v.insert(v.end(), w, w + std::strlen(w));
        } else {  // literals
            for (int k = 0; k < 12; ++k) v.push_back(uint8_t(x >> (k % 24)));
        }
    }
    return v;
}

TEST(RoundTrip, PackerStreamsDecodeTheSameWithAnIndependentDecoder) {
    std::vector<std::pair<std::string, Bytes>> inputs = round_trip_inputs();
    inputs.push_back({"varied", varied_input()});
    for (const auto& [name, in] : inputs) {
        const Bytes stream = lzari_encode(in);
        EXPECT_TRUE(ReferenceLzari(stream).decode() == in) << name;
        EXPECT_TRUE(decode(method_lzari, stream, uint32_t(in.size())).out == in) << name;
    }
}

TEST(RoundTrip, CompressibleInputsShrink) {
    for (const auto& [name, in] : round_trip_inputs()) {
        if (name == "random 400 KB" || name == "far repeats" || in.size() < 1000) continue;
        EXPECT_LT(lzss_encode(in).size(), in.size()) << name;
        EXPECT_LT(lzari_encode(in).size(), in.size()) << name;
    }
}

}  // namespace
