// A small writer of FastTracker 2 Extended Modules (XM, file version 0x0104).
//
// The caller fills an xm::Module in memory (order list, patterns, instruments
// with their samples) and write_module() lays it out the way XM readers expect:
//
//   module header   "Extended Module: ", name, 0x1A, tracker name, version,
//                   header size 276, song length, restart position, channels,
//                   patterns, instruments, flags, speed, BPM, 256 orders
//   each pattern    9-byte header (length, packing 0, rows, packed size) and
//                   the packed cells, row by row, channel by channel
//   each instrument 263-byte header (name, key map, envelopes, auto-vibrato,
//                   fadeout), then its 40-byte sample headers, then the
//                   samples' data, delta-coded, 8 or 16 bits
//
// All multi-byte fields are little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace xm {

// Pattern note values: 1 is C-0, 49 is C-4, 96 is B-7; 97 releases the note.
inline constexpr uint8_t no_note = 0;
inline constexpr uint8_t note_c4 = 49;
inline constexpr uint8_t key_off = 97;

// Volume column values: 0x10 + v sets the volume v (0..64); 0 leaves it alone.
inline constexpr uint8_t set_volume(int v) { return static_cast<uint8_t>(0x10 + (v < 0 ? 0 : v > 64 ? 64 : v)); }

// Effect numbers of the effect column (the hexadecimal digit or letter of the
// tracker's display: 0 arpeggio ... 0xF speed/BPM, 0x10 = G global volume).
enum Effect : uint8_t {
    fx_arpeggio = 0x0,
    fx_porta_up = 0x1,
    fx_porta_down = 0x2,
    fx_tone_porta = 0x3,
    fx_vibrato = 0x4,
    fx_set_panning = 0x8,
    fx_volume_slide = 0xA,
    fx_position_jump = 0xB,
    fx_set_volume = 0xC,
    fx_pattern_break = 0xD,
    fx_set_speed = 0xF,
    fx_global_volume = 0x10,
};

struct Cell {
    uint8_t note = 0;
    uint8_t instrument = 0;  // 1-based; 0 = none
    uint8_t volume = 0;      // volume column byte
    uint8_t effect = 0;
    uint8_t param = 0;

    bool empty() const { return note == 0 && instrument == 0 && volume == 0 && effect == 0 && param == 0; }
};

struct Pattern {
    int rows = 64;            // 1..256
    std::vector<Cell> cells;  // rows * channels, row-major; shorter means the rest is empty
};

struct EnvelopePoint {
    uint16_t tick = 0;   // position in ticks from the note's start; first point at 0, increasing
    uint16_t value = 0;  // 0..64 (panning: 32 is the centre)
};

struct Envelope {
    std::vector<EnvelopePoint> points;  // up to 12; empty = envelope off
    int sustain = -1;                   // point index held until key-off, -1 none
    int loop_start = -1;                // loop between two point indices, -1 none
    int loop_end = -1;
};

enum class Loop : uint8_t { none = 0, forward = 1, ping_pong = 2 };

struct Sample {
    std::string name;              // up to 22 characters
    std::vector<int16_t> data;     // full 16-bit range; 8-bit samples keep the top byte
    bool sixteen_bit = true;
    Loop loop = Loop::none;
    uint32_t loop_start = 0;       // in sample frames
    uint32_t loop_length = 0;      // in sample frames
    uint8_t volume = 64;           // 0..64
    int8_t finetune = 0;           // 1/128 semitone
    uint8_t panning = 128;         // 0 left .. 255 right
    int8_t relative_note = 0;      // semitones; 0 plays C-4 at 8363 Hz
};

struct Instrument {
    std::string name;                     // up to 22 characters
    std::vector<Sample> samples;          // up to 16
    std::array<uint8_t, 96> key_map{};    // sample index for each note C-0..B-7
    Envelope volume_envelope;
    Envelope panning_envelope;
    uint8_t vibrato_type = 0;             // 0 sine, 1 square, 2 ramp down, 3 ramp up
    uint8_t vibrato_sweep = 0;            // ticks until full depth
    uint8_t vibrato_depth = 0;            // 0..15
    uint8_t vibrato_rate = 0;             // 0..63
    uint16_t fadeout = 0;                 // volume fadeout after key-off, 0..4095
};

struct Module {
    std::string name;                          // up to 20 characters
    std::string tracker = "quorbin xm writer";  // up to 20 characters
    int channels = 8;                          // 1..32
    int restart_position = 0;                  // order index the song loops back to
    bool linear_frequencies = true;
    int speed = 6;                             // ticks per row
    int bpm = 125;                             // tick rate: 2.5 / bpm seconds per tick
    std::vector<uint8_t> orders;               // 1..256 pattern indices
    std::vector<Pattern> patterns;             // up to 256
    std::vector<Instrument> instruments;       // up to 128
};

// Returns an empty string when the module can be written, otherwise what is
// wrong with it (a field out of its range, an order naming a missing pattern,
// a loop outside its sample, ...).
std::string check_module(const Module& module);

// The module as an XM file; empty when check_module() finds a fault.
std::vector<uint8_t> write_module(const Module& module);

}  // namespace xm
