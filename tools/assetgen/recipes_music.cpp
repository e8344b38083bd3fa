// Music loops: the menu's dark drone with a distant felt piano, the uneasy
// in-game bed of drone, wind and a house settling, and the chase pulse.
// All are rendered circularly (whole tone cycles, wrapped events, two-lap
// filters; see dsp::renderCircular) so the end flows straight into the start.
#include "recipes.hpp"
#include "voices.hpp"

namespace grimhold::recipes {

namespace {
using BT = dsp::Biquad::Type;
using dsp::Curve;
using dsp::kTwoPi;
using dsp::loopHz;
using dsp::mixWrapped;
using dsp::noteHz;
using dsp::Oscillator;
using dsp::toSamples;
using namespace voices;

// A slow oscillator that completes `cycles` whole turns per loop of `n` samples.
double lfo(std::size_t i, std::size_t n, double cycles, double phase) {
    return std::sin(kTwoPi * cycles * static_cast<double>(i) / static_cast<double>(n) + phase);
}

// A bank of saws at fixed, loop-quantised pitches.
struct LoopSaws {
    struct Voice {
        Oscillator osc;
        double hz;
        double gain;
    };
    std::vector<Voice> bank;
    void add(Rng& rng, double hz, double cents, double gain, double loopSeconds) {
        bank.push_back({Oscillator(rng.uniform()), loopHz(hz * dsp::semitones(cents / 100.0), loopSeconds), gain});
    }
    double process() {
        double s = 0.0;
        for (Voice& v : bank) s += v.gain * v.osc.saw(v.hz);
        return s;
    }
};

void addReverbCircular(Buffer& b, double size, double rt60, double dampHz, double mix) {
    dsp::Reverb rv(size, rt60, dampHz);
    dsp::processCircular(b, [&](double x) { return x + mix * rv.process(x); });
}

// One event, darkened as if heard through walls, wrapped into a loop.
void placeDistant(Buffer& loop, Buffer event, double when, double gain, double lowpassHz) {
    voices::filterWith(event, BT::Lowpass, lowpassHz);
    mixWrapped(loop, normalized(event), at(when), gain);
}
}  // namespace

Buffer mainMenu(Rng& rng) {
    const double L = 16.0;
    const std::size_t n = toSamples(L);

    // Drone: D and A in the low register, with a flat second that seeps in and out.
    LoopSaws saws;
    saws.add(rng, noteHz(38), -7.0, 0.5, L);
    saws.add(rng, noteHz(38), 0.0, 0.5, L);
    saws.add(rng, noteHz(38), 6.0, 0.5, L);
    saws.add(rng, noteHz(45), -5.0, 0.3, L);
    saws.add(rng, noteHz(45), 4.0, 0.3, L);
    Oscillator flat2(rng.uniform()), sub;
    const double flat2Hz = loopHz(noteHz(39), L), subHz = loopHz(noteHz(26), L);
    dsp::Biquad lp;
    Buffer drone = dsp::renderCircular(n, [&](std::size_t i) {
        if (i % 16 == 0)
            lp.set(BT::Lowpass, 240.0 + 160.0 * (0.5 + 0.5 * lfo(i, n, 1, 0.0)) + 60.0 * lfo(i, n, 3, 1.3), 0.9);
        const double creep = std::pow(0.5 + 0.5 * lfo(i, n, 2, -1.2), 3.0);
        const double s = saws.process() + 0.35 * creep * flat2.saw(flat2Hz);
        return (lp.process(s) + 0.35 * sub.sine(subHz)) * (0.8 + 0.2 * lfo(i, n, 2, 1.0));
    });

    // Air moving through an empty house.
    const Buffer noise = dsp::loopNoise(n, rng);
    dsp::Biquad airBp(BT::Bandpass, 520.0, 0.6), airLp(BT::Lowpass, 1500.0, 0.7);
    Buffer air = dsp::renderCircular(n, [&](std::size_t i) {
        return airLp.process(airBp.process(noise[i])) * (0.5 + 0.5 * lfo(i, n, 1, 2.0));
    });

    // Sparse low piano notes, as if someone downstairs is testing the keys.
    Buffer piano(n, 0.0);
    struct Note { double t, note, vel; };
    const Note notes[] = {{0.4, 50, 1.0}, {2.9, 45, 0.8}, {5.6, 53, 0.85},
                          {8.3, 51, 0.9}, {10.9, 38, 1.0}, {13.4, 49, 0.75}};
    for (const Note& nt : notes) {
        Buffer tone = pianoTone(rng, noteHz(nt.note), 9.0, 0.35);
        dsp::fadeOut(tone, 2.0);
        mixWrapped(piano, tone, at(nt.t), nt.vel);
    }
    dsp::Biquad pianoLp(BT::Lowpass, 1800.0, 0.7);
    dsp::processCircular(piano, [&](double x) { return pianoLp.process(x); });

    // A faint, high minor second hanging in the air.
    Oscillator h1, h2;
    const double h1Hz = loopHz(noteHz(74), L), h2Hz = loopHz(noteHz(75), L);
    Buffer shimmer = dsp::renderCircular(n, [&](std::size_t i) {
        return (h1.sine(h1Hz) * (0.5 + 0.5 * lfo(i, n, 1, 0.5)) + h2.sine(h2Hz) * (0.5 + 0.5 * lfo(i, n, 1, 2.6))) *
               std::pow(0.5 + 0.5 * lfo(i, n, 2, 0.0), 2.0);
    });

    Buffer mix(n, 0.0);
    mixWrapped(mix, normalized(drone), 0, 0.45);
    mixWrapped(mix, normalized(air), 0, 0.1);
    mixWrapped(mix, normalized(piano), 0, 0.75);
    mixWrapped(mix, normalized(shimmer), 0, 0.04);
    addReverbCircular(mix, 1.6, 3.5, 2500.0, 0.45);
    dsp::finishLoop(mix, 0.7, 1.1);
    return mix;
}

Buffer gameTheme(Rng& rng) {
    const double L = 20.0;
    const std::size_t n = toSamples(L);

    // Drone: C with a tritone above that swells in, and a slow beating pair.
    LoopSaws saws;
    saws.add(rng, noteHz(36), -6.0, 0.5, L);
    saws.add(rng, noteHz(36), 6.0, 0.5, L);
    LoopSaws tritone;
    tritone.add(rng, noteHz(42), 0.0, 0.35, L);
    Oscillator sub, b1, b2;
    const double subHz = loopHz(noteHz(24), L);
    const double b1Hz = loopHz(noteHz(48), L), b2Hz = loopHz(noteHz(48) + 0.5, L);
    dsp::Biquad lp;
    Buffer drone = dsp::renderCircular(n, [&](std::size_t i) {
        if (i % 16 == 0)
            lp.set(BT::Lowpass, 170.0 + 110.0 * (0.5 + 0.5 * lfo(i, n, 1, 0.4)) + 40.0 * lfo(i, n, 3, 2.0), 0.8);
        const double swell = 0.5 + 0.5 * lfo(i, n, 1, -0.8);
        const double s = saws.process() + swell * tritone.process();
        const double beat = 0.12 * (b1.sine(b1Hz) + b2.sine(b2Hz));
        return (lp.process(s) + 0.3 * sub.sine(subHz) + beat) * (0.75 + 0.25 * lfo(i, n, 2, 0.3));
    });

    // Wind pushing at the windows: moving band of noise, gusts, a thin whistle.
    const Buffer noise = dsp::loopNoise(n, rng);
    const Buffer noise2 = dsp::loopNoise(n, rng);
    dsp::Biquad windBp, whistle, rumbleLp(BT::Lowpass, 200.0, 0.7);
    Buffer wind = dsp::renderCircular(n, [&](std::size_t i) {
        if (i % 8 == 0) {
            const double c = 450.0 + 250.0 * lfo(i, n, 1, 0.0) + 150.0 * lfo(i, n, 3, 2.0) + 80.0 * lfo(i, n, 7, 0.7);
            windBp.set(BT::Bandpass, c, 0.9);
            whistle.set(BT::Bandpass, 900.0 + 200.0 * lfo(i, n, 2, 1.0), 14.0);
        }
        const double gust = 0.35 + 0.65 * std::pow(0.5 + 0.5 * lfo(i, n, 2, 0.5), 2.0) * (0.6 + 0.4 * lfo(i, n, 5, 1.1));
        return windBp.process(noise[i]) * gust + 0.5 * whistle.process(noise2[i]) * gust * gust +
               0.3 * rumbleLp.process(noise[i]) * gust;
    });

    // The house settling: boards, a door somewhere, a beam. No steps: the only steps the
    // player hears are the occupant's own.
    Buffer events(n, 0.0);
    placeDistant(events,
                 creak(rng, 1.2, [](double t) { return 25.0 + 20.0 * std::sin(dsp::kPi * t / 1.2); },
                       [](double t) { return dsp::gate(t, 0.0, 1.2, 0.3); },
                       {{180.0, 1.0, 0.035}, {390.0, 0.8, 0.03}, {700.0, 0.5, 0.02}, {1150.0, 0.3, 0.015}}, 0.35),
                 3.1, 0.35, 1200.0);
    const Curve doorRate{{0.0, 150.0}, {0.5, 280.0}, {1.0, 200.0}, {1.5, 120.0}};
    placeDistant(events,
                 creak(rng, 1.5, [&](double t) { return doorRate.at(t); },
                       [](double t) { return dsp::gate(t, 0.0, 1.5, 0.3); },
                       {{700.0, 0.6, 0.03}, {1150.0, 1.0, 0.04}, {1900.0, 0.6, 0.03}, {2600.0, 0.3, 0.02}}, 0.2),
                 9.4, 0.22, 1200.0);
    placeDistant(events,
                 creak(rng, 1.8, [](double t) { return 18.0 + 7.0 * t; },
                       [](double t) { return dsp::gate(t, 0.0, 1.8, 0.5); },
                       {{140.0, 1.0, 0.05}, {300.0, 0.8, 0.04}, {520.0, 0.5, 0.03}}, 0.3),
                 15.6, 0.35, 1000.0);

    Buffer mix(n, 0.0);
    mixWrapped(mix, normalized(drone), 0, 0.5);
    mixWrapped(mix, normalized(wind), 0, 0.35);
    mixWrapped(mix, events, 0, 1.0);
    addReverbCircular(mix, 1.8, 3.0, 2000.0, 0.4);
    dsp::finishLoop(mix, 0.65, 1.1);
    return mix;
}

namespace {
// One bass note of the chase ostinato: saws plus a sub square, the filter
// snapping shut like a plucked cable.
Buffer bassPulse(double hz, double accent) {
    Oscillator a, b, c;
    dsp::Biquad lp;
    Buffer out(toSamples(0.22));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = dsp::toSeconds(i);
        if (i % 8 == 0) lp.set(BT::Lowpass, 150.0 + 1400.0 * accent * std::exp(-t / 0.05), 2.0);
        const double s = a.saw(hz * dsp::semitones(-0.07)) + b.saw(hz * dsp::semitones(0.07)) +
                         0.5 * c.square(hz * 0.5);
        out[i] = std::tanh(1.5 * lp.process(s)) * dsp::attackDecay(t, 0.002, 0.09);
    }
    return out;
}
}  // namespace

Buffer chasePlayer(Rng& rng) {
    // 160 beats per minute, eight bars of four: exactly twelve seconds.
    const double beat = 60.0 / 160.0;
    const double L = 32.0 * beat;
    const std::size_t n = toSamples(L);
    auto barTime = [&](int bar, double beatInBar) { return (bar * 4.0 + beatInBar) * beat; };

    // Bass ostinato in eighths, lurching up a semitone or a minor third late in the phrase.
    Buffer bass(n, 0.0);
    const int barShift[8] = {0, 0, 1, 0, 0, 0, 3, 1};
    const double accent[8] = {1.0, 0.55, 0.7, 0.55, 1.0, 0.55, 0.8, 0.65};
    const int octave[8] = {0, 0, 0, 0, 0, 0, 12, 0};
    for (int bar = 0; bar < 8; ++bar)
        for (int e = 0; e < 8; ++e)
            mixWrapped(bass, bassPulse(noteHz(38 + barShift[bar] + octave[e]), accent[e]),
                       at(barTime(bar, e * 0.5)), accent[e]);

    // Kick on one and three, pushing on the and-of-four every other bar.
    Buffer drums(n, 0.0);
    Buffer kick = thump(50.0, 3.5, 0.012, 0.11, 0.35);
    Buffer kickClick = noiseBurst(rng, 0.01, 0.0002, 0.002, BT::Highpass, 3000.0, 0.7);
    dsp::mixInto(kick, normalized(kickClick), 0, 0.3);
    for (int bar = 0; bar < 8; ++bar) {
        mixWrapped(drums, kick, at(barTime(bar, 0.0)), 1.0);
        mixWrapped(drums, kick, at(barTime(bar, 2.0)), 0.9);
        if (bar % 2 == 1) mixWrapped(drums, kick, at(barTime(bar, 3.5)), 0.7);
    }
    // A big drum opens each four-bar phrase.
    Buffer big = thump(62.0, 2.0, 0.02, 0.35, 1.0);
    Buffer bigNoise = noiseBurst(rng, 0.3, 0.001, 0.08, BT::Lowpass, 600.0, 0.7);
    dsp::mixInto(big, normalized(bigNoise), 0, 0.5);
    mixWrapped(drums, big, at(barTime(0, 0.0)), 1.2);
    mixWrapped(drums, big, at(barTime(4, 0.0)), 1.0);
    // Tom fill at the end of the phrase, tumbling down.
    for (int k = 0; k < 4; ++k) {
        Buffer tom = thump(140.0 - 20.0 * k, 1.6, 0.01, 0.12, 0.3);
        Buffer skin = noiseBurst(rng, 0.1, 0.0005, 0.02, BT::Bandpass, 900.0, 0.8);
        dsp::mixInto(tom, normalized(skin), 0, 0.3);
        mixWrapped(drums, tom, at(barTime(7, 3.0 + 0.25 * k)), 0.6 + 0.1 * k);
    }

    // Metal clank on the backbeat, like a pipe struck in a boiler room.
    Buffer metal(n, 0.0);
    for (int bar = 0; bar < 8; ++bar) {
        for (double b : {1.0, 3.0}) {
            std::vector<Mode> m = {{520.0, 1.0, 0.12}, {1130.0, 0.8, 0.1}, {1780.0, 0.6, 0.08},
                                   {2650.0, 0.4, 0.06}, {3900.0, 0.3, 0.04}};
            for (Mode& x : m) x.hz = rng.vary(x.hz, 0.02);
            Buffer clank = modalStrike(rng, m, 0.0008, 6000.0, 0.5);
            normalized(clank);
            Buffer snap = noiseBurst(rng, 0.1, 0.0003, 0.03, BT::Highpass, 1500.0, 0.7);
            dsp::mixInto(clank, normalized(snap), 0, 0.6);
            mixWrapped(metal, clank, at(barTime(bar, b)), rng.range(0.7, 0.9));
        }
    }

    // Ticking sixteenths.
    Buffer hats(n, 0.0);
    for (int s = 0; s < 128; ++s) {
        const bool open = s % 4 == 2;
        const double level = open ? 0.7 : (s % 2 == 1 ? 0.35 : 0.2);
        Buffer hat = noiseBurst(rng, 0.05, 0.0003, open ? 0.03 : 0.012, BT::Highpass, 6500.0, 0.7);
        mixWrapped(hats, normalized(hat), at(s * beat / 4.0), level);
    }

    // Trembling string cluster: D, E flat and A flat, bowed in sixteenths.
    LoopSaws cluster;
    const double clusterNotes[3] = {62, 63, 68};
    const double clusterGain[3] = {0.5, 0.4, 0.35};
    for (int k = 0; k < 3; ++k) {
        cluster.add(rng, noteHz(clusterNotes[k]), -8.0, clusterGain[k], L);
        cluster.add(rng, noteHz(clusterNotes[k]), 7.0, clusterGain[k], L);
    }
    dsp::Biquad clusterLp(BT::Lowpass, 2600.0, 0.7);
    Buffer strings = dsp::renderCircular(n, [&](std::size_t i) {
        const double tremolo = 0.55 + 0.45 * std::cos(kTwoPi * 128.0 * static_cast<double>(i) / static_cast<double>(n));
        const double phrase = 0.35 + 0.65 * (0.5 - 0.5 * std::cos(kTwoPi * 2.0 * static_cast<double>(i) / static_cast<double>(n)));
        return clusterLp.process(cluster.process()) * tremolo * phrase;
    });

    // Screeching glides in bars four and eight, and a riser into the loop point.
    Buffer fx(n, 0.0);
    for (int bar : {3, 7}) {
        const double len = 4.0 * beat;
        Buffer glide(toSamples(len));
        double ph = 0.0;
        for (std::size_t i = 0; i < glide.size(); ++i) {
            const double t = dsp::toSeconds(i);
            ph += noteHz(86) * std::pow(2.0, t / len) / dsp::kSampleRate;
            glide[i] = std::sin(kTwoPi * ph) * (0.6 + 0.4 * std::cos(kTwoPi * 160.0 / 15.0 * t)) *
                       dsp::gate(t, 0.0, len, 0.3);
        }
        mixWrapped(fx, glide, at(barTime(bar, 0.0)), 0.5);
    }
    const double riseLen = 4.0 * beat;
    Buffer riser = sweptNoise(
        rng, riseLen, BT::Bandpass, 2.0, [&](double t) { return 400.0 * std::pow(12.0, t / riseLen); },
        [&](double t) { return (t / riseLen) * (t / riseLen); });
    mixWrapped(fx, normalized(riser), at(barTime(7, 0.0)), 0.6);

    Buffer mix(n, 0.0);
    mixWrapped(mix, normalized(bass), 0, 0.7);
    mixWrapped(mix, normalized(drums), 0, 0.9);
    mixWrapped(mix, normalized(metal), 0, 0.45);
    mixWrapped(mix, normalized(hats), 0, 0.18);
    mixWrapped(mix, normalized(strings), 0, 0.3);
    mixWrapped(mix, normalized(fx), 0, 0.25);
    addReverbCircular(mix, 1.0, 1.2, 3500.0, 0.18);
    dsp::finishLoop(mix, 0.8, 1.6);
    return mix;
}

Buffer blackout(Rng& rng) {
    const double L = 12.0;
    const std::size_t n = toSamples(L);
    // A ringing in the ears that slowly wavers, two close tones beating.
    Oscillator r1, r2, sub;
    const double r1Hz = loopHz(3150.0, L), r2Hz = loopHz(3157.0, L), subHz = loopHz(noteHz(26), L);
    const Buffer noise = dsp::loopNoise(n, rng);
    dsp::Biquad rumble(BT::Lowpass, 140.0, 0.7), air(BT::Bandpass, 380.0, 0.8);
    Buffer bed = dsp::renderCircular(n, [&](std::size_t i) {
        const double ring = (r1.sine(r1Hz) + 0.7 * r2.sine(r2Hz)) * (0.6 + 0.4 * lfo(i, n, 3, 0.4));
        const double low = sub.sine(subHz) * (0.7 + 0.3 * lfo(i, n, 2, 1.0));
        const double house = rumble.process(noise[i]) * 4.0 + 0.5 * air.process(noise[i]) * (0.5 + 0.5 * lfo(i, n, 1, 2.2));
        return 0.05 * ring + 0.5 * low + 0.5 * house;
    });
    // Blood in the ears: a slow, muffled pulse at 56 per minute (whole beats per loop).
    Buffer pulse(n, 0.0);
    const int beats = 11;
    for (int k = 0; k < beats; ++k) {
        const double t = k * L / beats;
        mixWrapped(pulse, thump(46.0, 1.4, 0.02, 0.09, 0.5), at(t), 1.0);
        mixWrapped(pulse, thump(55.0, 1.3, 0.015, 0.07, 0.4), at(t + 0.28), 0.6);
    }
    dsp::Biquad lp(BT::Lowpass, 150.0, 0.7);
    dsp::processCircular(pulse, [&](double x) { return lp.process(x); });
    Buffer mix(n, 0.0);
    mixWrapped(mix, normalized(bed), 0, 0.55);
    mixWrapped(mix, normalized(pulse), 0, 0.8);
    addReverbCircular(mix, 1.4, 2.5, 1200.0, 0.3);
    dsp::finishLoop(mix, 0.6, 1.1);
    return mix;
}

}  // namespace grimhold::recipes
