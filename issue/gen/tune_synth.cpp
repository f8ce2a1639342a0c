/*
 * Computes instrument samples from formulas: additive waveforms, a bell, and drums made of
 * filtered noise and swept sines. A generator fills a buffer of doubles, to_pcm normalises it to
 * 16-bit values, looped or one_shot wraps it as an xm::Sample, and tune_to then sets the pitch
 * fields. The looped tones derive their frame rate from the reference note, so that a cycle is a
 * whole number of frames and the loop closes exactly; the one-shots take the rate from the caller
 * and pass through fade_ends first. Noise is seeded, so the same arguments give the same sample.
 */
#include <algorithm>
#include <cmath>

#include "issue/gen/tune_synth.h"

namespace synth {
namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double two_pi = 2.0 * pi;

// The rate at which C-4 plays a sample of relative note 0 and finetune 0.
constexpr double base_rate = 8363.0;

// Gain of harmonic h under a gentle low-pass curve: one half at h == corner, one fifth at twice
// the corner. The corner is a harmonic number, not a frequency, so the timbre is the same at any
// pitch; it must not be zero.
double rolloff(int h, double corner) {
    const double r = h / corner;
    return 1.0 / (1.0 + r * r);
}

// Sine amplitudes of the harmonics of the basic waveforms.
double wave_amplitude(Wave wave, int h) {
    switch (wave) {
    case Wave::saw: return 1.0 / h;
    case Wave::square: return (h % 2) ? 1.0 / h : 0.0;
    // Odd harmonics alternate in sign and fall with the square of h: 1, -1/9, 1/25 for h = 1, 3,
    // 5. Without the alternation the peaks would not be triangular.
    case Wave::triangle: return (h % 2) ? ((h / 2) % 2 ? -1.0 : 1.0) / (static_cast<double>(h) * h) : 0.0;
    case Wave::sine: return h == 1 ? 1.0 : 0.0;
    }
    return 0.0;
}

// Harmonics of a cycle of `period` frames that stay below the sample's own Nyquist frequency.
int usable_harmonics(const Tone& tone, int period) { return std::max(1, std::min(tone.harmonics, period / 2 - 1)); }

// Loops from loop_start to the end of the data, counted in frames. loop_start must not exceed the
// data size, or the unsigned subtraction wraps.
xm::Sample looped(std::vector<int16_t> data, uint32_t loop_start, const char* name) {
    xm::Sample s;
    s.name = name;
    s.loop = xm::Loop::forward;
    s.loop_start = loop_start;
    // The size has to be read before the move below, which leaves data without its contents.
    s.loop_length = static_cast<uint32_t>(data.size()) - loop_start;
    s.data = std::move(data);
    return s;
}

// Leaves the loop fields at their defaults. The data stays int16_t whatever sixteen_bit says; the
// flag is only recorded here.
xm::Sample one_shot(std::vector<int16_t> data, const char* name, bool sixteen_bit) {
    xm::Sample s;
    s.name = name;
    s.data = std::move(data);
    s.sixteen_bit = sixteen_bit;
    return s;
}

// A short fade at both ends so that a one-shot sample starts and stops without a click.
void fade_ends(std::vector<double>& x, double rate, double in_s, double out_s) {
    const size_t in = static_cast<size_t>(in_s * rate), out = static_cast<size_t>(out_s * rate);
    // The gain starts at 0, so the outermost frame becomes silent. A fade of zero frames skips its
    // loop and so never divides by zero.
    for (size_t i = 0; i < in && i < x.size(); ++i) x[i] *= static_cast<double>(i) / in;
    for (size_t i = 0; i < out && i < x.size(); ++i) x[x.size() - 1 - i] *= static_cast<double>(i) / out;
}

// The six square oscillators of a classic analogue cymbal, band-passed: a metallic ring.
std::vector<double> metal(size_t n, double rate, double centre_hz) {
    static constexpr double freqs[] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    std::vector<double> y(n);
    Biquad bp(Biquad::Kind::band_pass, centre_hz, 1.2, rate);
    Biquad hp(Biquad::Kind::high_pass, centre_hz * 0.6, 0.7, rate);
    for (size_t i = 0; i < n; ++i) {
        double v = 0;
        // Each oscillator is +1 in the first half of its cycle and -1 in the second. The factor
        // 1.58 moves the whole set up without changing its ratios: 205.3 becomes about 324 Hz.
        // Dividing the sum by 6 below keeps the filter input within -1 to 1.
        for (double f : freqs) v += std::fmod(i * f * 1.58 / rate, 1.0) < 0.5 ? 1.0 : -1.0;
        y[i] = hp.step(bp.step(v / 6.0));
    }
    return y;
}

// Two identical high-pass stages in series give twice the slope of one. Each needs its own Biquad,
// because the filter's history belongs to a single signal.
std::vector<double> high_noise(size_t n, double rate, double cutoff_hz, uint32_t seed) {
    Noise noise(seed);
    Biquad hp1(Biquad::Kind::high_pass, cutoff_hz, 0.7, rate);
    Biquad hp2(Biquad::Kind::high_pass, cutoff_hz, 0.7, rate);
    std::vector<double> y(n);
    for (double& v : y) v = hp2.step(hp1.step(noise.next()));
    return y;
}

}  // namespace

// Equal temperament anchored at note 58 = 440 Hz; note 46, twelve semitones lower, gives 220 Hz.
double note_hz(int note) { return 440.0 * std::pow(2.0, (note - 58) / 12.0); }

// Sets the pitch fields so that data meant for `rate` frames per second plays at that rate when
// ref_note is struck. With rate 16726, twice base_rate, and ref_note equal to note_c4, the result
// is relative note 12 and finetune 0. The whole part must fit in int8_t, as it is not clamped.
void tune_to(xm::Sample& s, double rate, int ref_note) {
    const double semitones = 12.0 * std::log2(rate / base_rate) - (ref_note - xm::note_c4);
    const double whole = std::round(semitones);
    s.relative_note = static_cast<int8_t>(whole);
    // Finetune counts 1/128 semitone. Rounding to the nearest semitone leaves at most half of one,
    // so the value stays within -64 to 64.
    s.finetune = static_cast<int8_t>(std::clamp(std::lround((semitones - whole) * 128.0), -128L, 127L));
}

// Scales the signal so that its largest magnitude becomes peak * 32767, for example 29490 at peak
// 0.9. Generators therefore need only get their relative levels right. Silent input gives zeros
// instead of a division by zero, and empty input gives an empty result.
std::vector<int16_t> to_pcm(const std::vector<double>& signal, double peak) {
    double largest = 0;
    for (double v : signal) largest = std::max(largest, std::fabs(v));
    const double scale = largest > 0 ? peak * 32767.0 / largest : 0.0;
    std::vector<int16_t> out(signal.size());
    for (size_t i = 0; i < signal.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp(std::lround(signal[i] * scale), -32768L, 32767L));
    return out;
}

double Noise::next() {
    // xorshift32
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Maps a 32-bit state onto the range -1 to 1. The state must not be zero: xorshift turns 0
    // into 0, and the output would stick at -1.
    return state_ / 2147483648.0 - 1.0;
}

Biquad::Biquad(Kind kind, double cutoff_hz, double q, double rate) {
    // Capping the cutoff at 0.45 of the rate keeps w below pi, so alpha stays positive and the
    // filter stable. At a rate of 16000, a requested 9000 Hz becomes 7200 Hz.
    const double w = two_pi * std::min(cutoff_hz, rate * 0.45) / rate;
    const double cw = std::cos(w), alpha = std::sin(w) / (2.0 * q);
    double b0, b1, b2;
    switch (kind) {
    case Kind::low_pass: b0 = (1 - cw) / 2; b1 = 1 - cw; b2 = (1 - cw) / 2; break;
    case Kind::high_pass: b0 = (1 + cw) / 2; b1 = -(1 + cw); b2 = (1 + cw) / 2; break;
    // Band-pass with unit gain at its centre.
    default: b0 = alpha; b1 = 0; b2 = -alpha; break;
    }
    // Dividing by a0 here lets step() assume a leading feedback coefficient of 1.
    const double a0 = 1 + alpha;
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = -2 * cw / a0;
    a2_ = (1 - alpha) / a0;
}

// Filters one frame and advances the history, so it must be called once per frame, in order.
double Biquad::step(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    // The older value is overwritten first; the reverse order would lose x1_.
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

xm::Sample cycle_sample(Wave wave, int ref_note, int period, Tone tone, double peak) {
    const int harmonics = usable_harmonics(tone, period);
    std::vector<double> x(period);
    for (int n = 0; n < period; ++n) {
        double v = 0;
        for (int h = 1; h <= harmonics; ++h)
            v += wave_amplitude(wave, h) * rolloff(h, tone.corner) * std::sin(two_pi * h * n / period);
        x[n] = v;
    }
    xm::Sample s = looped(to_pcm(x, peak), 0, "cycle");
    // Playing `period` frames note_hz times a second gives this rate, which makes one cycle sound
    // at exactly ref_note.
    tune_to(s, note_hz(ref_note) * period, ref_note);
    return s;
}

// Sums the Fourier series of a pulse that is high from phase 0 to d, leaving out the constant term
// so that the changing width does not shift the baseline. `cycles` sets only the sweep speed: at
// 440 Hz, 110 cycles give four sweeps per second.
xm::Sample pwm_sample(int ref_note, int period, int cycles, double width_lo, double width_hi, Tone tone) {
    const int harmonics = usable_harmonics(tone, period);
    const int length = period * cycles;
    std::vector<double> x(length);
    for (int n = 0; n < length; ++n) {
        // The width follows a raised cosine over the loop, so the loop joins smoothly.
        const double d = width_lo + (width_hi - width_lo) * (0.5 - 0.5 * std::cos(two_pi * n / length));
        const double phase = static_cast<double>(n % period) / period;
        double v = 0;
        for (int h = 1; h <= harmonics; ++h)
            v += rolloff(h, tone.corner) * (2.0 / (pi * h)) * std::sin(pi * h * d) *
                 std::cos(two_pi * h * (phase - d / 2));
        x[n] = v;
    }
    xm::Sample s = looped(to_pcm(x, 0.9), 0, "pwm pulse");
    tune_to(s, note_hz(ref_note) * period, ref_note);
    return s;
}

// Three detuned sawtooth voices in one loop. Each completes a whole number of cycles over the
// loop, so the seam is inaudible although the pitches differ. The detuning is 1/cycles: 100 cycles
// put the outer voices 1% from the middle one.
xm::Sample ensemble_sample(int ref_note, int period, int cycles, Tone tone) {
    // One harmonic fewer leaves some headroom for the voice that runs above the nominal pitch. At
    // least two usable harmonics are needed, or nothing is summed.
    const int harmonics = usable_harmonics(tone, period) - 1;
    const int length = period * cycles;
    struct Voice {
        int cycles;
        double weight, phase;
    };
    const Voice voices[] = {{cycles - 1, 0.8, 0.7}, {cycles, 1.0, 0.0}, {cycles + 1, 0.8, 2.1}};
    std::vector<double> x(length);
    for (int n = 0; n < length; ++n) {
        double v = 0;
        for (const Voice& voice : voices) {
            const double theta = two_pi * static_cast<double>(voice.cycles) * n / length + voice.phase;
            for (int h = 1; h <= harmonics; ++h) v += voice.weight * rolloff(h, tone.corner) / h * std::sin(h * theta);
        }
        x[n] = v;
    }
    xm::Sample s = looped(to_pcm(x, 0.9), 0, "ensemble");
    tune_to(s, note_hz(ref_note) * period, ref_note);
    return s;
}

// A bright tone that darkens during the attack and then holds its final timbre in a one-cycle
// loop. decay_s must be above zero, since it is a divisor.
xm::Sample pluck_sample(Wave wave, int ref_note, int period, Tone tone_start, Tone tone_end, double decay_s) {
    const double rate = note_hz(ref_note) * period;
    const int harmonics = usable_harmonics(tone_start, period);
    // The attack closes over three time constants, rounded up to whole cycles; one
    // more cycle of the closed tone is the loop.
    const int attack_cycles = static_cast<int>(std::ceil(3.0 * decay_s * rate / period));
    const int attack = attack_cycles * period;
    const double span = attack / rate;
    std::vector<double> x(attack + period);
    for (int n = 0; n < attack + period; ++n) {
        // Holding t at span keeps the timbre constant through the loop cycle, so its end meets its
        // start.
        const double t = std::min(n / rate, span);
        // Shifted and rescaled so that it runs from exactly 1 to exactly 0; a plain exponential
        // would still be at about 0.05 after three time constants.
        const double fall = (std::exp(-t / decay_s) - std::exp(-span / decay_s)) / (1.0 - std::exp(-span / decay_s));
        const double corner = tone_end.corner + (tone_start.corner - tone_end.corner) * fall;
        // With 31 usable harmonics falling to 5, fall = 0.5 gives 5 + 13 = 18. The std::min below
        // covers a tone_end that asks for more harmonics than the period can hold.
        const int top = tone_end.harmonics + static_cast<int>((harmonics - tone_end.harmonics) * fall + 0.5);
        double v = 0;
        for (int h = 1; h <= std::min(top, harmonics); ++h)
            v += wave_amplitude(wave, h) * rolloff(h, corner) * std::sin(two_pi * h * (n % period) / period);
        x[n] = v;
    }
    xm::Sample s = looped(to_pcm(x, 0.95), static_cast<uint32_t>(attack), "pluck");
    tune_to(s, rate, ref_note);
    return s;
}

// Sums decaying sines, the higher ones dying sooner; the ratios 4.16 and 5.43 are inharmonic,
// which gives the metallic colour. Partials at or above 0.45 of the rate are skipped to avoid
// aliasing: with f0 at 1760 Hz and a rate of 16000, only the first three remain.
xm::Sample bell_sample(int ref_note, double rate, double length_s) {
    struct Partial {
        double ratio, amplitude, decay_s;
    };
    static constexpr Partial partials[] = {
        {1.0, 1.0, 0.9}, {2.0, 0.45, 0.5}, {3.0, 0.22, 0.3}, {4.16, 0.14, 0.16}, {5.43, 0.08, 0.09}};
    const double f0 = note_hz(ref_note);
    const size_t n = static_cast<size_t>(length_s * rate);
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = i / rate;
        double v = 0;
        for (const Partial& p : partials)
            if (p.ratio * f0 < rate * 0.45)
                v += p.amplitude * std::exp(-t / p.decay_s) * std::sin(two_pi * p.ratio * f0 * t);
        x[i] = v;
    }
    fade_ends(x, rate, 0.002, 0.05);
    xm::Sample s = one_shot(to_pcm(x), "bell", true);
    tune_to(s, rate, ref_note);
    return s;
}

xm::Sample kick_sample(const KickParams& p, double rate) {
    const size_t n = static_cast<size_t>(p.length_s * rate);
    std::vector<double> x(n);
    Noise noise(0x4B1C);
    Biquad lp(Biquad::Kind::low_pass, 3000, 0.7, rate);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = i / rate;
        const double f = p.end_hz + (p.start_hz - p.end_hz) * std::exp(-t / p.sweep_s);
        // The phase is accumulated because the frequency changes; sin(two_pi * f * t) with a
        // moving f would give the wrong pitch. A sweep from 200 to 50 Hz is at about 105 Hz after
        // sweep_s.
        phase += two_pi * f / rate;
        const double body = std::sin(phase) * std::exp(-t / p.decay_s);
        const double click = p.click * lp.step(noise.next()) * std::exp(-t / 0.004);
        // tanh rounds off the peaks where body and click add up, which thickens the sound; to_pcm
        // restores the level afterwards.
        x[i] = std::tanh(1.6 * (body + click));
    }
    fade_ends(x, rate, 0.0005, 0.02);
    xm::Sample s = one_shot(to_pcm(x), "kick", true);
    tune_to(s, rate, xm::note_c4);
    return s;
}

xm::Sample snare_sample(const SnareParams& p, double rate) {
    const size_t n = static_cast<size_t>(p.length_s * rate);
    std::vector<double> x(n);
    Noise noise(0x5A4E);
    Biquad hp(Biquad::Kind::high_pass, p.noise_hz, 0.7, rate);
    Biquad lp(Biquad::Kind::low_pass, 9000, 0.7, rate);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = i / rate;
        // The body starts at 1.5 times body_hz and settles within a few 12 ms time constants.
        phase += two_pi * p.body_hz * (1.0 + 0.5 * std::exp(-t / 0.012)) / rate;
        const double body = p.body_mix * std::sin(phase) * std::exp(-t / p.body_decay_s);
        const double hiss = lp.step(hp.step(noise.next())) * std::exp(-t / p.noise_decay_s);
        x[i] = body + hiss;
    }
    fade_ends(x, rate, 0.0005, 0.03);
    xm::Sample s = one_shot(to_pcm(x), "snare", false);
    tune_to(s, rate, xm::note_c4);
    return s;
}

// Filtered noise under an envelope that restarts at 0, 10 and 21 ms, like several hands, and then
// decays more slowly from 31 ms.
xm::Sample clap_sample(double rate) {
    const size_t n = static_cast<size_t>(0.26 * rate);
    std::vector<double> x(n);
    Noise noise(0xC1A9);
    Biquad bp(Biquad::Kind::band_pass, 1300, 1.4, rate);
    Biquad hp(Biquad::Kind::high_pass, 600, 0.7, rate);
    static constexpr double bursts[] = {0.0, 0.010, 0.021};
    constexpr double tail = 0.031;
    for (size_t i = 0; i < n; ++i) {
        const double t = i / rate;
        double env;
        if (t >= tail) {
            env = std::exp(-(t - tail) / 0.085);
        } else {
            double start = 0;
            // Keeps the latest burst already begun, which relies on ascending order. At 15 ms the
            // start is 0.010, so env is exp(-5 / 4.5), about 0.33.
            for (double b : bursts)
                if (t >= b) start = b;
            env = std::exp(-(t - start) / 0.0045);
        }
        x[i] = hp.step(bp.step(noise.next())) * env;
    }
    fade_ends(x, rate, 0.0005, 0.02);
    xm::Sample s = one_shot(to_pcm(x), "clap", false);
    tune_to(s, rate, xm::note_c4);
    return s;
}

xm::Sample hat_sample(double decay_s, double length_s, double rate, uint32_t seed) {
    const size_t n = static_cast<size_t>(length_s * rate);
    std::vector<double> hiss = high_noise(n, rate, 7000, seed);
    std::vector<double> ring = metal(n, rate, 9000);
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i) x[i] = (0.75 * hiss[i] + 0.5 * ring[i]) * std::exp(-(i / rate) / decay_s);
    // The fade-out is limited to a quarter of the length so that it does not swallow a very short
    // hat: 40 ms gets 10 ms.
    fade_ends(x, rate, 0.0005, std::min(0.02, length_s / 4));
    xm::Sample s = one_shot(to_pcm(x), "hat", false);
    tune_to(s, rate, xm::note_c4);
    return s;
}

xm::Sample crash_sample(double length_s, double rate) {
    const size_t n = static_cast<size_t>(length_s * rate);
    std::vector<double> hiss = high_noise(n, rate, 4000, 0xC4A5);
    std::vector<double> ring = metal(n, rate, 6000);
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = i / rate;
        // Two decays whose weights add up to 1: a fast one for the strike and a slow one for the
        // wash. After 0.18 s the fast part has fallen to about 0.015, the slow one only to 0.47.
        x[i] = (0.8 * hiss[i] + 0.45 * ring[i]) * (0.7 * std::exp(-t / 0.45) + 0.3 * std::exp(-t / 0.06));
    }
    fade_ends(x, rate, 0.001, 0.15);
    xm::Sample s = one_shot(to_pcm(x), "crash", false);
    tune_to(s, rate, xm::note_c4);
    return s;
}

xm::Sample swell_sample(double length_s, double rate) {
    const size_t n = static_cast<size_t>(length_s * rate);
    std::vector<double> hiss = high_noise(n, rate, 3000, 0x5EE1);
    std::vector<double> ring = metal(n, rate, 6000);
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / n;
        // The cubic rise keeps the swell quiet for long: halfway through it is at one eighth. The
        // loudest point is near the end, so the sample has to start about length_s ahead of the
        // accent it leads to.
        x[i] = (0.8 * hiss[i] + 0.4 * ring[i]) * u * u * u;
    }
    // No fade-in is needed, as the envelope starts at zero; the short fade-out keeps the peak
    // nearly intact while avoiding a click.
    fade_ends(x, rate, 0.0, 0.004);
    xm::Sample s = one_shot(to_pcm(x), "swell", false);
    tune_to(s, rate, xm::note_c4);
    return s;
}

xm::Sample tom_sample(double start_hz, double end_hz, double rate) {
    const size_t n = static_cast<size_t>(0.4 * rate);
    std::vector<double> x(n);
    Noise noise(0x7031);
    Biquad lp(Biquad::Kind::low_pass, 2500, 0.7, rate);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = i / rate;
        // Accumulates phase as kick_sample does, gliding from start_hz to end_hz with an 80 ms
        // time constant.
        phase += two_pi * (end_hz + (start_hz - end_hz) * std::exp(-t / 0.08)) / rate;
        x[i] = (std::sin(phase) + 0.15 * lp.step(noise.next()) * std::exp(-t / 0.02)) * std::exp(-t / 0.18);
    }
    fade_ends(x, rate, 0.0005, 0.03);
    xm::Sample s = one_shot(to_pcm(x), "tom", true);
    tune_to(s, rate, xm::note_c4);
    return s;
}

}  // namespace synth
