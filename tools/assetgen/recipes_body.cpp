// Body and dread recipes: drinking, laboured breathing, the heartbeat, distant
// thunder, the suspense sting and the capture sting that ends a run.
#include "recipes.hpp"
#include "voices.hpp"

namespace grimhold::recipes {

namespace {
using BT = dsp::Biquad::Type;
using dsp::Curve;
using dsp::kSampleRate;
using dsp::kTwoPi;
using dsp::lerp;
using dsp::mixInto;
using dsp::Oscillator;
using dsp::toSamples;
using namespace voices;

// A vocal-tract-like colouring: three parallel resonances over a source.
struct Formants {
    dsp::Biquad f1, f2, f3;
    double g1, g2, g3;
    Formants(double a, double b, double c, double q, double ga, double gb, double gc)
        : f1(BT::Bandpass, a, q), f2(BT::Bandpass, b, q * 1.3), f3(BT::Bandpass, c, q * 1.6),
          g1(ga), g2(gb), g3(gc) {}
    double process(double x) { return g1 * f1.process(x) + g2 * f2.process(x) + g3 * f3.process(x); }
};

// Detuned saw stack at one pitch: the raw material of strings and stings.
struct SawStack {
    Oscillator osc[3];
    double cents[3];
    explicit SawStack(Rng& rng) : osc{Oscillator(rng.uniform()), Oscillator(rng.uniform()), Oscillator(rng.uniform())},
                                  cents{-9.0, 0.5, 8.0} {}
    double process(double hz) {
        double s = 0.0;
        for (int k = 0; k < 3; ++k) s += osc[k].saw(hz * dsp::semitones(cents[k] / 100.0));
        return s / 3.0;
    }
};
}  // namespace

Buffer drinking(Rng& rng) {
    Buffer out(toSamples(2.9), 0.0);
    // Liquid moving in the bottle: tiny rising bubble chirps.
    for (int k = 0; k < 40; ++k) {
        const double dur = rng.range(0.015, 0.04);
        const double f0 = rng.range(350.0, 900.0);
        Buffer bubble(toSamples(dur * 3.0));
        double ph = 0.0;
        for (std::size_t i = 0; i < bubble.size(); ++i) {
            const double t = dsp::toSeconds(i);
            ph += f0 * (1.0 + 0.6 * t / dur) / kSampleRate;
            bubble[i] = std::sin(kTwoPi * ph) * dsp::attackDecay(t, 0.002, dur * 0.5);
        }
        mixInto(out, bubble, at(rng.range(0.1, 2.1)), rng.range(0.05, 0.15));
    }
    // Gulps: the throat click, then the rising "glunk" of the swallow.
    for (double g : {0.35, 0.95, 1.5, 2.02}) {
        const double t = g + rng.range(-0.03, 0.03);
        Buffer click = noiseBurst(rng, 0.02, 0.0003, 0.003, BT::Bandpass, 2400.0, 2.0);
        mixInto(out, normalized(click), at(t), 0.3);
        mixInto(out, thump(rng.range(150.0, 180.0), 0.6, 0.03, 0.05, 0.25), at(t + 0.01), 1.0);
        Buffer throat = noiseBurst(rng, 0.15, 0.005, 0.04, BT::Bandpass, 400.0, 3.0);
        mixInto(out, normalized(throat), at(t + 0.01), 0.4);
        Buffer gurgle = sweptNoise(
            rng, 0.1, BT::Bandpass, 2.5, [](double x) { return 900.0 - 4000.0 * x; },
            [](double x) { return dsp::gate(x, 0.0, 0.1, 0.03); });
        mixInto(out, normalized(gurgle), at(t + 0.04), 0.2);
    }
    // A relieved exhale afterwards.
    Buffer exhale = sweptNoise(
        rng, 0.5, BT::Bandpass, 1.5, [](double x) { return 900.0 - 300.0 * x; },
        [](double x) { return dsp::gate(x, 0.0, 0.5, 0.15) * std::exp(-x * 2.0); });
    mixInto(out, normalized(exhale), at(2.35), 0.35);
    voices::filterWith(out, BT::Lowpass, 5000.0);
    roomify(out, 0.5, 0.3, 0.08, 4000.0, 0.1);
    dsp::finishOneShot(out, 0.7, 1.3);
    return out;
}

Buffer breathing(Rng& rng) {
    // Three tired breath cycles, placed around a circular buffer so the clip
    // can loop under the player for as long as they are winded.
    const double cycle = 2.4;
    const int cycles = 3;
    const std::size_t n = toSamples(cycle * cycles);
    Buffer loop(n, 0.0);
    for (int c = 0; c < cycles; ++c) {
        const double start = c * cycle + rng.range(-0.05, 0.05);
        const double inLen = rng.vary(0.85, 0.1);
        const double outLen = rng.vary(1.15, 0.1);
        // Inhale: airy, higher, with a faint whistle through the teeth.
        {
            Formants tract(650.0, 1750.0, 2800.0, 3.0, 1.0, 0.7, 0.45);
            dsp::Biquad hiss(BT::Highpass, 3500.0, 0.7);
            const Curve env{{0.0, 0.0}, {inLen * 0.35, 1.0}, {inLen * 0.8, 0.75}, {inLen, 0.0}};
            Buffer b(toSamples(inLen));
            for (std::size_t i = 0; i < b.size(); ++i) {
                const double t = dsp::toSeconds(i);
                const double w = rng.bipolar();
                b[i] = (tract.process(w) + 0.15 * hiss.process(w)) * env.at(t);
            }
            voices::filterWith(b, BT::Lowpass, 4000.0);
            dsp::mixWrapped(loop, normalized(b), at(start), rng.range(0.55, 0.7));
        }
        // Exhale: lower and heavier, with a touch of voice in it.
        {
            Formants tract(550.0, 1450.0, 2500.0, 2.5, 1.0, 0.6, 0.35);
            Oscillator voice;
            dsp::OnePoleLowpass voiceLp;
            voiceLp.setCutoff(900.0);
            const double pitch = rng.range(98.0, 112.0);
            const Curve env{{0.0, 0.0}, {outLen * 0.15, 1.0}, {outLen * 0.5, 0.7}, {outLen, 0.0}};
            Buffer b(toSamples(outLen));
            for (std::size_t i = 0; i < b.size(); ++i) {
                const double t = dsp::toSeconds(i);
                const double src = rng.bipolar() + 0.6 * voiceLp.process(voice.saw(pitch * (1.0 - 0.1 * t)));
                b[i] = tract.process(src) * env.at(t);
            }
            voices::filterWith(b, BT::Lowpass, 3000.0);
            dsp::mixWrapped(loop, normalized(b), at(start + inLen + 0.12), rng.range(0.85, 1.0));
        }
    }
    dsp::Reverb room(0.6, 0.4, 3500.0);
    dsp::processCircular(loop, [&](double x) { return x + 0.1 * room.process(x); });
    dsp::finishLoop(loop, 0.7, 1.2);
    return loop;
}

Buffer heartbeat(Rng& rng) {
    // Two beats at 80 per minute, wrapped so it loops without a hitch.
    const double beat = 0.75;
    const std::size_t n = toSamples(beat * 2.0);
    Buffer loop(n, 0.0);
    for (int k = 0; k < 2; ++k) {
        const double t = k * beat;
        mixInto(loop, thump(52.0, 1.5, 0.015, 0.07, 0.4), at(t), 1.0);
        Buffer thud = noiseBurst(rng, 0.15, 0.004, 0.03, BT::Lowpass, 120.0, 0.7);
        mixInto(loop, normalized(thud), at(t), 0.4);
        mixInto(loop, thump(64.0, 1.4, 0.01, 0.05, 0.3), at(t + 0.24), 0.65);
    }
    // mixInto may have grown the buffer; fold anything past the end back to the start.
    Buffer wrapped(n, 0.0);
    dsp::mixWrapped(wrapped, loop, 0, 1.0);
    dsp::Biquad lp(BT::Lowpass, 180.0, 0.7);
    dsp::processCircular(wrapped, [&](double x) { return lp.process(x); });
    dsp::finishLoop(wrapped, 0.9, 1.5);
    return wrapped;
}

Buffer thunder(Rng& rng) {
    const double len = 7.5;
    Buffer out(toSamples(len), 0.0);
    // The crack, far enough away that the air has taken its top end.
    Buffer crack = noiseBurst(rng, 0.6, 0.003, 0.06, BT::Bandpass, 1600.0, 0.5);
    voices::filterWith(crack, BT::Lowpass, 3500.0);
    mixInto(out, normalized(crack), at(0.12), 0.6);
    for (int k = 0; k < 14; ++k) {
        const double t = rng.range(0.12, 0.6);
        Buffer c = noiseBurst(rng, 0.08, 0.0005, rng.range(0.005, 0.02), BT::Bandpass, 1200.0, 0.6);
        mixInto(out, normalized(c), at(t), rng.range(0.2, 0.6) * std::exp(-(t - 0.12) * 3.0));
    }
    // Rumble: rolls of low noise arriving from different distances.
    struct Roll { double start, level, attack, tau; };
    const Roll rolls[] = {{0.1, 1.0, 0.25, 1.2}, {0.9, 0.7, 0.3, 0.9}, {1.8, 0.8, 0.4, 1.4}, {3.3, 0.45, 0.5, 1.6}};
    dsp::BrownNoise brown(rng.next());
    dsp::Biquad lp1(BT::Lowpass, 140.0, 0.8), lp2(BT::Lowpass, 140.0, 0.8), lp3(BT::Lowpass, 420.0, 0.7);
    dsp::OnePoleLowpass wob;
    wob.setCutoff(3.0);
    Buffer rumble(out.size());
    for (std::size_t i = 0; i < rumble.size(); ++i) {
        const double t = dsp::toSeconds(i);
        double env = 0.0;
        for (const Roll& r : rolls) env += r.level * dsp::attackDecay(t - r.start, r.attack, r.tau);
        const double flutter = 0.7 + 0.3 * dsp::clamp(wob.process(rng.bipolar()) * 30.0, -1.0, 1.0);
        const double b = brown.next();
        rumble[i] = (lp2.process(lp1.process(b)) + 0.25 * lp3.process(b)) * env * flutter;
    }
    mixInto(out, normalized(rumble), 0, 1.0);
    roomify(out, 1.8, 2.5, 0.3, 1500.0, 0.5);
    dsp::finishOneShot(out, 0.9, 1.5);
    return out;
}

Buffer suspense(Rng& rng) {
    const double len = 3.8;
    Buffer out(toSamples(len), 0.0);
    // A low hit opens the sting.
    mixInto(out, thump(44.0, 2.2, 0.02, 0.5, 1.5), 0, 0.9);
    Buffer hit = noiseBurst(rng, 0.4, 0.002, 0.06, BT::Lowpass, 900.0, 0.7);
    mixInto(out, normalized(hit), 0, 0.5);
    // String cluster: minor seconds low and high, a tritone between them.
    const double notes[] = {40, 41, 46, 71, 72, 77};
    const double gains[] = {0.8, 0.7, 0.6, 0.35, 0.35, 0.25};
    const Curve swell{{0.0, 0.0}, {0.06, 1.0}, {0.5, 0.45}, {2.3, 0.85}, {3.5, 0.0}};
    Buffer strings(out.size(), 0.0);
    for (int v = 0; v < 6; ++v) {
        SawStack stack(rng);
        dsp::Biquad lp;
        const double hz = dsp::noteHz(notes[v]);
        const double vibPhase = rng.uniform() * kTwoPi;
        for (std::size_t i = 0; i < strings.size(); ++i) {
            const double t = dsp::toSeconds(i);
            const double s = swell.at(t);
            // Bowing harder opens the tone, like a real section digging in.
            if (i % 32 == 0) lp.set(BT::Lowpass, 900.0 + 2200.0 * s, 0.8);
            const double vib = 1.0 + 0.0035 * dsp::smoothstep(0.3, 1.2, t) * std::sin(kTwoPi * 5.3 * t + vibPhase);
            strings[i] += gains[v] * lp.process(stack.process(hz * vib)) * s;
        }
    }
    mixInto(out, normalized(strings), 0, 0.8);
    // A glassy screech creeping in over the swell.
    Oscillator s1, s2;
    Buffer screech(out.size());
    for (std::size_t i = 0; i < screech.size(); ++i) {
        const double t = dsp::toSeconds(i);
        const double f = 1760.0 * std::pow(2350.0 / 1760.0, t / len);
        const double trem = 0.6 + 0.4 * std::sin(kTwoPi * 9.0 * t);
        screech[i] = (s1.sine(f) + 0.5 * s2.sine(f * 1.06)) * trem * dsp::smoothstep(0.8, 2.3, t) *
                     dsp::gate(t, 0.0, 3.5, 0.5);
    }
    mixInto(out, normalized(screech), 0, 0.08);
    roomify(out, 1.8, 2.8, 0.35, 3000.0, 0.8);
    dsp::finishOneShot(out, 0.9, 1.4);
    return out;
}

Buffer killPlayer(Rng& rng) {
    const double len = 3.8;
    Buffer out(toSamples(len), 0.0);
    // The blow: a sub drop, a crunch and a body hitting the boards.
    mixInto(out, thump(40.0, 3.0, 0.02, 0.45, 1.5), 0, 1.0);
    Buffer crunch = noiseBurst(rng, 0.35, 0.0008, 0.07, BT::Lowpass, 1800.0, 0.8);
    {
        dsp::OnePoleLowpass grain;
        grain.setCutoff(300.0);
        for (double& v : crunch) v *= 0.3 + 0.7 * dsp::clamp(std::abs(grain.process(rng.bipolar())) * 10.0, 0.0, 1.5);
    }
    normalized(crunch);
    saturate(crunch, 3.0);
    mixInto(out, crunch, 0, 0.8);
    mixInto(out, woodImpact(rng, 1.0, 0.7), at(0.01), 0.7);
    // A low stab of clustered semitones under everything.
    Buffer stab(out.size(), 0.0);
    for (double note : {31.0, 32.0, 37.0}) {
        SawStack stack(rng);
        dsp::Biquad lp(BT::Lowpass, 700.0, 0.9);
        const double hz = dsp::noteHz(note);
        for (std::size_t i = 0; i < stab.size(); ++i) {
            const double t = dsp::toSeconds(i);
            stab[i] += lp.process(stack.process(hz)) * dsp::attackDecay(t, 0.01, 0.9);
        }
    }
    dsp::fadeOut(stab, 1.0);
    mixInto(out, normalized(stab), 0, 0.5);
    // The shriek: a wildly vibrating cluster forced through vowel-like resonances.
    Formants vowel(850.0, 1250.0, 2900.0, 5.0, 1.0, 0.8, 0.5);
    dsp::Biquad breath(BT::Bandpass, 3000.0, 1.0);
    const double pitches[] = {880.0, 932.0, 1245.0, 1318.0};
    Oscillator osc[4];
    double phase[4];
    for (double& p : phase) p = rng.uniform() * kTwoPi;
    const Curve env{{0.0, 0.0}, {0.04, 1.0}, {1.4, 0.8}, {2.6, 0.0}};
    Buffer shriek(out.size());
    for (std::size_t i = 0; i < shriek.size(); ++i) {
        const double t = dsp::toSeconds(i);
        double src = 0.0;
        for (int k = 0; k < 4; ++k) {
            const double f = pitches[k] * (1.0 + 0.03 * std::sin(kTwoPi * 7.3 * t + phase[k]) + 0.06 * t / len);
            src += osc[k].saw(f);
        }
        const double v = vowel.process(src) + 0.1 * src + 0.4 * breath.process(rng.bipolar());
        shriek[i] = v * env.at(t);
    }
    normalized(shriek);
    saturate(shriek, 3.0);
    mixInto(out, shriek, at(0.03), 0.7);
    roomify(out, 1.6, 2.2, 0.35, 3500.0, 0.6);
    dsp::finishOneShot(out, 0.98, 2.2);
    return out;
}

Buffer enemyGrunt(Rng& rng, int variant) {
    // A big man's voice low in the chest: a rough glottal buzz through dark vowel
    // resonances, the pitch falling as the breath runs out.
    const double lens[3] = {0.55, 0.8, 0.6};
    const double pitch[3] = {88.0, 104.0, 96.0};
    const double len = lens[variant % 3];
    Buffer out(toSamples(len + 0.3), 0.0);
    Formants tract(variant == 1 ? 560.0 : 480.0, 1000.0, 2450.0, 4.0, 1.0, 0.55, 0.25);
    Oscillator glottis(rng.uniform());
    dsp::OnePoleLowpass rough;
    rough.setCutoff(60.0);
    const double f0 = pitch[variant % 3];
    Buffer v(toSamples(len));
    for (std::size_t i = 0; i < v.size(); ++i) {
        const double t = dsp::toSeconds(i);
        const double jitter = 1.0 + 0.04 * rough.process(rng.bipolar()) * 10.0;
        const double hz = f0 * (1.1 - 0.25 * t / len) * jitter;
        const double src = glottis.saw(hz) + 0.35 * rng.bipolar();
        const double env = variant == 1 ? dsp::attackDecay(t, 0.03, 0.4)   // a bark
                                        : dsp::gate(t, 0.0, len, 0.12);    // a hum and a growl
        v[i] = tract.process(src) * env;
    }
    saturate(v, 2.0);
    voices::filterWith(v, BT::Lowpass, 3200.0);
    mixInto(out, normalized(v), 0, 1.0);
    roomify(out, 0.8, 0.5, 0.12, 3000.0, 0.2);
    dsp::finishOneShot(out, 0.6, 1.3);
    return out;
}

Buffer enemyBreath(Rng& rng, int variant) {
    // A heavy breath through the nose: a snort in, a long exhale out.
    const double inLen = variant == 0 ? 0.35 : 0.25, outLen = variant == 0 ? 0.9 : 0.7;
    Buffer out(toSamples(inLen + outLen + 0.4), 0.0);
    Formants nose(300.0, 1200.0, 2600.0, 2.5, 1.0, 0.4, 0.2);
    Buffer in(toSamples(inLen));
    for (std::size_t i = 0; i < in.size(); ++i) {
        const double t = dsp::toSeconds(i);
        in[i] = nose.process(rng.bipolar()) * dsp::gate(t, 0.0, inLen, 0.05);
    }
    Formants mouth(420.0, 900.0, 2200.0, 2.0, 1.0, 0.5, 0.2);
    Oscillator voice;
    Buffer ex(toSamples(outLen));
    for (std::size_t i = 0; i < ex.size(); ++i) {
        const double t = dsp::toSeconds(i);
        const double src = rng.bipolar() + 0.25 * voice.saw(80.0 * (1.0 - 0.1 * t));
        ex[i] = mouth.process(src) * dsp::attackDecay(t, 0.05, outLen * 0.4);
    }
    mixInto(out, normalized(in), 0, 0.6);
    mixInto(out, normalized(ex), at(inLen + 0.05), 1.0);
    voices::filterWith(out, BT::Lowpass, 3500.0);
    roomify(out, 0.7, 0.4, 0.1, 3000.0, 0.2);
    dsp::finishOneShot(out, 0.6, 1.2);
    return out;
}

}  // namespace grimhold::recipes
