/*
 * Turns short strings into chords, notes and rhythms and writes them into a Timeline, one flat
 * grid of cells, row by row, that patterns() finally cuts at the section starts. Names pass
 * through note() and chord() into events and spans with absolute rows, from which the part writers
 * fill cells. A section has to be appended before its rows are written, because writes outside the
 * grid are dropped. The shaping functions rework cells already there, so they run after the
 * writers. echo() copies the source channel as it stands at that moment, and apply_pans() comes
 * last because it fills only empty effect slots.
 */
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstddef>

#include "issue/gen/tune_compose.h"

namespace tune {
namespace {

// Pitch class of a note letter, -1 if it is not one.
int letter_class(char c) {
    // The cast keeps a negative char from being undefined behaviour in toupper. Letters match in
    // either case, so a leading 'b' is the note B, not a flat.
    switch (std::toupper(static_cast<unsigned char>(c))) {
    case 'C': return 0;
    case 'D': return 2;
    case 'E': return 4;
    case 'F': return 5;
    case 'G': return 7;
    case 'A': return 9;
    case 'B': return 11;
    default: return -1;
    }
}

// Pitch class of an XM note value.
int pitch_class(int note) { return (note - 1) % 12; }

// The note of pitch class `pc` in the octave lowest .. lowest + 11.
int place(int pc, int lowest) { return lowest + ((pc - pitch_class(lowest)) % 12 + 12) % 12; }

// Integer division rounds down before the clamp to the 0..64 volume range: 48 at 88 percent gives
// 42.
int scaled(int volume, int percent) { return std::clamp(volume * percent / 100, 0, 64); }

}  // namespace

// Semitones are counted from C-0 = 1. "C#4" has pitch class 1 and octave 4, so it becomes 1 + 48 +
// 1 = 50.
int note(std::string_view name) {
    if (name.size() < 2 || name.size() > 3) return 0;
    const int base = letter_class(name[0]);
    if (base < 0) return 0;
    int pc = base;
    size_t i = 1;
    if (name.size() == 3) {
        if (name[1] == '#') pc += 1;
        else if (name[1] == 'b') pc -= 1;
        else if (name[1] != '-') return 0;
        i = 2;
    }
    const char octave = name[i];
    if (octave < '0' || octave > '7') return 0;
    const int n = 1 + (octave - '0') * 12 + pc;
    // The accidental can push the result over either end: "Cb0" comes to 0 and "B#7" to 97, and
    // both return 0. Inside the range it simply crosses the octave, so "Cb4" is 48, the same as
    // "B-3".
    return n >= 1 && n <= 96 ? n : 0;
}

Chord chord(std::string_view name) {
    Chord c;
    // A name without a leading note letter gives the default Chord, a C major triad, rather than
    // an error.
    if (name.empty() || letter_class(name[0]) < 0) return c;
    c.root = letter_class(name[0]);
    name.remove_prefix(1);
    if (!name.empty() && (name[0] == '#' || name[0] == 'b')) {
        // A flat adds 11 instead of subtracting 1, so the value never goes negative before the
        // modulo: "Bb" is (11 + 11) % 12 = 10.
        c.root = (c.root + (name[0] == '#' ? 1 : 11)) % 12;
        name.remove_prefix(1);
    }
    if (name.empty()) c.tones = {0, 4, 7};
    else if (name == "m") c.tones = {0, 3, 7};
    else if (name == "dim") c.tones = {0, 3, 6};
    else if (name == "aug") c.tones = {0, 4, 8};
    else if (name == "sus4") c.tones = {0, 5, 7};
    else if (name == "sus2") c.tones = {0, 2, 7};
    else c.tones = {0, 0, 0};
    return c;
}

// Each tone is placed in the octave on its own and then sorted, so the result may be an inversion.
// From G-3 (44), Am gives 46, 49, 53 and C gives 44, 49, 53: only one voice moves between them.
// Callers rely on the rising order and on a span of at most 11 semitones.
std::array<int, 3> voicing(const Chord& c, int lowest) {
    std::array<int, 3> v{};
    for (size_t i = 0; i < 3; ++i) v[i] = place((c.root + c.tones[i]) % 12, lowest);
    std::sort(v.begin(), v.end());
    return v;
}

int root_in(const Chord& c, int lowest) { return place(c.root, lowest); }

std::vector<ChordSpan> progression(int start, int rows_each, std::string_view names) {
    std::vector<ChordSpan> spans;
    size_t i = 0;
    while (i < names.size()) {
        while (i < names.size() && names[i] == ' ') ++i;
        size_t j = i;
        while (j < names.size() && names[j] != ' ') ++j;
        // Trailing blanks leave an empty name here; it must not add a chord or advance the row.
        if (j > i) {
            spans.push_back({start, rows_each, chord(names.substr(i, j - i))});
            start += rows_each;
        }
        i = j;
    }
    return spans;
}

int Timeline::section(int rows) {
    // Read before the resize, while the row count still equals the new section's first row.
    const int start = this->rows();
    starts_.push_back(start);
    cells_.resize(cells_.size() + static_cast<size_t>(rows) * channels_);
    return start;
}

// Sets note, instrument and volume but leaves the effect slot alone, so an effect already on the
// row stays.
void Timeline::note(int row, int ch, int n, int instrument, int volume) {
    if (!inside(row, ch)) return;
    xm::Cell& c = at(row, ch);
    c.note = static_cast<uint8_t>(n);
    c.instrument = static_cast<uint8_t>(instrument);
    c.volume = xm::set_volume(volume);
}

void Timeline::key_off(int row, int ch) {
    if (!inside(row, ch)) return;
    xm::Cell& c = at(row, ch);
    // Only an empty cell or an earlier release is overwritten, so a release that lands on the next
    // part's first note is dropped.
    if (c.note != xm::no_note && c.note != xm::key_off) return;
    c.note = xm::key_off;
    c.instrument = 0;
    c.volume = 0;
}

// Replaces whatever effect is there; effect_run() is the variant that respects an existing one.
void Timeline::effect(int row, int ch, uint8_t effect, uint8_t param) {
    if (!inside(row, ch)) return;
    at(row, ch).effect = effect;
    at(row, ch).param = param;
}

void Timeline::apply_pans(const std::vector<int>& pans) {
    for (int row = 0; row < rows(); ++row) {
        for (int ch = 0; ch < channels_ && ch < static_cast<int>(pans.size()); ++ch) {
            xm::Cell& c = at(row, ch);
            // Effect 0 counts as empty only with parameter 0, since 0xy with a parameter is an
            // arpeggio. Rows without an instrument, such as slides, are skipped.
            if (pans[ch] >= 0 && c.instrument != 0 && c.effect == 0 && c.param == 0) {
                c.effect = xm::fx_set_panning;
                c.param = static_cast<uint8_t>(pans[ch]);
            }
        }
    }
}

std::vector<xm::Pattern> Timeline::patterns() const {
    std::vector<xm::Pattern> out;
    for (size_t k = 0; k < starts_.size(); ++k) {
        // A section ends where the next one starts, the last one at the end of the grid.
        const int end = k + 1 < starts_.size() ? starts_[k + 1] : rows();
        xm::Pattern p;
        p.rows = end - starts_[k];
        p.cells.assign(cells_.begin() + static_cast<std::ptrdiff_t>(starts_[k]) * channels_,
                       cells_.begin() + static_cast<std::ptrdiff_t>(end) * channels_);
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<NoteEvent> phrase(int start, std::string_view text, int transpose) {
    std::vector<NoteEvent> events;
    int row = start;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        size_t j = i;
        while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
        std::string_view token = text.substr(i, j - i);
        i = j;
        if (token.empty()) continue;
        NoteEvent e;
        e.row = row;
        if (token[0] == '~') {
            e.slide = true;
            token.remove_prefix(1);
        }
        const size_t colon = token.find(':');
        // A token without a colon is dropped and takes no time.
        if (colon == std::string_view::npos) continue;
        const std::string_view name = token.substr(0, colon), length = token.substr(colon + 1);
        // If the length does not parse it stays 0, and the next event then falls on the same row.
        std::from_chars(length.data(), length.data() + length.size(), e.length);
        if (name != "r") {
            const int n = note(name);
            // An unreadable name becomes a rest that still takes its length, so the notes after it
            // keep their place. Transposed notes are held within 1..96.
            e.note = n ? std::clamp(n + transpose, 1, 96) : 0;
        }
        events.push_back(e);
        row += e.length;
    }
    return events;
}

// Works on a copy, so each partner keeps the row, length and slide flag of its melody note.
std::vector<NoteEvent> harmony_below(const std::vector<NoteEvent>& notes, const std::vector<ChordSpan>& chords) {
    std::vector<NoteEvent> out = notes;
    for (NoteEvent& e : out) {
        if (e.note == 0) continue;
        const ChordSpan* span = nullptr;
        for (const ChordSpan& c : chords)
            if (e.row >= c.row && e.row < c.row + c.rows) span = &c;
        if (!span) {
            e.note = 0;
            continue;
        }
        // Starts a minor third down and steps down to the first chord tone. Under A-5 (70) over F,
        // 67 is F# and fails, 66 is F and is taken. Running out of notes below gives a rest.
        int n = e.note - 3;
        while (n > 0) {
            const int pc = pitch_class(n);
            bool in_chord = false;
            for (int t : span->chord.tones) in_chord |= (span->chord.root + t) % 12 == pc;
            if (in_chord) break;
            --n;
        }
        e.note = std::max(n, 0);
    }
    return out;
}

void melody(Timeline& tl, int ch, int instrument, const std::vector<NoteEvent>& notes, int volume, int slide_speed) {
    bool sounding = false;
    for (const NoteEvent& e : notes) {
        if (e.note == 0) {
            if (sounding) tl.key_off(e.row, ch);
            sounding = false;
        } else if (e.slide && sounding) {
            // Instrument 0 keeps the sounding note going, and the portamento takes the new note as
            // its target. A slide with nothing sounding goes to the branch below and is struck
            // normally.
            tl.note(e.row, ch, e.note, 0, volume);
            tl.effect(e.row, ch, xm::fx_tone_porta, static_cast<uint8_t>(slide_speed));
        } else {
            tl.note(e.row, ch, e.note, instrument, volume);
            sounding = true;
        }
    }
}

void echo(Timeline& tl, int src, int dst, int from, int to, int delay, int percent) {
    for (int row = std::max(from, 0); row < to && row < tl.rows(); ++row) {
        const xm::Cell s = tl.at(row, src);
        // Only rows with a note or a release are copied; volume changes and effects on held rows
        // are not echoed.
        if (s.note == xm::no_note || !tl.inside(row + delay, dst)) continue;
        xm::Cell& d = tl.at(row + delay, dst);
        d = xm::Cell{};
        d.note = s.note;
        if (s.note == xm::key_off) continue;
        if (s.effect == xm::fx_tone_porta) {
            // Gliding keeps the echo's own panning: no instrument, which would reset it.
            d.effect = s.effect;
            d.param = s.param;
        } else {
            d.instrument = s.instrument;
        }
        // 0x10..0x50 is the set-volume range of the volume column, so 0x10 comes off before
        // scaling: 64 at 65 percent becomes 41.
        if (s.volume >= 0x10 && s.volume <= 0x50) d.volume = xm::set_volume(scaled(s.volume - 0x10, percent));
    }
}

void drums(Timeline& tl, int ch, int instrument, int start, int rows, std::string_view pattern, int percent,
           int open_instrument) {
    if (pattern.empty()) return;
    for (int i = 0; i < rows; ++i) {
        const char c = pattern[static_cast<size_t>(i) % pattern.size()];
        int volume = 0, ins = instrument;
        switch (c) {
        case 'X': volume = 64; break;
        case 'x': volume = 48; break;
        case 'o': volume = 34; break;
        case 'g': volume = 20; break;
        case 'O':
            volume = 40;
            ins = open_instrument ? open_instrument : instrument;
            break;
        // This continues the row loop, so the cell is left untouched and one pattern can be laid
        // over another.
        default: continue;
        }
        tl.note(start + i, ch, xm::note_c4, ins, scaled(volume, percent));
    }
}

void bass(Timeline& tl, int ch, int instrument, const std::vector<ChordSpan>& chords, std::string_view pattern,
          int lowest, int volume) {
    if (pattern.empty()) return;
    for (const ChordSpan& span : chords) {
        const int root = root_in(span.chord, lowest);
        // Counting from the span's own start is what restarts the pattern with each chord.
        for (int i = 0; i < span.rows; ++i) {
            const int row = span.row + i;
            switch (pattern[static_cast<size_t>(i) % pattern.size()]) {
            case 'R': tl.note(row, ch, root, instrument, volume); break;
            case 'O': tl.note(row, ch, root + 12, instrument, volume); break;
            // Always seven semitones, whatever the chord, while '3' follows the chord's middle
            // tone: the fourth in a sus4.
            case '5': tl.note(row, ch, root + 7, instrument, volume); break;
            case '3': tl.note(row, ch, root + span.chord.tones[1], instrument, volume); break;
            case '-': tl.key_off(row, ch); break;
            default: break;
            }
        }
    }
}

void pads(Timeline& tl, const std::vector<int>& chs, int instrument, const std::vector<ChordSpan>& chords, int lowest,
          int volume, bool release) {
    for (const ChordSpan& span : chords) {
        const std::array<int, 3> v = voicing(span.chord, lowest);
        // With fewer than three channels the upper tones are left out; channels past the third get
        // no note.
        for (size_t i = 0; i < chs.size() && i < v.size(); ++i) tl.note(span.row, chs[i], v[i], instrument, volume);
    }
    // The release falls on the row just after the last chord, and key_off() ignores it if that
    // lies outside the grid or already holds a note.
    if (release && !chords.empty())
        for (int ch : chs) tl.key_off(chords.back().row + chords.back().rows, ch);
}

void arpeggio(Timeline& tl, int ch, int instrument, const std::vector<ChordSpan>& chords, std::string_view rhythm,
              int lowest, int volume, int end_volume) {
    if (rhythm.empty() || chords.empty()) return;
    const int first = chords.front().row;
    // Assumes the spans are in row order, as progression() makes them.
    const int total = chords.back().row + chords.back().rows - first;
    for (const ChordSpan& span : chords) {
        const std::array<int, 3> v = voicing(span.chord, lowest);
        // The high digit is the middle tone's distance from the lowest, the low digit the top
        // tone's. Am from G-4 is 58, 61, 65, which gives 0x37. Both distances are at most 11, so
        // each fits its four bits.
        const auto param = static_cast<uint8_t>(((v[1] - v[0]) << 4) | (v[2] - v[0]));
        for (int i = 0; i < span.rows; ++i) {
            const int row = span.row + i;
            int vol = volume;
            // Dividing by total - 1 makes the last row land exactly on end_volume. From 6 to 32
            // over 32 rows, row 16 gets 6 + 26 * 16 / 31 = 19.
            if (end_volume >= 0 && total > 1) vol = volume + (end_volume - volume) * (row - first) / (total - 1);
            switch (rhythm[static_cast<size_t>(i) % rhythm.size()]) {
            case 'x': tl.note(row, ch, v[0], instrument, vol); break;
            case 'o': tl.note(row, ch, v[0], instrument, vol * 2 / 3); break;
            case '-': tl.key_off(row, ch); break;
            default: break;
            }
            // Written on held rows too, because the effect acts only on the row that carries it.
            // It replaces any effect already there.
            tl.effect(row, ch, xm::fx_arpeggio, param);
        }
    }
}

xm::Instrument instrument(std::string name, xm::Sample sample, xm::Envelope volume, uint16_t fadeout) {
    xm::Instrument ins;
    ins.name = std::move(name);
    ins.samples.push_back(std::move(sample));
    ins.volume_envelope = std::move(volume);
    ins.fadeout = fadeout;
    return ins;
}

// `sustain` is an index into the points, counted from 0, not a tick: 3 in {0,0}, {2,64}, {10,50},
// {24,44}, {40,0} holds at {24,44}.
xm::Envelope envelope(std::initializer_list<xm::EnvelopePoint> points, int sustain) {
    xm::Envelope e;
    e.points = points;
    e.sustain = sustain;
    return e;
}

}  // namespace tune

namespace tune {

void accents(Timeline& tl, int ch, int from, int to, std::string_view pattern) {
    if (pattern.empty()) return;
    for (int row = std::max(from, 0); row < to && row < tl.rows(); ++row) {
        xm::Cell& c = tl.at(row, ch);
        const char a = pattern[static_cast<size_t>(row - from) % pattern.size()];
        if (c.note == xm::no_note || c.note == xm::key_off || a < '0' || a > '9') continue;
        // Scales the volume already in the cell, so a second pass compounds: 64 under '7' becomes
        // 51, then 40.
        if (c.volume >= 0x10 && c.volume <= 0x50) c.volume = xm::set_volume(scaled(c.volume - 0x10, (a - '0' + 1) * 10));
    }
}

void volume_shape(Timeline& tl, int ch, int start, int rows, int from_volume, int to_volume) {
    for (int i = 0; i < rows; ++i) {
        if (!tl.inside(start + i, ch) || tl.at(start + i, ch).note == xm::key_off) continue;
        // The line runs over all `rows`, even those outside the grid, and ends exactly on
        // to_volume. From 64 to 42 over 6 rows, the fourth row gets 64 - 22 * 3 / 5 = 51. A single
        // row takes from_volume, which also avoids dividing by zero.
        const int v = rows > 1 ? from_volume + (to_volume - from_volume) * i / (rows - 1) : from_volume;
        tl.at(start + i, ch).volume = xm::set_volume(v);
    }
}

void effect_run(Timeline& tl, int ch, int start, int rows, uint8_t effect, uint8_t param) {
    for (int row = start; row < start + rows; ++row) {
        if (!tl.inside(row, ch)) continue;
        const xm::Cell& c = tl.at(row, ch);
        // An arpeggio has effect number 0, so the parameter must be 0 as well before the slot
        // counts as free.
        if (c.effect == 0 && c.param == 0) tl.effect(row, ch, effect, param);
    }
}

void vibrato_on_long_notes(Timeline& tl, int ch, int from, int to, int min_rows, int delay, uint8_t param) {
    for (int row = std::max(from, 0); row < to && row < tl.rows(); ++row) {
        const uint8_t n = tl.at(row, ch).note;
        if (n == xm::no_note || n == xm::key_off) continue;
        // A note still sounding at `to` is held up to there: what follows is another part's to shape.
        int end = row + 1;
        while (end < std::min(to, tl.rows()) && tl.at(end, ch).note == xm::no_note) ++end;
        // Going through effect_run() keeps slides and bends written earlier. An 8-row note with
        // delay 2 gets vibrato on its rows 2..7, or 2..5 if a fall already holds the last two. A
        // delay longer than the note writes nothing.
        if (end - row >= min_rows) effect_run(tl, ch, row + delay, end - row - delay, xm::fx_vibrato, param);
    }
}

void strum(Timeline& tl, const std::vector<int>& chs, int instrument, const std::vector<ChordSpan>& chords,
           std::string_view rhythm, int lowest, int volume) {
    if (rhythm.empty()) return;
    for (const ChordSpan& span : chords) {
        const std::array<int, 3> v = voicing(span.chord, lowest);
        for (int i = 0; i < span.rows; ++i) {
            const char r = rhythm[static_cast<size_t>(i) % rhythm.size()];
            // All channels act on the same row, so a chord is struck or released together; other
            // characters leave the cells as they are.
            for (size_t k = 0; k < chs.size() && k < v.size(); ++k) {
                if (r == 'x') tl.note(span.row + i, chs[k], v[k], instrument, volume);
                else if (r == 'o') tl.note(span.row + i, chs[k], v[k], instrument, volume * 2 / 3);
                else if (r == '-') tl.key_off(span.row + i, chs[k]);
            }
        }
    }
}

}  // namespace tune
