// The composition helpers behind the stand-in tunes, and the synthesised samples' loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "issue/gen/tune_compose.h"
#include "issue/gen/tune_synth.h"

namespace {

// Notes count from 1 at C-0, so 1 is taken off before the modulo: C-4 is 49, and 48 % 12 gives 0
// for C, while A-4 is 58 and gives 9. Callers must skip rests first, because note 0 would give -1.
int pitch_class(int note) { return (note - 1) % 12; }

}  // namespace

TEST(TuneCompose, NoteNames) {
    const struct {
        const char* name;
        int note;
    } cases[] = {
        {"C-0", 1}, {"C-4", 49}, {"C4", 49}, {"A-4", 58}, {"A4", 58}, {"C#4", 50}, {"Db4", 50}, {"B-7", 96},
        {"Cb0", 0},  // below C-0
        {"C-8", 0}, {"H-4", 0}, {"C", 0}, {"", 0}, {"C--4", 0}, {"C+4", 0}, {"r", 0},
    };
    // A note is octave * 12 + semitone + 1, so B-7 is 84 + 11 + 1 = 96, the highest one accepted.
    // Text that doesn't parse and pitches out of range both come back as 0, the value an empty
    // cell holds.
    for (const auto& c : cases) EXPECT_EQ(tune::note(c.name), c.note) << c.name;
}

TEST(TuneCompose, ChordsAreVoicedInsideTheirOctave) {
    // G-3 is 3 * 12 + 7 + 1 = 44, so the voicings from here lie in notes 44 to 55. An F chord
    // therefore has its C and A below the root: A-3 (46), C-4 (49), F-4 (54).
    const int g3 = tune::note("G-3");
    const struct {
        const char* chord;
        int lowest;
        const char* voiced[3];
        const char* root;
    } cases[] = {
        {"Am", g3, {"A-3", "C-4", "E-4"}, "A-3"},  {"F", g3, {"A-3", "C-4", "F-4"}, "F-4"},
        {"C", g3, {"G-3", "C-4", "E-4"}, "C-4"},   {"G", g3, {"G-3", "B-3", "D-4"}, "G-3"},
        {"E", g3, {"G#3", "B-3", "E-4"}, "E-4"},   {"F#m", g3, {"A-3", "C#4", "F#4"}, "F#4"},
        {"Bb", g3, {"A#3", "D-4", "F-4"}, "A#3"},  {"Bdim", g3, {"B-3", "D-4", "F-4"}, "B-3"},
        {"Esus4", tune::note("E-2"), {"E-2", "A-2", "B-2"}, "E-2"},
    };
    for (const auto& c : cases) {
        const tune::Chord chord = tune::chord(c.chord);
        const auto v = tune::voicing(chord, c.lowest);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(v[i], tune::note(c.voiced[i])) << c.chord << " tone " << i;
        // The root is looked up on its own because inversion can move it to the middle or top of
        // the voicing: C from G-3 is voiced G C E, yet its root is C-4.
        EXPECT_EQ(tune::root_in(chord, c.lowest), tune::note(c.root)) << c.chord;
    }
    // The first span starts at row 32 and each chord lasts 16 rows, so the third starts at 32 + 2
    // * 16 = 64. Leading, doubled and trailing spaces must not create empty chords.
    const auto spans = tune::progression(32, 16, " Am  F G ");
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0].row, 32);
    EXPECT_EQ(spans[2].row, 64);
    EXPECT_EQ(spans[2].rows, 16);
    // A chord's root is a pitch class counted from C = 0, not a note number, so F is 5.
    EXPECT_EQ(spans[1].chord.root, 5);
}

TEST(TuneCompose, TimelineCutsPatternsAtItsSections) {
    tune::Timeline tl(3);
    // A section call appends rows and returns the row it starts on, so the second call returns the
    // 16 rows already there. The two sections make 24 rows, numbered 0 to 23.
    EXPECT_EQ(tl.section(16), 0);
    EXPECT_EQ(tl.section(8), 16);
    tl.note(15, 2, 49, 1, 40);
    tl.note(16, 0, 50, 2, 64);
    tl.note(24, 0, 51, 1, 64);  // past the end: dropped
    // Order matters here: the note on row 16 has to be in place already for the key-off to give
    // way to it. Row 17 is empty and takes its key-off.
    tl.key_off(16, 0);          // never over a note
    tl.key_off(17, 0);
    const auto patterns = tl.patterns();
    ASSERT_EQ(patterns.size(), 2u);
    EXPECT_EQ(patterns[0].rows, 16);
    EXPECT_EQ(patterns[1].rows, 8);
    ASSERT_EQ(patterns[1].cells.size(), 24u);
    EXPECT_EQ(patterns[0].cells[15 * 3 + 2].note, 49);
    EXPECT_EQ(patterns[0].cells[15 * 3 + 2].volume, xm::set_volume(40));
    EXPECT_EQ(patterns[1].cells[0].note, 50);
    // Rows restart in each pattern and cells are stored row by row, three channels to a row.
    // Timeline row 17 is row 1 of the second pattern, so channel 0 sits at index 1 * 3 + 0 = 3.
    EXPECT_EQ(patterns[1].cells[3].note, xm::key_off);
}

TEST(TuneCompose, MelodyPlaysRestsAndSlides) {
    tune::Timeline tl(1);
    tl.section(32);
    // Each event starts where the previous one's length ends, so lengths 2, 4, 2, 2, 2 from row 10
    // put the six events on 10, 12, 16, 18, 20 and 22. An unreadable name still takes up its rows,
    // which keeps the later notes in time.
    const auto notes = tune::phrase(10, "A4:2 ~C5:4 r:2  E5:2 bad:2 ~G5:3", 12);
    ASSERT_EQ(notes.size(), 6u);
    const int rows[] = {10, 12, 16, 18, 20, 22};
    for (size_t i = 0; i < notes.size(); ++i) EXPECT_EQ(notes[i].row, rows[i]) << i;
    EXPECT_EQ(notes[0].note, tune::note("A-5"));  // transposed an octave
    EXPECT_EQ(notes[4].note, 0);                  // not a note: a rest
    tune::melody(tl, 0, 3, notes, 50, 0x20);
    auto at = [&](int row) { return tl.at(row, 0); };
    EXPECT_EQ(at(10).note, tune::note("A-5"));
    EXPECT_EQ(at(10).instrument, 3);
    EXPECT_EQ(at(12).note, tune::note("C-6"));  // slides: no new instrument, tone portamento
    EXPECT_EQ(at(12).instrument, 0);
    EXPECT_EQ(at(12).effect, xm::fx_tone_porta);
    EXPECT_EQ(at(12).param, 0x20);
    EXPECT_EQ(at(12).volume, xm::set_volume(50));
    EXPECT_EQ(at(16).note, xm::key_off);
    EXPECT_EQ(at(18).instrument, 3);
    EXPECT_EQ(at(20).note, xm::key_off);
    EXPECT_EQ(at(22).instrument, 3);  // a slide after a rest starts the note afresh
    EXPECT_EQ(at(22).effect, 0);
}

TEST(TuneCompose, EchoRepeatsTheLineLaterAndQuieter) {
    tune::Timeline tl(2);
    tl.section(16);
    // This writes C-5 on row 0, a slide to E-5 on row 4, a key-off on row 8 and G-5 on row 12.
    tune::melody(tl, 0, 1, tune::phrase(0, "C5:4 ~E5:4 r:4 G5:4"), 50);
    tl.note(1, 1, 30, 2, 64);  // between the copies: kept
    tl.note(3, 1, 31, 2, 64);  // where a copy lands: replaced
    // Source rows 0 to 11 are copied three rows later, the end row being exclusive. The last
    // argument is a percentage of the source volume: 50 * 40 / 100 = 20. Slides and key-offs are
    // copied as such, so the echo keeps the line's phrasing.
    tune::echo(tl, 0, 1, 0, 12, 3, 40);
    EXPECT_EQ(tl.at(1, 1).note, 30);
    EXPECT_EQ(tl.at(3, 1).note, tune::note("C-5"));
    EXPECT_EQ(tl.at(3, 1).instrument, 1);
    EXPECT_EQ(tl.at(3, 1).volume, xm::set_volume(20));
    EXPECT_EQ(tl.at(7, 1).note, tune::note("E-5"));
    EXPECT_EQ(tl.at(7, 1).instrument, 0);
    EXPECT_EQ(tl.at(7, 1).effect, xm::fx_tone_porta);
    EXPECT_EQ(tl.at(11, 1).note, xm::key_off);
    EXPECT_EQ(tl.at(15, 1).note, 0);  // row 12 is past the copied rows
    // Copying up to the end drops what would land past it.
    tune::echo(tl, 0, 1, 12, 16, 6, 40);
    EXPECT_EQ(tl.rows(), 16);
    EXPECT_EQ(tl.at(15, 1).note, 0);
    // With a delay of 3 the G-5 on row 12 lands on row 15, the last one; the delay of 6 aimed at
    // row 18 and left the timeline unchanged.
    tune::echo(tl, 0, 1, 12, 16, 3, 40);
    EXPECT_EQ(tl.at(15, 1).note, tune::note("G-5"));
}

TEST(TuneCompose, PansGoWhereAnInstrumentStartsAndNoEffectIsInTheWay) {
    tune::Timeline tl(3);
    tl.section(4);
    tl.note(0, 0, 49, 1, 64);
    tl.note(1, 0, 49, 1, 64);
    tl.effect(1, 0, xm::fx_tone_porta, 0x10);
    // Instrument 0 means the note carries on with the sound already playing, so no panning command
    // belongs on this row.
    tl.note(2, 0, 49, 0, 64);
    tl.note(0, 1, 49, 1, 64);
    // The list is indexed by channel and -1 leaves that channel alone. Pans go in after the notes
    // and effects, since the call has to see which effect columns are taken.
    tl.apply_pans({0x40, -1});
    EXPECT_EQ(tl.at(0, 0).effect, xm::fx_set_panning);
    EXPECT_EQ(tl.at(0, 0).param, 0x40);
    EXPECT_EQ(tl.at(1, 0).effect, xm::fx_tone_porta);
    EXPECT_EQ(tl.at(2, 0).effect, 0);
    EXPECT_EQ(tl.at(0, 1).effect, 0);
}

TEST(TuneCompose, BassAndArpeggioFollowTheChords) {
    tune::Timeline tl(2);
    tl.section(32);
    const auto chords = tune::progression(0, 16, "Am F");
    // The pattern has one character per row: R is the root at or above E-2, O the octave above it,
    // 5 and 3 the chord's fifth and third above that root, '-' a key-off and '.' nothing. The
    // third follows the chord's quality: A-2 to C-3 is 3 semitones for Am, F-2 to A-2 is 4 for F.
    tune::bass(tl, 0, 4, chords, "R.O.5.3.-.......", tune::note("E-2"), 40);
    const struct {
        int row;
        const char* note;
    } bass_notes[] = {{0, "A-2"},  {2, "A-3"},  {4, "E-3"},  {6, "C-3"},
                      {16, "F-2"}, {18, "F-3"}, {20, "C-3"}, {22, "A-2"}};
    for (const auto& b : bass_notes) EXPECT_EQ(tl.at(b.row, 0).note, tune::note(b.note)) << "row " << b.row;
    EXPECT_EQ(tl.at(8, 0).note, xm::key_off);
    EXPECT_EQ(tl.at(1, 0).note, 0);

    // The volume climbs from 30 on row 0 to 60 on row 31; 'o' strikes at two thirds.
    tune::arpeggio(tl, 1, 2, chords, "x...o...", tune::note("G-4"), 30, 60);
    EXPECT_EQ(tl.at(0, 1).note, tune::note("A-4"));
    // The two hex digits are the semitones from the struck note up to the other two chord tones: C
    // is 3 above A and E is 7. Over F the lowest voiced tone is still A, so the note stays and
    // just the second digit changes, to 8.
    EXPECT_EQ(tl.at(0, 1).param, 0x37);   // A C E
    EXPECT_EQ(tl.at(0, 1).volume, xm::set_volume(30));
    // The ramp stands at 30 + 30 * 4 / 31 = 33.9 here, and two thirds of that, with the fraction
    // dropped, is 22.
    EXPECT_EQ(tl.at(4, 1).volume, xm::set_volume(22));
    EXPECT_EQ(tl.at(16, 1).note, tune::note("A-4"));
    EXPECT_EQ(tl.at(16, 1).param, 0x38);  // A C F
    EXPECT_EQ(tl.at(24, 1).volume, xm::set_volume(53));
    EXPECT_EQ(tl.at(31, 1).note, 0);
    EXPECT_EQ(tl.at(31, 1).param, 0x38);  // the arpeggio runs on every row
}

TEST(TuneCompose, SecondVoiceTakesChordTonesAThirdOrMoreBelow) {
    const auto chords = tune::progression(0, 16, "Am F C G E Dm");
    std::string text;
    const char* names[] = {"A5", "B5", "C6", "D5", "E5", "F5", "G5", "G#5", "A4"};
    for (int bar = 0; bar < 6; ++bar)
        for (const char* n : names) text += std::string(n) + ":1 ";
    text += "r:2";
    const auto melody = tune::phrase(0, text);
    const auto lower = tune::harmony_below(melody, chords);
    ASSERT_EQ(lower.size(), melody.size());
    for (size_t i = 0; i < melody.size(); ++i) {
        if (melody[i].note == 0) {
            EXPECT_EQ(lower[i].note, 0);
            continue;
        }
        // The divisor has to match the 16 rows per chord given to the progression above.
        const tune::ChordSpan& span = chords[static_cast<size_t>(melody[i].row / 16)];
        const int interval = melody[i].note - lower[i].note;
        EXPECT_GE(interval, 3) << "event " << i;
        // Neighbouring tones of a major or minor triad are at most 5 semitones apart, so the five
        // distances from 3 to 7 always include a chord tone.
        EXPECT_LE(interval, 7) << "event " << i;
        bool in_chord = false;
        // Chord tones are offsets from the root, so the sum can pass 11 and is wrapped before
        // comparing pitch classes; the octave plays no part.
        for (int t : span.chord.tones) in_chord |= (span.chord.root + t) % 12 == pitch_class(lower[i].note);
        EXPECT_TRUE(in_chord) << "event " << i;
        EXPECT_EQ(lower[i].row, melody[i].row);
    }
}

TEST(TuneCompose, SynthesisedLoopsJoinWithoutAStep) {
    // At the loop's seam the wave must go on as it does inside the loop: the jump from
    // the loop's last frame to its first is no bigger than the biggest step within it.
    const struct {
        const char* what;
        xm::Sample sample;
    } cases[] = {
        {"saw cycle", synth::cycle_sample(synth::Wave::saw, 61, 64, {20, 6.0})},
        {"square cycle", synth::cycle_sample(synth::Wave::square, 61, 64, {12, 6.0})},
        {"pwm", synth::pwm_sample(61, 64, 128, 0.18, 0.5, {16, 7.0})},
        {"ensemble", synth::ensemble_sample(49, 96, 128, {28, 5.0})},
        {"pluck", synth::pluck_sample(synth::Wave::saw, 25, 512, {60, 20.0}, {20, 3.0}, 0.09)},
    };
    for (const auto& c : cases) {
        const xm::Sample& s = c.sample;
        ASSERT_EQ(s.loop, xm::Loop::forward) << c.what;
        // The loop must run to the final frame, because the seam below takes the last frame of the
        // data as the loop's last.
        ASSERT_EQ(s.loop_start + s.loop_length, s.data.size()) << c.what;
        int biggest = 0;
        // Starting one past the loop start keeps the step from attack to loop out of the measure.
        // The int16_t values are subtracted as int, so even a full-scale step can't overflow.
        for (size_t i = s.loop_start + 1; i < s.data.size(); ++i)
            biggest = std::max(biggest, std::abs(s.data[i] - s.data[i - 1]));
        const int seam = std::abs(s.data[s.loop_start] - s.data.back());
        EXPECT_LE(seam, biggest) << c.what;
        // A silent sample would pass the seam check with 0 <= 0, so some movement is required.
        EXPECT_GT(biggest, 0) << c.what;
        // The pluck's attack flows into its loop too.
        if (s.loop_start > 0) {
            EXPECT_LE(std::abs(s.data[s.loop_start] - s.data[s.loop_start - 1]), biggest) << c.what;
        }
    }
}

TEST(TuneCompose, TunedSamplesPlayTheirReferenceNoteAtTheirRate) {
    const struct {
        double rate;
        int ref;
    } cases[] = {{33452.0, 49}, {33488.0, 61}, {16744.0, 25}, {22050.0, 49}, {8000.0, 70}};
    for (const auto& c : cases) {
        xm::Sample s;
        // For 33452 Hz at note 49 the ratio to 8363 is 4, which is 24 semitones of relative note.
        // The same kind of rate at note 61 needs 12 fewer, as the note itself already plays an
        // octave higher.
        synth::tune_to(s, c.rate, c.ref);
        // XM's linear frequency table: C-4 plays relative note 0 at 8363 Hz.
        const double played = 8363.0 * std::pow(2.0, (c.ref - 49 + s.relative_note + s.finetune / 128.0) / 12.0);
        EXPECT_NEAR(played / c.rate, 1.0, 0.0025) << c.rate << " " << c.ref;  // within half a 1/128 semitone
    }
    // Concert pitch is separate from the 8363 Hz sample rate above: A-4 is 440 Hz, and C-4, 9
    // semitones lower, is 440 * 2^(-9/12) = 261.6256 Hz.
    EXPECT_NEAR(synth::note_hz(58), 440.0, 1e-9);
    EXPECT_NEAR(synth::note_hz(49), 261.6256, 1e-3);
}
