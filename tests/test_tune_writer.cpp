// The XM writer, checked against the published layout and by loading and
// playing what it writes in libopenmpt.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <libopenmpt/libopenmpt.hpp>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "issue/gen/tune_synth.h"
#include "issue/gen/xm_writer.h"

namespace {

// Reads little-endian whatever the host's byte order. at() throws when the offset is past the end,
// so output that is too short fails the test instead of reading stray memory.
uint32_t u16_at(const std::vector<uint8_t>& b, size_t at) { return b.at(at) | (b.at(at + 1) << 8); }
uint32_t u32_at(const std::vector<uint8_t>& b, size_t at) { return u16_at(b, at) | (u16_at(b, at + 2) << 16); }

// The frames follow a sine of 0.37 radians a frame, about 17 frames a cycle, and the peak of 30000
// stays inside int16_t. Data is held as 16-bit values either way; the flag just selects how the
// writer stores it.
xm::Sample ramp_sample(size_t n, bool sixteen_bit) {
    xm::Sample s;
    s.sixteen_bit = sixteen_bit;
    for (size_t i = 0; i < n; ++i)
        s.data.push_back(static_cast<int16_t>(std::lround(30000.0 * std::sin(0.37 * static_cast<double>(i)))));
    return s;
}

xm::Instrument one_sample_instrument(const std::string& name, xm::Sample s) {
    xm::Instrument ins;
    ins.name = name;
    ins.samples.push_back(std::move(s));
    return ins;
}

// A module of `channels` channels and one pattern of `rows` rows.
xm::Module small_module(int channels = 2, int rows = 16) {
    // Cells are laid out row by row, so a channel's cell is at row * channels + channel. There are
    // no instruments yet: tests whose cells name one have to add it before writing.
    xm::Module m;
    m.name = "small";
    m.channels = channels;
    m.orders = {0};
    xm::Pattern p;
    p.rows = rows;
    p.cells.resize(static_cast<size_t>(rows) * channels);
    m.patterns.push_back(p);
    return m;
}

// The libopenmpt constructor throws on data it can't load, which fails the calling test. Warnings
// about data it does accept arrive through the log, so tests that pass log_out can insist on an
// empty one.
std::unique_ptr<openmpt::module> load(const std::vector<uint8_t>& bytes, std::string* log_out = nullptr) {
    std::ostringstream log;
    auto mod = std::make_unique<openmpt::module>(bytes.data(), bytes.size(), log);
    if (log_out) *log_out = log.str();
    return mod;
}

// Mono 48 kHz rendering of the first `seconds` seconds.
std::vector<float> render(const std::vector<uint8_t>& bytes, double seconds) {
    auto mod = load(bytes);
    std::vector<float> out(static_cast<size_t>(seconds * 48000));
    size_t done = 0;
    while (done < out.size()) {
        // One read may deliver fewer frames than asked for, so the loop goes on from where the
        // last one stopped. Zero frames means the song has ended.
        const size_t n = mod->read(48000, out.size() - done, out.data() + done);
        if (n == 0) break;
        done += n;
    }
    // A song shorter than the request gives a shorter vector, not one padded with silence.
    out.resize(done);
    return out;
}

double rms(const std::vector<float>& x, double from_s, double to_s) {
    // The window is clipped to what was rendered; if nothing is left of it the result is 0.0 and
    // the division is skipped.
    const size_t a = static_cast<size_t>(from_s * 48000), b = std::min(x.size(), static_cast<size_t>(to_s * 48000));
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += static_cast<double>(x[i]) * x[i];
    return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0.0;
}

// Frequency from rising zero crossings between from_s and to_s.
double frequency(const std::vector<float>& x, double from_s, double to_s) {
    const size_t a = static_cast<size_t>(from_s * 48000), b = std::min(x.size(), static_cast<size_t>(to_s * 48000));
    size_t first = 0, last = 0;
    int crossings = 0;
    // Starts one past the window's first frame because each step looks back at the previous one.
    for (size_t i = a + 1; i < b; ++i) {
        if (x[i - 1] < 0 && x[i] >= 0) {
            if (crossings == 0) first = i;
            last = i;
            ++crossings;
        }
    }
    // N crossings enclose N - 1 whole periods. Crossings at frames 100, 467 and 834 give 2 * 48000
    // / 734, about 130.8 Hz. With fewer than two there is no period to measure and the result is
    // 0.
    return crossings > 1 ? (crossings - 1) * 48000.0 / static_cast<double>(last - first) : 0.0;
}

}  // namespace

TEST(XmWriter, HeaderFieldsSitWhereReadersLookForThem) {
    xm::Module m = small_module(4, 8);
    m.name = "tiny tune";
    m.restart_position = 1;
    m.speed = 5;
    m.bpm = 150;
    xm::Pattern short_pattern;
    // The cells are left empty although the pattern has 3 rows; the writer takes that as a pattern
    // with nothing in it.
    short_pattern.rows = 3;
    m.patterns.push_back(short_pattern);
    m.orders = {0, 1, 0};
    m.instruments.push_back(one_sample_instrument("first", ramp_sample(64, true)));
    m.instruments.push_back(one_sample_instrument("second", ramp_sample(64, false)));
    m.instruments[1].samples[0].name = "second's sample";
    const std::vector<uint8_t> b = xm::write_module(m);
    // Checked first because the iterator ranges and plain indexing below have no bounds checks of
    // their own.
    ASSERT_GT(b.size(), 336u);

    EXPECT_EQ(std::string(b.begin(), b.begin() + 17), "Extended Module: ");
    EXPECT_EQ(std::string(b.begin() + 17, b.begin() + 26), "tiny tune");
    // "tiny tune" fills 9 of the 20 name bytes, offsets 17 to 25, and zeros must fill the rest up
    // to 36.
    for (size_t i = 26; i < 37; ++i) EXPECT_EQ(b[i], 0) << "name padding at " << i;
    EXPECT_EQ(b[37], 0x1A);
    EXPECT_EQ(u16_at(b, 58), 0x0104u);
    // The header size counts from offset 60 itself: 20 bytes of fields and 256 of order table. The
    // first pattern header is therefore at 60 + 276 = 336.
    EXPECT_EQ(u32_at(b, 60), 276u);
    EXPECT_EQ(u16_at(b, 64), 3u);    // song length
    EXPECT_EQ(u16_at(b, 66), 1u);    // restart position
    EXPECT_EQ(u16_at(b, 68), 4u);    // channels
    EXPECT_EQ(u16_at(b, 70), 2u);    // patterns
    EXPECT_EQ(u16_at(b, 72), 2u);    // instruments
    EXPECT_EQ(u16_at(b, 74), 1u);    // linear frequency table
    EXPECT_EQ(u16_at(b, 76), 5u);    // speed
    EXPECT_EQ(u16_at(b, 78), 150u);  // BPM
    // The order table starts at 80. Entry 2 is the last one used by the three-entry song.
    EXPECT_EQ(b[80], 0);
    EXPECT_EQ(b[81], 1);
    EXPECT_EQ(b[82], 0);
    // The first pattern header follows the 256-entry order table.
    EXPECT_EQ(u32_at(b, 336), 9u);
    EXPECT_EQ(b[340], 0);
    EXPECT_EQ(u16_at(b, 341), 8u);

    std::string log;
    auto mod = load(b, &log);
    // An empty log means libopenmpt read the file without any warning, which the byte checks alone
    // can't show.
    EXPECT_EQ(log, "");
    EXPECT_EQ(mod->get_metadata("type"), "xm");
    EXPECT_EQ(mod->get_metadata("title"), "tiny tune");
    EXPECT_EQ(mod->get_num_channels(), 4);
    EXPECT_EQ(mod->get_num_orders(), 3);
    EXPECT_EQ(mod->get_order_pattern(1), 1);
    EXPECT_EQ(mod->get_num_patterns(), 2);
    EXPECT_EQ(mod->get_pattern_num_rows(0), 8);
    EXPECT_EQ(mod->get_pattern_num_rows(1), 3);
    EXPECT_EQ(mod->get_current_speed(), 5);
    EXPECT_EQ(mod->get_current_tempo(), 150);
    ASSERT_EQ(mod->get_num_instruments(), 2);
    EXPECT_EQ(mod->get_instrument_names()[0], "first");
    EXPECT_EQ(mod->get_instrument_names()[1], "second");
    ASSERT_EQ(mod->get_num_samples(), 2);
    EXPECT_EQ(mod->get_sample_names()[1], "second's sample");
}

TEST(XmWriter, RestartPositionMakesTheSongLoop) {
    // Orders 0, 1, 2 of one-row patterns at speed 6 / 125 BPM: 0.12 s each; the song
    // returns to order 1 after order 2.
    xm::Module m = small_module(2, 1);
    m.patterns.assign(3, m.patterns[0]);
    m.orders = {0, 1, 2};
    m.restart_position = 1;
    auto mod = load(xm::write_module(m));
    // A tick lasts 2.5 / 125 = 0.02 s, so a six-tick row takes 0.12 s and the three orders 0.36 s,
    // counted without the repeat.
    EXPECT_NEAR(mod->get_duration_seconds(), 0.36, 0.001);
    // With -1 the song repeats without end; otherwise reading would run dry after 0.36 s and the
    // block check below would fail.
    mod->set_repeat_count(-1);
    // 480 frames are 10 ms at 48 kHz, short against a 120 ms row, so no order can pass unseen
    // between two looks.
    std::vector<float> buf(480);
    std::vector<int> orders;
    for (int block = 0; block < 60; ++block) {  // 0.6 s
        ASSERT_EQ(mod->read(48000, buf.size(), buf.data()), buf.size());
        // An order is noted when it differs from the last one seen. In 0.6 s five rows play: 0, 1,
        // 2, then back to 1 and 2.
        if (orders.empty() || orders.back() != mod->get_current_order()) orders.push_back(mod->get_current_order());
    }
    EXPECT_EQ(orders, (std::vector<int>{0, 1, 2, 1, 2}));
}

TEST(XmWriter, PackedCellsReadBackThroughLibopenmpt) {
    // Every combination of present fields, including all five (stored unpacked).
    const xm::Cell cases[] = {
        {49, 0, 0, 0, 0},                               // note only
        {0, 3, 0, 0, 0},                                // instrument only
        {0, 0, xm::set_volume(40), 0, 0},               // volume only
        {0, 0, 0, xm::fx_volume_slide, 0},              // effect without parameter
        {0, 0, 0, xm::fx_arpeggio, 0x37},               // parameter only: arpeggio
        {1, 2, xm::set_volume(64), 0, 0},               // lowest note
        {96, 1, 0, xm::fx_set_panning, 0x40},           // highest note
        {61, 2, xm::set_volume(0), xm::fx_set_volume, 0x20},  // all five
        {xm::key_off, 0, 0, 0, 0},
        {13, 1, 0xC8, xm::fx_global_volume, 0x30},      // volume-column panning, effect G
        {0, 0, 0, 0, 0},
    };
    const int n = static_cast<int>(std::size(cases));
    xm::Module m = small_module(3, n);
    // Each case has its own row in the middle of three channels, so a packed cell of the wrong
    // size would shift data into a neighbour or a later row.
    for (int i = 0; i < n; ++i) m.patterns[0].cells[static_cast<size_t>(i) * 3 + 1] = cases[i];
    // The cases use instruments up to 3, and the writer refuses a cell whose instrument doesn't
    // exist.
    for (int i = 0; i < 3; ++i) m.instruments.push_back(one_sample_instrument("i", ramp_sample(32, true)));
    auto mod = load(xm::write_module(m));
    ASSERT_EQ(mod->get_pattern_num_rows(0), n);
    // libopenmpt numbers notes from its own origin; compare note distances.
    const int c0 = mod->get_pattern_row_channel_command(0, 5, 1, openmpt::module::command_note);
    // Indexed by effect number: 0 to 15 give the hex digits and 16 gives G.
    static const char effect_letters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int row = 0; row < n; ++row) {
        const xm::Cell& c = cases[row];
        SCOPED_TRACE("row " + std::to_string(row));
        const int note = mod->get_pattern_row_channel_command(0, row, 1, openmpt::module::command_note);
        // Tested before the ordinary notes because key-off is a non-zero note value too, but has
        // no pitch to compare.
        if (c.note == xm::key_off) {
            EXPECT_EQ(mod->format_pattern_row_channel_command(0, row, 1, openmpt::module::command_note), "===");
        } else if (c.note) {
            EXPECT_EQ(note - c0, c.note - 1);
        } else {
            EXPECT_EQ(note, 0);
        }
        EXPECT_EQ(mod->get_pattern_row_channel_command(0, row, 1, openmpt::module::command_instrument), c.instrument);
        const std::string volcmd =
            mod->format_pattern_row_channel_command(0, row, 1, openmpt::module::command_volumeffect);
        const int volume = mod->get_pattern_row_channel_command(0, row, 1, openmpt::module::command_volume);
        // Volume-column bytes 0x10 to 0x50 set volumes 0 to 64, so a volume of 0 is stored as 0x10
        // and stays distinct from an empty column.
        if (c.volume >= 0x10 && c.volume <= 0x50) {
            EXPECT_EQ(volcmd, "v");
            EXPECT_EQ(volume, c.volume - 0x10);
        } else if (c.volume >= 0xC0 && c.volume <= 0xCF) {
            EXPECT_EQ(volcmd, "p");
        } else {
            EXPECT_EQ(volcmd, " ");
        }
        const std::string effect = mod->format_pattern_row_channel_command(0, row, 1, openmpt::module::command_effect);
        // Effect 0 is the arpeggio, so it counts as present when its parameter is non-zero: 0 with
        // 0x37 must show as "0". With both at zero there is no effect to name.
        if (c.effect || c.param) {
            EXPECT_EQ(effect, std::string(1, effect_letters[c.effect]));
        }
        EXPECT_EQ(mod->get_pattern_row_channel_command(0, row, 1, openmpt::module::command_parameter), c.param);
        // The neighbouring channels stay empty.
        for (int ch : {0, 2})
            EXPECT_EQ(mod->get_pattern_row_channel_command(0, row, ch, openmpt::module::command_note), 0);
    }
}

TEST(XmWriter, SampleDataIsDeltaCodedAfterTheSampleHeaders) {
    // Walks the file by the published layout: pattern headers and packed sizes,
    // instrument header size, sample headers, then the data.
    xm::Module m = small_module(2, 4);
    xm::Sample wide = ramp_sample(300, true);
    wide.loop = xm::Loop::ping_pong;
    // Loop positions are given in frames here. In the file they are bytes, so 100 and 150 become
    // 200 and 300 for this 16-bit sample, while the 8-bit one's 10 and 190 stay as they are.
    wide.loop_start = 100;
    wide.loop_length = 150;
    wide.volume = 50;
    wide.finetune = -20;
    wide.panning = 0x30;
    wide.relative_note = 12;
    xm::Sample narrow = ramp_sample(200, false);
    narrow.loop = xm::Loop::forward;
    narrow.loop_start = 10;
    narrow.loop_length = 190;
    narrow.relative_note = -5;
    xm::Instrument two;
    two.name = "two samples";
    two.samples = {wide, narrow};
    // The key map is indexed from 0 while notes count from 1, so index 48 is note 49, C-4. Keys
    // below it keep sample 0.
    for (int k = 48; k < 96; ++k) two.key_map[k] = 1;
    two.volume_envelope.points = {{0, 64}, {10, 32}, {30, 0}};
    two.volume_envelope.sustain = 1;
    two.fadeout = 300;
    two.vibrato_depth = 4;
    m.instruments = {two};
    const std::vector<uint8_t> b = xm::write_module(m);

    size_t at = 60 + u32_at(b, 60);
    // A pattern takes its header length plus the packed data size stored at offset 7 of the
    // header. Both are read from the file, so the walk also tests that they are right.
    at += u32_at(b, at) + u16_at(b, at + 7);  // the one pattern
    const size_t ins = at;
    ASSERT_EQ(u32_at(b, ins), 263u);
    EXPECT_EQ(std::string(b.begin() + ins + 4, b.begin() + ins + 15), "two samples");
    EXPECT_EQ(u16_at(b, ins + 27), 2u);  // samples
    EXPECT_EQ(u32_at(b, ins + 29), 40u);
    EXPECT_EQ(b[ins + 33 + 47], 0);  // key map: B-3 plays sample 0, C-4 sample 1
    EXPECT_EQ(b[ins + 33 + 48], 1);
    // Each envelope point is a pair of 16-bit values, tick then level, so the second point starts
    // 4 bytes in.
    EXPECT_EQ(u16_at(b, ins + 129 + 4), 10u);  // second volume envelope point
    EXPECT_EQ(u16_at(b, ins + 129 + 6), 32u);
    EXPECT_EQ(b[ins + 225], 3);     // volume envelope points
    EXPECT_EQ(b[ins + 227], 1);     // sustain point
    // Bit 0 switches the envelope on and bit 1 its sustain point.
    EXPECT_EQ(b[ins + 233], 0x03);  // on, with sustain
    EXPECT_EQ(b[ins + 234], 0x00);  // no panning envelope
    EXPECT_EQ(b[ins + 237], 4);     // vibrato depth
    EXPECT_EQ(u16_at(b, ins + 239), 300u);

    // Both 40-byte sample headers come first, followed by the data of both samples in the same
    // order.
    const size_t h0 = ins + 263, h1 = h0 + 40;
    EXPECT_EQ(u32_at(b, h0), 600u);  // lengths and loops in bytes
    EXPECT_EQ(u32_at(b, h0 + 4), 200u);
    EXPECT_EQ(u32_at(b, h0 + 8), 300u);
    EXPECT_EQ(b[h0 + 12], 50);
    EXPECT_EQ(static_cast<int8_t>(b[h0 + 13]), -20);
    // 0x10 marks 16-bit data and the low two bits hold the loop type, 2 being ping-pong.
    EXPECT_EQ(b[h0 + 14], 0x12);  // 16-bit, ping-pong
    EXPECT_EQ(b[h0 + 15], 0x30);
    EXPECT_EQ(b[h0 + 16], 12);
    EXPECT_EQ(u32_at(b, h1), 200u);
    EXPECT_EQ(u32_at(b, h1 + 4), 10u);
    EXPECT_EQ(u32_at(b, h1 + 8), 190u);
    EXPECT_EQ(b[h1 + 14], 0x01);  // 8-bit, forward
    EXPECT_EQ(static_cast<int8_t>(b[h1 + 16]), -5);

    size_t data = h1 + 40;
    int16_t v16 = 0;
    for (size_t i = 0; i < wide.data.size(); ++i, data += 2) {
        // Each stored value is the difference from the previous frame, and the sum has to wrap at
        // 16 bits. A fall from 30000 to -30000 is -60000, stored as 5536; 30000 + 5536 = 35536,
        // which wraps to -30000.
        v16 = static_cast<int16_t>(v16 + static_cast<int16_t>(u16_at(b, data)));
        ASSERT_EQ(v16, wide.data[i]) << "16-bit frame " << i;
    }
    int8_t v8 = 0;
    for (size_t i = 0; i < narrow.data.size(); ++i, ++data) {
        v8 = static_cast<int8_t>(v8 + static_cast<int8_t>(b[data]));
        // Going to 8 bits divides by 256 and rounds, so a frame may be off by half a step. Since
        // the sum carries on from frame to frame, an error in one delta would show in those after
        // it.
        ASSERT_NEAR(v8, narrow.data[i] / 256.0, 0.51) << "8-bit frame " << i;
    }
    // The walk must end exactly at the end of the file, with no bytes missing or left over.
    EXPECT_EQ(data, b.size());

    std::string log;
    auto mod = load(b, &log);
    EXPECT_EQ(log, "");
    EXPECT_EQ(mod->get_num_samples(), 2);
}

TEST(XmWriter, InstrumentWithoutSamplesAndEmptyPatternsKeepTheRestInPlace) {
    xm::Module m = small_module(2, 1);
    m.patterns[0].cells.clear();  // a row of nothing
    xm::Pattern full;
    full.rows = 256;
    // 256 rows of 2 channels are 512 cells, and 256 rows is the most a pattern may have. The cells
    // use instrument 2 because instrument 1 has no samples.
    full.cells.assign(512, xm::Cell{49, 2, xm::set_volume(30), 0, 0});
    m.patterns.push_back(full);
    m.orders = {0, 1};
    xm::Instrument empty;
    empty.name = "no samples";
    m.instruments = {empty, one_sample_instrument("after it", ramp_sample(40, true))};
    const std::vector<uint8_t> b = xm::write_module(m);
    std::string log;
    auto mod = load(b, &log);
    EXPECT_EQ(log, "");
    EXPECT_EQ(mod->get_pattern_num_rows(0), 1);
    EXPECT_EQ(mod->get_pattern_num_rows(1), 256);
    // The last cell of the last row comes back right only if the empty pattern before it and all
    // the packed cells take up the sizes the file states.
    EXPECT_EQ(mod->get_pattern_row_channel_command(1, 255, 1, openmpt::module::command_instrument), 2);
    ASSERT_EQ(mod->get_num_instruments(), 2);
    EXPECT_EQ(mod->get_instrument_names()[1], "after it");
    // The instrument without samples adds none to the count, and the one after it keeps its
    // number.
    EXPECT_EQ(mod->get_num_samples(), 1);
}

TEST(XmWriter, PlaybackFollowsLoopsEnvelopesAndTuning) {
    // A 64-frame sine cycle: at C-4 (8363 Hz) it sounds at 8363 / 64 Hz.
    xm::Sample cycle;
    // The angle grows by pi / 32 a frame, so 64 frames make exactly one turn and the loop joins
    // without a jump.
    for (int i = 0; i < 64; ++i)
        cycle.data.push_back(static_cast<int16_t>(std::lround(20000 * std::sin(i * std::numbers::pi / 32))));
    auto play = [&](xm::Instrument ins, uint8_t second_row_note = 0) {
        xm::Module m = small_module(1, 32);
        m.patterns[0].cells[0] = {xm::note_c4, 1, xm::set_volume(64), 0, 0};
        // Row 8 starts at 8 * 0.12 = 0.96 s. By default the cell is all zeros, which is an empty
        // cell, so the first note just plays on.
        m.patterns[0].cells[8] = {second_row_note, 0, 0, 0, 0};
        m.instruments = {std::move(ins)};
        return render(xm::write_module(m), 1.0);
    };

    xm::Sample looped = cycle;
    looped.loop = xm::Loop::forward;
    looped.loop_length = 64;
    const auto sustained = play(one_sample_instrument("loop", looped));
    EXPECT_GT(rms(sustained, 0.5, 0.9), 0.05);
    // 8363 / 64 is about 130.7 Hz. Measuring from 0.1 s leaves the start of the note out.
    EXPECT_NEAR(frequency(sustained, 0.1, 0.9), 8363.0 / 64, 1.0);

    const auto once = play(one_sample_instrument("once", cycle));  // 64 frames: over in 8 ms
    EXPECT_GT(rms(once, 0.0, 0.007), 0.01);
    // Without a loop the note ends with its 64 frames, so the rest of the second must be silent.
    EXPECT_LT(rms(once, 0.1, 0.9), 1e-4);

    xm::Sample octave_up = looped;
    octave_up.relative_note = 12;
    octave_up.finetune = 64;  // half a semitone
    // The relative note doubles the frequency and finetune 64 of 128 adds half a semitone: 261.3 *
    // 2^(0.5/12) is about 269 Hz.
    EXPECT_NEAR(frequency(play(one_sample_instrument("up", octave_up)), 0.1, 0.9),
                2 * 8363.0 / 64 * std::pow(2.0, 0.5 / 12), 1.0);

    // An envelope that falls to nothing after 6 ticks (0.12 s at 125 BPM) ...
    xm::Instrument falling = one_sample_instrument("falls", looped);
    falling.volume_envelope.points = {{0, 64}, {3, 64}, {6, 0}};
    const auto fallen = play(falling);
    EXPECT_GT(rms(fallen, 0.0, 0.05), 0.05);
    EXPECT_LT(rms(fallen, 0.2, 0.9), 1e-4);
    // ... and with a sustain point it holds until a key-off (row 8, at 0.96 s; row 2, at 0.24 s).
    xm::Instrument held = falling;
    // The sustain point is an index into the points, not a tick: point 1 is at tick 3, where the
    // level is still 64.
    held.volume_envelope.sustain = 1;
    const auto kept = play(held, xm::key_off);
    // The window ends at 0.9 s, before the key-off on row 8, so it hears the held level and not
    // the release.
    EXPECT_GT(rms(kept, 0.5, 0.9), 0.05);
    // Built by hand because play() puts its second note on row 8, too late to hear the release
    // within the one second rendered. After the key-off at 0.24 s the envelope has 3 ticks left,
    // 0.06 s, so it is silent by about 0.3 s, well before the window at 0.45 s.
    const auto released = render([&] {
        xm::Module m = small_module(1, 32);
        m.patterns[0].cells[0] = {xm::note_c4, 1, xm::set_volume(64), 0, 0};
        m.patterns[0].cells[2] = {xm::key_off, 0, 0, 0, 0};  // row 2: 0.24 s
        m.instruments = {held};
        return xm::write_module(m);
    }(), 1.0);
    EXPECT_GT(rms(released, 0.1, 0.2), 0.05);
    EXPECT_LT(rms(released, 0.45, 0.9), 1e-4);
}

TEST(XmWriter, EightAndSixteenBitSamplesSoundAlike) {
    xm::Sample wide = synth::cycle_sample(synth::Wave::saw, xm::note_c4, 128, {24, 8.0});
    xm::Sample narrow = wide;
    // The frames stay the same and just the storage flag changes, so any difference in sound comes
    // from the writer's reduction to 8 bits.
    narrow.sixteen_bit = false;
    auto play = [](const xm::Sample& s) {
        xm::Module m = small_module(1, 16);
        m.patterns[0].cells[0] = {xm::note_c4, 1, xm::set_volume(64), 0, 0};
        m.instruments = {one_sample_instrument("s", s)};
        return render(xm::write_module(m), 0.5);
    };
    const auto a = play(wide), b = play(narrow);
    // Equal lengths are required before the frame-by-frame subtraction, which indexes both
    // renderings by the length of the first.
    ASSERT_EQ(a.size(), b.size());
    std::vector<float> diff(a.size());
    for (size_t i = 0; i < a.size(); ++i) diff[i] = a[i] - b[i];
    // Shows that there is sound to compare; the limit below is a fraction of this level, so two
    // silent renderings would prove nothing.
    EXPECT_GT(rms(a, 0.1, 0.5), 0.05);
    EXPECT_LT(rms(diff, 0.1, 0.5), rms(a, 0.1, 0.5) * 0.02);  // 8-bit rounding only
}

TEST(XmWriter, RefusesModulesItCannotWrite) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; each one changes
        // the module it is given in place.
        void (*spoil)(xm::Module&);
    };
    // Each case breaks one rule, mostly by the smallest step past a limit: 33 channels, 257
    // orders, volume 65. Note 98 is the first invalid one, since 97 is the key-off.
    const Case cases[] = {
        {"no channels", [](xm::Module& m) { m.channels = 0; }},
        {"33 channels", [](xm::Module& m) { m.channels = 33; }},
        {"no orders", [](xm::Module& m) { m.orders.clear(); }},
        {"257 orders", [](xm::Module& m) { m.orders.assign(257, 0); }},
        {"order of a missing pattern", [](xm::Module& m) { m.orders.push_back(1); }},
        {"restart past the orders", [](xm::Module& m) { m.restart_position = 1; }},
        {"pattern of no rows", [](xm::Module& m) { m.patterns[0].rows = 0; }},
        {"pattern of 257 rows", [](xm::Module& m) { m.patterns[0].rows = 257; }},
        {"more cells than rows", [](xm::Module& m) { m.patterns[0].cells.resize(m.patterns[0].cells.size() + 1); }},
        {"note 98", [](xm::Module& m) { m.patterns[0].cells[0].note = 98; }},
        {"missing instrument", [](xm::Module& m) { m.patterns[0].cells[0].instrument = 2; }},
        {"speed 0", [](xm::Module& m) { m.speed = 0; }},
        {"BPM 300", [](xm::Module& m) { m.bpm = 300; }},
        {"loop past the end", [](xm::Module& m) {
             xm::Sample& s = m.instruments[0].samples[0];
             s.loop = xm::Loop::forward;
             s.loop_start = 10;
             // The length alone would fit; start plus length is what goes too far, 10 + 50 = 60 in
             // a sample of 50 frames.
             s.loop_length = static_cast<uint32_t>(s.data.size());
         }},
        {"empty loop", [](xm::Module& m) { m.instruments[0].samples[0].loop = xm::Loop::forward; }},
        {"envelope not from tick 0", [](xm::Module& m) { m.instruments[0].volume_envelope.points = {{2, 64}}; }},
        {"envelope ticks going back", [](xm::Module& m) {
             // The second and third points share tick 8, so equal ticks are refused as well: they
             // must strictly rise.
             m.instruments[0].volume_envelope.points = {{0, 64}, {8, 30}, {8, 0}};
         }},
        {"envelope value 65", [](xm::Module& m) { m.instruments[0].volume_envelope.points = {{0, 65}}; }},
        {"13 envelope points", [](xm::Module& m) {
             // Ticks 0 to 12 rise and the level is in range, so the number of points is the one
             // thing wrong; an XM envelope holds 12.
             for (uint16_t t = 0; t < 13; ++t) m.instruments[0].volume_envelope.points.push_back({t, 10});
         }},
        {"sustain past the points", [](xm::Module& m) {
             // With a single point the only valid sustain index is 0.
             m.instruments[0].volume_envelope.points = {{0, 64}};
             m.instruments[0].volume_envelope.sustain = 1;
         }},
        {"key map of a missing sample", [](xm::Module& m) { m.instruments[0].key_map[40] = 1; }},
        {"sample volume 65", [](xm::Module& m) { m.instruments[0].samples[0].volume = 65; }},
        {"fadeout 4096", [](xm::Module& m) { m.instruments[0].fadeout = 4096; }},
    };
    xm::Module good = small_module(2, 4);
    good.instruments.push_back(one_sample_instrument("ok", ramp_sample(50, true)));
    // The unspoiled module has to pass first; otherwise the refusals below could come from a fault
    // in the base and not from the case.
    ASSERT_EQ(xm::check_module(good), "");
    ASSERT_FALSE(xm::write_module(good).empty());
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one spoiled value from leaking into the next.
        xm::Module m = good;
        c.spoil(m);
        // check_module() returns a message, empty when all is well, and write_module() returns no
        // bytes for a refused module. Both are tested so that the two can't disagree.
        EXPECT_NE(xm::check_module(m), "") << c.what;
        EXPECT_TRUE(xm::write_module(m).empty()) << c.what;
    }
}

TEST(XmWriter, NamesAreCutToTheirFields) {
    xm::Module m = small_module(2, 1);
    m.name = "a module name longer than twenty";
    m.tracker = "a tracker name longer than twenty";
    m.instruments.push_back(one_sample_instrument("an instrument name of more than 22", ramp_sample(8, true)));
    const std::vector<uint8_t> b = xm::write_module(m);
    // The name fills all 20 bytes, leaving no room for a terminating zero, and the marker byte at
    // 37 must not be overwritten.
    EXPECT_EQ(std::string(b.begin() + 17, b.begin() + 37), "a module name longer");
    EXPECT_EQ(b[37], 0x1A);
    EXPECT_EQ(std::string(b.begin() + 38, b.begin() + 58), "a tracker name longe");
    size_t ins = 60 + u32_at(b, 60);
    ins += u32_at(b, ins) + u16_at(b, ins + 7);
    // The instrument name field is 22 bytes, so the cut falls after "of" and its trailing space is
    // kept.
    EXPECT_EQ(std::string(b.begin() + ins + 4, b.begin() + ins + 26), "an instrument name of ");
    std::string log;
    auto mod = load(b, &log);
    // The uneventful load shows that the cut names didn't push any later field out of place.
    EXPECT_EQ(log, "");
    EXPECT_EQ(mod->get_num_instruments(), 1);
}
