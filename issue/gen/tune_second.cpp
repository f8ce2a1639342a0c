// "Copper Sunrise": the second stand-in tune, in D major at 140 BPM with a
// shuffle (rows of 7 and 5 ticks in turn, about 0.107 s a row on average,
// 16 rows a bar): where the first tune broods in A minor, this one is the
// morning after, a funky saw lead over octave bass, chord stabs and claps.
//
// Every order is its own pattern. The lead is written with its articulation:
// accents from where a note falls in the bar, a delayed vibrato and a slow
// fade on long notes, scoops from the scale step below (^), bends up a step
// and back (*), falls (\) and rises (/) out of a note's end, tone-portamento
// slides (~).
//
// Orders (4 bars each):
//   0  intro: strings swell, the chip arpeggio and the hats come in     D Bm G A
//   1  intro: the bass walks in, kick on the beat, claps, a tom run     D Bm G A
//   2  theme A (the song loops back here)                               D A Bm G
//   3  theme A answer, snare fill                                       D A G A
//   4  second theme, low, chord stabs in 3-3-2                          Bm G D A
//   5  second theme answer, tom fill                                    Em F#m G A
//   6  theme A with a second voice, sixteenth arpeggio                  D A Bm G
//   7  theme A answer rising into the hook, snare roll                  D A G A
//   8  hook: four on the floor, off-beat stabs, disco octaves           G A F#m Bm
//   9  hook answer                                                      G A D A
//   10 hook with its second voice over strings, sixteenth arpeggio      G A F#m Bm
//   11 hook answer, down to the bridge                                  G A Em A
//   12 bridge: half time, strings, long notes                           Bm G Em F#m
//   13 bridge: climbing, the kick doubles, a swell                      G A F#m Bm
//   14 solo: a pulse lead in runs and bends over funk stabs             D A Bm G
//   15 solo                                                             D A G A
//   16 solo, higher                                                     Bm G D A
//   17 solo, top of it, tom fill                                        Em F#m G A
//   18 breakdown: the chip plays the hook, hats and a kick on one       G A F#m Bm
//   19 build: the kick climbs, a roll, a swell                          G A Bm A
//   20 hook again, with pick-ups and open hats                          G A F#m Bm
//   21 hook answer again, higher, over strings, funk fill               G A D A
//   22 theme A, last time round: stabs, funk drums, the chip above      D A Bm G
//   23 theme A answer, fill and swell back into order 2                 D A G A
#include <algorithm>
#include <string>

#include "issue/gen/tune_compose.h"
#include "issue/gen/tune_songs.h"
#include "issue/gen/tune_synth.h"

namespace {

using tune::ChordSpan;
using tune::NoteEvent;
using tune::Timeline;

// `swells` carries the rising cymbals, and in its effect column the shuffle.
enum Channel { lead, echo, arp, pad_a, pad_b, pad_c, bass, kick, snare, hats, perc, second, claps, swells, channel_count };

enum Instrument {
    i_lead = 1, i_chip, i_pad, i_bass, i_kick, i_clap, i_snare, i_hat, i_open_hat, i_crash, i_tom, i_swell,
    i_stab, i_solo
};

constexpr int bar = 16;
constexpr int section_rows = 4 * bar;
constexpr double drum_rate = 8363.0 * 4;
constexpr double cymbal_rate = 22050.0;

const int pad_low = tune::note("A-3");   // strings voiced in A-3 .. G#4
const int stab_low = tune::note("D-4");  // stabs a little higher, D-4 .. C#5
const int arp_low = tune::note("A-4");
const int bass_low = tune::note("E-2");
const std::vector<int> pad_channels = {pad_a, pad_b, pad_c};
const int d_major[] = {2, 4, 6, 7, 9, 11, 1};

std::vector<xm::Instrument> instruments() {
    using tune::envelope;
    using tune::instrument;
    std::vector<xm::Instrument> v;

    // The vibrato is played (effect 4xy on long notes), not built into the instrument.
    xm::Sample saw = synth::cycle_sample(synth::Wave::saw, tune::note("C-5"), 64, {20, 5.0});
    saw.panning = 0x58;
    v.push_back(instrument("saw lead", saw, envelope({{0, 0}, {2, 64}, {12, 52}, {30, 46}, {44, 0}}, 3), 1024));

    xm::Sample chip = synth::pwm_sample(tune::note("C-5"), 64, 64, 0.12, 0.25, {18, 7.0});
    chip.panning = 0x28;
    v.push_back(instrument("chip pulse", chip, envelope({{0, 64}, {6, 44}, {20, 34}, {28, 0}}, 2), 2048));

    v.push_back(instrument("strings", synth::ensemble_sample(tune::note("C-4"), 96, 128, {22, 4.0}),
                           envelope({{0, 0}, {20, 64}, {50, 54}, {90, 0}}, 2), 256));
    v.push_back(instrument(
        "octave bass", synth::pluck_sample(synth::Wave::square, tune::note("C-2"), 512, {50, 14.0}, {15, 3.0}, 0.07),
        envelope({{0, 64}, {8, 50}, {30, 40}, {34, 0}}, 2), 2048));

    synth::KickParams kp;
    kp.start_hz = 170;
    kp.end_hz = 50;
    kp.sweep_s = 0.03;
    kp.decay_s = 0.2;
    kp.click = 0.35;
    kp.length_s = 0.35;
    v.push_back(instrument("kick", synth::kick_sample(kp, drum_rate)));
    v.push_back(instrument("clap", synth::clap_sample(drum_rate)));
    synth::SnareParams sp;
    sp.body_hz = 200;
    sp.body_decay_s = 0.05;
    sp.noise_hz = 2500;
    sp.noise_decay_s = 0.13;
    sp.body_mix = 0.5;
    sp.length_s = 0.32;
    v.push_back(instrument("snare", synth::snare_sample(sp, drum_rate)));
    xm::Sample hat = synth::hat_sample(0.025, 0.08, drum_rate, 3);
    hat.panning = 0xD0;
    v.push_back(instrument("closed hat", hat));
    xm::Sample open_hat = synth::hat_sample(0.12, 0.4, drum_rate, 4);
    open_hat.panning = 0xD0;
    v.push_back(instrument("open hat", open_hat));
    xm::Sample crash = synth::crash_sample(1.2, cymbal_rate);
    crash.panning = 0x48;
    v.push_back(instrument("crash", crash));
    xm::Sample tom = synth::tom_sample(180, 90, drum_rate);
    tom.panning = 0x58;
    v.push_back(instrument("tom", tom));
    xm::Sample swell = synth::swell_sample(0.86, cymbal_rate);
    swell.panning = 0xB0;
    v.push_back(instrument("swell", swell));

    // A short bright chord stab: no sustain point, it has died away within half a second.
    v.push_back(instrument(
        "stab", synth::pluck_sample(synth::Wave::saw, tune::note("C-5"), 64, {24, 10.0}, {10, 2.5}, 0.1),
        envelope({{0, 64}, {3, 44}, {12, 22}, {26, 0}})));
    xm::Sample solo = synth::pwm_sample(tune::note("C-5"), 64, 96, 0.1, 0.42, {24, 9.0});
    solo.panning = 0x60;
    v.push_back(instrument("solo pulse", solo, envelope({{0, 0}, {1, 64}, {8, 54}, {30, 48}, {46, 0}}, 3), 1024));
    return v;
}

// ---- The lines --------------------------------------------------------------
// Theme A and its answers (D A Bm G / D A G A).
constexpr const char* theme_a1 =
    "F#5:2 A5:2 r:1 A5:1 A5:2 B5:2 A5:2 F#5:2 D5:2  E5:3 C#5:3 E5:2 ^A5:6 r:2  "
    "F#5:2 D5:2 r:1 D5:1 D5:2 F#5:2 B5:2 A5:2 F#5:2  G5:3 F#5:3 E5:2 D5:8\\";
constexpr const char* theme_a2 =
    "F#5:2 A5:2 r:1 A5:1 A5:2 B5:2 A5:2 F#5:2 D5:2  E5:3 C#5:3 E5:2 A5:4 G5:2 F#5:2  "
    "G5:2 B5:2 r:1 B5:1 B5:2 D6:4 B5:4  ^A5:6 G5:2 F#5:2 E5:2 C#5:3 r:1";
constexpr const char* theme_a1_again =
    "F#5:2 A5:2 r:1 A5:1 A5:2 B5:2 A5:2 F#5:1 E5:1 D5:2  E5:3 C#5:3 E5:2 ^A5:6 B5:1 C#6:1  "
    "D6:2 B5:2 r:1 A5:1 F#5:2 D5:2 F#5:2 B5:2 A5:2  G5:3 F#5:3 E5:2 ~F#5:4 E5:2 D5:2";
constexpr const char* theme_a2_rising =
    "F#5:2 A5:2 r:1 A5:1 A5:2 B5:2 A5:2 F#5:2 D5:2  E5:3 C#5:3 E5:2 A5:4 B5:2 C#6:2  "
    "D6:3 B5:3 G5:2 B5:2 D6:2 E6:4  ^C#6:8 B5:2 A5:2 E5:2 r:2";
constexpr const char* theme_a1_last =
    "F#5:2 A5:2 r:1 A5:1 A5:1 B5:1 D6:2 A5:2 F#5:2 D5:2  E5:3 C#5:3 E5:2 *A5:6 C#6:1 D6:1  "
    "E6:2 D6:2 r:1 B5:1 F#5:2 D5:2 F#5:2 B5:2 D6:2  G5:3 F#5:3 E5:2 D5:2 E5:2 ~F#5:4";
constexpr const char* theme_a2_last =
    "F#5:2 A5:2 r:1 A5:1 A5:2 B5:2 A5:2 F#5:1 E5:1 D5:2  E5:3 C#5:3 E5:2 A5:4 G5:2 F#5:2  "
    "G5:2 B5:2 r:1 B5:1 B5:2 D6:4 B5:2 D6:2  ^E6:6 D6:2 C#6:2 A5:2 E5:3 r:1";

// The second theme, an octave down and in B minor's colours (Bm G D A / Em F#m G A).
constexpr const char* second_b1 =
    "r:2 F#4:2 B4:2 C#5:2 ~D5:6 C#5:2  B4:2 G4:2 r:1 G4:1 B4:2 D5:6\\ r:2  "
    "r:2 A4:2 D5:2 E5:2 ~F#5:6 E5:2  C#5:3 A4:3 E4:2 A4:6 r:2";
constexpr const char* second_b2 =
    "r:2 E5:2 G5:2 B5:2 ~A5:4 G5:2 E5:2  F#5:3 C#5:3 A4:2 C#5:6/ r:2  "
    "D5:2 B4:2 r:1 D5:1 G5:2 F#5:2 E5:2 D5:2 B4:2  C#5:3 E5:3 A5:2 ~B5:4 A5:2 r:2";

// The hook: a syncopated riff in 3-3-2 (G A F#m Bm / G A D A / G A Em A).
constexpr const char* hook_g = "B5:3 G5:3 D5:2 E5:2 G5:1 r:1 B5:2 G5:2  ";
constexpr const char* hook_a = "C#6:3 A5:3 E5:2 F#5:2 A5:1 r:1 C#6:2 A5:2  ";
const std::string hook_1 = std::string(hook_g) + hook_a + "A5:3 F#5:3 C#5:2 E5:2 F#5:1 r:1 A5:2 F#5:2  " +
                           "B5:3 F#5:3 D5:2 ~F#5:6 E5:2";
const std::string hook_2 = std::string(hook_g) + hook_a + "A5:3 F#5:3 D5:2 E5:2 F#5:1 r:1 A5:2 B5:2  " +
                           "A5:3 B5:3 C#6:2 ^E6:6 r:2";
const std::string hook_3 = std::string(hook_g) + hook_a + "A5:3 F#5:3 C#5:2 E5:2 F#5:1 r:1 A5:2 F#5:2  " +
                           "B5:3 F#5:3 D5:2 F#5:2 A5:2 B5:2 D6:2";
const std::string hook_4 = std::string(hook_g) + hook_a + "G5:3 E5:3 B4:2 D5:2 E5:1 r:1 G5:2 B5:2  " +
                           "A5:3 G5:3 E5:2 ~C#5:6 r:2";

// The hook come back, with pick-ups and higher ends (G A F#m Bm / G A D A).
constexpr const char* hook_5 =
    "B5:3 G5:3 D5:2 E5:1 F#5:1 G5:1 r:1 B5:2 D6:2  C#6:3 A5:3 E5:2 F#5:1 G5:1 A5:1 r:1 C#6:2 E6:2  "
    "*C#6:6 A5:2 F#5:2 A5:2 C#6:2 E6:2  D6:3 B5:3 F#5:2 ~B5:6 r:2";
constexpr const char* hook_6 =
    "D6:3 B5:3 G5:2 B5:1 r:1 D6:2 E6:2 D6:2  C#6:3 A5:3 E5:2 A5:1 r:1 C#6:2 E6:2 C#6:2  "
    "D6:3 A5:3 F#5:2 A5:2 B5:1 r:1 D6:2 F#6:2  *E6:8 C#6:2 A5:2 E5:2 C#5:2";

// The bridge, long notes in half time (Bm G Em F#m / G A F#m Bm).
constexpr const char* bridge_1 = "F#5:10 E5:2 D5:2 C#5:2  ~D5:10 B4:2 D5:2 E5:2  G5:6 F#5:2 E5:4 B5:4  ~A5:12 r:4";
constexpr const char* bridge_2 = "*B5:6 A5:2 G5:4 D5:4  C#5:6 E5:2 *A5:8  ~C#6:8 B5:4 A5:4  ~B5:8 r:8";

// The solo, four sections of runs and bends.
constexpr const char* solo_1 =
    "r:2 A5:1 B5:1 D6:1 B5:1 A5:1 F#5:1 *A5:6 F#5:2  E5:1 F#5:1 A5:1 C#6:1 E6:4\\ C#6:2 B5:2 A5:2 E5:2  "
    "F#5:2 B5:2 D6:1 C#6:1 B5:1 A5:1 ~B5:6 r:2  G5:1 A5:1 B5:1 D6:1 G6:3 F#6:1 E6:1 D6:1 B5:2 G5:2 A5:2";
constexpr const char* solo_2 =
    "D6:3 A5:3 F#5:2 A5:1 B5:1 D6:1 E6:1 F#6:4/  E6:2 C#6:1 A5:1 E5:2 A5:2 C#6:4 B5:2 A5:2  "
    "B5:1 D6:1 G6:1 D6:1 B5:1 G5:1 D5:1 G5:1 B5:3 A5:1 G5:2 F#5:2  E5:3 A5:3 C#6:2 ^E6:6\\ r:2";
constexpr const char* solo_3 =
    "*F#6:8 E6:2 D6:2 B5:2 D6:2  ~E6:6 D6:2 B5:2 G5:2 B5:2 D6:2  "
    "A5:1 D6:1 F#6:1 A6:1 F#6:1 D6:1 A5:1 D6:1 ~F#6:6 E6:2  E6:1 C#6:1 A5:1 E5:1 A5:1 C#6:1 E6:1 F#6:1 ^E6:6 r:2";
constexpr const char* solo_4 =
    "E5:1 G5:1 B5:1 E6:1 G6:3 E6:1 ~F#6:6 E6:2  C#6:1 F#6:1 A6:1 F#6:1 C#6:1 A5:1 F#5:1 A5:1 *C#6:6 r:2  "
    "D6:2 B5:1 G5:1 D6:2 B5:1 G5:1 E6:2 D6:1 B5:1 G6:4  ^A6:8\\ E6:2 C#6:2 A5:2 E5:2";

// The chip's tunes: the intro's call, the breakdown's hook and the build's broken chords.
constexpr const char* chip_intro = "r:32 A5:2 F#5:2 D5:2 B4:2 D5:4 G5:4  A5:2 E5:2 C#5:2 A4:2 C#5:2 E5:2 A5:4";
constexpr const char* chip_build =
    "B5:2 D6:2 B5:2 G5:2 D5:4 G5:4  C#6:2 E6:2 C#6:2 A5:2 E5:4 A5:4  "
    "B5:2 D6:2 B5:2 F#5:2 D5:4 F#5:4  C#6:2 E6:2 C#6:2 A5:2 E5:4 r:4";

// ---- Writing a line with its articulation -----------------------------------

// The next note of D major from `note` in `direction` (-1 down, +1 up).
int scale_step(int note, int direction) {
    for (int n = note + direction; n != note + 3 * direction; n += direction)
        if (std::find(std::begin(d_major), std::end(d_major), (n - 1) % 12) != std::end(d_major)) return n;
    return note + direction;
}
int step_below(int note) { return scale_step(note, -1); }
int step_above(int note) { return scale_step(note, +1); }

struct Line {
    std::vector<NoteEvent> notes;
    std::vector<char> marks;  // per note: '^' scoop, '*' bend, '\\' fall, '/' rise, 0 plain
};

// Reads a melody with the marks the plain phrase syntax has not got.
Line line(int start, std::string_view text, int transpose = 0) {
    std::string plain;
    Line l;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        size_t j = i;
        while (j < text.size() && text[j] != ' ') ++j;
        std::string token(text.substr(i, j - i));
        i = j;
        if (token.empty()) continue;
        char mark = 0;
        if (token.front() == '^' || token.front() == '*') mark = token.front(), token.erase(0, 1);
        if (token.back() == '\\' || token.back() == '/') mark = token.back(), token.pop_back();
        l.marks.push_back(mark);
        plain += token + ' ';
    }
    l.notes = tune::phrase(start, plain, transpose);
    return l;
}

// Sets a volume-column command (a slide) on a row inside the timeline.
void volume_command(Timeline& tl, int row, int ch, uint8_t command) {
    if (tl.inside(row, ch)) tl.at(row, ch).volume = command;
}

// Accent from where the note falls: the bar's downbeat, a beat, an off-beat sixteenth.
int accented(int volume, const NoteEvent& e, bool after_rest) {
    int v = volume;
    if (e.row % bar == 0) v += 6;
    else if (e.row % 4 == 0) v += 3;
    else if (e.row % 2 == 1) v -= 6;
    if (e.length == 1) v -= 3;
    if (after_rest) v += 2;
    return std::clamp(v, 8, 64);
}

// Writes the line: notes with accents, slides with tone portamento over two rows,
// scoops from the step below, a delayed vibrato that deepens and a fine fade on
// notes of five rows or more, falls with portamento down over a note's last rows.
void sing(Timeline& tl, int ch, int instrument, const Line& l, int volume, int vibrato_speed = 5) {
    bool sounding = false, after_rest = true;
    for (size_t k = 0; k < l.notes.size(); ++k) {
        const NoteEvent& e = l.notes[k];
        const char mark = k < l.marks.size() ? l.marks[k] : 0;
        if (e.note == 0) {
            if (sounding) tl.key_off(e.row, ch);
            sounding = false;
            after_rest = true;
            continue;
        }
        const int v = accented(volume, e, after_rest);
        if (e.slide && sounding) {
            tl.note(e.row, ch, e.note, 0, v);
            tl.effect(e.row, ch, xm::fx_tone_porta, 0x0C);
            if (e.length > 1) tl.effect(e.row + 1, ch, xm::fx_tone_porta, 0);
        } else if (mark == '^' && e.length >= 3) {
            tl.note(e.row, ch, step_below(e.note), instrument, v - 4);
            tl.note(e.row + 1, ch, e.note, 0, v);
            tl.effect(e.row + 1, ch, xm::fx_tone_porta, 0x20);
        } else {
            tl.note(e.row, ch, e.note, instrument, v);
        }
        sounding = true;
        after_rest = false;
        // A bend goes up to the scale step above and comes back, both by tone
        // portamento, so that it lands on the notes whatever the rows' ticks.
        int still = 3;
        if (mark == '*' && e.length >= 6) {
            for (int r = 1; r <= 4; ++r) {
                if (r % 2) tl.note(e.row + r, ch, r == 1 ? step_above(e.note) : e.note, 0, 0);
                volume_command(tl, e.row + r, ch, 0);  // the volume carries on
                tl.effect(e.row + r, ch, xm::fx_tone_porta, r % 2 ? 0x06 : 0);
            }
            still = 5;
        }
        const bool ends_moving = mark == '\\' || mark == '/';
        const int end_rows = ends_moving ? std::min(3, e.length - 1) : 0;
        if (e.length >= 5) {
            for (int r = still; r < e.length - end_rows; ++r) {
                const int depth = std::min(2 + (r - still) / 2, 5);
                tl.effect(e.row + r, ch, xm::fx_vibrato, static_cast<uint8_t>(vibrato_speed << 4 | depth));
            }
            for (int r = 2; r < e.length; r += 2) volume_command(tl, e.row + r, ch, 0x81);  // fine slide down
        }
        // A fall (portamento down) or a rise (up) out of the note's end, fading.
        for (int r = e.length - end_rows; r < e.length; ++r) {
            tl.effect(e.row + r, ch, mark == '/' ? xm::fx_porta_up : xm::fx_porta_down, 0x0A);
            volume_command(tl, e.row + r, ch, 0x64);  // slide down
        }
    }
}

void sing(Timeline& tl, int ch, int instrument, int start, std::string_view text, int volume, int transpose = 0) {
    sing(tl, ch, instrument, line(start, text, transpose), volume);
}

// A second voice under the line, on chord tones (harmony_below), with the same marks.
void sing_below(Timeline& tl, int ch, int instrument, int start, std::string_view text,
                const std::vector<ChordSpan>& chords, int volume) {
    Line l = line(start, text);
    l.notes = tune::harmony_below(l.notes, chords);
    sing(tl, ch, instrument, l, volume, 4);
}

// ---- The band ---------------------------------------------------------------

// A bass line over chord spans, one character a row, restarting with each chord:
// 'R'/'r' the root loud/soft, 'O'/'o' its octave, '5' the fifth, '3' the third,
// 'w' the scale step below the next chord's root (a walk into it), '/' the
// octave slid up to without a new attack, '-' a release, '.' hold.
void bass_line(Timeline& tl, const std::vector<ChordSpan>& chords, std::string_view pattern, int volume) {
    for (size_t s = 0; s < chords.size(); ++s) {
        const ChordSpan& span = chords[s];
        const int root = tune::root_in(span.chord, bass_low);
        const int next = tune::root_in(chords[(s + 1) % chords.size()].chord, bass_low);
        for (int i = 0; i < span.rows; ++i) {
            const int row = span.row + i;
            const int beat = i % 4 == 0 ? 4 : 0;
            const int loud = std::min(64, volume + beat), soft = volume * 3 / 5;
            switch (pattern[static_cast<size_t>(i) % pattern.size()]) {
            case 'R': tl.note(row, bass, root, i_bass, loud); break;
            case 'r': tl.note(row, bass, root, i_bass, soft); break;
            case 'O': tl.note(row, bass, root + 12, i_bass, loud); break;
            case 'o': tl.note(row, bass, root + 12, i_bass, soft); break;
            case '5': tl.note(row, bass, root + 7, i_bass, soft + 6); break;
            case '3': tl.note(row, bass, root + span.chord.tones[1], i_bass, soft + 4); break;
            case 'w': tl.note(row, bass, step_below(next + (next < root - 4 ? 12 : 0)), i_bass, soft + 4); break;
            case '/':
                tl.note(row, bass, root + 12, 0, loud);
                tl.effect(row, bass, xm::fx_tone_porta, 0x30);
                break;
            case '-': tl.key_off(row, bass); break;
            default: break;
            }
        }
    }
}

// Chord stabs on the pad channels, the rhythm restarting with each chord:
// 'x' a stab, 'o' a softer one, '-' a release, '.' nothing new.
void stabs(Timeline& tl, const std::vector<ChordSpan>& chords, std::string_view rhythm, int volume) {
    for (const ChordSpan& span : chords) {
        const auto v = tune::voicing(span.chord, stab_low);
        for (int i = 0; i < span.rows; ++i) {
            const char c = rhythm[static_cast<size_t>(i) % rhythm.size()];
            for (size_t k = 0; k < pad_channels.size(); ++k) {
                const int row = span.row + i;
                if (c == 'x' || c == 'o')
                    tl.note(row, pad_channels[k], v[k], i_stab, c == 'x' ? volume : volume * 2 / 3);
                else if (c == '-')
                    tl.key_off(row, pad_channels[k]);
            }
        }
    }
}

void strings(Timeline& tl, const std::vector<ChordSpan>& chords, int volume) {
    tune::pads(tl, pad_channels, i_pad, chords, pad_low, volume, false);
}

// How the drums fill a section's last bar.
enum class Fill { none, snare, toms, roll, funk };

struct Drums {
    const char* kick;
    const char* clap;
    const char* ghosts;  // soft snares between the claps
    const char* hats;
    Fill fill;
    bool crash;
};

void fill_bar(Timeline& tl, int at, Fill fill) {
    static const int toms[] = {tune::note("E-4"), tune::note("D-4"), tune::note("C-4"), tune::note("A-3")};
    switch (fill) {
    case Fill::none: break;
    case Fill::snare:
        tune::drums(tl, snare, i_snare, at + 8, 6, "x.oox.", 85);
        tl.note(at + 14, perc, toms[2], i_tom, 52);
        tl.note(at + 15, perc, toms[3], i_tom, 58);
        break;
    case Fill::toms:
        for (int i = 0; i < 4; ++i) tl.note(at + 8 + 2 * i, perc, toms[i], i_tom, 44 + 4 * i);
        tl.note(at + 15, perc, toms[3], i_tom, 40);
        break;
    case Fill::roll:
        for (int i = 0; i < 8; ++i) tl.note(at + 8 + i, snare, xm::note_c4, i_snare, 24 + 5 * i);
        break;
    case Fill::funk:
        tune::drums(tl, snare, i_snare, at, bar, "..g.x.gxg.x.XxXX", 85);
        tl.note(at + 6, perc, toms[0], i_tom, 46);
        tl.note(at + 9, perc, toms[1], i_tom, 50);
        break;
    }
}

// The back beat: a clap with a snare under it.
void backbeat(Timeline& tl, int start, int rows, std::string_view pattern, int percent) {
    tune::drums(tl, claps, i_clap, start, rows, pattern, percent);
    tune::drums(tl, snare, i_snare, start, rows, pattern, percent);
}

void play_drums(Timeline& tl, int start, const Drums& d) {
    const int body = d.fill == Fill::none ? section_rows : section_rows - bar;
    tune::drums(tl, kick, i_kick, start, section_rows, d.kick, 95);
    tune::drums(tl, snare, i_snare, start, body, d.ghosts, 80);
    backbeat(tl, start, body, d.clap, 100);
    if (body < section_rows) tune::drums(tl, claps, i_clap, start + body, bar, d.clap, 100);
    tune::drums(tl, hats, i_hat, start, section_rows, d.hats, 82, i_open_hat);
    fill_bar(tl, start + section_rows - bar, d.fill);
    if (d.crash) tl.note(start, perc, xm::note_c4, i_crash, 44);
}

constexpr const char* kick_a = "X.....X...X..x..";
constexpr const char* kick_b = "X..x..X...X.....";
constexpr const char* kick_four = "X...X...X...X...";
constexpr const char* kick_funk = "X..x..X.x.X...x.";
constexpr const char* clap_back = "....X.......X...";
constexpr const char* ghosts_a = ".......g.......g";
constexpr const char* ghosts_b = "..g....g.g....g.";
constexpr const char* ghosts_funk = ".g.....g..g..g.g";
constexpr const char* hats_a = "xgogxgOgxgogxgOg";
constexpr const char* hats_b = "x.x.x.xOx.x.x.xO";
constexpr const char* hats_disco = "g.O.g.O.g.O.g.O.";
constexpr const char* hats_funk = "xgxgXgxgxgxgXgOg";

constexpr const char* arp_eighths = "x.o.x.o.x.o.x.o.";
constexpr const char* arp_sixteenths = "xooox.oox.ooxooo";

constexpr int lead_volume = 50;
constexpr int solo_volume = 49;
constexpr int second_volume = 30;
constexpr int echo_percent = 52;
constexpr int pad_volume = 27;
constexpr int stab_volume = 34;
constexpr int arp_volume = 24;
constexpr int bass_volume = 40;

// The chords under a section and how they are played.
enum class Comp { strings_arp, strings_arp16, stabs_332, stabs_offbeat, stabs_funk };

void comp(Timeline& tl, const std::vector<ChordSpan>& chords, Comp c) {
    switch (c) {
    case Comp::strings_arp:
        strings(tl, chords, pad_volume);
        tune::arpeggio(tl, arp, i_chip, chords, arp_eighths, arp_low, arp_volume);
        break;
    case Comp::strings_arp16:
        strings(tl, chords, pad_volume);
        tune::arpeggio(tl, arp, i_chip, chords, arp_sixteenths, arp_low, arp_volume - 2);
        break;
    case Comp::stabs_332:
        stabs(tl, chords, "x..x..x...x.o...", stab_volume);
        tune::arpeggio(tl, arp, i_chip, chords, "x...o...x...o.o.", arp_low + 12, arp_volume - 4);
        break;
    case Comp::stabs_offbeat:
        stabs(tl, chords, "..x...x...x...xo", stab_volume);
        tune::arpeggio(tl, arp, i_chip, chords, arp_sixteenths, arp_low, arp_volume - 2);
        break;
    case Comp::stabs_funk:
        stabs(tl, chords, "x.....x.-..x.x..", stab_volume);
        tl.key_off(chords.front().row, arp);
        break;
    }
}

struct Verse {
    const char* chords;
    std::string melody;
    int instrument;  // i_lead or i_solo
    enum { alone, voice_below, chip_above } second_part;
    Comp comp;
    const char* bass;
    Drums drums;
};

void play_verse(Timeline& tl, const Verse& v) {
    const int start = tl.section(section_rows);
    const auto chords = tune::progression(start, bar, v.chords);
    comp(tl, chords, v.comp);
    bass_line(tl, chords, v.bass, bass_volume);
    play_drums(tl, start, v.drums);
    sing(tl, lead, v.instrument, start, v.melody, v.instrument == i_solo ? solo_volume : lead_volume);
    switch (v.second_part) {
    case Verse::alone: tl.key_off(start, second); break;
    case Verse::voice_below: sing_below(tl, second, i_lead, start, v.melody, chords, second_volume); break;
    case Verse::chip_above: sing(tl, second, i_chip, start, v.melody, second_volume - 6, 12); break;
    }
}

}  // namespace

xm::Module second_tune() {
    Timeline tl(channel_count);

    // Intro: strings swell chord by chord under the chip arpeggio, the hats come
    // in, the chip calls; then the bass walks in under a kick on the beat.
    const int intro = tl.section(section_rows);
    const auto intro_chords = tune::progression(intro, bar, "D Bm G A");
    for (int i = 0; i < 4; ++i) strings(tl, {intro_chords[i]}, 14 + 3 * i);
    tune::arpeggio(tl, arp, i_chip, intro_chords, arp_eighths, arp_low, 6, arp_volume);
    tune::drums(tl, hats, i_hat, intro + bar, 3 * bar, "x.o.x.o.x.o.xgog", 45);
    sing(tl, second, i_chip, intro, chip_intro, 26);
    tl.note(intro + 3 * bar + 8, swells, xm::note_c4, i_swell, 30);

    const int intro2 = tl.section(section_rows);
    const auto intro2_chords = tune::progression(intro2, bar, "D Bm G A");
    strings(tl, intro2_chords, pad_volume);
    tune::arpeggio(tl, arp, i_chip, intro2_chords, arp_eighths, arp_low, arp_volume);
    bass_line(tl, intro2_chords, "R.......R...o.5w", bass_volume - 4);
    tune::drums(tl, kick, i_kick, intro2, section_rows, "X...X...X...X...", 80);
    backbeat(tl, intro2 + 2 * bar, 2 * bar, clap_back, 80);
    tune::drums(tl, hats, i_hat, intro2, section_rows, hats_a, 60, i_open_hat);
    sing(tl, second, i_chip, intro2, "A5:2 F#5:2 D5:2 B4:2 D5:4 F#5:4  B5:2 F#5:2 D5:2 B4:2 F#5:8  "
                                      "G5:2 D5:2 B4:2 G4:2 B4:4 D5:4  E5:2 C#5:2 A4:2 E4:2 A4:4 r:4", 24);
    tl.note(intro2, perc, xm::note_c4, i_crash, 30);
    fill_bar(tl, intro2 + 3 * bar, Fill::toms);
    tl.note(intro2 + 3 * bar + 8, swells, xm::note_c4, i_swell, 36);

    const int restart_row = tl.rows();
    const Drums groove_a = {kick_a, clap_back, ghosts_a, hats_a, Fill::none, true};
    const Drums groove_a_fill = {kick_a, clap_back, ghosts_a, hats_a, Fill::snare, false};
    const Drums groove_b = {kick_b, clap_back, ghosts_b, hats_b, Fill::none, true};
    const Drums groove_b_fill = {kick_b, clap_back, ghosts_b, hats_b, Fill::toms, false};
    const Drums groove_a_roll = {kick_a, clap_back, ghosts_b, hats_a, Fill::roll, false};
    const Drums groove_a_push = {"X.....X.x.X..x..", clap_back, ghosts_b, "xgogxgOgxgogxOxg", Fill::none, true};
    const Drums disco = {kick_four, clap_back, ghosts_a, hats_disco, Fill::none, true};
    const Drums disco_plain = {kick_four, clap_back, ghosts_b, hats_disco, Fill::none, false};
    const Drums disco_fill = {kick_four, clap_back, ghosts_a, hats_disco, Fill::funk, false};
    const Drums funk = {kick_funk, clap_back, ghosts_funk, hats_funk, Fill::none, true};
    const Drums funk_plain = {kick_funk, clap_back, ghosts_funk, hats_funk, Fill::none, false};
    const Drums funk_fill = {kick_funk, clap_back, ghosts_funk, hats_funk, Fill::toms, false};

    using V = Verse;
    const char* bass_a = "R..R..O.R.r.O.5w";
    const char* bass_b = "R...r.R...O.r.5.";
    const char* bass_a16 = "R.rOR.rOR.rOR5O3";
    const char* bass_disco = "R.O.R.O.R.O.R.Ow";
    const char* bass_funk = "R..r..R./.R..r3w";

    for (const Verse& v : std::initializer_list<Verse>{
        {"D A Bm G", theme_a1, i_lead, V::alone, Comp::strings_arp, bass_a, groove_a},
        {"D A G A", theme_a2, i_lead, V::alone, Comp::strings_arp, bass_a, groove_a_fill},
        {"Bm G D A", second_b1, i_lead, V::alone, Comp::stabs_332, bass_b, groove_b},
        {"Em F#m G A", second_b2, i_lead, V::voice_below, Comp::stabs_332, bass_b, groove_b_fill},
        {"D A Bm G", theme_a1_again, i_lead, V::voice_below, Comp::strings_arp16, bass_a16, groove_a_push},
        {"D A G A", theme_a2_rising, i_lead, V::voice_below, Comp::strings_arp16, bass_a16, groove_a_roll},
        {"G A F#m Bm", hook_1, i_lead, V::alone, Comp::stabs_offbeat, bass_disco, disco},
        {"G A D A", hook_2, i_lead, V::alone, Comp::stabs_offbeat, bass_disco, disco_plain},
        {"G A F#m Bm", hook_3, i_lead, V::voice_below, Comp::strings_arp16, bass_a16, disco_plain},
        {"G A Em A", hook_4, i_lead, V::voice_below, Comp::stabs_offbeat, bass_disco, disco_fill},
    })
        play_verse(tl, v);

    // Bridge: half time, the strings back, the lead in long notes; then the
    // kick doubles and a swell leads into the solo.
    const int bridge = tl.section(section_rows);
    const auto bridge_chords = tune::progression(bridge, bar, "Bm G Em F#m");
    strings(tl, bridge_chords, pad_volume + 4);
    tune::arpeggio(tl, arp, i_chip, bridge_chords, "x...o...x...o...", arp_low + 12, arp_volume - 4);
    bass_line(tl, bridge_chords, "R.........../...", bass_volume);
    tune::drums(tl, kick, i_kick, bridge, section_rows, "X.........x.....", 95);
    backbeat(tl, bridge, section_rows, "........X.......", 95);
    tune::drums(tl, hats, i_hat, bridge, section_rows, "x.g.x.g.x.g.x.gO", 60, i_open_hat);
    tl.note(bridge, perc, xm::note_c4, i_crash, 40);
    sing(tl, lead, i_lead, bridge, bridge_1, lead_volume);
    tl.key_off(bridge, second);

    const int climb = tl.section(section_rows);
    const auto climb_chords = tune::progression(climb, bar, "G A F#m Bm");
    strings(tl, climb_chords, pad_volume + 4);
    tune::arpeggio(tl, arp, i_chip, climb_chords, arp_eighths, arp_low + 12, arp_volume - 4, arp_volume + 4);
    bass_line(tl, climb_chords, "R.......R...O.5.", bass_volume);
    tune::drums(tl, kick, i_kick, climb, 2 * bar, "X.........x.....", 95);
    tune::drums(tl, kick, i_kick, climb + 2 * bar, 2 * bar, "X...X...X...X...", 95);
    backbeat(tl, climb, 3 * bar, "........X.......", 95);
    tune::drums(tl, hats, i_hat, climb, section_rows, "x.g.x.g.x.gOx.gO", 64, i_open_hat);
    for (int i = 0; i < 16; ++i) tl.note(climb + 3 * bar + i, snare, xm::note_c4, i_snare, 20 + 3 * i);
    tl.note(climb + 3 * bar + 8, swells, xm::note_c4, i_swell, 44);
    sing(tl, lead, i_lead, climb, bridge_2, lead_volume);
    sing_below(tl, second, i_lead, climb, bridge_2, climb_chords, second_volume);

    const int solo = tl.rows();
    for (const Verse& v : std::initializer_list<Verse>{
        {"D A Bm G", solo_1, i_solo, V::alone, Comp::stabs_funk, bass_funk, funk},
        {"D A G A", solo_2, i_solo, V::alone, Comp::stabs_funk, bass_funk, funk_plain},
        {"Bm G D A", solo_3, i_solo, V::alone, Comp::stabs_funk, bass_funk, funk_plain},
        {"Em F#m G A", solo_4, i_solo, V::alone, Comp::stabs_funk, bass_funk, funk_fill},
    })
        play_verse(tl, v);

    // Breakdown: the drums drop out but for hats and a kick on one; the chip
    // plays the hook an octave down over the strings.
    const int breakdown = tl.section(section_rows);
    const auto breakdown_chords = tune::progression(breakdown, bar, "G A F#m Bm");
    strings(tl, breakdown_chords, pad_volume);
    tl.key_off(breakdown, arp);
    tl.key_off(breakdown, lead);
    bass_line(tl, breakdown_chords, "R...............", bass_volume + 4);
    tune::drums(tl, kick, i_kick, breakdown, section_rows, "X...............", 80);
    tune::drums(tl, hats, i_hat, breakdown, section_rows, "x...x...x...x.o.", 45);
    tl.note(breakdown, perc, xm::note_c4, i_crash, 34);
    sing(tl, second, i_chip, breakdown, hook_1, 44, -12);

    // Build: the chip's broken chords over a climbing kick, a roll and a swell.
    const int build = tl.section(section_rows);
    const auto build_chords = tune::progression(build, bar, "G A Bm A");
    strings(tl, build_chords, pad_volume);
    tune::arpeggio(tl, arp, i_chip, build_chords, arp_eighths, arp_low, 6, arp_volume);
    bass_line(tl, build_chords, "R.R.R.R.R.R.R.R.", bass_volume - 6);
    sing(tl, second, i_chip, build, chip_build, 42, -12);
    for (int beat = 0; beat < 16; ++beat) tl.note(build + 4 * beat, kick, xm::note_c4, i_kick, 30 + 2 * beat);
    tune::drums(tl, hats, i_hat, build, section_rows, hats_a, 62, i_open_hat);
    backbeat(tl, build + 2 * bar, bar, clap_back, 70);
    for (int i = 0; i < 8; ++i) tl.note(build + 3 * bar + 2 * i, snare, xm::note_c4, i_snare, 28 + 4 * i);
    for (int i = 0; i < 4; ++i) tl.note(build + 3 * bar + 12 + i, snare, xm::note_c4, i_snare, 56 + 2 * i);
    tl.note(build + 3 * bar + 8, swells, xm::note_c4, i_swell, 40);

    // The hook and theme A once more, each a variation of its first time.
    const Drums disco_open = {kick_four, clap_back, ghosts_funk, "x.O.x.O.xgOgx.O.", Fill::none, true};
    const Drums home = {"X.....X...X.x...", clap_back, ghosts_b, hats_a, Fill::snare, false};
    for (const Verse& v : std::initializer_list<Verse>{
        {"G A F#m Bm", hook_5, i_lead, V::voice_below, Comp::stabs_offbeat, "R.O.R.OoR.O.R5O3", disco_open},
        {"G A D A", hook_6, i_lead, V::voice_below, Comp::strings_arp16, bass_disco, disco_fill},
        {"D A Bm G", theme_a1_last, i_lead, V::chip_above, Comp::stabs_332, bass_funk, funk},
        {"D A G A", theme_a2_last, i_lead, V::chip_above, Comp::strings_arp, bass_a, home},
    })
        play_verse(tl, v);
    tl.note(tl.rows() - 8, swells, xm::note_c4, i_swell, 36);
    const int end = tl.rows();

    // The echo: the lead three rows later (the chip where it takes the tune).
    tune::echo(tl, second, echo, intro, restart_row, 3, 45);
    tl.key_off(restart_row, echo);
    tune::echo(tl, lead, echo, restart_row, breakdown, 3, echo_percent);
    tune::echo(tl, second, echo, breakdown, build + section_rows, 3, 45);
    tune::echo(tl, lead, echo, build + section_rows, end, 3, echo_percent);
    tune::echo(tl, lead, echo, solo, breakdown, 3, echo_percent * 3 / 4);  // the runs blur if louder

    // The shuffle: rows of 7 and 5 ticks in turn.
    for (int row = 0; row < end; ++row) tl.effect(row, swells, xm::fx_set_speed, row % 2 == 0 ? 7 : 5);

    tl.apply_pans({-1, 0xE0, -1, 0x20, 0x80, 0xE0, -1, -1, 0x98, -1, -1, 0xC0, 0x68, -1});

    xm::Module m;
    m.channels = channel_count;
    m.speed = 7;
    m.bpm = 140;
    m.patterns = tl.patterns();
    for (size_t i = 0; i < m.patterns.size(); ++i) m.orders.push_back(static_cast<uint8_t>(i));
    m.restart_position = 2;
    m.instruments = instruments();
    return m;
}
