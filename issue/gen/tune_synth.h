// Sound synthesis for the stand-in tunes' instruments: every sample is
// computed here from oscillators, noise and envelopes.
//
// Tonal samples are made for a reference note and a whole number of sample
// frames per cycle, so that a loop of whole cycles joins without a step; the
// sample's relative note and finetune then make the reference note play at
// the rate the sample was computed for.
#pragma once

#include <cstdint>
#include <vector>

#include "issue/gen/xm_writer.h"

namespace synth {

// Frequency of an XM note value (49 = C-4 = 261.63 Hz, A-4 = 440 Hz).
double note_hz(int note);

// Sets the sample's relative note and finetune so that `ref_note` plays it at `rate` frames per second.
void tune_to(xm::Sample& s, double rate, int ref_note);

// Scales a signal so that its largest magnitude is `peak` (of full scale) and converts it to 16-bit values.
std::vector<int16_t> to_pcm(const std::vector<double>& signal, double peak = 0.95);

// A small deterministic noise source (the same sequence on every build).
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
    double next();  // uniform in [-1, 1)

private:
    uint32_t state_;
};

// Second-order filter (the usual "cookbook" biquad), for shaping noise.
class Biquad {
public:
    enum class Kind { low_pass, high_pass, band_pass };
    Biquad(Kind kind, double cutoff_hz, double q, double rate);
    double step(double x);

private:
    double b0_, b1_, b2_, a1_, a2_;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Softness of a band-limited waveform: harmonic h is scaled by 1 / (1 + (h / corner)^2).
struct Tone {
    int harmonics = 16;     // highest harmonic kept
    double corner = 8.0;    // harmonic where the roll-off reaches -3 dB
};

// One cycle of a waveform from harmonic amplitudes (sines), looped:
// amplitude(h) for h = 1 .. tone.harmonics.
enum class Wave { saw, square, triangle, sine };
xm::Sample cycle_sample(Wave wave, int ref_note, int period, Tone tone, double peak = 0.9);

// A pulse wave whose width sweeps from `width_lo` to `width_hi` and back over
// `cycles` cycles (pulse-width modulation), looped whole.
xm::Sample pwm_sample(int ref_note, int period, int cycles, double width_lo, double width_hi, Tone tone);

// Three detuned saw waves in one loop of `cycles` cycles of the middle one: the
// outer two run one cycle more and one less, which gives a slow chorus.
xm::Sample ensemble_sample(int ref_note, int period, int cycles, Tone tone);

// A plucked tone: starts bright and closes toward `tone_end` over `decay_s`
// seconds (at the reference note), then holds one looped cycle of the closed tone.
xm::Sample pluck_sample(Wave wave, int ref_note, int period, Tone tone_start, Tone tone_end, double decay_s);

// A struck bell (harmonic and slightly inharmonic partials, each with its own decay), not looped.
xm::Sample bell_sample(int ref_note, double rate, double length_s);

// Drums, computed at `rate` and tuned so that C-4 plays them as computed.
struct KickParams {
    double start_hz = 150, end_hz = 46, sweep_s = 0.035, decay_s = 0.26, click = 0.25, length_s = 0.42;
};
xm::Sample kick_sample(const KickParams& p, double rate);

struct SnareParams {
    double body_hz = 180, body_decay_s = 0.055, noise_hz = 1800, noise_decay_s = 0.11, body_mix = 0.6;
    double length_s = 0.3;
};
xm::Sample snare_sample(const SnareParams& p, double rate);

// A hand clap: three quick bursts of band-passed noise and a short tail.
xm::Sample clap_sample(double rate);

// Hi-hats and cymbals: high-passed noise with some metallic square partials.
xm::Sample hat_sample(double decay_s, double length_s, double rate, uint32_t seed);
xm::Sample crash_sample(double length_s, double rate);

// A reversed cymbal: noise that rises over `length_s` seconds and stops.
xm::Sample swell_sample(double length_s, double rate);

// A tom: a falling sine with a little noise.
xm::Sample tom_sample(double start_hz, double end_hz, double rate);

}  // namespace synth
