// "Raster Dreams": the first stand-in tune, in A minor at 125 BPM (speed 6,
// 0.12 s a row, 16 rows a bar).
//
// Orders and what they carry:
//   0  intro, 64 rows: pads swell in under a music-box bell (with echo),
//      the arpeggio and a held bass join in the second half   Am F C G
//   1  lift, 16 rows: the dominant, a snare roll and a rising cymbal  E
//   2  drop, 32 rows: crash, drums, bass line and arpeggio             Am F
//   3  theme A, the pulse lead with its echo                           Am F C G
//   4  theme A answer, fill at the end                                 Am F G E
//   5  part B, four-on-the-floor with off-beat bass                    F G Em Am
//   6  part B answer, fill                                             Dm E F G
//   7  breakdown: no drums but hats, the bell plays the theme          Am F C G
//   8  build: the kick returns and climbs, a roll and a rising cymbal  Am F G E
//   9  theme A again, the bell an octave over the lead                 Am F C G
//   10 theme A answer again, fill; the song goes back to order 3       Am F G E
// Orders 0 and 1 take 80 rows (9.6 s), order 2 32 rows (3.84 s): the title
// picture fades out as order 2 starts and the menu comes in with order 3.
#include "issue/gen/tune_compose.h"
#include "issue/gen/tune_songs.h"
#include "issue/gen/tune_synth.h"

namespace {

using tune::Timeline;

enum Channel { lead, echo, arp, pad_a, pad_b, pad_c, bass, kick, snare, hats, cymbal, bell, channel_count };

enum Instrument { i_lead = 1, i_arp, i_pad, i_bass, i_kick, i_snare, i_hat, i_open_hat, i_crash, i_swell, i_bell };

constexpr int bar = 16;
constexpr double drum_rate = 8363.0 * 4;  // C-4 plays the drums at 33,452 Hz
constexpr double cymbal_rate = 22050.0;

const int pad_low = tune::note("G-3");   // pads voiced in G-3 .. F#4
const int arp_low = tune::note("G-4");   // arpeggio where the lead rests: an octave above the pads
const int arp_high = tune::note("G-5");  // and an octave higher, above the lead
const int bass_low = tune::note("E-2");  // bass roots in E-2 .. D#3

std::vector<xm::Instrument> instruments() {
    using tune::envelope;
    using tune::instrument;
    std::vector<xm::Instrument> v;

    xm::Instrument lead_ins = instrument(
        "pulse lead", synth::pwm_sample(tune::note("C-5"), 64, 128, 0.18, 0.5, {16, 7.0}),
        envelope({{0, 0}, {2, 64}, {10, 50}, {24, 44}, {40, 0}}, 3), 1024);
    lead_ins.vibrato_type = 0;
    lead_ins.vibrato_sweep = 36;
    lead_ins.vibrato_depth = 3;
    lead_ins.vibrato_rate = 10;
    v.push_back(lead_ins);

    xm::Sample arp_sample = synth::cycle_sample(synth::Wave::square, tune::note("C-5"), 64, {10, 5.0}, 0.8);
    arp_sample.panning = 0x50;
    v.push_back(instrument("arpeggio", arp_sample, envelope({{0, 64}, {4, 36}, {16, 20}, {40, 10}}), 2048));

    v.push_back(instrument("pad", synth::ensemble_sample(tune::note("C-4"), 96, 128, {28, 5.0}),
                           envelope({{0, 0}, {14, 64}, {40, 56}, {80, 0}}, 2), 256));

    v.push_back(instrument("bass",
                           synth::pluck_sample(synth::Wave::saw, tune::note("C-2"), 512, {60, 20.0}, {20, 3.0}, 0.09),
                           envelope({{0, 64}, {6, 54}, {30, 44}, {36, 0}}, 2), 2048));

    v.push_back(instrument("kick", synth::kick_sample({}, drum_rate)));
    v.push_back(instrument("snare", synth::snare_sample({}, drum_rate)));
    xm::Sample hat = synth::hat_sample(0.03, 0.1, drum_rate, 1);
    hat.panning = 0xA8;
    v.push_back(instrument("closed hat", hat));
    xm::Sample open_hat = synth::hat_sample(0.16, 0.5, drum_rate, 2);
    open_hat.panning = 0xA8;
    v.push_back(instrument("open hat", open_hat));
    v.push_back(instrument("crash", synth::crash_sample(1.3, cymbal_rate)));
    v.push_back(instrument("swell", synth::swell_sample(0.96, cymbal_rate)));
    // Held at full volume while the struck sound dies away; a release fades it quickly.
    v.push_back(instrument("bell", synth::bell_sample(tune::note("C-5"), 8363.0 * 2, 1.2),
                           envelope({{0, 64}, {4, 64}, {20, 0}}, 1)));
    return v;
}

// The theme and its answer (A minor; the answer ends on the dominant).
constexpr const char* theme_a1 =
    "A4:2 C5:2 E5:4 D5:2 C5:2 D5:2 E5:2  F5:6 E5:2 C5:4 A4:4  G5:6 E5:2 C5:4 E5:2 G5:2  D5:6 C5:2 B4:4 G4:2 r:2";
constexpr const char* theme_a2 =
    "A4:2 C5:2 E5:4 D5:2 C5:2 D5:2 E5:2  A5:6 G5:2 F5:4 C5:4  B4:4 D5:4 G5:4 F5:4  E5:6 B4:2 G#4:4 r:4";
constexpr const char* part_b1 = "A5:12 G5:2 F5:2  ~G5:12 F5:2 E5:2  E5:8 G5:4 B5:4  A5:10 r:2 E5:2 G5:2";
constexpr const char* part_b2 = "A5:12 G5:2 F5:2  ~G#5:8 E5:4 B4:4  A5:6 C6:6 A5:4  B5:6 A5:2 G5:4 D5:2 r:2";
constexpr const char* intro_bell = "E6:4 A5:4 C6:4 B5:4  A5:8 F5:8  G5:4 C6:4 E6:4 D6:4  B5:8 G5:8";
constexpr const char* lift_bell = "E6:4 B5:4 G#5:4 E5:4";

constexpr const char* kick_break = "X.....X...X.....";
constexpr const char* kick_four = "X...X...X...X...";
constexpr const char* snare_back = "....X.......X...";
constexpr const char* snare_fill = "....X...o.o.xxXX";
constexpr const char* hats_eighths = "x.o.x.o.x.o.x.O.";
constexpr const char* hats_offbeat = "x.O.x.O.x.O.x.O.";
constexpr const char* bass_eighths = "R.R.O.R.R.R.O.R.";
constexpr const char* bass_offbeat = "..R...R...R...O.";
constexpr const char* arp_eighths = "x.o.x.o.x.o.x.o.";

constexpr int lead_volume = 50;
constexpr int echo_percent = 40;
constexpr int pad_volume = 24;
constexpr int arp_volume = 20;       // low arpeggio
constexpr int arp_high_volume = 15;  // high arpeggio, under the lead
constexpr int bass_volume = 40;
constexpr int bell_volume = 40;

// Drums of a full four-bar section: `kick_pattern` and the back-beat snare, the
// last bar filled if `fill`, a crash on the first beat if `crash`.
void full_drums(Timeline& tl, int start, const char* kick_pattern, const char* hat_pattern, bool fill, bool crash) {
    tune::drums(tl, kick, i_kick, start, 4 * bar, kick_pattern, 95);
    tune::drums(tl, snare, i_snare, start, fill ? 3 * bar : 4 * bar, snare_back, 90);
    if (fill) tune::drums(tl, snare, i_snare, start + 3 * bar, bar, snare_fill, 90);
    tune::drums(tl, hats, i_hat, start, 4 * bar, hat_pattern, 75, i_open_hat);
    if (crash) tl.note(start, cymbal, xm::note_c4, i_crash, 40);
}

void lead_phrase(Timeline& tl, int start, const char* text) {
    tune::melody(tl, lead, i_lead, tune::phrase(start, text), lead_volume);
}

}  // namespace

xm::Module first_tune() {
    Timeline tl(channel_count);
    const int intro = tl.section(4 * bar);
    const int lift = tl.section(bar);
    const int drop = tl.section(2 * bar);
    const int a1 = tl.section(4 * bar);
    const int a2 = tl.section(4 * bar);
    const int b1 = tl.section(4 * bar);
    const int b2 = tl.section(4 * bar);
    const int brk = tl.section(4 * bar);
    const int build = tl.section(4 * bar);
    const int a1_again = tl.section(4 * bar);
    const int a2_again = tl.section(4 * bar);
    const int end = tl.rows();
    const std::vector<int> pad_channels = {pad_a, pad_b, pad_c};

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
    tune::bass(tl, bass, i_bass, {intro_chords[2], intro_chords[3]}, "R...............", bass_low, 36);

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

    // Drop: the band without the lead.
    const auto drop_chords = tune::progression(drop, bar, "Am F");
    tune::pads(tl, pad_channels, i_pad, drop_chords, pad_low, pad_volume, false);
    tune::arpeggio(tl, arp, i_arp, drop_chords, arp_eighths, arp_high, arp_high_volume);
    tune::bass(tl, bass, i_bass, drop_chords, bass_eighths, bass_low, bass_volume);
    tune::drums(tl, kick, i_kick, drop, 2 * bar, kick_break, 95);
    tune::drums(tl, snare, i_snare, drop, bar, snare_back, 90);
    tune::drums(tl, snare, i_snare, drop + bar, bar, snare_fill, 90);
    tune::drums(tl, hats, i_hat, drop, 2 * bar, hats_eighths, 75, i_open_hat);
    tl.note(drop, cymbal, xm::note_c4, i_crash, 44);

    // Theme A and its answer, twice (the second time with the bell above).
    struct Theme {
        int start;
        const char* chords;
        const char* melody;
        bool fill;
    };
    const Theme themes[] = {{a1, "Am F C G", theme_a1, false},
                            {a2, "Am F G E", theme_a2, true},
                            {a1_again, "Am F C G", theme_a1, false},
                            {a2_again, "Am F G E", theme_a2, true}};
    for (const Theme& t : themes) {
        const auto chords = tune::progression(t.start, bar, t.chords);
        tune::pads(tl, pad_channels, i_pad, chords, pad_low, pad_volume, false);
        tune::arpeggio(tl, arp, i_arp, chords, arp_eighths, arp_high, arp_high_volume);
        tune::bass(tl, bass, i_bass, chords, bass_eighths, bass_low, bass_volume);
        full_drums(tl, t.start, kick_break, hats_eighths, t.fill, !t.fill);
        lead_phrase(tl, t.start, t.melody);
        if (t.start >= a1_again) tune::melody(tl, bell, i_bell, tune::phrase(t.start, t.melody, 12), 22);
    }

    // Part B and its answer: four on the floor, off-beat bass, longer notes above.
    const Theme parts[] = {{b1, "F G Em Am", part_b1, false}, {b2, "Dm E F G", part_b2, true}};
    for (const Theme& t : parts) {
        const auto chords = tune::progression(t.start, bar, t.chords);
        tune::pads(tl, pad_channels, i_pad, chords, pad_low, pad_volume, false);
        tune::arpeggio(tl, arp, i_arp, chords, arp_eighths, arp_high, arp_high_volume);
        tune::bass(tl, bass, i_bass, chords, bass_offbeat, bass_low, bass_volume);
        full_drums(tl, t.start, kick_four, hats_offbeat, t.fill, !t.fill);
        lead_phrase(tl, t.start, t.melody);
    }

    // Breakdown: the lead rests, the bell takes the theme, only hats keep time.
    tl.key_off(brk, lead);
    const auto brk_chords = tune::progression(brk, bar, "Am F C G");
    tune::pads(tl, pad_channels, i_pad, brk_chords, pad_low, pad_volume, false);
    tune::arpeggio(tl, arp, i_arp, brk_chords, arp_eighths, arp_low, arp_volume);
    tune::bass(tl, bass, i_bass, brk_chords, "R...............", bass_low, 44);
    tune::drums(tl, hats, i_hat, brk, 4 * bar, "x.o.x.o.x.o.x.o.", 45);
    tl.note(brk, cymbal, xm::note_c4, i_crash, 30);
    tune::melody(tl, bell, i_bell, tune::phrase(brk, theme_a1, 12), bell_volume);

    // Build: the answer on the bell, the kick back and louder, a roll and a swell into theme A.
    const auto build_chords = tune::progression(build, bar, "Am F G E");
    tune::pads(tl, pad_channels, i_pad, build_chords, pad_low, pad_volume, false);
    tune::arpeggio(tl, arp, i_arp, build_chords, arp_eighths, arp_low, arp_volume, arp_volume + 6);
    tune::bass(tl, bass, i_bass, build_chords, "R.R.R.R.R.R.R.R.", bass_low, bass_volume);
    tune::melody(tl, bell, i_bell, tune::phrase(build, theme_a2, 12), bell_volume);
    for (int beat = 0; beat < 16; ++beat) tl.note(build + 4 * beat, kick, xm::note_c4, i_kick, 30 + 2 * beat);
    tune::drums(tl, hats, i_hat, build, 4 * bar, "xgogxgogxgogxgog", 55);
    tune::drums(tl, snare, i_snare, build + 2 * bar, bar, snare_back, 70);
    for (int i = 0; i < 8; ++i) tl.note(build + 3 * bar + 2 * i, snare, xm::note_c4, i_snare, 30 + 4 * i);
    for (int i = 0; i < 4; ++i) tl.note(build + 3 * bar + 12 + i, snare, xm::note_c4, i_snare, 56 + 2 * i);
    tl.note(build + 3 * bar + 8, cymbal, xm::note_c4, i_swell, 40);
    tl.key_off(a1_again, bell);

    // The echo: a copy of the lead (or of the bell where the lead rests) three rows later.
    tune::echo(tl, bell, echo, intro, drop, 3, 45);
    tune::echo(tl, lead, echo, a1, brk, 3, echo_percent);
    tune::echo(tl, bell, echo, brk, a1_again, 3, 45);
    tune::echo(tl, lead, echo, a1_again, end, 3, echo_percent);

    tl.apply_pans({-1, 0xC8, -1, 0x40, 0x80, 0xC0, -1, -1, 0x78, -1, 0x68, 0x98});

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
