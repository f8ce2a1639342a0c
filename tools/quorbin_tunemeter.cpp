// quorbin-tunemeter: measures XM tunes as the reader plays them.
//
//   quorbin-tunemeter [--channels] [FILE.xm...]
//
// Without files it measures the stand-in issue's two tunes in the build tree.
// Each tune is rendered once through its order list (no loop) the way the
// sound kit plays it: libopenmpt, 16-bit stereo at the kit's default mixing
// rate, cubic interpolation. For each it prints one block: the length of the
// pass, integrated loudness and loudness range (EBU R 128), true and sample
// peak, samples at full scale, the left-right correlation, the order
// positions and the distinct patterns they play, and the time each position
// is first reached, with the loudness of each. --channels adds each channel's
// loudness played alone.
#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/term/terminal.h"
#include "tools/read_file.h"

namespace {

// The kit's defaults: its set-up screen's mixing rate, and the interpolation it sets on every module.
const int rate = SoundSetupChoice{}.mixing_rate;
constexpr int interpolation_taps = 4;

int error(const std::string& message) {
    std::fprintf(stderr, "quorbin-tunemeter: %s\n", message.c_str());
    return 1;
}

double db(double linear) { return linear > 0 ? 20.0 * std::log10(linear) : -HUGE_VAL; }

struct Meter {
    std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> state{nullptr, [](ebur128_state* s) { ebur128_destroy(&s); }};
    explicit Meter(int mode) { state.reset(ebur128_init(2, static_cast<unsigned long>(rate), mode)); }
    void add(const int16_t* frames, size_t n) { ebur128_add_frames_short(state.get(), frames, n); }
    double integrated() {
        double lufs = -HUGE_VAL;
        ebur128_loudness_global(state.get(), &lufs);
        return lufs;
    }
};

struct Pass {
    double seconds = 0;
    double lufs = 0, range = 0, true_peak = 0, sample_peak = 0;
    double loudest_at = 0;  // seconds into the pass of the largest sample
    size_t clipped = 0;
    double correlation = 0;
    std::vector<double> position_start;  // by order index; negative when never reached
    std::vector<double> position_lufs;   // integrated loudness of each position's first playing
};

std::unique_ptr<openmpt::module_ext> open(const std::vector<uint8_t>& bytes) {
    std::ostream silent{nullptr};
    auto mod = std::make_unique<openmpt::module_ext>(bytes, silent);
    mod->set_repeat_count(0);  // one pass of the order list
    mod->set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, interpolation_taps);
    return mod;
}

// Renders one pass, `solo` alone when it is a channel, and measures it.
Pass measure(const std::vector<uint8_t>& bytes, int solo = -1) {
    auto mod = open(bytes);
    if (solo >= 0) {
        auto* live = static_cast<openmpt::ext::interactive*>(mod->get_interface(openmpt::ext::interactive_id));
        for (int ch = 0; ch < mod->get_num_channels(); ++ch) live->set_channel_mute_status(ch, ch != solo);
    }
    Meter meter(EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_SAMPLE_PEAK);
    Pass p;
    p.position_start.assign(static_cast<size_t>(mod->get_num_orders()), -1.0);
    std::vector<std::unique_ptr<Meter>> by_position(p.position_start.size());
    const size_t block = static_cast<size_t>(rate) / 1000;  // positions are timed to the millisecond
    std::vector<int16_t> buf(2 * block);
    size_t frames = 0;
    double ll = 0, rr = 0, lr = 0;
    int largest = -1;
    for (;;) {
        const int order = mod->get_current_order();
        if (order >= 0 && order < static_cast<int>(p.position_start.size()) && p.position_start[order] < 0) {
            p.position_start[order] = static_cast<double>(frames) / rate;
            by_position[order] = std::make_unique<Meter>(EBUR128_MODE_I);
        }
        const size_t n = mod->read_interleaved_stereo(rate, block, buf.data());
        if (n == 0) break;
        meter.add(buf.data(), n);
        if (order >= 0 && order < static_cast<int>(by_position.size()) && by_position[order])
            by_position[order]->add(buf.data(), n);
        for (size_t i = 0; i < n; ++i) {
            const double l = buf[2 * i], r = buf[2 * i + 1];
            ll += l * l, rr += r * r, lr += l * r;
            if (const int m = static_cast<int>(std::max(std::fabs(l), std::fabs(r))); m > largest) {
                largest = m;
                p.loudest_at = static_cast<double>(frames + i) / rate;
            }
            p.clipped += (buf[2 * i] == 32767 || buf[2 * i] == -32768) + (buf[2 * i + 1] == 32767 || buf[2 * i + 1] == -32768);
        }
        frames += n;
    }
    p.seconds = static_cast<double>(frames) / rate;
    for (auto& m : by_position) p.position_lufs.push_back(m ? m->integrated() : -HUGE_VAL);
    p.lufs = meter.integrated();
    ebur128_loudness_range(meter.state.get(), &p.range);
    for (unsigned ch = 0; ch < 2; ++ch) {
        double t = 0, s = 0;
        ebur128_true_peak(meter.state.get(), ch, &t);
        ebur128_sample_peak(meter.state.get(), ch, &s);
        p.true_peak = std::max(p.true_peak, t);
        p.sample_peak = std::max(p.sample_peak, s);
    }
    p.correlation = ll > 0 && rr > 0 ? lr / std::sqrt(ll * rr) : 0.0;
    return p;
}

// Patterns the order list plays, told apart by their cells rather than their numbers.
size_t distinct_patterns(openmpt::module& mod) {
    std::set<std::vector<int>> seen;
    for (int o = 0; o < mod.get_num_orders(); ++o) {
        const int p = mod.get_order_pattern(o);
        if (p < 0 || p >= mod.get_num_patterns()) continue;
        std::vector<int> cells{mod.get_pattern_num_rows(p)};
        for (int row = 0; row < mod.get_pattern_num_rows(p); ++row)
            for (int ch = 0; ch < mod.get_num_channels(); ++ch)
                for (int command = 0; command < 6; ++command)
                    cells.push_back(mod.get_pattern_row_channel_command(p, row, ch, command));
        seen.insert(std::move(cells));
    }
    return seen.size();
}

// The order an XM file loops back to, from its header; -1 for another format.
int xm_restart_position(const std::vector<uint8_t>& bytes) {
    static constexpr char magic[] = "Extended Module: ";
    if (bytes.size() < 68 || !std::equal(magic, magic + 17, bytes.begin())) return -1;
    return bytes[66] | (bytes[67] << 8);
}

int report(const std::string& path, bool channels) {
    std::vector<uint8_t> bytes;
    if (!read_file(path, bytes)) return error("cannot read " + path);
    std::unique_ptr<openmpt::module_ext> mod;
    try {
        mod = open(bytes);
    } catch (const openmpt::exception& e) {
        return error(path + " is not a module libopenmpt can play (" + e.what() + ")");
    }
    const Pass p = measure(bytes);
    std::printf("%s \"%s\"\n", path.c_str(), mod->get_metadata("title").c_str());
    std::printf("  one pass        %.2f s at %d Hz\n", p.seconds, rate);
    std::printf("  loudness        %.1f LUFS integrated, range %.1f LU\n", p.lufs, p.range);
    std::printf("  peak            %.2f dBFS true, %.2f dBFS sample (at %.2f s), %zu samples at full scale\n",
                db(p.true_peak), db(p.sample_peak), p.loudest_at, p.clipped);
    std::printf("  stereo          left-right correlation %.3f\n", p.correlation);
    std::printf("  order list      %d positions, %zu distinct patterns", mod->get_num_orders(), distinct_patterns(*mod));
    if (const int restart = xm_restart_position(bytes); restart >= 0) std::printf(", loops back to %d", restart);
    std::printf("\n");
    std::printf("  positions (s)  ");
    for (size_t o = 0; o < p.position_start.size(); ++o) {
        if (p.position_start[o] < 0) std::printf(" %zu:never", o);
        else std::printf(" %zu:%.2f", o, p.position_start[o]);
    }
    std::printf("\n  positions (LUFS)");
    for (size_t o = 0; o < p.position_lufs.size(); ++o) std::printf(" %zu:%.1f", o, p.position_lufs[o]);
    std::printf("\n");
    if (channels) {
        for (int ch = 0; ch < mod->get_num_channels(); ++ch) {
            const Pass alone = measure(bytes, ch);
            std::printf("  channel %-2d      %.1f LUFS alone, true peak %.2f dBFS\n", ch, alone.lufs,
                        db(alone.true_peak));
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool channels = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--channels") channels = true;
        else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "usage: quorbin-tunemeter [--channels] [FILE.xm...]\n");
            return 2;
        } else files.push_back(arg);
    }
    if (files.empty()) files = {QUORBIN_ISSUE_ENTRIES "/mod01.xm", QUORBIN_ISSUE_ENTRIES "/mod02.xm"};
    int status = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        if (i) std::printf("\n");
        status |= report(files[i], channels);
    }
    return status;
}
