// Implementation of the sound generator's DSP helpers (see dsp.hpp).
// Kept free of global state so recipes can run in any order or on any thread
// and still produce identical samples.
#include "dsp.hpp"

#include <bit>

namespace grimhold::dsp {

// The state steps by a fixed odd constant and wraps at 64 bits, so it visits 2^64 different values
// before repeating. The shifts and multiplies only scramble the returned copy. Changing a constant
// here changes the random draws of the recipes.
std::uint64_t Rng::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and multiplies by 2^-53, so the result
// can reach 0 but not 1.
double Rng::uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

int Rng::integer(int lo, int hi) {
    // Needs hi >= lo; integer(3, 3) gives a span of 1 and returns 3.
    const auto span = static_cast<std::uint64_t>(hi - lo + 1);
    return lo + static_cast<int>(next() % span);
}

double Rng::gaussian() {
    // Sum of four uniforms: cheap, bounded, and close enough to a bell curve
    // for jittering timings and pitches.
    double s = 0.0;
    for (int i = 0; i < 4; ++i) s += uniform();
    // Four uniforms have mean 2 and variance 4/12, so subtracting 2 and multiplying by sqrt(3)
    // gives unit variance. Results stay within about +-3.46.
    return (s - 2.0) * 1.7320508075688772;
}

std::uint64_t seedFromName(const char* name, std::uint64_t salt) {
    // FNV-1a with the salt folded into the starting value; a salt of 0 gives the plain hash.
    std::uint64_t h = 0xCBF29CE484222325ull ^ salt;
    for (const char* p = name; *p; ++p) {
        // The cast stops bytes above 127 from sign-extending, so the seed doesn't depend on
        // whether char is signed.
        h ^= static_cast<unsigned char>(*p);
        h *= 0x100000001B3ull;
    }
    return h;
}

double PinkNoise::next() {
    // Rows refreshed at halving rates (picked by trailing zero count) give the
    // gentle -3 dB/octave tilt that sounds like air rather than hiss.
    counter_++;
    // Odd counts refresh row 0, counts 2, 6, 10 row 1, counts 4, 12 row 2, and multiples of 16 row
    // 4. The min also covers the counter wrapping to 0, whose trailing zero count is past the
    // array.
    const int row = std::min(4, std::countr_zero(counter_));
    s_[row] = rng_.bipolar();
    double sum = rng_.bipolar();
    for (double v : s_) sum += v;
    return sum / 3.0;
}

double BrownNoise::next() {
    // Leaky integration keeps the walk bounded; the output is scaled rather
    // than clamped because clipping the walk would put clicks in the rumble.
    y_ = y_ * 0.998 + rng_.bipolar() * 0.06;
    return y_ * 0.3;
}

void OnePoleLowpass::setCutoff(double hz) {
    // The clamp keeps the coefficient between 0 and 1, so the output moves part of the way to the
    // input each sample. The filter's memory `y` is left alone.
    a = 1.0 - std::exp(-kTwoPi * clamp(hz, 1.0, kSampleRate * 0.49) / kSampleRate);
}

void Biquad::set(Type type, double hz, double q, double gainDb) {
    // Keeping the frequency below Nyquist and q above zero makes alpha positive, so a0 can't be
    // zero. The delay state is untouched, which lets suspense() retune its filter every 32 samples
    // while it runs.
    const double f = clamp(hz, 5.0, kSampleRate * 0.45);
    const double w0 = kTwoPi * f / kSampleRate;
    const double cw = std::cos(w0);
    const double alpha = std::sin(w0) / (2.0 * std::max(q, 0.05));
    double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
    switch (type) {
        case Type::Lowpass:
            b0 = (1.0 - cw) * 0.5; b1 = 1.0 - cw; b2 = b0;
            a0 = 1.0 + alpha; a1 = -2.0 * cw; a2 = 1.0 - alpha;
            break;
        case Type::Highpass:
            b0 = (1.0 + cw) * 0.5; b1 = -(1.0 + cw); b2 = b0;
            a0 = 1.0 + alpha; a1 = -2.0 * cw; a2 = 1.0 - alpha;
            break;
        case Type::Bandpass:
            b0 = alpha; b1 = 0.0; b2 = -alpha;
            a0 = 1.0 + alpha; a1 = -2.0 * cw; a2 = 1.0 - alpha;
            break;
        case Type::Notch:
            b0 = 1.0; b1 = -2.0 * cw; b2 = 1.0;
            a0 = 1.0 + alpha; a1 = -2.0 * cw; a2 = 1.0 - alpha;
            break;
        case Type::Peak: {
            // A is the square root of the linear gain, because it multiplies alpha above and
            // divides it below. At +6 dB, A is about 1.41 and the gain at the centre about 2.
            const double A = std::pow(10.0, gainDb / 40.0);
            b0 = 1.0 + alpha * A; b1 = -2.0 * cw; b2 = 1.0 - alpha * A;
            a0 = 1.0 + alpha / A; a1 = -2.0 * cw; a2 = 1.0 - alpha / A;
            break;
        }
    }
    b0_ = b0 / a0; b1_ = b1 / a0; b2_ = b2 / a0; a1_ = a1 / a0; a2_ = a2 / a0;
}

void Resonator::set(double hz, double tau) {
    const double w = kTwoPi * hz / kSampleRate;
    // The per-sample decay: after tau seconds the product of these factors is 1/e.
    const double r = std::exp(-1.0 / (std::max(tau, 1e-4) * kSampleRate));
    c1_ = 2.0 * r * std::cos(w);
    c2_ = r * r;
    // Modes at or above Nyquist would fold back as whistles; silence them.
    gain_ = hz < kSampleRate * 0.48 ? std::sin(w) : 0.0;
}

// The four spare samples leave room for the interpolation neighbour and for process() capping the
// delay at two below the line length.
CombFilter::CombFilter(double maxDelaySeconds, double feedback, double dampHz)
    : line_(toSamples(maxDelaySeconds) + 4, 0.0), feedback_(feedback) {
    damp_.setCutoff(dampHz);
}

double CombFilter::process(double x, double delaySamples) {
    const std::size_t n = line_.size();
    const double d = clamp(delaySamples, 1.0, static_cast<double>(n - 2));
    // Adding n keeps the position positive before the unsigned cast. With n = 100, write_ = 10 and
    // a delay of 2.25 it is 107.75, which blends slot 7 by 0.25 and slot 8 by 0.75.
    const double readPos = static_cast<double>(write_ + n) - d;
    const auto i0 = static_cast<std::size_t>(readPos);
    const double frac = readPos - static_cast<double>(i0);
    const double y = lerp(line_[i0 % n], line_[(i0 + 1) % n], frac);
    // Damping sits only in the feedback path, so the first echo returns undamped and later ones
    // grow duller.
    line_[write_] = x + feedback_ * damp_.process(y);
    write_ = (write_ + 1) % n;
    return y;
}

double Allpass::process(double x) {
    const double d = line_[pos_];
    // The same gain feeds back here and forward with opposite sign below. That keeps the level
    // equal at all frequencies while smearing echoes in time.
    const double v = x + gain_ * d;
    line_[pos_] = v;
    pos_ = (pos_ + 1) % line_.size();
    return d - gain_ * v;
}

Reverb::Reverb(double size, double rt60, double dampHz) {
    // Mutually prime-ish lengths avoid the combs reinforcing the same echoes.
    const double baseMs[4] = {31.3, 36.7, 40.9, 45.1};
    for (int i = 0; i < 4; ++i) {
        const double seconds = baseMs[i] * 0.001 * size;
        delays_[i] = seconds * kSampleRate;
        // Picks the feedback that loses 60 dB over rt60 whatever the comb's length. At size 1 and
        // rt60 of 1 s, the 31.3 ms comb gets about 0.81.
        const double fb = std::pow(10.0, -3.0 * seconds / std::max(rt60, 0.05));
        combs_[i] = CombFilter(seconds + 0.01, fb, dampHz);
    }
    // The extra sample keeps the line from being empty at tiny sizes, since Allpass takes its
    // position modulo the length.
    diffusers_[0] = Allpass(toSamples(0.0053 * size) + 1, 0.6);
    diffusers_[1] = Allpass(toSamples(0.0019 * size) + 1, 0.6);
}

double Reverb::process(double x) {
    double sum = 0.0;
    for (int i = 0; i < 4; ++i) sum += combs_[i].process(x, delays_[i]);
    return diffusers_[1].process(diffusers_[0].process(sum * 0.25));
}

double Oscillator::advance(double hz) {
    const double p = phase_;
    phase_ += hz / kSampleRate;
    phase_ -= std::floor(phase_);
    return p;
}

namespace {
// Polynomial band-limited step correction around a waveform discontinuity.
double polyBlep(double t, double dt) {
    if (dt <= 0.0) return 0.0;
    // dt is the phase step per sample, so only samples within one step of the jump change. At
    // phase 0 this returns -1, which moves the saw from -1 to 0, the middle of its jump.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}
}  // namespace

double Oscillator::sine(double hz) { return std::sin(kTwoPi * advance(hz)); }

double Oscillator::saw(double hz) {
    const double dt = std::abs(hz) / kSampleRate;
    const double p = advance(hz);
    return 2.0 * p - 1.0 - polyBlep(p, dt);
}

double Oscillator::square(double hz, double width) {
    const double dt = std::abs(hz) / kSampleRate;
    const double p = advance(hz);
    double v = p < width ? 1.0 : -1.0;
    v += polyBlep(p, dt);
    // Phase measured from the falling edge: it is 0 when p equals width, so the same correction
    // serves both edges, added at the rise and subtracted at the fall.
    double q = p + 1.0 - width;
    q -= std::floor(q);
    v -= polyBlep(q, dt);
    return v;
}

double Oscillator::triangle(double hz) {
    const double p = advance(hz);
    return 1.0 - 4.0 * std::abs(p - 0.5);
}

double attackDecay(double t, double attack, double tau) {
    if (t < 0.0) return 0.0;
    if (t < attack) {
        const double s = std::sin(0.5 * kPi * t / attack);
        return s * s;
    }
    // Both pieces equal 1 at t = attack, so they join without a step. An attack of 0 skips the
    // rise and its division.
    return std::exp(-(t - attack) / tau);
}

double smoothstep(double e0, double e1, double x) {
    const double t = clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

double gate(double t, double start, double end, double ramp) {
    if (t <= start || t >= end) return 0.0;
    double g = 1.0;
    if (t < start + ramp) g = 0.5 - 0.5 * std::cos(kPi * (t - start) / ramp);
    // The ramps lie inside the window. The min handles ramps that overlap: with a 0.1 s window and
    // 0.08 s ramps the middle reaches only about 0.69.
    if (t > end - ramp) g = std::min(g, 0.5 - 0.5 * std::cos(kPi * (end - t) / ramp));
    return g;
}

double Curve::at(double t) const {
    if (pts_.empty()) return 0.0;
    if (t <= pts_.front().t) return pts_.front().v;
    // Points must be in ascending time, as the first one at or after t ends the segment. Halfway
    // between {1.4, 0.8} and {2.6, 0.0} the result is 0.4.
    for (std::size_t i = 1; i < pts_.size(); ++i) {
        if (t <= pts_[i].t) {
            const Point& a = pts_[i - 1];
            const Point& b = pts_[i];
            const double u = (t - a.t) / std::max(b.t - a.t, 1e-9);
            return lerp(a.v, b.v, 0.5 - 0.5 * std::cos(kPi * u));
        }
    }
    return pts_.back().v;
}

void mixInto(Buffer& dst, const Buffer& src, std::ptrdiff_t start, double gain) {
    const std::ptrdiff_t end = start + static_cast<std::ptrdiff_t>(src.size());
    if (end > static_cast<std::ptrdiff_t>(dst.size())) dst.resize(static_cast<std::size_t>(end), 0.0);
    for (std::size_t i = 0; i < src.size(); ++i) {
        const std::ptrdiff_t j = start + static_cast<std::ptrdiff_t>(i);
        // A negative start drops the samples that fall before the buffer.
        if (j >= 0) dst[static_cast<std::size_t>(j)] += src[i] * gain;
    }
}

void mixWrapped(Buffer& dst, const Buffer& src, std::ptrdiff_t start, double gain) {
    const auto n = static_cast<std::ptrdiff_t>(dst.size());
    if (n == 0) return;
    for (std::size_t i = 0; i < src.size(); ++i) {
        std::ptrdiff_t j = (start + static_cast<std::ptrdiff_t>(i)) % n;
        // C++ remainders keep the sign: position -3 in a loop of 100 becomes 97. A source longer
        // than the loop folds over it repeatedly, which heartbeat() relies on.
        if (j < 0) j += n;
        dst[static_cast<std::size_t>(j)] += src[i] * gain;
    }
}

double peak(const Buffer& b) {
    double p = 0.0;
    for (double v : b) p = std::max(p, std::abs(v));
    return p;
}

void scale(Buffer& b, double gain) {
    for (double& v : b) v *= gain;
}

void fadeIn(Buffer& b, double seconds) {
    const std::size_t n = std::min(b.size(), toSamples(seconds));
    for (std::size_t i = 0; i < n; ++i) b[i] *= static_cast<double>(i) / static_cast<double>(n);
}

void fadeOut(Buffer& b, double seconds) {
    const std::size_t n = std::min(b.size(), toSamples(seconds));
    for (std::size_t i = 0; i < n; ++i) {
        const double g = static_cast<double>(i) / static_cast<double>(n);
        // i counts back from the end, so the last sample becomes exactly 0.
        b[b.size() - 1 - i] *= g * g;
    }
}

void removeDc(Buffer& b, double hz) {
    OnePoleHighpass hp;
    hp.setCutoff(hz);
    for (double& v : b) v = hp.process(v);
}

double softLimit(double x, double knee) {
    const double ax = std::abs(x);
    if (ax <= knee) return x;
    // Value and slope both match the straight part at the knee. With a knee of 0.7, an input of 1
    // gives about 0.93.
    const double y = knee + (1.0 - knee) * std::tanh((ax - knee) / (1.0 - knee));
    return x < 0.0 ? -y : y;
}

namespace {
void driveAndLevel(Buffer& b, double peakLevel, double drive) {
    const double p = peak(b);
    if (p <= 0.0) return;
    // Normalizing first makes `drive` mean the same for quiet and loud clips; the peak is measured
    // again afterwards because limiting changes it.
    const double g = drive / p;
    for (double& v : b) v = softLimit(v * g);
    scale(b, peakLevel / peak(b));
}
}  // namespace

void finishOneShot(Buffer& b, double peakLevel, double drive) {
    // Must come first: an offset would skew the peak and could hold the tail above the trim
    // threshold.
    removeDc(b);
    driveAndLevel(b, peakLevel, drive);
    // Drop the tail once it sits below a few LSBs, keeping a short margin.
    std::size_t last = b.size();
    while (last > 0 && std::abs(b[last - 1]) < 1.0e-4) --last;
    b.resize(std::min(b.size(), last + toSamples(0.01)));
    fadeIn(b, 0.0005);
    // The fades follow the trim because it creates a new end. A 40 ms clip fades over 10 ms rather
    // than 25.
    fadeOut(b, std::min(0.025, toSeconds(b.size()) * 0.25));
}

void finishLoop(Buffer& b, double peakLevel, double drive) {
    OnePoleHighpass hp;
    hp.setCutoff(20.0);
    // Running the filter for two laps settles it, so no start-up transient lands on the seam.
    processCircular(b, [&](double x) { return hp.process(x); });
    driveAndLevel(b, peakLevel, drive);
}

double truePeak(const Buffer& b, bool loop) {
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(b.size());
    if (n == 0) return 0.0;
    constexpr int kTaps = 16;  // each side of the point read
    auto sample = [&](std::ptrdiff_t i) {
        if (loop) return b[static_cast<std::size_t>(((i % n) + n) % n)];
        return i < 0 || i >= n ? 0.0 : b[static_cast<std::size_t>(i)];
    };
    double worst = peak(b);
    // Phase 0 is the samples themselves, already covered by peak(). Skipping it also keeps x away
    // from 0, where the sinc would divide by zero.
    for (int phase = 1; phase < 4; ++phase) {
        const double frac = phase / 4.0;
        double taps[2 * kTaps];
        for (int k = 0; k < 2 * kTaps; ++k) {
            const double x = (k - kTaps + 1) - frac;  // distance from the point to sample i+k-kTaps+1
            const double sinc = std::sin(kPi * x) / (kPi * x);
            const double w = 0.5 + 0.5 * std::cos(kPi * x / kTaps);  // Hann
            taps[k] = sinc * w;
        }
        for (std::ptrdiff_t i = 0; i < n; ++i) {
            double v = 0.0;
            for (int k = 0; k < 2 * kTaps; ++k) v += taps[k] * sample(i + k - kTaps + 1);
            worst = std::max(worst, std::abs(v));
        }
    }
    return worst;
}

void limitTruePeak(Buffer& b, double ceiling, bool loop) {
    const double p = truePeak(b, loop);
    // Interpolation is linear, so one scaling is enough: a true peak of 1.25 under a ceiling of 1
    // is scaled by 0.8.
    if (p > ceiling) scale(b, ceiling / p);
}

Buffer loopNoise(std::size_t n, Rng& rng) {
    Buffer b(n);
    // Takes n draws from the caller's generator, so a different length shifts its later random
    // values.
    for (double& v : b) v = rng.bipolar();
    return b;
}

}  // namespace grimhold::dsp
