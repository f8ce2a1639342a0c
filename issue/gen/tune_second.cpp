// "Copper Sunrise": the second stand-in tune, in D major at 140 BPM (speed 6,
// about 0.107 s a row, 16 rows a bar): a brighter, funkier companion to the
// first, with a saw lead, a chip pulse, an octave bass and a clap.
//
// Orders:
//   0  intro: pads and chip arpeggio, hats, bass, a tom run    D A Bm G
//   1  theme A, saw lead with echo                             D A Bm G
//   2  theme A answer, fill                                    D A G A
//   3  part B, a second lead a third or so below               Bm G D A
//   4  part B answer, fill                                     Em F#m G A
//   5  theme A with the second voice                           D A Bm G
//   6  theme A answer with the second voice, fill              D A G A
//   7  breakdown: the chip pulse plays a broken-chord tune     G A F#m Bm
//   8  build: the kick returns and climbs, roll, swell         G A Bm A
//   9  part B again                                            Bm G D A
//   10 part B answer again, fill                               Em F#m G A
//   11 theme A answer, fill; the song goes back to order 1     D A G A
#include "issue/gen/tune_compose.h"
#include "issue/gen/tune_songs.h"
#include "issue/gen/tune_synth.h"

namespace {

using tune::Timeline;

enum Channel { lead, echo, arp, pad_a, pad_b, pad_c, bass, kick, snare, hats, perc, second, channel_count };

enum Instrument {
    i_lead = 1, i_chip, i_pad, i_bass, i_kick, i_clap, i_snare, i_hat, i_open_hat, i_crash, i_tom, i_swell
};

constexpr int bar = 16;
constexpr double drum_rate = 8363.0 * 4;
constexpr double cymbal_rate = 22050.0;

const int pad_low = tune::note("A-3");   // pads voiced in A-3 .. G#4
const int arp_low = tune::note("A-4");
const int bass_low = tune::note("E-2");

std::vector<xm::Instrument> instruments() {
    using tune::envelope;
    using tune::instrument;
    std::vector<xm::Instrument> v;

    xm::Instrument lead_ins =
        instrument("saw lead", synth::cycle_sample(synth::Wave::saw, tune::note("C-5"), 64, {20, 5.0}),
                   envelope({{0, 0}, {2, 64}, {12, 52}, {30, 46}, {44, 0}}, 3), 1024);
    lead_ins.vibrato_sweep = 24;
    lead_ins.vibrato_depth = 4;
    lead_ins.vibrato_rate = 14;
    v.push_back(lead_ins);

    xm::Sample chip = synth::pwm_sample(tune::note("C-5"), 64, 64, 0.12, 0.25, {18, 7.0});
    chip.panning = 0x58;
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
    sp.noise_decay_s = 0.09;
    sp.body_mix = 0.5;
    sp.length_s = 0.25;
    v.push_back(instrument("snare", synth::snare_sample(sp, drum_rate)));
    xm::Sample hat = synth::hat_sample(0.025, 0.08, drum_rate, 3);
    hat.panning = 0x98;
    v.push_back(instrument("closed hat", hat));
    xm::Sample open_hat = synth::hat_sample(0.12, 0.4, drum_rate, 4);
    open_hat.panning = 0x98;
    v.push_back(instrument("open hat", open_hat));
    v.push_back(instrument("crash", synth::crash_sample(1.2, cymbal_rate)));
    v.push_back(instrument("tom", synth::tom_sample(180, 90, drum_rate)));
    v.push_back(instrument("swell", synth::swell_sample(0.86, cymbal_rate)));
    return v;
}

constexpr const char* theme_a1 =
    "F#5:2 A5:2 r:2 A5:2 B5:2 A5:2 F#5:2 D5:2  E5:4 C#5:2 E5:2 A5:6 r:2  "
    "F#5:2 D5:2 r:2 D5:2 F#5:2 B5:2 A5:2 F#5:2  G5:6 F#5:2 E5:4 D5:4";
constexpr const char* theme_a2 =
    "F#5:2 A5:2 r:2 A5:2 B5:2 A5:2 F#5:2 D5:2  E5:4 C#5:2 E5:2 A5:4 G5:2 F#5:2  "
    "G5:2 B5:2 r:2 B5:2 D6:4 B5:4  A5:6 G5:2 F#5:2 E5:2 C#5:2 r:2";
constexpr const char* part_b1 =
    "D5:2 F#5:2 B5:8 A5:2 F#5:2  G5:2 B5:2 D6:8 B5:2 G5:2  A5:2 F#5:2 D5:8 F#5:2 A5:2  ~C#6:8 B5:4 A5:4";
constexpr const char* part_b2 =
    "G4:2 B4:2 E5:8 D5:2 B4:2  A4:2 C#5:2 F#5:8 E5:2 C#5:2  B4:2 D5:2 G5:8 F#5:2 D5:2  C#5:4 E5:4 A5:6 r:2";
constexpr const char* chip_tune =
    "B5:2 D6:2 B5:2 G5:2 D5:4 G5:4  C#6:2 E6:2 C#6:2 A5:2 E5:4 A5:4  "
    "A5:2 C#6:2 A5:2 F#5:2 C#5:4 F#5:4  B5:4 F#5:4 D5:4 B4:4";
constexpr const char* chip_build =
    "B5:2 D6:2 B5:2 G5:2 D5:4 G5:4  C#6:2 E6:2 C#6:2 A5:2 E5:4 A5:4  "
    "B5:2 D6:2 B5:2 F#5:2 D5:4 F#5:4  C#6:2 E6:2 C#6:2 A5:2 E5:4 r:4";

constexpr const char* kick_groove = "X.....X...X..x..";
constexpr const char* clap_back = "....X.......X...";
constexpr const char* snare_ghosts = ".......g.......g";
constexpr const char* hats_sixteenths = "xgogxgOgxgogxgOg";
constexpr const char* bass_octaves = "R.OR.RO.R.OR.RO.";
constexpr const char* arp_eighths = "x.o.x.o.x.o.x.o.";

constexpr int lead_volume = 48;
constexpr int second_volume = 28;
constexpr int echo_percent = 40;
constexpr int pad_volume = 22;
constexpr int arp_volume = 20;
constexpr int bass_volume = 30;

// A tom run down the last beats of a bar starting at `bar_start`.
void tom_run(Timeline& tl, int bar_start, int from_row) {
    static const int pitches[] = {tune::note("E-4"), tune::note("D-4"), tune::note("C-4"), tune::note("A-3")};
    for (int i = 0; from_row + 2 * i < bar && i < 4; ++i)
        tl.note(bar_start + from_row + 2 * i, perc, pitches[i], i_tom, 48);
}

// Drums of a four-bar section; with `fill` the last bar ends in a snare and tom fill.
void groove(Timeline& tl, int start, bool fill, bool crash) {
    tune::drums(tl, kick, i_kick, start, 4 * bar, kick_groove, 95);
    tune::drums(tl, snare, i_clap, start, 4 * bar, clap_back, 80);
    tune::drums(tl, snare, i_snare, start, fill ? 3 * bar : 4 * bar, snare_ghosts, 90);
    tune::drums(tl, hats, i_hat, start, 4 * bar, hats_sixteenths, 70, i_open_hat);
    if (fill) {
        const int last = start + 3 * bar;
        tune::drums(tl, snare, i_snare, last + 8, 6, "x.oox.", 80);
        tl.note(last + 14, perc, tune::note("C-4"), i_tom, 52);
        tl.note(last + 15, perc, tune::note("A-3"), i_tom, 56);
    }
    if (crash) tl.note(start, perc, xm::note_c4, i_crash, 40);
}

void band(Timeline& tl, const std::vector<tune::ChordSpan>& chords, const char* bass_pattern) {
    tune::pads(tl, {pad_a, pad_b, pad_c}, i_pad, chords, pad_low, pad_volume, false);
    tune::arpeggio(tl, arp, i_chip, chords, arp_eighths, arp_low, arp_volume);
    tune::bass(tl, bass, i_bass, chords, bass_pattern, bass_low, bass_volume);
}

}  // namespace

xm::Module second_tune() {
    Timeline tl(channel_count);
    const int intro = tl.section(4 * bar);
    const int restart_row = tl.rows();

    // Intro: strings and chip arpeggio grow, the hats come in, then the bass and a tom run.
    const auto intro_chords = tune::progression(intro, bar, "D A Bm G");
    for (int i = 0; i < 4; ++i)
        tune::pads(tl, {pad_a, pad_b, pad_c}, i_pad, {intro_chords[i]}, pad_low, 14 + 3 * i, false);
    tune::arpeggio(tl, arp, i_chip, intro_chords, arp_eighths, arp_low, 6, arp_volume);
    tune::drums(tl, hats, i_hat, intro + bar, 3 * bar, "x.o.x.o.x.o.x.o.", 40);
    tune::bass(tl, bass, i_bass, {intro_chords[2], intro_chords[3]}, "R.......R.......", bass_low, 40);
    tom_run(tl, intro + 3 * bar, 8);

    struct Part {
        const char* chords;
        const char* melody;
        bool second_voice;
        bool fill;
    };
    const Part a1 = {"D A Bm G", theme_a1, false, false}, a2 = {"D A G A", theme_a2, false, true};
    const Part b1 = {"Bm G D A", part_b1, true, false}, b2 = {"Em F#m G A", part_b2, true, true};
    const Part a1x = {"D A Bm G", theme_a1, true, false}, a2x = {"D A G A", theme_a2, true, true};

    auto play = [&](const Part& p) {
        const int start = tl.section(4 * bar);
        const auto chords = tune::progression(start, bar, p.chords);
        band(tl, chords, bass_octaves);
        groove(tl, start, p.fill, !p.fill);
        const auto notes = tune::phrase(start, p.melody);
        tune::melody(tl, lead, i_lead, notes, lead_volume);
        if (p.second_voice) tune::melody(tl, second, i_lead, tune::harmony_below(notes, chords), second_volume);
        else tl.key_off(start, second);
    };
    play(a1);
    play(a2);
    play(b1);
    play(b2);
    play(a1x);
    play(a2x);

    // Breakdown: the chip pulse takes the tune; no drums but quiet hats.
    const int brk = tl.section(4 * bar);
    const auto brk_chords = tune::progression(brk, bar, "G A F#m Bm");
    tune::pads(tl, {pad_a, pad_b, pad_c}, i_pad, brk_chords, pad_low, pad_volume, false);
    tune::bass(tl, bass, i_bass, brk_chords, "R.......O.......", bass_low, 44);
    tune::drums(tl, hats, i_hat, brk, 4 * bar, "x...x...x...x.o.", 40);
    tl.key_off(brk, arp);
    tl.key_off(brk, second);
    tl.note(brk, perc, xm::note_c4, i_crash, 30);
    tune::melody(tl, lead, i_chip, tune::phrase(brk, chip_tune, -12), 44);

    // Build: the chip tune again over a kick that climbs, a roll and a swell.
    const int build = tl.section(4 * bar);
    const auto build_chords = tune::progression(build, bar, "G A Bm A");
    tune::pads(tl, {pad_a, pad_b, pad_c}, i_pad, build_chords, pad_low, pad_volume, false);
    tune::arpeggio(tl, arp, i_chip, build_chords, arp_eighths, arp_low, 6, arp_volume);
    tune::bass(tl, bass, i_bass, build_chords, "R.R.R.R.R.R.R.R.", bass_low, bass_volume);
    tune::melody(tl, lead, i_chip, tune::phrase(build, chip_build, -12), 44);
    for (int beat = 0; beat < 16; ++beat) tl.note(build + 4 * beat, kick, xm::note_c4, i_kick, 30 + 2 * beat);
    tune::drums(tl, hats, i_hat, build, 4 * bar, hats_sixteenths, 62, i_open_hat);
    tune::drums(tl, snare, i_clap, build + 2 * bar, bar, clap_back, 70);
    for (int i = 0; i < 8; ++i) tl.note(build + 3 * bar + 2 * i, snare, xm::note_c4, i_snare, 28 + 4 * i);
    for (int i = 0; i < 4; ++i) tl.note(build + 3 * bar + 12 + i, snare, xm::note_c4, i_snare, 56 + 2 * i);
    tl.note(build + 3 * bar + 8, perc, xm::note_c4, i_swell, 40);

    play(b1);
    play(b2);
    play(a2);
    const int end = tl.rows();

    tune::echo(tl, lead, echo, restart_row, end, 3, echo_percent);
    tl.apply_pans({-1, 0xB8, -1, 0x48, 0x80, 0xB8, -1, -1, 0x70, -1, 0x88, 0x58});

    xm::Module m;
    m.channels = channel_count;
    m.speed = 6;
    m.bpm = 140;
    m.patterns = tl.patterns();
    for (size_t i = 0; i < m.patterns.size(); ++i) m.orders.push_back(static_cast<uint8_t>(i));
    m.restart_position = 1;
    m.instruments = instruments();
    return m;
}
