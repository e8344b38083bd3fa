// Small DSP toolkit for Grimhold's offline sound generator: deterministic random
// numbers, noise colours, oscillators, envelopes, filters and buffer utilities.
// Everything is plain double math with fixed seeds, so one binary always renders
// bit-identical samples.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace grimhold::dsp {

inline constexpr double kSampleRate = 44100.0;
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;

using Buffer = std::vector<double>;

inline std::size_t toSamples(double seconds) {
    return seconds <= 0.0 ? 0 : static_cast<std::size_t>(std::lround(seconds * kSampleRate));
}
inline double toSeconds(std::size_t n) { return static_cast<double>(n) / kSampleRate; }
inline double clamp(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }
inline double lerp(double a, double b, double t) { return a + (b - a) * t; }
inline double dbToGain(double db) { return std::pow(10.0, db / 20.0); }
inline double semitones(double st) { return std::pow(2.0, st / 12.0); }
// Equal-tempered pitch from a MIDI-style note number (69 = A 440 Hz).
inline double noteHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// SplitMix64: tiny, fast and good enough for audio noise; we own it so that the
// output never depends on a standard library's distribution implementation.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    double uniform();                         // [0, 1)
    double bipolar() { return uniform() * 2.0 - 1.0; }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    int integer(int lo, int hi);              // inclusive bounds
    bool chance(double p) { return uniform() < p; }
    double gaussian();                        // roughly normal, unit variance
    // Multiplies `value` by a random factor within +-`amount` (relative).
    double vary(double value, double amount) { return value * (1.0 + amount * bipolar()); }

private:
    std::uint64_t state_;
};

// Stable seed from a clip name so each sound has its own reproducible randomness.
std::uint64_t seedFromName(const char* name, std::uint64_t salt = 0);

// ---------------------------------------------------------------- noise colours
class PinkNoise {
public:
    explicit PinkNoise(std::uint64_t seed) : rng_(seed) {}
    double next();

private:
    Rng rng_;
    unsigned counter_ = 0;
    double s_[5] = {0, 0, 0, 0, 0};
};

class BrownNoise {
public:
    explicit BrownNoise(std::uint64_t seed) : rng_(seed) {}
    double next();

private:
    Rng rng_;
    double y_ = 0.0;
};

// ---------------------------------------------------------------- filters
struct OnePoleLowpass {
    double a = 1.0;
    double y = 0.0;
    void setCutoff(double hz);
    double process(double x) { return y += a * (x - y); }
};

struct OnePoleHighpass {
    OnePoleLowpass lp;
    void setCutoff(double hz) { lp.setCutoff(hz); }
    double process(double x) { return x - lp.process(x); }
};

// Second-order section using the well-known bilinear-transform recipes.
// Transposed direct form II keeps it stable while coefficients glide.
class Biquad {
public:
    enum class Type { Lowpass, Highpass, Bandpass, Notch, Peak };
    Biquad() = default;
    Biquad(Type type, double hz, double q, double gainDb = 0.0) { set(type, hz, q, gainDb); }
    void set(Type type, double hz, double q, double gainDb = 0.0);
    double process(double x) {
        const double y = b0_ * x + z1_;
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return y;
    }
    void reset() { z1_ = z2_ = 0.0; }

private:
    double b0_ = 1.0, b1_ = 0.0, b2_ = 0.0, a1_ = 0.0, a2_ = 0.0;
    double z1_ = 0.0, z2_ = 0.0;
};

// A single decaying mode: an impulse in gives a sine of unit amplitude that dies
// away with time constant `tau`. Banks of these make wood, metal and glass ring.
class Resonator {
public:
    Resonator() = default;
    Resonator(double hz, double tau) { set(hz, tau); }
    void set(double hz, double tau);
    double process(double x) {
        const double y = gain_ * x + c1_ * y1_ - c2_ * y2_;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    double gain_ = 0.0, c1_ = 0.0, c2_ = 0.0, y1_ = 0.0, y2_ = 0.0;
};

// Delay line with fractional read, feedback and damping: body resonances, flanging
// combs and the building block of the room reverb.
class CombFilter {
public:
    CombFilter() = default;
    CombFilter(double maxDelaySeconds, double feedback, double dampHz);
    void setFeedback(double fb) { feedback_ = fb; }
    double process(double x, double delaySamples);

private:
    std::vector<double> line_;
    std::size_t write_ = 0;
    double feedback_ = 0.0;
    OnePoleLowpass damp_;
};

class Allpass {
public:
    Allpass() = default;
    Allpass(std::size_t delaySamples, double gain) : line_(delaySamples, 0.0), gain_(gain) {}
    double process(double x);

private:
    std::vector<double> line_;
    std::size_t pos_ = 0;
    double gain_ = 0.5;
};

// Compact mono room: parallel damped combs feeding two allpass diffusers.
// `size` scales the delay lengths, `rt60` is the decay time in seconds.
class Reverb {
public:
    Reverb(double size, double rt60, double dampHz);
    double process(double x);  // returns the wet signal only

private:
    CombFilter combs_[4];
    double delays_[4] = {0, 0, 0, 0};
    Allpass diffusers_[2];
};

// ---------------------------------------------------------------- oscillators
// Phase accumulator; waveform helpers read its phase. Saw and square use a
// polynomial band-limit step so low drones do not alias into hiss.
class Oscillator {
public:
    explicit Oscillator(double phase = 0.0) : phase_(phase) {}
    double sine(double hz);
    double saw(double hz);
    double square(double hz, double width = 0.5);
    double triangle(double hz);
    double phase() const { return phase_; }

private:
    double advance(double hz);
    double phase_;
};

// ---------------------------------------------------------------- envelopes
inline double expDecay(double t, double tau) { return t < 0.0 ? 0.0 : std::exp(-t / tau); }
// Smooth rise over `attack` seconds, then exponential decay with constant `tau`.
double attackDecay(double t, double attack, double tau);
// Raised-cosine window that is 1 inside [start, end] with `ramp` second edges.
double gate(double t, double start, double end, double ramp);
double smoothstep(double e0, double e1, double x);

// Piecewise curve through (time, value) points with cosine interpolation.
class Curve {
public:
    struct Point { double t, v; };
    Curve(std::initializer_list<Point> pts) : pts_(pts) {}
    double at(double t) const;

private:
    std::vector<Point> pts_;
};

// ---------------------------------------------------------------- buffers
// Adds `src` into `dst` starting at sample `start`; grows `dst` if needed.
void mixInto(Buffer& dst, const Buffer& src, std::ptrdiff_t start, double gain = 1.0);
// Same but wraps around the end, for events inside seamless loops.
void mixWrapped(Buffer& dst, const Buffer& src, std::ptrdiff_t start, double gain = 1.0);
double peak(const Buffer& b);
void scale(Buffer& b, double gain);
void fadeIn(Buffer& b, double seconds);
void fadeOut(Buffer& b, double seconds);
void removeDc(Buffer& b, double hz = 20.0);
// Memoryless soft knee: linear below `knee`, then a tanh shoulder towards 1.
double softLimit(double x, double knee = 0.7);
// Final polish for one-shots: DC removal, drive into the soft limiter, scale to
// `peakLevel`, trim the inaudible tail and fade the edges so nothing clicks.
void finishOneShot(Buffer& b, double peakLevel, double drive = 1.0);
// Same polish for loops, without fades or trimming (the loop is already seamless).
void finishLoop(Buffer& b, double peakLevel, double drive = 1.0);
// The peak between samples, as a 4x oversampling meter reads it (windowed-sinc
// interpolation; a loop is read around its end).
double truePeak(const Buffer& b, bool loop);
// Scales the clip down (never up) so that its true peak is at most `ceiling`: a sample
// peak under full scale can still swing past it between samples once resampled.
void limitTruePeak(Buffer& b, double ceiling, bool loop);

// ---------------------------------------------------------------- seamless loops
// Rounds a frequency to a whole number of cycles per loop so tones wrap exactly.
inline double loopHz(double hz, double loopSeconds) {
    return std::max(1.0, std::round(hz * loopSeconds)) / loopSeconds;
}
// White noise table that is sampled modulo its length, so anything filtered from
// it repeats with the loop.
Buffer loopNoise(std::size_t n, Rng& rng);

// Runs `voice(i)` twice around a loop of `n` samples and keeps the second lap:
// every filter and reverb has then settled into its periodic state, so the last
// sample flows straight back into the first.
template <class Voice>
Buffer renderCircular(std::size_t n, Voice&& voice) {
    Buffer out(n, 0.0);
    for (std::size_t k = 0; k < 2 * n; ++k) {
        const double v = voice(k % n);
        if (k >= n) out[k - n] = v;
    }
    return out;
}

// Passes a loop through a stateful processor the same two-lap way.
template <class Proc>
void processCircular(Buffer& b, Proc&& proc) {
    const Buffer in = b;
    const std::size_t n = in.size();
    for (std::size_t k = 0; k < 2 * n; ++k) {
        const double v = proc(in[k % n]);
        if (k >= n) b[k - n] = v;
    }
}

}  // namespace grimhold::dsp
