/*
 * Turns a module held in memory into the bytes of an XM file in one forward pass. write_module
 * first calls check_module and stops if it reports anything; the pattern and instrument writers
 * then narrow values to bytes without testing them again. They append to one shared ByteWriter, so
 * the order of the calls is the layout of the file. A pattern's packed size comes before its
 * cells, so the cells are first packed into a buffer of their own.
 */
#include "issue/gen/xm_writer.h"

#include <cmath>

namespace xm {
namespace {

// The size field itself (4), eight 16-bit fields (16) and 256 orders: 4 + 16 + 256 = 276.
constexpr uint32_t module_header_size = 276;      // from the header-size field to the end of the order table
constexpr uint32_t pattern_header_size = 9;
constexpr uint32_t instrument_header_size = 263;  // with samples; FT2 pads the header to this size
// Size field 4, name 22, type 1 and sample count 2 make 29.
constexpr uint32_t bare_instrument_header_size = 29;
constexpr uint32_t sample_header_size = 40;

class ByteWriter {
public:
    // Keeps the low 8 bits of v, which the wrapping sample deltas rely on.
    void u8(int v) { bytes_.push_back(static_cast<uint8_t>(v)); }
    // Low byte first: 0x0104 is written as 04 01.
    void u16(uint32_t v) {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    // A fixed-width text field: the text cut to the width, padded with zero bytes.
    void text(const std::string& s, size_t width, char pad = '\0') {
        for (size_t i = 0; i < width; ++i) u8(i < s.size() ? static_cast<uint8_t>(s[i]) : static_cast<uint8_t>(pad));
    }
    void zeros(size_t n) { bytes_.insert(bytes_.end(), n, 0); }
    void append(const std::vector<uint8_t>& more) { bytes_.insert(bytes_.end(), more.begin(), more.end()); }
    size_t size() const { return bytes_.size(); }
    std::vector<uint8_t>& bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// One cell in XM's packed form: a byte with the top bit set and one bit for each
// field that follows (note, instrument, volume, effect, parameter), or the five
// bytes as they are when all are present, which is shorter.
void pack_cell(ByteWriter& out, const Cell& c) {
    // A C-4 (49) with instrument 1 and nothing else gives mask 0x03 and the bytes 83 31 01; an
    // empty cell is the single byte 80. Arpeggio is effect 0, so only its parameter is written and
    // the effect is left out as zero.
    uint8_t mask = 0;
    if (c.note) mask |= 0x01;
    if (c.instrument) mask |= 0x02;
    if (c.volume) mask |= 0x04;
    if (c.effect) mask |= 0x08;
    if (c.param) mask |= 0x10;
    // The first byte here is the note. It is at most 97, so its top bit is clear and a reader
    // can't take it for a mask byte.
    if (mask == 0x1F) {
        out.u8(c.note);
        out.u8(c.instrument);
        out.u8(c.volume);
        out.u8(c.effect);
        out.u8(c.param);
        return;
    }
    out.u8(0x80 | mask);
    if (mask & 0x01) out.u8(c.note);
    if (mask & 0x02) out.u8(c.instrument);
    if (mask & 0x04) out.u8(c.volume);
    if (mask & 0x08) out.u8(c.effect);
    if (mask & 0x10) out.u8(c.param);
}

void write_pattern(ByteWriter& out, const Pattern& p, int channels) {
    ByteWriter packed;
    const Cell empty{};
    for (int row = 0; row < p.rows; ++row) {
        for (int ch = 0; ch < channels; ++ch) {
            // A pattern may hold fewer cells than rows * channels; positions past its end are
            // packed as empty cells, so the reader still gets the full grid.
            const size_t i = static_cast<size_t>(row) * channels + ch;
            pack_cell(packed, i < p.cells.size() ? p.cells[i] : empty);
        }
    }
    out.u32(pattern_header_size);
    out.u8(0);  // packing type
    out.u16(static_cast<uint32_t>(p.rows));
    // The largest pattern, 256 rows of 32 channels at 5 bytes a cell, packs to 40960 bytes, which
    // still fits 16 bits.
    out.u16(static_cast<uint32_t>(packed.size()));
    out.append(packed.bytes());
}

// Bit 0 turns the envelope on, bit 1 the sustain point, bit 2 the loop. Without points the result
// is 0, whatever the indices say.
uint8_t envelope_flags(const Envelope& e) {
    if (e.points.empty()) return 0;
    uint8_t flags = 0x01;
    if (e.sustain >= 0) flags |= 0x02;
    if (e.loop_start >= 0) flags |= 0x04;
    return flags;
}

// Always fills 12 slots of 4 bytes, since the header has a fixed layout; the number of points in
// use is written separately.
void write_envelope_points(ByteWriter& out, const Envelope& e) {
    for (size_t i = 0; i < 12; ++i) {
        if (i < e.points.size()) {
            out.u16(e.points[i].tick);
            out.u16(e.points[i].value);
        } else {
            out.u32(0);
        }
    }
}

int byte_width(const Sample& s) { return s.sixteen_bit ? 2 : 1; }

// Sample data as XM stores it: each value minus the one before it, in 8 or 16
// bits, wrapping around.
void write_sample_data(ByteWriter& out, const Sample& s) {
    if (s.sixteen_bit) {
        int16_t prev = 0;
        for (int16_t v : s.data) {
            // The difference is taken as int and cut to 16 bits. A jump from -32768 to 32767 is
            // 65535, stored as FFFF; a reader adding it with wrap-around lands on 32767 again.
            out.u16(static_cast<uint16_t>(v - prev));
            prev = v;
        }
    } else {
        int8_t prev = 0;
        for (int16_t v : s.data) {
            // The nearest 8-bit value, kept inside -128..127.
            const int rounded = static_cast<int>(std::lround(v / 256.0));
            // 32767 / 256 rounds to 128, one more than int8_t holds, so it is limited to 127.
            const auto b = static_cast<int8_t>(rounded > 127 ? 127 : rounded < -128 ? -128 : rounded);
            out.u8(static_cast<uint8_t>(b - prev));
            // Remembers the rounded value, not the source value, so rounding errors don't add up
            // along the sample.
            prev = b;
        }
    }
}

void write_instrument(ByteWriter& out, const Instrument& ins) {
    const size_t start = out.size();
    out.u32(ins.samples.empty() ? bare_instrument_header_size : instrument_header_size);
    out.text(ins.name, 22);
    out.u8(0);  // instrument type
    out.u16(static_cast<uint32_t>(ins.samples.size()));
    // Without samples the header ends here at 29 bytes, and key map, envelopes and vibrato are not
    // stored.
    if (ins.samples.empty()) return;

    out.u32(sample_header_size);
    for (uint8_t k : ins.key_map) out.u8(k);
    write_envelope_points(out, ins.volume_envelope);
    write_envelope_points(out, ins.panning_envelope);
    out.u8(static_cast<int>(ins.volume_envelope.points.size()));
    out.u8(static_cast<int>(ins.panning_envelope.points.size()));
    for (const Envelope* e : {&ins.volume_envelope, &ins.panning_envelope}) {
        // An unset index (-1) is written as 0; the flag bytes below tell whether it counts.
        out.u8(e->sustain >= 0 ? e->sustain : 0);
        out.u8(e->loop_start >= 0 ? e->loop_start : 0);
        out.u8(e->loop_end >= 0 ? e->loop_end : 0);
    }
    out.u8(envelope_flags(ins.volume_envelope));
    out.u8(envelope_flags(ins.panning_envelope));
    out.u8(ins.vibrato_type);
    out.u8(ins.vibrato_sweep);
    out.u8(ins.vibrato_depth);
    out.u8(ins.vibrato_rate);
    out.u16(ins.fadeout);
    // The fields so far take 241 bytes, so 22 zeros follow. A field added above shrinks this
    // padding by itself, but going past 263 would make the unsigned count wrap.
    out.zeros(instrument_header_size - (out.size() - start));  // reserved

    // The headers of all samples come first and their data follows in the same order, hence two
    // loops.
    for (const Sample& s : ins.samples) {
        const uint32_t w = static_cast<uint32_t>(byte_width(s));
        const bool looped = s.loop != Loop::none;
        // Lengths and loop points are held in frames but stored in bytes: 1000 frames of 16 bits
        // are written as 2000.
        out.u32(static_cast<uint32_t>(s.data.size()) * w);
        out.u32(looped ? s.loop_start * w : 0);
        out.u32(looped ? s.loop_length * w : 0);
        out.u8(s.volume);
        out.u8(static_cast<uint8_t>(s.finetune));
        // The loop kind sits in the low bits and 0x10 marks 16-bit data, so a 16-bit forward loop
        // gives 0x11.
        out.u8(static_cast<uint8_t>(s.loop) | (s.sixteen_bit ? 0x10 : 0));
        out.u8(s.panning);
        out.u8(static_cast<uint8_t>(s.relative_note));
        out.u8(0);  // plain delta coding
        out.text(s.name, 22);
    }
    for (const Sample& s : ins.samples) write_sample_data(out, s);
}

// Puts the reason in `why` on failure and leaves it alone on success. An envelope with no points
// passes only if no sustain or loop index is set.
bool envelope_ok(const Envelope& e, std::string& why, const std::string& what) {
    if (e.points.size() > 12) {
        why = what + ": more than 12 points";
        return false;
    }
    for (size_t i = 0; i < e.points.size(); ++i) {
        if (e.points[i].value > 64) {
            why = what + ": value above 64";
            return false;
        }
        if (i == 0 ? e.points[0].tick != 0 : e.points[i].tick <= e.points[i - 1].tick) {
            why = what + ": ticks must start at 0 and increase";
            return false;
        }
    }
    const int n = static_cast<int>(e.points.size());
    // A loop needs both ends or neither. An unset sustain of -1 passes, as it is below any point
    // count.
    if (e.sustain >= n || (e.loop_start >= 0) != (e.loop_end >= 0) || e.loop_start >= n || e.loop_end >= n ||
        e.loop_start > e.loop_end) {
        why = what + ": sustain or loop point outside the envelope";
        return false;
    }
    return true;
}

}  // namespace

// Reports the first fault found. The writers depend on these limits to keep values inside their
// field widths, so widening one means looking at the field it is written to.
std::string check_module(const Module& m) {
    if (m.channels < 1 || m.channels > 32) return "channels must be 1..32";
    if (m.orders.empty() || m.orders.size() > 256) return "the order list needs 1..256 entries";
    if (m.restart_position < 0 || m.restart_position >= static_cast<int>(m.orders.size()))
        return "restart position outside the order list";
    if (m.patterns.empty() || m.patterns.size() > 256) return "a module needs 1..256 patterns";
    if (m.instruments.size() > 128) return "more than 128 instruments";
    if (m.speed < 1 || m.speed > 31) return "speed must be 1..31";
    if (m.bpm < 32 || m.bpm > 255) return "BPM must be 32..255";
    for (uint8_t o : m.orders)
        if (o >= m.patterns.size()) return "an order names a missing pattern";
    for (size_t i = 0; i < m.patterns.size(); ++i) {
        const Pattern& p = m.patterns[i];
        const std::string what = "pattern " + std::to_string(i);
        if (p.rows < 1 || p.rows > 256) return what + ": rows must be 1..256";
        if (p.cells.size() > static_cast<size_t>(p.rows) * m.channels) return what + ": more cells than rows*channels";
        for (const Cell& c : p.cells) {
            if (c.note > key_off) return what + ": note above 97";
            // Cells count instruments from 1, so a number equal to the instrument count is the
            // last valid one, and 0 means none.
            if (c.instrument > m.instruments.size()) return what + ": names a missing instrument";
        }
    }
    for (size_t i = 0; i < m.instruments.size(); ++i) {
        const Instrument& ins = m.instruments[i];
        const std::string what = "instrument " + std::to_string(i + 1);
        if (ins.samples.size() > 16) return what + ": more than 16 samples";
        // The key map is ignored for an instrument without samples, because it isn't written then.
        for (uint8_t k : ins.key_map)
            if (!ins.samples.empty() && k >= ins.samples.size()) return what + ": key map names a missing sample";
        std::string why;
        if (!envelope_ok(ins.volume_envelope, why, what + " volume envelope")) return why;
        if (!envelope_ok(ins.panning_envelope, why, what + " panning envelope")) return why;
        if (ins.vibrato_type > 3 || ins.vibrato_depth > 15 || ins.vibrato_rate > 63)
            return what + ": auto-vibrato out of range";
        if (ins.fadeout > 4095) return what + ": fadeout above 4095";
        for (const Sample& s : ins.samples) {
            if (s.volume > 64) return what + ": sample volume above 64";
            // Adding in 64 bits keeps the sum from wrapping: start 0xFFFFFFF0 plus length 0x20
            // would be 0x10 in 32 bits and seem to fit.
            if (s.loop != Loop::none &&
                (s.loop_length == 0 || s.loop_start + static_cast<uint64_t>(s.loop_length) > s.data.size()))
                return what + ": sample loop outside the sample";
        }
    }
    return {};
}

std::vector<uint8_t> write_module(const Module& m) {
    if (!check_module(m).empty()) return {};
    ByteWriter out;
    out.text("Extended Module: ", 17);
    out.text(m.name, 20);
    out.u8(0x1A);
    out.text(m.tracker, 20, ' ');
    out.u16(0x0104);
    // Counted from this field on, so the 60 bytes before it are not included and the first pattern
    // starts at byte 336.
    out.u32(module_header_size);
    out.u16(static_cast<uint32_t>(m.orders.size()));
    out.u16(static_cast<uint32_t>(m.restart_position));
    out.u16(static_cast<uint32_t>(m.channels));
    out.u16(static_cast<uint32_t>(m.patterns.size()));
    out.u16(static_cast<uint32_t>(m.instruments.size()));
    out.u16(m.linear_frequencies ? 1 : 0);
    out.u16(static_cast<uint32_t>(m.speed));
    out.u16(static_cast<uint32_t>(m.bpm));
    for (size_t i = 0; i < 256; ++i) out.u8(i < m.orders.size() ? m.orders[i] : 0);

    for (const Pattern& p : m.patterns) write_pattern(out, p, m.channels);
    for (const Instrument& ins : m.instruments) write_instrument(out, ins);
    // bytes() returns a reference, so a plain return would copy the whole file; the move hands the
    // buffer over.
    return std::move(out.bytes());
}

}  // namespace xm
