// "Raster Dreams": the first stand-in tune, in A minor at 125 BPM (speed 6,
// 0.12 s a row, 16 rows a bar, 1.92 s a bar), 167 s a pass.
//
// Orders (bars, start in seconds) and what they carry:
//   0  intro (4, 0.00): pads swell in under a music-box bell with its echo;
//      the arpeggio and a held bass join halfway                          Am F C G
//   1  lift (1, 7.68): the dominant, a snare roll, a rising cymbal        E
//   2  drop (2, 9.60): crash, drums, bass and arpeggio, no lead yet       Am F
//   3  first theme (8, 13.44): the pulse lead, held pads                  Am F C G Am F G E
//   4  first theme again (8, 28.80), higher, chords struck in a rhythm    Am F C G Am F G E
//   5  second theme (8, 44.16): long notes, four on the floor             F G Em Am Dm E F G
//   6  bridge (8, 59.52): half time, lead and bell answer each other      Dm Am F C Dm Am E E
//   7  solo (8, 74.88): a saw lead in sixteenths over pushing chords      Am G F E Am G F E
//   8  solo, second half (8, 90.24), climbing                             Dm Am E Am F G E E
//   9  breakdown (8, 105.60): no drums but hats, the bell has the theme   Am F C G Am F G E
//   10 build (4, 120.96): the kick returns and climbs, a roll, a swell    Am F G E
//   11 return of the first theme (8, 128.64), the bell an octave over it  Am F C G Am F G E
//   12 return of the second theme (8, 144.00), the bell a third below     F G Em Am Dm E F G
//   13 turnaround (4, 159.36), a fill into order 3, where the song loops  Dm F Esus4 E
// Orders 0 and 1 take 80 rows (9.6 s), order 2 32 rows (3.84 s): the title
// picture fades out as order 2 starts and the menu comes in with order 3.
#include "issue/gen/tune_compose.h"
#include "issue/gen/tune_songs.h"
#include "issue/gen/tune_synth.h"

namespace {

using tune::Timeline;

enum Channel { lead, echo, arp, pad_a, pad_b, pad_c, bass, kick, snare, hats, cymbal, bell, channel_count };

enum Instrument {
    i_lead = 1, i_arp, i_pad, i_bass, i_kick, i_snare, i_hat, i_open_hat, i_crash, i_swell, i_bell, i_stab, i_solo
};

constexpr int bar = 16;
constexpr double drum_rate = 8363.0 * 4;  // C-4 plays the drums at 33,452 Hz
constexpr double cymbal_rate = 22050.0;

const int pad_low = tune::note("G-3");   // pads voiced in G-3 .. F#4
const int stab_low = tune::note("A-3");  // struck chords a little higher
const int arp_low = tune::note("G-4");   // arpeggio where the lead rests: an octave above the pads
const int arp_high = tune::note("G-5");  // and an octave higher, above the lead
const int bass_low = tune::note("E-2");  // bass roots in E-2 .. D#3

// Where each part sits from left (0) to right (255). Instruments played on one
// channel carry it in their sample; those shared between channels get it from
// the channel's 8xx (see the end of first_tune()).
constexpr int pan_lead = 0x50, pan_echo = 0xE0, pan_arp = 0x30, pan_bass = 0x80, pan_snare = 0x98, pan_hats = 0xC0;
constexpr int pan_crash = 0x48, pan_bell = 0xC8;

xm::Sample panned(xm::Sample s, int pan) {
    s.panning = static_cast<uint8_t>(pan);
    return s;
}

std::vector<xm::Instrument> instruments() {
    using tune::envelope;
    using tune::instrument;
    std::vector<xm::Instrument> v;

    xm::Instrument lead_ins = instrument(
        "pulse lead", panned(synth::pwm_sample(tune::note("C-5"), 64, 128, 0.18, 0.5, {16, 7.0}), pan_lead),
        envelope({{0, 0}, {2, 64}, {10, 50}, {24, 44}, {40, 0}}, 3), 1024);
    lead_ins.vibrato_type = 0;
    lead_ins.vibrato_sweep = 36;
    lead_ins.vibrato_depth = 2;
    lead_ins.vibrato_rate = 10;
    v.push_back(lead_ins);

    v.push_back(instrument("arpeggio",
                           panned(synth::cycle_sample(synth::Wave::square, tune::note("C-5"), 64, {10, 5.0}, 0.8), pan_arp),
                           envelope({{0, 64}, {4, 36}, {16, 20}, {40, 10}}), 2048));

    v.push_back(instrument("pad", synth::ensemble_sample(tune::note("C-4"), 96, 128, {28, 5.0}),
                           envelope({{0, 0}, {14, 64}, {40, 56}, {80, 0}}, 2), 256));

    v.push_back(instrument("bass",
                           panned(synth::pluck_sample(synth::Wave::saw, tune::note("C-2"), 512, {60, 20.0}, {20, 3.0}, 0.09),
                                  pan_bass),
                           envelope({{0, 64}, {6, 54}, {30, 44}, {36, 0}}, 2), 2048));

    synth::KickParams kp;
    kp.decay_s = 0.22;
    kp.click = 0.3;
    v.push_back(instrument("kick", synth::kick_sample(kp, drum_rate)));
    synth::SnareParams sp;
    sp.body_hz = 190;
    sp.body_decay_s = 0.1;
    sp.noise_hz = 1400;
    sp.noise_decay_s = 0.22;
    sp.length_s = 0.36;
    sp.body_mix = 0.7;
    v.push_back(instrument("snare", panned(synth::snare_sample(sp, drum_rate), pan_snare)));
    v.push_back(instrument("closed hat", panned(synth::hat_sample(0.03, 0.1, drum_rate, 1), pan_hats)));
    v.push_back(instrument("open hat", panned(synth::hat_sample(0.16, 0.5, drum_rate, 2), pan_hats)));
    v.push_back(instrument("crash", panned(synth::crash_sample(1.3, cymbal_rate), pan_crash)));
    v.push_back(instrument("swell", panned(synth::swell_sample(0.96, cymbal_rate), 0xA8)));
    // Held at full volume while the struck sound dies away; a release fades it quickly.
    v.push_back(instrument("bell", panned(synth::bell_sample(tune::note("C-5"), 8363.0 * 2, 1.2), pan_bell),
                           envelope({{0, 64}, {4, 64}, {20, 0}}, 1)));
    // A short bright chord, struck and gone, for the sections that play chords in a rhythm.
    v.push_back(instrument("stab",
                           synth::pluck_sample(synth::Wave::saw, tune::note("C-4"), 128, {40, 14.0}, {14, 3.0}, 0.05),
                           envelope({{0, 64}, {3, 44}, {10, 22}, {24, 0}})));
    // The solo's voice: a saw, brighter than the pulse, with more vibrato of its own.
    xm::Instrument solo_ins = instrument(
        "saw solo", panned(synth::cycle_sample(synth::Wave::saw, tune::note("C-5"), 64, {24, 9.0}, 0.85), pan_lead),
        envelope({{0, 0}, {1, 64}, {8, 54}, {30, 48}, {50, 0}}, 3), 1024);
    solo_ins.vibrato_sweep = 24;
    solo_ins.vibrato_depth = 3;
    solo_ins.vibrato_rate = 12;
    v.push_back(solo_ins);
    return v;
}

// The chords of the two themes, a bar each.
constexpr const char* theme_chords = "Am F C G Am F G E";
constexpr const char* second_chords = "F G Em Am Dm E F G";

// The melodies, a bar a group (16 rows); "~" slides into a note from the one before.
constexpr const char* first_theme =
    "A4:2 C5:2 E5:4 D5:2 C5:2 D5:1 C5:1 E5:2  F5:6 E5:2 C5:4 A4:4  G5:6 E5:2 C5:3 D5:1 E5:2 G5:2  "
    "D5:6 C5:2 B4:2 G4:4 r:2  A4:2 C5:2 E5:4 D5:2 C5:2 D5:2 E5:2  ~A5:6 G5:2 F5:3 E5:1 C5:4  "
    "B4:3 D5:3 G5:4 F5:2 E5:2 D5:2  E5:6 B4:2 G#4:6 r:2";
constexpr const char* first_theme_high =
    "E5:2 A5:2 C6:3 B5:1 A5:2 G5:2 E5:2 C5:2  ~F5:8 A5:2 G5:2 F5:2 E5:2  E5:2 G5:2 C6:4 B5:2 G5:2 E5:2 G5:2  "
    "~D6:6 B5:2 G5:4 r:4  A5:1 G5:1 E5:2 A5:2 C6:2 E6:3 D6:1 C6:2 A5:2  C6:6 A5:2 F5:4 A5:2 C6:2  "
    "B5:3 A5:3 G5:2 D5:2 G5:2 B5:2 D6:2  ~E6:8 D6:2 B5:2 G#5:4";
constexpr const char* first_theme_return =
    "A4:2 C5:2 E5:4 D5:2 C5:2 D5:1 C5:1 E5:2  F5:6 E5:2 C5:4 A4:2 C5:2  G5:6 E5:2 C5:3 D5:1 E5:2 G5:2  "
    "~D5:6 C5:2 B4:2 G4:4 r:2  A4:2 C5:2 E5:4 A5:2 G5:2 E5:2 C5:2  ~F5:8 A5:4 F5:4  "
    "G5:4 B5:4 D6:4 B5:4  ~E6:8 D6:2 B5:2 G#5:2 E5:2";
constexpr const char* second_theme =
    "A5:12 G5:2 F5:2  ~G5:12 F5:2 E5:2  E5:8 G5:4 B5:4  A5:10 r:2 E5:2 G5:2  "
    "A5:12 G5:2 F5:2  ~G#5:8 E5:4 B4:4  A5:6 C6:6 A5:4  B5:6 A5:2 G5:4 D5:2 r:2";
constexpr const char* second_theme_return =
    "A5:12 G5:2 F5:2  ~G5:8 B5:4 D6:4  ~E6:8 D6:2 B5:2 G5:4  A5:10 r:2 E5:2 G5:2  "
    "A5:6 F5:2 D5:4 F5:2 A5:2  ~G#5:8 B5:4 E6:4  ~C6:12 B5:2 A5:2  B5:6 A5:2 G5:2 B5:2 D6:4";
constexpr const char* bridge_lead =
    "F5:12 E5:2 D5:2  ~E5:8 C5:4 A4:4  C5:12 D5:2 E5:2  ~G5:8 E5:4 C5:4  "
    "D5:4 F5:4 A5:6 G5:2  ~E5:12 r:4  E5:4 G#5:4 B5:4 D6:4  ~B5:12 r:4";
constexpr const char* bridge_bell =
    "r:8 A5:4 D6:4  r:8 C6:4 E6:4  r:8 C6:4 A5:4  r:8 G5:4 C6:4  "
    "r:8 A5:4 F5:4  r:8 C6:4 A5:4  r:8 B5:4 G#5:4  r:8 E6:4 B5:4";
constexpr const char* solo_first =
    "A5:1 G5:1 E5:1 C5:1 D5:1 E5:1 A4:2 ~C5:2 E5:2 A5:3 G5:1  ~B5:6 G5:1 D5:1 B4:2 D5:2 G5:2 A5:1 B5:1  "
    "C6:4 A5:2 F5:2 C5:1 D5:1 F5:1 A5:1 C6:2 A5:2  B5:8 G#5:2 E5:2 B4:2 E5:2  "
    "E6:2 C6:1 A5:1 E5:2 A5:2 C6:3 B5:1 A5:2 E5:2  D6:2 B5:1 G5:1 D5:2 G5:2 B5:4 ~D6:4  "
    "C6:1 B5:1 A5:1 G5:1 F5:1 E5:1 D5:1 C5:1 A4:4 C5:2 F5:2  ~E5:10 G#5:2 B5:2 D6:2";
constexpr const char* solo_second =
    "F5:2 A5:2 D6:3 C6:1 A5:2 F5:2 D5:2 F5:2  ~E5:6 A5:1 C6:1 E6:4 C6:2 A5:2  "
    "B5:1 A5:1 G#5:1 E5:1 B4:2 E5:2 G#5:2 B5:2 ~D6:4  C6:12 B5:2 A5:2  "
    "A5:1 C6:1 A5:1 F5:1 A5:1 C6:1 F6:2 E6:2 C6:2 A5:4  B5:1 D6:1 B5:1 G5:1 B5:1 D6:1 G6:2 F6:2 D6:2 B5:4  "
    "~G#5:8 B5:4 E6:4  D6:2 B5:2 G#5:2 E5:2 D5:2 B4:2 G#4:2 r:2";
constexpr const char* build_lead = "E5:16 F5:16 G5:16 G#5:16";
constexpr const char* turnaround_lead =
    "D5:2 F5:2 A5:4 G5:2 F5:2 E5:2 D5:2  C5:2 D5:2 F5:4 A5:4 C6:4  B5:8 A5:4 E5:4  ~G#5:10 r:6";
constexpr const char* intro_bell = "E6:4 A5:4 C6:4 B5:4  A5:8 F5:8  G5:4 C6:4 E6:4 D6:4  B5:8 G5:8";
constexpr const char* lift_bell = "E6:4 B5:4 G#5:4 E5:4";
constexpr const char* breakdown_bell =
    "A4:2 C5:2 E5:4 D5:2 C5:2 D5:2 E5:2  F5:6 E5:2 C5:4 A4:4  G5:6 E5:2 C5:4 E5:2 G5:2  D5:6 C5:2 B4:4 G4:2 r:2  "
    "A4:2 C5:2 E5:4 D5:2 C5:2 D5:2 E5:2  A5:6 G5:2 F5:4 C5:4  B4:4 D5:4 G5:4 F5:4  E5:6 B4:2 G#4:4 r:4";

// Drums, one character a row (see tune::drums): 'X' 64, 'x' 48, 'o' 34, 'g' 20, 'O' the open hat.
constexpr const char* kick_break = "X.....X...X.....";
constexpr const char* kick_push = "X.....X.X...X..x";
constexpr const char* kick_four = "X...X...X...X...";
constexpr const char* kick_half = "X.........X.....";
constexpr const char* snare_back = "....X.......X...";
constexpr const char* snare_ghosts = "....X..g.g..X..g";
constexpr const char* snare_half = "..g.....X....g..";
constexpr const char* fill_short = "....X...o.o.xxXX";
constexpr const char* fill_long = "..o.X..oXoXoXXXX";
constexpr const char* fill_run = "XxoxXxoxXxXxXXXX";
constexpr const char* hats_eighths = "x.o.x.o.x.o.x.O.";
constexpr const char* hats_sixteens = "xgogxgogxgogxgOg";
constexpr const char* hats_offbeat = "g.O.g.O.g.O.g.O.";
constexpr const char* hats_soft = "x.g.o.g.x.g.o.g.";

// Bass lines ('R' root, 'O' octave, '5' fifth, '.' hold, '-' release) and their accents (a digit a row).
constexpr const char* bass_eighths = "R.R.O.R.R.R.O.R.";
constexpr const char* bass_push = "R..RO..RR.R.O.5.";
constexpr const char* bass_offbeat = "..R...R...R.O.R.";
constexpr const char* bass_sixteens = "R.ORR.ORR.OR5.O.";
constexpr const char* bass_half = "R.......R..5....";
constexpr const char* bass_long = "R...............";
constexpr const char* bass_accent = "9.7.8.7.9.7.8.7.";
constexpr const char* bass_accent_push = "9..78..79.7.8.7.";
constexpr const char* bass_accent_run = "9.769.769.769.7.";

// Chords struck in a rhythm, by section.
constexpr const char* stab_push = "x..x..x...x..o..";
constexpr const char* stab_offbeat = "..x...x-..x...x-";
constexpr const char* stab_solo = "x..x..x.x..x..x.";
constexpr const char* arp_eighths = "x.o.x.o.x.o.x.o.";
constexpr const char* arp_three = "x..x..x.x..x..x.";

// Accents of a melody: the beat stronger than the off-beat, the "and" a little less.
constexpr const char* lead_accent = "9.7.8.7.9.7.8.7.";
constexpr const char* solo_accent = "9568956895689568";

constexpr int lead_volume = 64;
constexpr int solo_volume = 50;
constexpr int echo_percent = 65;
constexpr int pad_volume = 56;
constexpr int stab_volume = 32;
constexpr int arp_volume = 32;       // low arpeggio
constexpr int arp_high_volume = 26;  // high arpeggio, under the lead
constexpr int bass_volume = 44;
constexpr int bell_volume = 44;
constexpr int kick_percent = 88;
constexpr int snare_percent = 100;
constexpr int hat_percent = 95;

const std::vector<int> pad_channels = {pad_a, pad_b, pad_c};

// A section's accompaniment: what the band plays under the melody.
struct Band {
    const char* chords;       // one a bar
    const char* bass;         // nullptr: none
    const char* bass_accent;
    const char* kick;         // nullptr: none
    const char* snare;
    const char* hats;
    const char* fill;         // the snare of the last bar; nullptr: no fill
    const char* stabs;        // chords struck in this rhythm; nullptr: held pads
    const char* arp;          // nullptr: no arpeggio
    int arp_lowest;
    bool crash;               // on the first beat
    int pads = pad_volume;    // of the held pads
    int struck = stab_volume; // of the struck chords
};

void play_band(Timeline& tl, int start, const Band& b) {
    const auto chords = tune::progression(start, bar, b.chords);
    const int rows = bar * static_cast<int>(chords.size());
    if (b.stabs) tune::strum(tl, pad_channels, i_stab, chords, b.stabs, stab_low, b.struck);
    else tune::pads(tl, pad_channels, i_pad, chords, pad_low, b.pads, false);
    if (b.arp)
        tune::arpeggio(tl, arp, i_arp, chords, b.arp, b.arp_lowest,
                       b.arp_lowest == arp_high ? arp_high_volume : arp_volume);
    else
        tl.key_off(start, arp);  // its envelope never reaches silence by itself
    if (b.bass) {
        tune::bass(tl, bass, i_bass, chords, b.bass, bass_low, bass_volume);
        tune::accents(tl, bass, start, start + rows, b.bass_accent);
    }
    if (b.kick) tune::drums(tl, kick, i_kick, start, rows, b.kick, kick_percent);
    if (b.snare) tune::drums(tl, snare, i_snare, start, b.fill ? rows - bar : rows, b.snare, snare_percent);
    if (b.fill) tune::drums(tl, snare, i_snare, start + rows - bar, bar, b.fill, snare_percent);
    if (b.hats) tune::drums(tl, hats, i_hat, start, rows, b.hats, hat_percent, i_open_hat);
    if (b.crash) tl.note(start, cymbal, xm::note_c4, i_crash, 36);
}

// A melody as a player plays it: accents, a vibrato once a note is held, a fall
// off a note that ends in a rest, and long notes that grow (`grow`) or die away.
void play_melody(Timeline& tl, int ch, int instrument, int start, const char* text, int volume, const char* accent,
                 bool grow = false, int transpose = 0) {
    const auto notes = tune::phrase(start, text, transpose);
    if (notes.empty()) return;
    tune::melody(tl, ch, instrument, notes, volume);
    const int end = notes.back().row + notes.back().length;
    tune::accents(tl, ch, start, end, accent);
    for (size_t i = 0; i < notes.size(); ++i) {
        const tune::NoteEvent& n = notes[i];
        if (n.note == 0) continue;
        if (i + 1 < notes.size() && notes[i + 1].note == 0 && n.length >= 4)
            tune::effect_run(tl, ch, n.row + n.length - 2, 2, xm::fx_porta_down, 0x06);
        if (n.length >= 8) {
            const int v = tl.at(n.row, ch).volume - 0x10;
            if (grow) tune::volume_shape(tl, ch, n.row, n.length, v * 3 / 4, std::min(v + 8, 64));
            else tune::volume_shape(tl, ch, n.row + 2, n.length - 2, v, v * 2 / 3);
        }
    }
    tune::vibrato_on_long_notes(tl, ch, start, end, 6, 2, 0x64);
}

}  // namespace

xm::Module first_tune() {
    Timeline tl(channel_count);
    const int intro = tl.section(4 * bar);
    const int lift = tl.section(bar);
    const int drop = tl.section(2 * bar);
    const int theme = tl.section(8 * bar);
    const int theme_high = tl.section(8 * bar);
    const int second = tl.section(8 * bar);
    const int bridge = tl.section(8 * bar);
    const int solo = tl.section(8 * bar);
    const int solo_climb = tl.section(8 * bar);
    const int brk = tl.section(8 * bar);
    const int build = tl.section(4 * bar);
    const int theme_return = tl.section(8 * bar);
    const int second_return = tl.section(8 * bar);
    const int turnaround = tl.section(4 * bar);
    const int end = tl.rows();

    // Intro: pads swell bar by bar under the bell; arpeggio and bass join halfway.
    const auto intro_chords = tune::progression(intro, bar, "Am F C G");
    for (int i = 0; i < 4; ++i)
        tune::pads(tl, pad_channels, i_pad, {intro_chords[i]}, pad_low, 14 + 4 * i, false);
    tune::melody(tl, bell, i_bell, tune::phrase(intro, intro_bell), bell_volume);
    for (int row = intro; row < lift; ++row) {  // the bell starts softly and grows with the pads
        xm::Cell& c = tl.at(row, bell);
        if (c.instrument) c.volume = xm::set_volume(bell_volume * (32 + row - intro) / (32 + lift - intro));
    }
    tune::arpeggio(tl, arp, i_arp, {intro_chords[2], intro_chords[3]}, "x.x.x.x.x.x.x.x.", arp_low, 6, arp_volume);
    tune::bass(tl, bass, i_bass, {intro_chords[2], intro_chords[3]}, bass_long, bass_low, 36);
    tune::volume_shape(tl, bass, intro_chords[2].row, 2 * bar, 36, 48);

    // Lift: the dominant, a snare roll that grows, a cymbal rising into the drop.
    const auto lift_chord = tune::progression(lift, bar, "E");
    tune::pads(tl, pad_channels, i_pad, lift_chord, pad_low, pad_volume + 4, false);
    tune::melody(tl, bell, i_bell, tune::phrase(lift, lift_bell), bell_volume);
    tune::arpeggio(tl, arp, i_arp, lift_chord, "x.x.x.x.x.x.x.x.", arp_low, arp_volume, arp_volume + 8);
    tune::bass(tl, bass, i_bass, lift_chord, "R.......R.R.R.R.", bass_low, 40);
    {
        const int roll_rows[] = {0, 4, 8, 10, 12, 13, 14, 15};
        const int roll_volumes[] = {16, 22, 28, 34, 40, 46, 52, 60};
        for (int i = 0; i < 8; ++i) tl.note(lift + roll_rows[i], snare, xm::note_c4, i_snare, roll_volumes[i]);
    }
    tl.note(lift + 8, cymbal, xm::note_c4, i_swell, 44);

    // The sections with the whole band, and the melody each carries.
    struct Section {
        int start;
        Band band;
        int instrument;
        const char* melody;  // nullptr: none
        int volume;
        const char* accent;
        bool grow;           // long notes swell rather than die away
    };
    const Section sections[] = {
        // The drop: the band without the lead.
        {drop, {"Am F", bass_eighths, bass_accent, kick_break, snare_back, hats_eighths, fill_short, nullptr,
                arp_eighths, arp_high, true}, 0, nullptr, 0, nullptr, false},
        // The first theme, then again higher with the chords struck.
        {theme, {theme_chords, bass_eighths, bass_accent, kick_break, snare_back, hats_eighths, fill_short,
                 nullptr, arp_eighths, arp_high, true}, i_lead, first_theme, lead_volume, lead_accent, false},
        {theme_high, {theme_chords, bass_push, bass_accent_push, kick_push, snare_ghosts, hats_sixteens,
                      fill_long, stab_push, nullptr, arp_high, true}, i_lead, first_theme_high, lead_volume,
         lead_accent, false},
        // The second theme: four on the floor, off-beat bass and chords, long notes that grow.
        {second, {second_chords, bass_offbeat, bass_accent, kick_four, snare_back, hats_offbeat, fill_short,
                  stab_offbeat, arp_eighths, arp_high, true, pad_volume, stab_volume + 10}, i_lead, second_theme,
         lead_volume, lead_accent, true},
        // The bridge: half time, held pads that breathe (below), the lead and the bell answering.
        {bridge, {"Dm Am F C Dm Am E E", bass_half, bass_accent, kick_half, snare_half, hats_soft, fill_long, nullptr,
                  arp_three, arp_low, true}, i_lead, bridge_lead, lead_volume, lead_accent, true},
        // The solo: the saw lead in sixteenths, the bass and the chords pushing under it.
        {solo, {"Am G F E Am G F E", bass_sixteens, bass_accent_run, kick_push, snare_ghosts, hats_sixteens,
                fill_short, stab_solo, nullptr, arp_high, true}, i_solo, solo_first, solo_volume, solo_accent, false},
        {solo_climb, {"Dm Am E Am F G E E", bass_sixteens, bass_accent_run, kick_break, snare_ghosts, hats_sixteens,
                      fill_run, stab_solo, arp_eighths, arp_high, false}, i_solo, solo_second, solo_volume,
         solo_accent, false},
        // The return: the first theme with the bell an octave over it, then the second with
        // the bell a third below (both below); a turnaround fills back into the first theme.
        {theme_return, {theme_chords, bass_eighths, bass_accent, kick_push, snare_ghosts, hats_sixteens,
                        fill_long, stab_push, arp_eighths, arp_high, true}, i_lead, first_theme_return, lead_volume,
         lead_accent, false},
        {second_return, {second_chords, bass_offbeat, bass_accent, kick_four, snare_ghosts, hats_offbeat,
                         fill_long, nullptr, arp_eighths, arp_high, true}, i_lead, second_theme_return, lead_volume,
         lead_accent, true},
        {turnaround, {"Dm F Esus4 E", bass_push, bass_accent_push, kick_break, snare_back, hats_eighths, fill_run,
                      nullptr, arp_eighths, arp_high, false}, i_lead, turnaround_lead, lead_volume, lead_accent, false},
    };
    for (const Section& p : sections) {
        play_band(tl, p.start, p.band);
        if (p.melody) play_melody(tl, lead, p.instrument, p.start, p.melody, p.volume, p.accent, p.grow);
    }
    for (int b = 0; b < 8; b += 2)
        for (int ch : pad_channels) tune::volume_shape(tl, ch, bridge + b * bar + 1, 2 * bar - 1, 34, 54);
    play_melody(tl, bell, i_bell, bridge, bridge_bell, bell_volume - 6, "9.7.8.7.");
    play_melody(tl, bell, i_bell, theme_return, first_theme_return, 22, lead_accent, false, 12);
    tune::melody(tl, bell, i_bell,
                 tune::harmony_below(tune::phrase(second_return, second_theme_return),
                                     tune::progression(second_return, bar, second_chords)),
                 26);
    tl.key_off(turnaround, bell);
    tl.note(turnaround + 3 * bar + 8, cymbal, xm::note_c4, i_swell, 40);

    // Breakdown: the lead rests, the bell takes the theme, only hats keep time.
    tl.key_off(brk, lead);
    play_band(tl, brk, {theme_chords, bass_long, bass_accent, nullptr, nullptr, nullptr, nullptr, nullptr,
                        arp_eighths, arp_low, true, pad_volume - 22});
    for (int b = 0; b < 8; ++b) tune::volume_shape(tl, bass, brk + b * bar, bar, 50, 30);
    tune::drums(tl, hats, i_hat, brk, 8 * bar, hats_soft, 45);
    play_melody(tl, bell, i_bell, brk, breakdown_bell, bell_volume, "9.7.8.7.", false, 12);

    // Build: the kick back and louder, long rising notes, a roll and a swell into the return.
    const auto build_chords = tune::progression(build, bar, "Am F G E");
    tune::pads(tl, pad_channels, i_pad, build_chords, pad_low, pad_volume, false);
    tune::arpeggio(tl, arp, i_arp, build_chords, arp_eighths, arp_low, arp_volume, arp_volume + 6);
    tune::bass(tl, bass, i_bass, build_chords, "R.R.R.R.R.R.R.R.", bass_low, bass_volume);
    for (int i = 0; i < 32; ++i) tl.at(build + 2 * i, bass).volume = xm::set_volume(28 + i * 3 / 4);
    play_melody(tl, lead, i_lead, build, build_lead, lead_volume - 6, lead_accent, true);
    for (int row = build + 3 * bar + 10; row < theme_return; ++row) tl.effect(row, lead, xm::fx_porta_up, 0x06);
    tl.key_off(theme_return, bell);
    for (int beat = 0; beat < 16; ++beat) tl.note(build + 4 * beat, kick, xm::note_c4, i_kick, 28 + 3 * beat / 2);
    tune::drums(tl, hats, i_hat, build, 4 * bar, "xgogxgogxgogxgog", 55);
    tune::drums(tl, snare, i_snare, build + 2 * bar, bar, snare_back, 70);
    for (int i = 0; i < 8; ++i) tl.note(build + 3 * bar + 2 * i, snare, xm::note_c4, i_snare, 28 + 3 * i);
    for (int i = 0; i < 4; ++i) tl.note(build + 3 * bar + 12 + i, snare, xm::note_c4, i_snare, 46 + 2 * i);
    tl.note(build + 3 * bar + 8, cymbal, xm::note_c4, i_swell, 40);

    // The echo: a copy of the lead (or of the bell where the lead rests) three rows later.
    tune::echo(tl, bell, echo, intro, drop, 3, 45);
    tune::echo(tl, lead, echo, theme, brk, 3, echo_percent);
    tune::echo(tl, bell, echo, brk, theme_return, 3, 45);
    tune::echo(tl, lead, echo, theme_return, end, 3, echo_percent);

    // The instruments played on more than one channel take the channel's place.
    tl.apply_pans({pan_lead, pan_echo, -1, 0x20, 0x80, 0xE0, -1, -1, -1, -1, -1, pan_bell});

    xm::Module m;
    m.channels = channel_count;
    m.speed = 6;
    m.bpm = 125;
    m.patterns = tl.patterns();
    for (size_t i = 0; i < m.patterns.size(); ++i) m.orders.push_back(static_cast<uint8_t>(i));
    m.restart_position = 3;
    m.instruments = instruments();
    return m;
}
