// Building-block voices for Grimhold's clips (see voices.hpp). Each voice takes
// its randomness from the caller's Rng so a recipe's variations stay fixed.
#include "voices.hpp"

namespace grimhold::voices {

using dsp::Biquad;
using dsp::kSampleRate;
using dsp::toSamples;

namespace {
// Raised-cosine fade over the last `fraction` of a layer, so a layer that is
// cut before it has fully died away never ends in a click.
void taper(Buffer& b, double fraction) {
    // Rounds down, so a buffer too short for one faded sample skips the loop and the division by
    // n. With 1000 samples and a fraction of 0.2, n is 200: the last sample becomes 0, the one 100
    // before it is halved, and the gain is nearly 1 where the fade begins.
    const std::size_t n = static_cast<std::size_t>(static_cast<double>(b.size()) * fraction);
    for (std::size_t i = 0; i < n; ++i)
        b[b.size() - 1 - i] *= 0.5 - 0.5 * std::cos(dsp::kPi * static_cast<double>(i) / static_cast<double>(n));
}
}  // namespace

Buffer& normalized(Buffer& b, double level) {
    const double p = dsp::peak(b);
    // A silent or empty buffer has no peak to divide by and is left as it is.
    if (p > 0.0) dsp::scale(b, level / p);
    // This refers to the caller's own buffer, so a function that returns a Buffer by value copies
    // it here.
    return b;
}

// One random number is drawn per sample, so changing the length shifts every later draw from the
// same Rng and alters the layers built after this one.
Buffer noiseBurst(Rng& rng, double seconds, double attack, double tau, Biquad::Type type,
                  double hz, double q) {
    Buffer out(toSamples(seconds));
    Biquad f(type, hz, q);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = dsp::toSeconds(i);
        // The envelope is applied after the filter, so filter ringing cannot smear the attack.
        out[i] = f.process(rng.bipolar()) * dsp::attackDecay(t, attack, tau);
    }
    taper(out, 0.2);
    return out;
}

// The output level depends on the modes and the strike, so callers here normalize the result
// before mixing it.
Buffer modalStrike(Rng& rng, const std::vector<Mode>& modes, double strikeTau, double brightHz,
                   double seconds) {
    Buffer out(toSamples(seconds));
    std::vector<dsp::Resonator> bank;
    bank.reserve(modes.size());
    for (const Mode& m : modes) bank.emplace_back(m.hz, m.tau);
    // Two one-pole stages in series roll off the strike twice as steeply as one would.
    dsp::OnePoleLowpass lp1, lp2;
    lp1.setCutoff(brightHz);
    lp2.setCutoff(brightHz);
    // Eight time constants leave the strike at about 0.0003 of its start, so stopping there is
    // inaudible. A strikeTau of 0.004 gives 32 ms of noise; after that no random numbers are
    // drawn.
    const std::size_t strikeLen = toSamples(strikeTau * 8.0) + 1;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double e = 0.0;
        if (i < strikeLen) e = rng.bipolar() * std::exp(-dsp::toSeconds(i) / strikeTau);
        // The filters and resonators keep running on zero input once the strike ends, which is
        // what lets the modes ring out.
        e = lp2.process(lp1.process(e));
        double y = 0.0;
        // bank[k] was built from modes[k], so both must keep the same order.
        for (std::size_t k = 0; k < bank.size(); ++k) y += modes[k].amp * bank[k].process(e);
        out[i] = y;
    }
    taper(out, 0.2);
    return out;
}

Buffer thump(double hz, double sweep, double sweepTau, double tau, double seconds) {
    Buffer out(toSamples(seconds));
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = dsp::toSeconds(i);
        // With hz 52, sweep 1.7 and sweepTau 0.012, the pitch starts at 88.4 Hz, is near 65 Hz
        // after 12 ms and settles towards 52 Hz.
        const double f = hz * (1.0 + (sweep - 1.0) * std::exp(-t / sweepTau));
        // Phase is accumulated in cycles because the frequency changes; computing it as f times t
        // would bend the pitch wrongly during the sweep.
        phase += f / kSampleRate;
        out[i] = std::sin(dsp::kTwoPi * phase) * dsp::attackDecay(t, 0.0015, tau);
    }
    taper(out, 0.2);
    return out;
}

// Builds four layers, brings each to peak 1 so the mix levels below compare directly, then sums
// and darkens them. The sum is not normalized again.
Buffer woodImpact(Rng& rng, double weight, double tone) {
    const double seconds = 0.25 + 0.35 * weight;
    // The low thump is the body mass meeting the joists.
    Buffer body = thump(rng.vary(dsp::lerp(115.0, 52.0, weight), 0.08), 1.7, 0.012,
                        dsp::lerp(0.03, 0.085, weight), seconds);
    normalized(body);

    // Floorboards ring as a few inharmonic plate-like modes, damped by the nails.
    const double base = rng.vary(dsp::lerp(240.0, 135.0, weight), 0.06) * tone;
    // Higher modes are quieter and die sooner, so the knock starts bright and ends on its lowest
    // pitch.
    const double ratios[5] = {1.0, 1.71, 2.64, 3.93, 5.47};
    const double amps[5] = {1.0, 0.75, 0.5, 0.32, 0.2};
    const double taus[5] = {0.07, 0.055, 0.04, 0.028, 0.018};
    std::vector<Mode> modes;
    for (int k = 0; k < 5; ++k) {
        modes.push_back({base * rng.vary(ratios[k], 0.04), amps[k] * rng.range(0.7, 1.0),
                         taus[k] * (1.0 + 0.8 * weight)});
    }
    Buffer boards = modalStrike(rng, modes, dsp::lerp(0.0015, 0.004, weight),
                                dsp::lerp(3200.0, 1600.0, weight), seconds);
    normalized(boards);

    // Grit and dust under the sole, and the hard contact click.
    Buffer grit = noiseBurst(rng, seconds, 0.001, rng.vary(0.018, 0.3), Biquad::Type::Bandpass,
                             rng.vary(2300.0, 0.2), 0.9);
    normalized(grit);
    Buffer click = noiseBurst(rng, 0.01, 0.0002, 0.0012, Biquad::Type::Highpass, 2500.0, 0.7);
    normalized(click);

    // The body is as long as the boards and grit, at least 0.25 s for weights from 0 up, so the 10
    // ms click fits as well.
    Buffer out(body.size(), 0.0);
    // Weight shifts the balance from boards to body: 0.55 against 0.6 at weight 0, but 0.95
    // against 0.55 at weight 1.
    dsp::mixInto(out, body, 0, dsp::lerp(0.55, 0.95, weight));
    dsp::mixInto(out, boards, 0, dsp::lerp(0.6, 0.55, weight));
    dsp::mixInto(out, grit, 0, dsp::lerp(0.14, 0.08, weight));
    dsp::mixInto(out, click, 0, dsp::lerp(0.12, 0.06, weight));
    Biquad lp(Biquad::Type::Lowpass, dsp::lerp(6500.0, 3200.0, weight), 0.7);
    for (double& v : out) v = lp.process(v);
    return out;
}

// A phase counter runs at the slip rate and fires a one-sample pulse on passing 1; those pulses
// and a faint hiss drive the resonators. The result is longer than `seconds` by the ring-out tail.
Buffer creak(Rng& rng, double seconds, const std::function<double(double)>& rateHz,
             const std::function<double(double)>& amp, const std::vector<Mode>& body,
             double jitter) {
    // Let the body modes ring out after the last slip instead of cutting them.
    double longest = 0.0;
    for (const Mode& m : body) longest = std::max(longest, m.tau);
    // Five time constants bring the slowest mode down to about 0.7 percent. An empty body gives no
    // tail and a silent result.
    const double tail = 5.0 * longest;
    Buffer out(toSamples(seconds + tail));
    std::vector<dsp::Resonator> bank;
    bank.reserve(body.size());
    for (const Mode& m : body) bank.emplace_back(m.hz, m.tau);
    dsp::OnePoleLowpass wobble;
    wobble.setCutoff(7.0);
    Biquad hiss(Biquad::Type::Bandpass, 1800.0, 0.7);
    // A random starting phase keeps the first slip from landing at the same moment in every creak.
    double phase = rng.uniform();
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = dsp::toSeconds(i);
        // Slow random drift of the slip rate makes the pitch wander like real wood.
        const double drift = wobble.process(rng.bipolar()) * 14.0;
        // The floor of 1 Hz keeps the phase moving forward even when drift or the curve would push
        // the rate to zero or below.
        const double rate = std::max(1.0, rateHz(t) * (1.0 + jitter * drift));
        phase += rate / kSampleRate;
        double e = 0.0;
        if (phase >= 1.0) {
            // Restarting below zero delays the next slip by a random amount: with jitter 0.2, by
            // up to 7 percent of a cycle.
            phase = -jitter * 0.35 * rng.uniform();
            e = 0.65 + 0.35 * rng.uniform();
        }
        e += hiss.process(rng.bipolar()) * 0.03;
        // Pulses and hiss both stop at `seconds`, and amp is not called beyond it, so the tail is
        // only ringing.
        e *= t < seconds ? amp(t) : 0.0;
        double y = 0.0;
        for (std::size_t k = 0; k < bank.size(); ++k) y += body[k].amp * bank[k].process(e);
        out[i] = y;
    }
    // This fraction makes the fade cover just the added tail and leaves the creak itself
    // untouched.
    taper(out, tail / (seconds + tail));
    return out;
}

Buffer metalClick(Rng& rng, double hz, double tau) {
    const double ratios[5] = {1.0, 1.52, 2.31, 3.17, 4.4};
    const double amps[5] = {1.0, 0.6, 0.5, 0.3, 0.2};
    const double taus[5] = {1.0, 0.8, 0.55, 0.4, 0.3};
    std::vector<Mode> modes;
    for (int k = 0; k < 5; ++k)
        modes.push_back({hz * rng.vary(ratios[k], 0.03), amps[k], tau * taus[k]});
    // The slowest mode has time constant tau, so six of them let it fall to about 0.25 percent.
    // The extra 20 ms leaves room for the 10 ms tick even when tau is tiny.
    Buffer out = modalStrike(rng, modes, 0.0003, 9000.0, tau * 6.0 + 0.02);
    normalized(out);
    Buffer tick = noiseBurst(rng, 0.01, 0.0001, 0.0008, Biquad::Type::Highpass, 3000.0, 0.7);
    normalized(tick);
    dsp::mixInto(out, tick, 0, 0.5);
    return normalized(out);
}

// Sums up to 14 decaying partials excited by one hammer pulse, adds a short noise thunk and
// returns the note at peak 1.
Buffer pianoTone(Rng& rng, double hz, double seconds, double brightness) {
    Buffer out(toSamples(seconds), 0.0);
    // Two slightly detuned strings per partial: one dies quickly, one lingers,
    // which gives the bloom-then-sustain of a real piano note and slow beating.
    struct Partial {
        dsp::Resonator fast, slow;
        double amp;
    };
    std::vector<Partial> partials;
    const double inharm = 0.00035;
    // Lower notes ring longer: the fundamental's slow decay is 3.2 s at 110 Hz and about 2.1 s at
    // 440 Hz.
    const double sustain = 3.2 * std::pow(110.0 / hz, 0.3);
    for (int n = 1; n <= 14; ++n) {
        // Stiffness stretches the upper partials: at 110 Hz the 14th lies near 1592 Hz instead of
        // 1540.
        const double f = n * hz * std::sqrt(1.0 + inharm * n * n);
        // Frequencies rise with n, so the first one over the limit ends the series.
        if (f > 7500.0) break;
        const double tauSlow = sustain / (1.0 + 0.35 * (n - 1));
        // At brightness 1.25 the exponential vanishes and amplitudes fall as 1/n; lower values
        // dull the upper partials further.
        const double amp = std::exp(-(n - 1) * (1.25 - brightness) * 0.45) / n;
        const double detune = rng.range(0.0002, 0.0005);
        partials.push_back({dsp::Resonator(f * (1.0 + detune), tauSlow * 0.18),
                            dsp::Resonator(f * (1.0 - detune), tauSlow), amp});
    }
    // A felt hammer is a soft ~3 ms pulse, which already rolls off the top end.
    const std::size_t hammerLen = toSamples(0.003);
    dsp::OnePoleLowpass thunkLp;
    thunkLp.setCutoff(700.0);
    for (std::size_t i = 0; i < out.size(); ++i) {
        double e = 0.0;
        if (i < hammerLen) {
            const double s = std::sin(dsp::kPi * static_cast<double>(i) / hammerLen);
            e = s * s;
        }
        double y = 0.0;
        for (Partial& p : partials) y += p.amp * (p.fast.process(e) * 0.9 + p.slow.process(e) * 0.45);
        const double t = dsp::toSeconds(i);
        y += thunkLp.process(rng.bipolar()) * 0.35 * dsp::expDecay(t, 0.012);
        out[i] = y;
    }
    return normalized(out);
}

// The landing itself is always the first entry, even for a count of 0 or 1. Ignoring random
// variation, a gap of 0.3 and restitution of 0.5 give times 0, 0.3, 0.45 and levels 1, 0.5, 0.25.
std::vector<Bounce> bounces(Rng& rng, double firstGap, double restitution, int count) {
    std::vector<Bounce> out;
    double t = 0.0, level = 1.0, gap = firstGap;
    out.push_back({t, level});
    for (int i = 1; i < count; ++i) {
        t += gap;
        level *= rng.vary(restitution, 0.15);
        gap *= rng.vary(restitution, 0.1);
        out.push_back({t, level});
    }
    return out;
}

Buffer sweptNoise(Rng& rng, double seconds, Biquad::Type type, double q,
                  const std::function<double(double)>& hz,
                  const std::function<double(double)>& amp) {
    Buffer out(toSamples(seconds));
    Biquad f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = dsp::toSeconds(i);
        // Recomputing coefficients every 16 samples is smooth enough and cheap.
        if (i % 16 == 0) f.set(type, hz(t), q);
        out[i] = f.process(rng.bipolar()) * amp(t);
    }
    taper(out, 0.1);
    return out;
}

void filterWith(Buffer& b, Biquad::Type type, double hz, double q, double gainDb) {
    // Filter state starts fresh on every call, so pass a whole layer, not successive pieces of
    // one.
    Biquad f(type, hz, q, gainDb);
    for (double& v : b) v = f.process(v);
}

void saturate(Buffer& b, double drive) {
    // Dividing by tanh(drive) keeps an input of 1 at 1 while lifting quieter samples: at drive 2,
    // 0.5 becomes about 0.79. Drive must not be zero.
    const double norm = 1.0 / std::tanh(drive);
    for (double& v : b) v = std::tanh(v * drive) * norm;
}

void roomify(Buffer& b, double size, double rt60, double mix, double dampHz, double tailSeconds) {
    // Silence is appended first so the reverb has room to ring past the dry sound; with
    // tailSeconds at 0 it is cut at the original end.
    b.resize(b.size() + toSamples(tailSeconds), 0.0);
    dsp::Reverb rv(size, rt60, dampHz);
    // The dry signal stays at full level and the wet part is added on top, so the peak can grow.
    for (double& v : b) v += mix * rv.process(v);
}

}  // namespace grimhold::voices
