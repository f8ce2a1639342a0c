// The two stand-in tunes ("mod01.xm", "mod02.xm") as libopenmpt loads and plays them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <ebur128.h>
#include <libopenmpt/libopenmpt.hpp>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/issue_data.h"
#include "issue/gen/stand_in.h"

namespace {

// Loads two generated tunes through libopenmpt and checks their bytes, module data, notes and
// rendered sound. tune_bytes builds both tunes once, load opens a new module over those bytes for
// each caller, and play renders one from its start to past its end. playback keeps the two renders
// in a static, so the tests of order, length and loudness share them instead of rendering again.
// The shared values are built at first use and only read afterwards, so the tests do not depend on
// the order they run in.
constexpr int rate = 48000;

// The first call builds both tunes, whichever is asked for. The reference stays valid until the
// program ends, so callers may hold it. The index is not checked: it must be 0 or 1.
const std::vector<uint8_t>& tune_bytes(int which) {
    static const std::vector<uint8_t> tunes[2] = {make_tune(0), make_tune(1)};
    return tunes[which];
}

// The libopenmpt constructor throws when it cannot read the data, so a load that fails ends the
// test by exception and a returned pointer is not null. A caller that passes log_out gets the
// messages written while loading.
std::unique_ptr<openmpt::module> load(int which, std::string* log_out = nullptr) {
    std::ostringstream log;
    const auto& b = tune_bytes(which);
    auto mod = std::make_unique<openmpt::module>(b.data(), b.size(), log);
    if (log_out) *log_out = log.str();
    return mod;
}

// One play-through from the start, looping on past the song's end for `extra_s`
// seconds: 16-bit stereo at 48 kHz, with the time at which each order position
// was first reached and the order playing at the end.
struct Playback {
    // Left and right samples alternate, left first: frame i is at 2i and 2i + 1, and the size is
    // twice the number of frames.
    std::vector<int16_t> stereo;
    // Seconds from the start of the render. Only the first arrival is kept, so the looped part
    // past the end does not overwrite it.
    std::map<int, double> order_start;
    // One entry per change of order, so a position that is returned to later appears again.
    std::vector<int> order_sequence;
    // The song's own length as libopenmpt gives it, without the extra seconds.
    double duration = 0;
    int final_order = -1;
};

// Renders in blocks and notes the current order before each block, so a recorded start time can be
// late by up to one block.
Playback play(int which, double extra_s) {
    auto mod = load(which);
    Playback p;
    p.duration = mod->get_duration_seconds();
    // -1 repeats without end. With no repeat, reading would stop at the song's end and the extra
    // seconds would be missing.
    mod->set_repeat_count(-1);
    const size_t total = static_cast<size_t>((p.duration + extra_s) * rate);
    constexpr size_t block = 240;  // 5 ms: the order is sampled this often
    std::vector<int16_t> buf(2 * block);
    size_t frames = 0;
    // Blocks are read whole, so the render can pass total by at most 239 frames, just under 5 ms.
    while (frames < total) {
        const int order = mod->get_current_order();
        if (p.order_sequence.empty() || p.order_sequence.back() != order) p.order_sequence.push_back(order);
        if (!p.order_start.count(order)) p.order_start[order] = static_cast<double>(frames) / rate;
        const size_t n = mod->read_interleaved_stereo(rate, block, buf.data());
        // No frames means the module has ended; without this exit the loop would never reach
        // total.
        if (n == 0) break;
        p.stereo.insert(p.stereo.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(2 * n));
        frames += n;
    }
    p.final_order = mod->get_current_order();
    return p;
}

// The first call renders both tunes, so whichever test comes first bears the cost. The 3.0 extra
// seconds are counted on by the length check in EachLoopsForAMinuteOrMore.
const Playback& playback(int which) {
    static const Playback both[2] = {play(0, 3.0), play(1, 3.0)};
    return both[which];
}

// Level relative to 16-bit full scale: a constant 16384 gives about -6 dB. With step 2, an even
// from measures the left side and an odd one the right. The 1e-12 keeps the logarithm finite for
// pure silence, which then comes out at -240, the same value as an empty range.
double rms_db(const std::vector<int16_t>& x, size_t from, size_t to, size_t step = 1) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = from; i < to && i < x.size(); i += step, ++n) sum += static_cast<double>(x[i]) * x[i];
    return n ? 20.0 * std::log10(std::sqrt(sum / static_cast<double>(n)) / 32768.0 + 1e-12) : -240.0;
}

}  // namespace

TEST(Tunes, BothAreXmFilesThatLoadCleanlyUnderTheirTitles) {
    for (int which : {0, 1}) {
        SCOPED_TRACE("tune " + std::to_string(which));
        const auto& b = tune_bytes(which);
        // The fixed XM header with its order table takes 336 bytes. This is an ASSERT because the
        // reads below index the bytes unchecked.
        ASSERT_GT(b.size(), 336u);
        EXPECT_LT(b.size(), 512u * 1024);
        EXPECT_EQ(std::memcmp(b.data(), "Extended Module: ", 17), 0);
        EXPECT_EQ(b[37], 0x1A);
        // Two-byte numbers in XM are little-endian: 0x04 then 0x01 reads as 0x0104.
        EXPECT_EQ(b[58] | (b[59] << 8), 0x0104);
        const char* name_field = reinterpret_cast<const char*>(&b[17]);
        // A name that fills all 20 bytes has no terminating zero, so the length is capped at the
        // field's width.
        const std::string name(name_field, strnlen(name_field, 20));
        EXPECT_EQ(name, tune_titles[which]);

        std::string log;
        auto mod = load(which, &log);
        EXPECT_EQ(log, "");
        EXPECT_EQ(mod->get_metadata("type"), "xm");
        EXPECT_EQ(mod->get_metadata("title"), tune_titles[which]);
        EXPECT_GE(mod->get_num_channels(), 8);
        EXPECT_GE(mod->get_num_instruments(), 8);
        EXPECT_GE(mod->get_num_samples(), mod->get_num_instruments());  // each instrument has its sample
        EXPECT_GE(mod->get_num_patterns(), 8);
    }
    EXPECT_TRUE(make_tune(2).empty());
    EXPECT_TRUE(make_tune(-1).empty());
}

// Compares a new run of the generator with the cached bytes, so state carried over from one call
// to the next would show up here.
TEST(Tunes, GenerationIsTheSameEveryTime) {
    EXPECT_EQ(make_tune(0), tune_bytes(0));
    EXPECT_EQ(make_tune(1), tune_bytes(1));
    EXPECT_NE(tune_bytes(0), tune_bytes(1));
}

TEST(Tunes, FirstTuneReachesPositionsTwoAndThreeWhenTheIntroWaits) {
    auto mod = load(0);
    ASSERT_GE(mod->get_num_orders(), 4);
    const Playback& p = playback(0);
    // Guards the begin() + 4 below, which would run past the end of a shorter sequence.
    ASSERT_GE(p.order_sequence.size(), 4u);
    EXPECT_EQ(std::vector<int>(p.order_sequence.begin(), p.order_sequence.begin() + 4), (std::vector<int>{0, 1, 2, 3}));
    ASSERT_TRUE(p.order_start.count(2));
    ASSERT_TRUE(p.order_start.count(3));
    const double two = p.order_start.at(2), three = p.order_start.at(3);
    // Position 2 has a window from the start of the song, position 3 a window from position 2.
    // Starts at 10 s and 14 s pass; 10 s and 17 s fail, as the gap is 7 s.
    EXPECT_GE(two, 8.0);
    EXPECT_LE(two, 12.0);
    EXPECT_GE(three - two, 3.0);
    EXPECT_LE(three - two, 6.0);
}

TEST(Tunes, EachLoopsForAMinuteOrMore) {
    for (int which : {0, 1}) {
        SCOPED_TRACE("tune " + std::to_string(which));
        const Playback& p = playback(which);
        EXPECT_GE(p.duration, 60.0);
        // The song starts over from its restart position and keeps playing.
        const auto& b = tune_bytes(which);
        // The XM header holds the number of orders at byte 64 and the restart position at 66, low
        // byte first.
        const int restart = b[66] | (b[67] << 8);
        const int orders = b[64] | (b[65] << 8);
        ASSERT_LT(restart, orders);
        // The render stops 3 s into the repeat, so this also needs the restart position to last
        // longer than that.
        EXPECT_EQ(p.final_order, restart);
        // The tolerance of 10 ms leaves room for the last whole block, which adds less than 5 ms.
        EXPECT_NEAR(static_cast<double>(p.stereo.size()) / 2 / rate, p.duration + 3.0, 0.01);
        // The looped part alone lasts a minute.
        ASSERT_TRUE(p.order_start.count(restart));
        // A song of 70 s whose restart position begins at 8 s loops over 62 s and passes.
        EXPECT_GE(p.duration - p.order_start.at(restart), 60.0);
        // Every order position is played on the way.
        for (int o = 0; o < orders; ++o) EXPECT_TRUE(p.order_start.count(o)) << "order " << o;
    }
}

TEST(Tunes, MusicIsNeitherSilentNorClipped) {
    for (int which : {0, 1}) {
        SCOPED_TRACE("tune " + std::to_string(which));
        const auto& x = playback(which).stereo;
        ASSERT_FALSE(x.empty());
        const double overall = rms_db(x, 0, x.size());
        EXPECT_GT(overall, -28.0);
        EXPECT_LT(overall, -10.0);
        size_t clipped = 0;
        for (int16_t v : x) clipped += v == 32767 || v == -32768;
        // One sample in 100000 may touch full scale: 73 s of stereo is 7008000 samples, so 70 are
        // allowed.
        EXPECT_LE(clipped, x.size() / 100000) << "samples at full scale";
        // No second of the song is (nearly) silent, on either side.
        const size_t second = 2 * static_cast<size_t>(rate);
        // Steps by whole seconds of 96000 samples; a shorter rest at the end is not measured.
        for (size_t s = 0; s + second <= x.size(); s += second) {
            EXPECT_GT(rms_db(x, s, s + second, 2), -45.0) << "left, second " << s / second;
            EXPECT_GT(rms_db(x, s + 1, s + second, 2), -45.0) << "right, second " << s / second;
        }
    }
}

TEST(Tunes, EveryPitchedNoteIsInTheTunesKey) {
    // A minor (with the raised seventh, G#, of its dominant) and D major; drums are unpitched.
    const struct {
        int which;
        std::vector<int> scale;  // pitch classes, 0 = C
    } keys[] = {{0, {9, 11, 0, 2, 4, 5, 7, 8}}, {1, {2, 4, 6, 7, 9, 11, 1}}};
    // Matched against the instrument names exactly. A drum under a name not listed here is checked
    // as if it were pitched.
    const std::vector<std::string> drums = {"kick", "snare", "clap", "closed hat", "open hat", "crash", "swell", "tom"};
    for (const auto& key : keys) {
        SCOPED_TRACE("tune " + std::to_string(key.which));
        auto mod = load(key.which);
        const auto names = mod->get_instrument_names();
        int pitched = 0;
        for (int o = 0; o < mod->get_num_orders(); ++o) {
            const int p = mod->get_order_pattern(o);
            // A note without an instrument number uses the channel's last one, so that is carried
            // down the rows. It starts again from 0 at each order, and notes before the channel's
            // first number there are skipped.
            std::vector<int> instrument(mod->get_num_channels(), 0);
            for (int row = 0; row < mod->get_pattern_num_rows(p); ++row) {
                for (int ch = 0; ch < mod->get_num_channels(); ++ch) {
                    using M = openmpt::module;
                    const int ins = mod->get_pattern_row_channel_command(p, row, ch, M::command_instrument);
                    if (ins) instrument[ch] = ins;
                    const int note = mod->get_pattern_row_channel_command(p, row, ch, M::command_note);
                    if (note == 0 || note > 120 || instrument[ch] == 0) continue;  // none, or a release
                    // Instrument numbers count from 1 and the names from 0.
                    const std::string& name = names.at(static_cast<size_t>(instrument[ch] - 1));
                    if (std::find(drums.begin(), drums.end(), name) != drums.end()) continue;
                    std::vector<int> classes = {(note - 1) % 12};  // libopenmpt counts notes from C
                    const int param = mod->get_pattern_row_channel_command(p, row, ch, M::command_parameter);
                    // Effect 0 with a parameter is an arpeggio: each half of the parameter is a
                    // distance in semitones above the note. Note 58 with 0x37 gives classes 9, 0
                    // and 4, which are A, C and E. With parameter 0 there is no effect.
                    if (mod->format_pattern_row_channel_command(p, row, ch, M::command_effect) == "0" && param) {
                        classes.push_back((note - 1 + (param >> 4)) % 12);
                        classes.push_back((note - 1 + (param & 15)) % 12);
                    }
                    for (int pc : classes) {
                        ++pitched;
                        EXPECT_NE(std::find(key.scale.begin(), key.scale.end(), pc), key.scale.end())
                            << "order " << o << " row " << row << " channel " << ch << " (" << name << ")";
                    }
                }
            }
        }
        // Without a minimum the test would also pass if the loops skipped every note. Arpeggio
        // notes count one by one.
        EXPECT_GT(pitched, 500);
    }
}

TEST(Tunes, CreditsFitTheHelpPageLine) {
    const std::string allowed = " .,-!':";
    for (int which : {0, 1}) {
        const std::string title = tune_titles[which], musician = tune_musicians[which];
        SCOPED_TRACE(title + " | by " + musician);
        EXPECT_FALSE(title.empty());
        EXPECT_FALSE(musician.empty());
        EXPECT_LE(title.size(), 20u);  // the XM module name field
        EXPECT_LE(title.size() + musician.size(), 40u);
        for (const std::string* s : {&title, &musician}) {
            EXPECT_NE(s->front(), ' ');
            EXPECT_NE(s->back(), ' ');
            // isalnum is undefined for negative values, which a plain char can hold, hence the
            // cast.
            for (char c : *s)
                EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || allowed.find(c) != std::string::npos)
                    << "character '" << c << "'";
        }
    }
    // The std::string on one side makes this a comparison of text, not of pointers.
    EXPECT_NE(std::string(tune_titles[0]), tune_titles[1]);
}

namespace {

// The cells of a pattern, every command of every row and channel, for comparing patterns by content.
std::vector<int> pattern_cells(openmpt::module& mod, int pattern) {
    std::vector<int> cells{mod.get_pattern_num_rows(pattern)};
    for (int row = 0; row < mod.get_pattern_num_rows(pattern); ++row)
        for (int ch = 0; ch < mod.get_num_channels(); ++ch)
            for (int command = openmpt::module::command_note; command <= openmpt::module::command_parameter; ++command)
                cells.push_back(mod.get_pattern_row_channel_command(pattern, row, ch, command));
    return cells;
}

}  // namespace

TEST(Tunes, EachIsASongOfDistinctSectionsThatLoopsBackSeamlessly) {
    for (int which : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "tune " << which + 1);
        auto mod = load(which);
        const Playback& p = playback(which);
        // Two and a half to three and a half minutes a pass.
        EXPECT_GE(p.duration, 150.0);
        EXPECT_LE(p.duration, 210.0);
        // No section is a copy of another: each order plays a pattern of its own content.
        std::vector<std::vector<int>> seen;
        for (int o = 0; o < mod->get_num_orders(); ++o) {
            const auto cells = pattern_cells(*mod, mod->get_order_pattern(o));
            EXPECT_EQ(std::find(seen.begin(), seen.end(), cells), seen.end()) << "order " << o << " repeats an earlier one";
            seen.push_back(cells);
        }
        // Across the loop: the last second before the song starts over is as loud as the
        // first second after it, within 6 dB: no drop-out, no jump.
        const auto& b = tune_bytes(which);
        const int restart = b[66] | (b[67] << 8);
        ASSERT_TRUE(p.order_start.count(restart));
        const size_t end = static_cast<size_t>(p.duration * rate) * 2, second = 2 * static_cast<size_t>(rate);
        ASSERT_GE(p.stereo.size(), end + second);
        const double before = rms_db(p.stereo, end - second, end), after = rms_db(p.stereo, end, end + second);
        EXPECT_NEAR(before, after, 6.0);
    }
}

TEST(Tunes, EachIsPlayedWithAccentsBendsAndVibrato) {
    using M = openmpt::module;
    for (int which : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "tune " << which + 1);
        auto mod = load(which);
        // Per channel: the volume column's values, and which effects are used.
        std::map<int, std::set<int>> volumes;
        std::map<std::string, int> effects;
        std::vector<bool> sounding(mod->get_num_channels(), false);
        for (int o = 0; o < mod->get_num_orders(); ++o) {
            const int pat = mod->get_order_pattern(o);
            for (int row = 0; row < mod->get_pattern_num_rows(pat); ++row)
                for (int ch = 0; ch < mod->get_num_channels(); ++ch) {
                    if (const int v = mod->get_pattern_row_channel_command(pat, row, ch, M::command_volume))
                        volumes[ch].insert(v);
                    if (const int note = mod->get_pattern_row_channel_command(pat, row, ch, M::command_note))
                        sounding[ch] = note <= 120;  // above: a release
                    if (!mod->get_pattern_row_channel_command(pat, row, ch, M::command_parameter)) continue;
                    const std::string effect = mod->format_pattern_row_channel_command(pat, row, ch, M::command_effect);
                    ++effects[effect];
                    // A vibrato or a bend belongs to a note that is held, not to a channel at rest.
                    if (effect == "4" || effect == "1" || effect == "2") {
                        EXPECT_TRUE(sounding[ch]) << effect << "xx with no note, order " << o << " row " << row
                                                  << " channel " << ch;
                    }
                }
        }
        constexpr int lead = 0, bass = 6;  // the same channels in both tunes
        EXPECT_GE(volumes[lead].size(), 12u) << "the lead's notes are all at one volume";
        EXPECT_GE(volumes[bass].size(), 6u) << "the bass line has no accents";
        for (const char* effect : {"4", "3", "1", "2"}) EXPECT_GE(effects[effect], 4) << "effect " << effect << "xx";
    }
}

// Integrated loudness (EBU R 128) of one pass of a tune, in LUFS.
double integrated_loudness(int which) {
    const Playback& p = playback(which);
    std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> meter{ebur128_init(2, rate, EBUR128_MODE_I),
                                                                   [](ebur128_state* s) { ebur128_destroy(&s); }};
    const size_t frames = std::min(p.stereo.size() / 2, static_cast<size_t>(p.duration * rate));
    ebur128_add_frames_short(meter.get(), p.stereo.data(), frames);
    double lufs = -HUGE_VAL;
    ebur128_loudness_global(meter.get(), &lufs);
    return lufs;
}

TEST(Tunes, EachIsMixedWideAndWithHeadroomAtOneLoudness) {
    for (int which : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "tune " << which + 1);
        const auto& x = playback(which).stereo;
        ASSERT_FALSE(x.empty());
        double ll = 0, rr = 0, lr = 0;
        int16_t largest = 0;
        for (size_t i = 0; i + 1 < x.size(); i += 2) {
            ll += static_cast<double>(x[i]) * x[i];
            rr += static_cast<double>(x[i + 1]) * x[i + 1];
            lr += static_cast<double>(x[i]) * x[i + 1];
            largest = std::max({largest, static_cast<int16_t>(std::abs(x[i])), static_cast<int16_t>(std::abs(x[i + 1]))});
        }
        // A stereo picture: the parts panned apart, not one mono mix on both sides.
        EXPECT_LT(lr / std::sqrt(ll * rr), 0.85);
        // Peaks stay a decibel under full scale.
        EXPECT_LT(20.0 * std::log10(largest / 32768.0), -1.0);
        // Near -14 LUFS, as loud as the tunes of the time.
        EXPECT_NEAR(integrated_loudness(which), -14.0, 1.0);
    }
    // F2 and F3 do not jump in level: within one loudness unit of each other.
    EXPECT_NEAR(integrated_loudness(0), integrated_loudness(1), 1.0);
}
