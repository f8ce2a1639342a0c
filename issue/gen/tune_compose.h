// Composition helpers for the stand-in tunes: a timeline of pattern rows that
// the song is written into, chords and their voicings, and writers for the
// usual parts of a tracker tune (melody and echo, bass line, pads, chord
// arpeggio, drums), each taking its notes from short readable strings.
//
// Rows: 16 to a bar, 4 to a beat. Notes are XM note values (49 = C-4).
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "issue/gen/xm_writer.h"

namespace tune {

// "C-4", "C#4", "Db4" or "C4" as an XM note value; 0 when the name is not a note.
int note(std::string_view name);

struct Chord {
    int root = 0;                     // pitch class, 0 = C .. 11 = B
    std::array<int, 3> tones{0, 4, 7};  // semitones above the root
};

// "C", "Am", "F#m", "Bb", "Esus4", "Bdim": a triad; the root alone if the rest is not understood.
Chord chord(std::string_view name);

// The chord's three tones, each in the octave of notes lowest .. lowest + 11, in rising order.
std::array<int, 3> voicing(const Chord& c, int lowest);

// The chord's root in the octave of notes lowest .. lowest + 11.
int root_in(const Chord& c, int lowest);

struct ChordSpan {
    int row = 0;
    int rows = 16;
    Chord chord;
};

// Chords given by name, separated by blanks, each lasting `rows_each` rows from `start` on.
std::vector<ChordSpan> progression(int start, int rows_each, std::string_view names);

// The song as one long run of rows, cut into patterns at its sections.
class Timeline {
public:
    explicit Timeline(int channels) : channels_(channels) {}

    // Appends a section of `rows` rows (one pattern); returns its first row.
    int section(int rows);
    int rows() const { return static_cast<int>(cells_.size()) / channels_; }
    int channels() const { return channels_; }
    int section_start(int index) const { return starts_.at(index); }

    bool inside(int row, int ch) const { return row >= 0 && row < rows() && ch >= 0 && ch < channels_; }
    xm::Cell& at(int row, int ch) { return cells_[static_cast<size_t>(row) * channels_ + ch]; }
    const xm::Cell& at(int row, int ch) const { return cells_[static_cast<size_t>(row) * channels_ + ch]; }

    // The writers below ignore rows outside the timeline, so a part may run over its end.
    void note(int row, int ch, int note, int instrument, int volume);
    void key_off(int row, int ch);  // never replaces a note
    void effect(int row, int ch, uint8_t effect, uint8_t param);

    // Gives each channel with a panning (0..255; -1 none) an 8xx effect on every row that
    // starts an instrument and has no other effect, since an instrument resets the panning.
    void apply_pans(const std::vector<int>& pans);

    std::vector<xm::Pattern> patterns() const;

private:
    int channels_;
    std::vector<int> starts_;
    std::vector<xm::Cell> cells_;
};

// A melody: "E5:6 D5:6 C5:4 r:4" - a note (or r, a rest) and its length in rows;
// a '~' before a note slides into it from the note before. `transpose` in semitones.
struct NoteEvent {
    int row = 0;
    int length = 0;
    int note = 0;  // 0 = rest
    bool slide = false;
};
std::vector<NoteEvent> phrase(int start, std::string_view text, int transpose = 0);

// A second voice under a melody: each note's partner is the highest tone of the chord
// sounding at its row that lies at least a minor third below it.
std::vector<NoteEvent> harmony_below(const std::vector<NoteEvent>& notes, const std::vector<ChordSpan>& chords);

// Writes the melody on a channel; a rest releases the note before it, a slide
// glides with tone portamento at `slide_speed` instead of a new attack.
void melody(Timeline& tl, int ch, int instrument, const std::vector<NoteEvent>& notes, int volume,
            int slide_speed = 0x18);

// Copies rows from .. to-1 of channel `src` into channel `dst`, `delay` rows later,
// at `percent` of the volume: a tape echo. Rows of `dst` in the way are replaced.
void echo(Timeline& tl, int src, int dst, int from, int to, int delay, int percent);

// Drum hits, one character per row, the pattern repeated over `rows` rows from `start`:
// '.' nothing, 'X' volume 64, 'x' 48, 'o' 34, 'g' 20 (a ghost note); scaled by `percent`.
// A second instrument may be given for the upper-case 'O' (e.g. an open hi-hat, volume 40).
void drums(Timeline& tl, int ch, int instrument, int start, int rows, std::string_view pattern, int percent = 100,
           int open_instrument = 0);

// A bass line over chord spans, the pattern restarting with each chord:
// 'R' the root (in the octave from `lowest`), 'O' the root an octave up, '5' the fifth
// above the root, '3' the chord's third above the root, '-' a release, '.' hold.
void bass(Timeline& tl, int ch, int instrument, const std::vector<ChordSpan>& chords, std::string_view pattern,
          int lowest, int volume);

// Pads: each chord starts its voicing (one tone per channel); released after the last chord if `release`.
void pads(Timeline& tl, const std::vector<int>& chs, int instrument, const std::vector<ChordSpan>& chords, int lowest,
          int volume, bool release = true);

// A chord arpeggio (effect 0xy on every row): 'x' strikes the voicing's lowest tone at
// `volume`, 'o' at two thirds of it, '.' holds, '-' releases; the pattern restarts with each chord.
// The volume moves in a straight line to `end_volume` over the spans (-1: stays).
void arpeggio(Timeline& tl, int ch, int instrument, const std::vector<ChordSpan>& chords, std::string_view rhythm,
              int lowest, int volume, int end_volume = -1);

// An instrument of one sample played over the whole keyboard.
xm::Instrument instrument(std::string name, xm::Sample sample, xm::Envelope volume = {}, uint16_t fadeout = 0);

// A volume envelope through the points; `sustain` is the point held until the note is released.
xm::Envelope envelope(std::initializer_list<xm::EnvelopePoint> points, int sustain = -1);

}  // namespace tune

// Playing a written part: accents, volume shapes, vibrato and bends laid over the notes
// a writer above has put down, and chords struck in a rhythm.
namespace tune {

// Scales the volume of each note of channel `ch` on rows from .. to-1 by the accent
// pattern, one character a row, repeated from `from`: a digit d plays the note at
// (d + 1) * 10 percent of its volume; any other character leaves it.
void accents(Timeline& tl, int ch, int from, int to, std::string_view pattern);

// Moves the channel's volume in a straight line from `from_volume` to `to_volume` over
// rows start .. start + rows - 1 (the volume column of every row but a release): a
// swell or a fade under a held note.
void volume_shape(Timeline& tl, int ch, int start, int rows, int from_volume, int to_volume);

// The effect on rows start .. start + rows - 1 of the channel that have none of their own.
void effect_run(Timeline& tl, int ch, int start, int rows, uint8_t effect, uint8_t param);

// Vibrato (4xy) on each note of channel `ch` starting in from .. to-1 that sounds
// `min_rows` rows or more before the channel's next note or release (or `to`), from
// `delay` rows after its attack to its end: a player's vibrato comes in once the note is held.
void vibrato_on_long_notes(Timeline& tl, int ch, int from, int to, int min_rows, int delay, uint8_t param);

// Chords struck in a rhythm: each channel one tone of the voicing, 'x' at `volume`,
// 'o' at two thirds of it, '-' releases, '.' holds; the rhythm restarts with each chord.
void strum(Timeline& tl, const std::vector<int>& chs, int instrument, const std::vector<ChordSpan>& chords,
           std::string_view rhythm, int lowest, int volume);

}  // namespace tune
