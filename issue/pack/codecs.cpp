// LZSS and LZARI encoders, the counterparts of the engine's decoders.
#include <algorithm>
#include <array>

#include "engine/archive.h"
#include "engine/lzari.h"
#include "engine/lzss.h"
#include "issue/pack/packer.h"

namespace {

constexpr uint32_t ring_size = 4096;
constexpr uint32_t threshold = 2;  // matches of up to this many bytes are sent as literals

// Longest-match search over the input with the ring's initial blanks in front
// of it, so that the encoder may copy from them as the decoder's ring holds
// them. Position v of the search buffer sits at ring index v mod 4096.
class MatchFinder {
public:
    // The input is appended before the blanks are inserted, because the hashes of the last two
    // blanks also read the first input bytes.
    MatchFinder(const std::vector<uint8_t>& in, uint32_t pad, uint32_t max_length)
        : pad_(pad), max_length_(max_length), buf_(pad, ' ') {
        buf_.insert(buf_.end(), in.begin(), in.end());
        head_.fill(-1);
        prev_.assign(buf_.size(), -1);
        for (uint32_t v = 0; v < pad_; ++v) insert(v);
    }

    uint32_t size() const { return static_cast<uint32_t>(buf_.size()); }
    uint8_t at(uint32_t v) const { return buf_[v]; }

    // Adds position v to the search.
    void insert(uint32_t v) {
        // The hash reads three bytes, so the last two positions can't start a match and are left
        // out.
        if (v + 3 > buf_.size()) return;
        const uint32_t h = hash(v);
        // Each chain runs from the newest position to older ones; -1 ends it.
        prev_[v] = head_[h];
        head_[h] = static_cast<int32_t>(v);
    }

    // The longest match for position v (not yet inserted) within the last
    // `pad` positions: its length and its source position.
    std::pair<uint32_t, uint32_t> find(uint32_t v) const {
        // Keeps a match from running past the end of the input. Under three bytes left also means
        // no hash can be taken, so the early return below is needed.
        const uint32_t limit = std::min<uint32_t>(max_length_, size() - v);
        uint32_t best_len = 0, best_src = 0;
        if (limit <= threshold) return {0, 0};
        // Looks at no more than 256 candidates, which bounds the time on repetitive input but may
        // miss a longer match further back.
        int chain = 256;
        for (int32_t s = head_[hash(v)]; s >= 0 && chain-- > 0; s = prev_[s]) {
            const uint32_t src = static_cast<uint32_t>(s);
            // Later candidates are older still, so the first one out of reach ends the search.
            if (v - src > pad_) break;
            // A candidate that differs at offset best_len can't beat the best so far, so it is
            // dropped after one comparison.
            if (buf_[src + best_len] != buf_[v + best_len]) continue;
            // The source may overlap the position itself: in a run of equal bytes, src = v - 1
            // matches up to the limit, as a decoder copying byte by byte reproduces it.
            uint32_t len = 0;
            while (len < limit && buf_[src + len] == buf_[v + len]) ++len;
            if (len > best_len) {
                best_len = len;
                best_src = src;
                if (len == limit) break;
            }
        }
        return {best_len, best_src};
    }

private:
    uint32_t hash(uint32_t v) const {
        // Different triples can share a hash, which is why find() compares the bytes themselves.
        return ((uint32_t(buf_[v]) << 10) ^ (uint32_t(buf_[v + 1]) << 5) ^ buf_[v + 2]) & (hash_size - 1);
    }

    static constexpr uint32_t hash_size = 1 << 15;
    uint32_t pad_;
    uint32_t max_length_;
    std::vector<uint8_t> buf_;
    std::array<int32_t, hash_size> head_;
    std::vector<int32_t> prev_;
};

// Greedy parse with one step of lazy matching: calls literal(v) or
// match(v, length, source) for each item, in order.
template <typename Literal, typename Match>
void parse(MatchFinder& mf, uint32_t pad, Literal literal, Match match) {
    uint32_t v = pad;
    auto next = mf.find(v);
    while (v < mf.size()) {
        auto [len, src] = next;
        // Inserted before v + 1 is searched, so that the next position can match from this one.
        mf.insert(v);
        if (len > threshold && v + 1 < mf.size()) {
            auto later = mf.find(v + 1);
            // With a match of 3 at v and one of 5 at v + 1, v goes out as a literal and the longer
            // match is carried over, to be tested against v + 2 in turn.
            if (later.first > len) {
                literal(v);
                ++v;
                next = later;
                continue;
            }
        }
        if (len > threshold) {
            match(v, len, src);
            // Positions inside the match are added as well, so later matches can start there; v
            // itself already was.
            for (uint32_t k = 1; k < len; ++k) mf.insert(v + k);
            v += len;
        } else {
            literal(v);
            ++v;
        }
        if (v < mf.size()) next = mf.find(v);
    }
}

// ---------------------------------------------------------------------------
// LZARI's arithmetic coder, mirroring the decoder's model step for step.

constexpr uint32_t quarter = 0x8000;
constexpr uint32_t half = 0x10000;
constexpr uint32_t three_quarters = 0x18000;
constexpr uint32_t whole = 0x20000;
// Bounds the frequency total. A range of at most 0x20000 times 0x7FFF still fits 32 bits, and
// since the range stays above 0x8000 between symbols, each symbol gets a non-empty part.
constexpr uint32_t max_total = 0x7FFF;
// 256 literal bytes plus the 58 match lengths 3 to 60.
constexpr int symbols = 314;
constexpr int positions = 4096;

class ArithmeticEncoder {
public:
    // Starts with every symbol at frequency 1, so cum_ falls from 314 at index 0 to 0 at index
    // 314. Index 0 is not a symbol: its frequency 0 stops the search in update().
    explicit ArithmeticEncoder(std::vector<uint8_t>& out) : out_(out) {
        cum_[symbols] = 0;
        for (int s = symbols; s >= 1; --s) {
            to_char_[s] = s - 1;
            to_symbol_[s - 1] = s;
            freq_[s] = 1;
            cum_[s - 1] = cum_[s] + 1;
        }
        freq_[0] = 0;
        position_cum_[positions] = 0;
        // Fixed weights that favour near positions: 10000 / 201 = 49 for the nearest, 10000 / 4296
        // = 2 for the farthest.
        for (int i = positions; i >= 1; --i) position_cum_[i - 1] = position_cum_[i] + 10000 / uint32_t(i + 200);
    }

    void encode_char(int c) {
        const int s = to_symbol_[c];
        // Encodes with the model as it stands and updates it afterwards, because a decoder can
        // only update once it knows the symbol.
        narrow(cum_[s - 1], cum_[s], cum_[0]);
        update(s);
    }

    void encode_position(uint32_t p) { narrow(position_cum_[p], position_cum_[p + 1], position_cum_[0]); }

    void finish() {
        // One more pending bit makes the ending 01 or 10, which selects a quarter that lies wholly
        // inside the current interval.
        ++pending_;
        output(low_ < quarter ? 0 : 1);
        if (bit_mask_ != 0x80) out_.push_back(static_cast<uint8_t>(bit_buffer_));
    }

private:
    void narrow(uint32_t top, uint32_t bottom, uint32_t total) {
        const uint32_t range = high_ - low_;
        // high_ is set first, since both lines need the old low_.
        high_ = low_ + range * top / total;
        low_ += range * bottom / total;
        for (;;) {
            if (high_ <= half) {
                output(0);
            } else if (low_ >= half) {
                output(1);
                low_ -= half;
                high_ -= half;
            } else if (low_ >= quarter && high_ <= three_quarters) {
                // The interval straddles the middle, so the next bit is still open; it is counted
                // here and sent later as the opposite of the bit that settles it.
                ++pending_;
                low_ -= quarter;
                high_ -= quarter;
            } else {
                break;
            }
            low_ += low_;
            high_ += high_;
        }
    }

    void update(int s) {
        if (cum_[0] >= max_total) {
            uint32_t c = 0;
            for (int i = symbols; i >= 1; --i) {
                cum_[i] = c;
                // Halving rounds up, so 5 becomes 3 and 1 stays 1; a frequency of 0 would leave a
                // symbol that can't be encoded.
                freq_[i] = (freq_[i] + 1) / 2;
                c += freq_[i];
            }
            cum_[0] = c;
        }
        // Frequencies are kept in falling order. The symbol swaps places with the first one of
        // equal frequency before it grows: raising the last of 4 2 2 2 gives 4 3 2 2.
        int i = s;
        while (freq_[i] == freq_[i - 1]) --i;
        if (i < s) {
            const int ci = to_char_[i], cs = to_char_[s];
            to_char_[i] = cs;
            to_char_[s] = ci;
            to_symbol_[ci] = s;
            to_symbol_[cs] = i;
        }
        // cum_[i] is the sum of the frequencies after i, so only the entries before i grow.
        ++freq_[i];
        while (--i >= 0) ++cum_[i];
    }

    void output(int bit) {
        put_bit(bit);
        // With two bits pending, a 1 goes out as 1 0 0.
        for (; pending_ > 0; --pending_) put_bit(!bit);
    }

    void put_bit(int bit) {
        if (bit) bit_buffer_ |= bit_mask_;
        bit_mask_ >>= 1;
        if (bit_mask_ == 0) {
            out_.push_back(static_cast<uint8_t>(bit_buffer_));
            bit_buffer_ = 0;
            bit_mask_ = 0x80;
        }
    }

    std::vector<uint8_t>& out_;
    uint32_t low_ = 0, high_ = whole;
    uint32_t pending_ = 0;
    uint32_t bit_buffer_ = 0, bit_mask_ = 0x80;
    std::array<uint32_t, symbols + 1> freq_{}, cum_{};
    std::array<int, symbols + 1> to_char_{};
    std::array<int, symbols> to_symbol_{};
    std::array<uint32_t, positions + 1> position_cum_{};
};

}  // namespace

std::vector<uint8_t> lzss_encode(const std::vector<uint8_t>& in) {
    constexpr uint32_t look_ahead = 18;
    constexpr uint32_t pad = ring_size - look_ahead;
    MatchFinder mf(in, pad, look_ahead);
    std::vector<uint8_t> out;
    // Worst case of literals only: one flag byte for every 8 input bytes.
    out.reserve(in.size() + in.size() / 8 + 8);
    size_t flag_at = 0;
    // Starting at 8 makes the first item open a flag byte, and empty input produces no output at
    // all.
    int items = 8;
    auto item = [&](bool literal) {
        if (items == 8) {
            flag_at = out.size();
            out.push_back(0);
            items = 0;
        }
        if (literal) out[flag_at] |= static_cast<uint8_t>(1 << items);
        ++items;
    };
    parse(
        mf, pad,
        [&](uint32_t v) {
            item(true);
            out.push_back(mf.at(v));
        },
        [&](uint32_t, uint32_t len, uint32_t src) {
            item(false);
            const uint32_t position = src & (ring_size - 1);
            out.push_back(static_cast<uint8_t>(position & 0xFF));
            // Position 0x123 with length 5 becomes 23 12: the low 8 bits, then the top 4 bits
            // beside length - 3. Lengths 3 to 18 thus fill the 4 bits exactly.
            out.push_back(static_cast<uint8_t>(((position >> 4) & 0xF0) | (len - threshold - 1)));
        });
    return out;
}

std::vector<uint8_t> lzari_encode(const std::vector<uint8_t>& in) {
    constexpr uint32_t look_ahead = 60;
    constexpr uint32_t pad = ring_size - look_ahead;
    const uint32_t n = static_cast<uint32_t>(in.size());
    // The original size goes first, highest byte first; for empty input these four zero bytes are
    // the whole result.
    std::vector<uint8_t> out = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    if (n == 0) return out;
    MatchFinder mf(in, pad, look_ahead);
    ArithmeticEncoder coder(out);
    parse(
        mf, pad, [&](uint32_t v) { coder.encode_char(mf.at(v)); },
        [&](uint32_t v, uint32_t len, uint32_t src) {
            // Lengths follow the 256 byte values: 3 becomes 256 and 60 becomes 313, the last
            // symbol.
            coder.encode_char(static_cast<int>(255 - threshold + len));
            // Sent as a distance back, less one, so the nearest source is 0, where the weights are
            // largest.
            coder.encode_position(v - src - 1);
        });
    coder.finish();
    return out;
}

std::vector<uint8_t> encode_entry(uint16_t method, const std::vector<uint8_t>& in) {
    switch (method) {
        case method_lzss: return lzss_encode(in);
        case method_lzari: return lzari_encode(in);
        // Any other method number returns the data unchanged, so callers have to reject unknown
        // ones.
        default: return in;
    }
}

bool decodes_to(uint16_t method, const std::vector<uint8_t>& stored, const std::vector<uint8_t>& original) {
    if (method == method_stored) return stored == original;
    const uint32_t size = static_cast<uint32_t>(original.size());
    // The extra byte keeps the buffer non-empty when the original is empty.
    std::vector<uint8_t> out(size + 1);
    if (method == method_lzss)
        lzss_unpack(stored.data(), out.data(), static_cast<uint32_t>(stored.size()), size);
    else if (method == method_lzari)
        lzari_unpack(stored.data(), out.data(), static_cast<uint32_t>(stored.size()), size);
    else
        return false;
    // The length is compared as well as the bytes, so output that stops early fails even if the
    // zeros left in the buffer happen to match.
    return lz_fault == LzFault::none && lz_output_pos == size && std::equal(original.begin(), original.end(), out.begin());
}
