// Mechanical recipes: the pistol, the door keypad, the ceiling fan, the drinks
// machine, live wiring, the padlock and the frying pan. Metal parts ring as
// banks of inharmonic modes; motors are harmonics plus modulated air noise.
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

// Brass casings and coins: small, bright and long-ringing.
Buffer smallMetalPing(Rng& rng, double base, double tau) {
    std::vector<Mode> m = {{base, 1.0, tau}, {base * 1.72, 0.6, tau * 0.7}, {base * 2.45, 0.35, tau * 0.45}};
    for (Mode& x : m) x.hz = rng.vary(x.hz, 0.04);
    Buffer b = modalStrike(rng, m, 0.0002, 9500.0, tau * 5.0 + 0.02);
    return normalized(b);
}
}  // namespace

Buffer pistolShot(Rng& rng) {
    Buffer out(toSamples(1.0), 0.0);
    // Muzzle crack, then the blast of gas whose brightness collapses quickly.
    Buffer crack = noiseBurst(rng, 0.06, 0.0001, 0.005, BT::Highpass, 900.0, 0.7);
    mixInto(out, normalized(crack), 0, 1.0);
    Buffer blast = sweptNoise(
        rng, 0.3, BT::Lowpass, 0.9, [](double t) { return 600.0 + 5000.0 * std::exp(-t / 0.02); },
        [](double t) { return dsp::attackDecay(t, 0.0005, 0.035); });
    mixInto(out, normalized(blast), 0, 0.9);
    mixInto(out, thump(65.0, 2.8, 0.008, 0.1, 0.5), 0, 0.8);
    normalized(out);
    saturate(out, 2.0);
    // The slide cycling, and the spent casing bouncing on the floorboards.
    mixInto(out, metalClick(rng, 3000.0, 0.008), at(0.018), 0.1);
    mixInto(out, metalClick(rng, 2400.0, 0.01), at(0.045), 0.08);
    for (const Bounce& b : bounces(rng, 0.07, 0.6, 4))
        mixInto(out, smallMetalPing(rng, 4200.0, 0.04), at(0.42 + b.time), 0.05 * b.level);
    roomify(out, 1.2, 1.1, 0.35, 3500.0, 0.6);
    dsp::finishOneShot(out, 0.98, 2.0);
    return out;
}

Buffer dryClick(Rng& rng) {
    Buffer out(toSamples(0.3), 0.0);
    // Trigger take-up, then the hammer falling on nothing.
    mixInto(out, metalClick(rng, 2200.0, 0.006), 0, 0.4);
    mixInto(out, metalClick(rng, 3300.0, 0.012), at(0.045), 1.0);
    mixInto(out, thump(320.0, 1.3, 0.004, 0.015, 0.1), at(0.045), 0.35);
    roomify(out, 0.5, 0.3, 0.1, 4000.0, 0.1);
    dsp::finishOneShot(out, 0.6, 1.3);
    return out;
}

Buffer reload(Rng& rng) {
    Buffer out(toSamples(1.5), 0.0);
    // Magazine release and the empty magazine sliding out.
    mixInto(out, metalClick(rng, 2600.0, 0.01), 0, 0.6);
    Buffer out1 = sweptNoise(
        rng, 0.16, BT::Bandpass, 1.5, [](double t) { return 3000.0 + 2000.0 * t; },
        [](double t) { return dsp::gate(t, 0.0, 0.16, 0.04); });
    mixInto(out, normalized(out1), at(0.04), 0.22);
    // Fresh magazine scraping in and seating with a clack.
    Buffer in1 = sweptNoise(
        rng, 0.08, BT::Bandpass, 1.5, [](double t) { return 2600.0 + 3000.0 * t; },
        [](double t) { return dsp::gate(t, 0.0, 0.08, 0.02); });
    mixInto(out, normalized(in1), at(0.4), 0.25);
    mixInto(out, metalClick(rng, 1500.0, 0.02), at(0.48), 0.9);
    mixInto(out, metalClick(rng, 3200.0, 0.008), at(0.482), 0.5);
    mixInto(out, thump(200.0, 1.5, 0.005, 0.03, 0.15), at(0.48), 0.5);
    // Slide racked back and let go.
    Buffer rack = sweptNoise(
        rng, 0.1, BT::Bandpass, 1.2, [](double t) { return 2200.0 + 6000.0 * t; },
        [](double t) { return dsp::gate(t, 0.0, 0.1, 0.02); });
    mixInto(out, normalized(rack), at(0.85), 0.3);
    mixInto(out, metalClick(rng, 2400.0, 0.012), at(0.95), 0.6);
    mixInto(out, metalClick(rng, 1800.0, 0.025), at(1.03), 1.0);
    mixInto(out, metalClick(rng, 3400.0, 0.01), at(1.032), 0.6);
    mixInto(out, thump(170.0, 1.6, 0.005, 0.03, 0.15), at(1.03), 0.5);
    roomify(out, 0.6, 0.4, 0.12, 4000.0, 0.15);
    dsp::finishOneShot(out, 0.8, 1.4);
    return out;
}

namespace {
// A cheap piezo buzzer behind a plastic keypad: a square wave with a resonant
// bump and a little pitch instability from a tired power supply.
void buzzerTone(Buffer& out, double start, double length, double hz, double level) {
    Oscillator o;
    dsp::Biquad body(BT::Peak, hz * 2.0, 3.0, 5.0);
    dsp::Biquad lp(BT::Lowpass, 3800.0, 0.7);
    const std::size_t n = toSamples(length);
    Buffer tone(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = dsp::toSeconds(i);
        const double f = hz * (1.0 + 0.002 * std::sin(kTwoPi * 31.0 * t));
        tone[i] = lp.process(body.process(o.square(f))) * dsp::gate(t, 0.0, length, 0.004);
    }
    mixInto(out, tone, at(start), level);
}

void buttonPress(Rng& rng, Buffer& out, double when) {
    Buffer press = noiseBurst(rng, 0.02, 0.0003, 0.003, BT::Bandpass, 2500.0, 1.5);
    mixInto(out, normalized(press), at(when), 0.35);
}
}  // namespace

Buffer keypadBeep(Rng& rng) {
    Buffer out(toSamples(0.2), 0.0);
    buttonPress(rng, out, 0.0);
    buzzerTone(out, 0.008, 0.1, 1320.0, 0.6);
    // A small panel's buzzer: a good 12 dB under the stings it sits among.
    dsp::finishOneShot(out, 0.22, 1.0);
    return out;
}

Buffer keypadGrant(Rng& rng) {
    Buffer out(toSamples(0.75), 0.0);
    buttonPress(rng, out, 0.0);
    buzzerTone(out, 0.01, 0.09, 988.0, 0.55);
    buzzerTone(out, 0.12, 0.14, 1480.0, 0.55);
    // The solenoid throws the bolt back.
    mixInto(out, metalClick(rng, 900.0, 0.025), at(0.34), 0.9);
    mixInto(out, thump(140.0, 1.5, 0.005, 0.04, 0.2), at(0.34), 0.6);
    Buffer bolt = noiseBurst(rng, 0.12, 0.01, 0.03, BT::Bandpass, 1800.0, 1.2);
    mixInto(out, normalized(bolt), at(0.35), 0.15);
    roomify(out, 0.6, 0.4, 0.12, 4000.0, 0.15);
    dsp::finishOneShot(out, 0.32, 1.2);
    return out;
}

Buffer keypadError(Rng& rng) {
    Buffer out(toSamples(0.6), 0.0);
    buttonPress(rng, out, 0.0);
    // Two low buzzes a minor second apart beat against each other: wrong code.
    Oscillator a, b, c;
    dsp::Biquad lp(BT::Lowpass, 2200.0, 0.7);
    Buffer buzz(toSamples(0.55));
    for (std::size_t i = 0; i < buzz.size(); ++i) {
        const double t = dsp::toSeconds(i);
        const double env = dsp::gate(t, 0.02, 0.2, 0.006) + 0.9 * dsp::gate(t, 0.26, 0.52, 0.006);
        const double drop = t > 0.25 ? 0.94 : 1.0;
        const double v = a.square(233.0 * drop) + b.square(247.0 * drop) + 0.6 * c.saw(116.5 * drop);
        buzz[i] = lp.process(std::tanh(v * 0.8)) * env;
    }
    mixInto(out, buzz, 0, 0.6);
    dsp::finishOneShot(out, 0.3, 1.2);
    return out;
}

Buffer fanHum(Rng& rng) {
    const double loopSeconds = 8.0;
    const std::size_t n = toSamples(loopSeconds);
    const Buffer air = dsp::loopNoise(n, rng);
    const Buffer grit = dsp::loopNoise(n, rng);
    // Every periodic part completes whole cycles in the loop, so it wraps exactly.
    const double blade = dsp::loopHz(7.5, loopSeconds);
    const double whine = dsp::loopHz(610.0, loopSeconds);
    const double wobble = dsp::loopHz(3.0, loopSeconds);
    dsp::Biquad airLp(BT::Lowpass, 700.0, 0.7), airBp(BT::Bandpass, 350.0, 0.8);
    dsp::Biquad hissHp(BT::Highpass, 2500.0, 0.7);
    Buffer b = dsp::renderCircular(n, [&](std::size_t i) {
        const double t = dsp::toSeconds(i);
        // Each blade passing the grille pushes a soft pulse of air.
        const double pulse = 0.6 + 0.4 * std::pow(0.5 + 0.5 * std::cos(kTwoPi * blade * t), 3.0);
        const double wind = (airLp.process(air[i]) * 0.7 + airBp.process(air[i]) * 0.9) * pulse;
        const double hiss = hissHp.process(grit[i]) * 0.05 * pulse;
        // Mains hum of an old motor, the second harmonic strongest.
        double motor = 0.5 * std::sin(kTwoPi * 50.0 * t) + 0.9 * std::sin(kTwoPi * 100.0 * t) +
                       0.3 * std::sin(kTwoPi * 150.0 * t) + 0.25 * std::sin(kTwoPi * 200.0 * t) +
                       0.12 * std::sin(kTwoPi * 300.0 * t);
        motor = std::tanh(motor * 1.2) * 0.35;
        const double bearing =
            0.03 * std::sin(kTwoPi * whine * t + 0.3 * std::sin(kTwoPi * wobble * t));
        return wind + hiss + motor + bearing;
    });
    normalized(b);
    // The loose grille ticks once per revolution (three blades).
    Buffer rattle(n, 0.0);
    const int revolutions = static_cast<int>(std::lround(blade * loopSeconds / 3.0));
    for (int k = 0; k < revolutions; ++k) {
        // Offset by half a turn so no tick lands right on the loop point.
        const double t = (k + 0.5) * loopSeconds / revolutions + rng.range(-0.004, 0.004);
        dsp::mixWrapped(rattle, metalClick(rng, rng.range(1700.0, 2100.0), 0.004), at(t),
                        rng.range(0.04, 0.08));
    }
    mixInto(b, rattle, 0, 1.0);
    dsp::finishLoop(b, 0.5, 1.0);
    return b;
}

Buffer fanStop(Rng& rng) {
    const double stopAt = 3.0;
    const double len = 4.2;
    Buffer out(toSamples(len), 0.0);
    // Power cut: the switch clacks, the hum dies at once, the blades coast.
    mixInto(out, metalClick(rng, 1400.0, 0.015), 0, 0.4);
    dsp::Biquad airLp(BT::Lowpass, 700.0, 0.7);
    double bladePhase = 0.0, revPhase = 0.0, whinePhase = 0.0;
    std::vector<std::pair<double, double>> ticks;
    Buffer body(out.size(), 0.0);
    for (std::size_t i = 0; i < body.size(); ++i) {
        const double t = dsp::toSeconds(i);
        const double s = t < stopAt ? std::pow(1.0 - t / stopAt, 1.6) : 0.0;
        bladePhase += 7.5 * s / kSampleRate;
        whinePhase += 610.0 * s / kSampleRate;
        revPhase += 2.5 * s / kSampleRate;
        if (revPhase >= 1.0) {
            revPhase -= 1.0;
            ticks.emplace_back(t, s);
        }
        if (i % 16 == 0) airLp.set(BT::Lowpass, 150.0 + 550.0 * s, 0.7);
        const double pulse = 0.6 + 0.4 * std::pow(0.5 + 0.5 * std::cos(kTwoPi * bladePhase), 3.0);
        const double wind = airLp.process(rng.bipolar()) * pulse * std::pow(s, 1.5);
        const double hum = std::exp(-t / 0.08) *
                           (0.5 * std::sin(kTwoPi * 100.0 * t) + 0.3 * std::sin(kTwoPi * 50.0 * t));
        const double whine = 0.05 * s * s * std::sin(kTwoPi * whinePhase);
        body[i] = wind * 1.4 + hum * 0.35 + whine;
    }
    mixInto(out, body, 0, 1.0);
    for (const auto& [t, s] : ticks)
        mixInto(out, metalClick(rng, rng.range(1700.0, 2100.0), 0.004), at(t), 0.08 * s + 0.02);
    // The blades stop and the whole cage rocks back with a clank.
    const double clank = stopAt - 0.05;
    Buffer cage = modalStrike(rng, {{700.0, 1.0, 0.08}, {1350.0, 0.7, 0.06}, {2300.0, 0.4, 0.04}, {3400.0, 0.2, 0.03}},
                              0.0006, 6000.0, 0.6);
    mixInto(out, normalized(cage), at(clank), 0.7);
    mixInto(out, metalClick(rng, 750.0, 0.06), at(clank), 0.5);
    mixInto(out, thump(110.0, 1.4, 0.005, 0.05, 0.3), at(clank), 0.4);
    mixInto(out, metalClick(rng, 900.0, 0.04), at(clank + 0.13), 0.25);
    roomify(out, 1.0, 0.7, 0.18, 3500.0, 0.3);
    dsp::finishOneShot(out, 0.75, 1.3);
    return out;
}

Buffer dispenser(Rng& rng) {
    Buffer out(toSamples(3.0), 0.0);
    // A coin goes in and clatters down through the mechanism.
    mixInto(out, smallMetalPing(rng, 3150.0, 0.12), 0, 0.6);
    for (const Bounce& b : bounces(rng, 0.08, 0.72, 6))
        mixInto(out, smallMetalPing(rng, rng.range(2500.0, 4200.0), 0.03), at(0.06 + b.time),
                0.45 * b.level);
    mixInto(out, metalClick(rng, 1200.0, 0.02), at(0.5), 0.5);
    // Motor turning the spiral.
    Oscillator m1, m2;
    dsp::Biquad motorBp(BT::Bandpass, 420.0, 0.8);
    dsp::Biquad noiseLp(BT::Lowpass, 900.0, 0.7);
    const double mStart = 0.7, mEnd = 1.65;
    Buffer motor(toSamples(mEnd - mStart + 0.1));
    for (std::size_t i = 0; i < motor.size(); ++i) {
        const double t = dsp::toSeconds(i);
        const double spin = dsp::smoothstep(0.0, 0.12, t) * (1.0 - 0.15 * dsp::smoothstep(0.7, 0.95, t));
        const double f = 95.0 * (0.6 + 0.4 * spin);
        const double v = m1.saw(f) * 0.6 + m2.square(f * 2.01) * 0.2 + noiseLp.process(rng.bipolar()) * 0.5;
        motor[i] = motorBp.process(v) * dsp::gate(t, 0.0, mEnd - mStart, 0.05);
    }
    mixInto(out, normalized(motor), at(mStart), 0.35);
    // The can drops into the metal tray.
    const double drop = 1.75;
    mixInto(out, thump(60.0, 1.8, 0.01, 0.15, 0.6), at(drop), 0.9);
    Buffer tray = modalStrike(rng,
                              {{180.0, 1.0, 0.2}, {310.0, 0.8, 0.18}, {470.0, 0.6, 0.14},
                               {720.0, 0.45, 0.1}, {1100.0, 0.3, 0.08}, {1730.0, 0.2, 0.05}},
                              0.002, 4000.0, 1.0);
    mixInto(out, normalized(tray), at(drop), 0.8);
    for (const Bounce& b : bounces(rng, 0.1, 0.55, 3))
        mixInto(out, metalClick(rng, rng.range(800.0, 1100.0), 0.03), at(drop + 0.1 + b.time),
                0.3 * b.level);
    roomify(out, 1.0, 0.7, 0.18, 3500.0, 0.3);
    dsp::finishOneShot(out, 0.85, 1.4);
    return out;
}

Buffer electric(Rng& rng) {
    // The live handle's arc, made as a loop: the buzz runs in whole cycles, the
    // flicker comes from noise read around the loop, and the sparks and
    // discharges wrap, so it hums on with no gap or click at the loop point.
    const double len = 1.6;
    const std::size_t n = toSamples(len);
    const Buffer flickerNoise = dsp::loopNoise(n, rng);
    const Buffer sizzleNoise = dsp::loopNoise(n, rng);
    Oscillator a, b;
    const double aHz = dsp::loopHz(100.0, len), bHz = dsp::loopHz(150.0, len);
    dsp::Biquad bp(BT::Bandpass, 1100.0, 0.6), hp(BT::Highpass, 3000.0, 0.7);
    dsp::OnePoleLowpass flicker;
    flicker.setCutoff(18.0);
    Buffer arc = dsp::renderCircular(n, [&](std::size_t i) {
        // The arc keeps catching and dropping out.
        const double f = dsp::clamp(0.5 + 20.0 * flicker.process(flickerNoise[i]), 0.0, 1.0);
        const double buzz = std::tanh(4.0 * (0.6 * a.saw(aHz) + 0.5 * b.square(bHz)));
        const double sizzle = hp.process(sizzleNoise[i]) * (buzz > 0.0 ? 1.0 : 0.3);
        return (bp.process(buzz) * 0.8 + buzz * 0.15 + sizzle * 0.5) * (0.3 + 0.7 * f);
    });
    Buffer out(n, 0.0);
    dsp::mixWrapped(out, normalized(arc), 0, 0.7);
    for (int k = 0; k < 30; ++k) {
        Buffer spark = noiseBurst(rng, 0.03, 0.0002, rng.range(0.001, 0.004), BT::Highpass, 2000.0, 0.7);
        dsp::mixWrapped(out, normalized(spark), at(rng.range(0.0, len)), rng.range(0.2, 0.7));
    }
    // Big discharges: a crack and a falling chirp.
    for (double zt : {0.02, 0.55, 1.12}) {
        Buffer crack = noiseBurst(rng, 0.05, 0.0001, 0.006, BT::Highpass, 800.0, 0.7);
        dsp::mixWrapped(out, normalized(crack), at(zt), 0.9);
        Buffer chirp(toSamples(0.06));
        double ph = 0.0;
        for (std::size_t i = 0; i < chirp.size(); ++i) {
            const double t = dsp::toSeconds(i);
            ph += (180.0 + 3000.0 * std::exp(-t / 0.012)) / kSampleRate;
            chirp[i] = std::sin(kTwoPi * ph) * dsp::attackDecay(t, 0.0005, 0.018);
        }
        dsp::fadeOut(chirp, 0.02);
        dsp::mixWrapped(out, chirp, at(zt), 0.6);
    }
    dsp::Reverb room(0.8, 0.5, 5000.0);
    dsp::processCircular(out, [&](double x) { return x + 0.15 * room.process(x); });
    dsp::finishLoop(out, 0.85, 1.8);
    return out;
}

Buffer unlock(Rng& rng) {
    Buffer out(toSamples(0.9), 0.0);
    // Key sliding in past the pins.
    Buffer scrape = sweptNoise(
        rng, 0.12, BT::Bandpass, 1.6, [](double t) { return 3000.0 + 4000.0 * t; },
        [](double t) { return dsp::gate(t, 0.0, 0.12, 0.03); });
    mixInto(out, normalized(scrape), at(0.04), 0.2);
    for (double t : {0.06, 0.09, 0.12, 0.145})
        mixInto(out, metalClick(rng, rng.range(4500.0, 5500.0), 0.003), at(t), 0.25);
    // The turn, then the shackle springing free of the heavy body.
    mixInto(out, metalClick(rng, 2800.0, 0.01), at(0.3), 0.5);
    const double pop = 0.42;
    mixInto(out, metalClick(rng, 1900.0, 0.03), at(pop), 1.0);
    mixInto(out, metalClick(rng, 3600.0, 0.015), at(pop + 0.002), 0.6);
    Buffer brass = modalStrike(rng, {{900.0, 1.0, 0.05}, {1700.0, 0.6, 0.04}, {2650.0, 0.3, 0.03}},
                               0.0005, 6000.0, 0.3);
    mixInto(out, normalized(brass), at(pop), 0.5);
    mixInto(out, thump(250.0, 1.4, 0.004, 0.02, 0.1), at(pop), 0.4);
    mixInto(out, metalClick(rng, 2300.0, 0.01), at(pop + 0.08), 0.25);
    mixInto(out, metalClick(rng, 2500.0, 0.008), at(pop + 0.14), 0.15);
    roomify(out, 0.5, 0.35, 0.1, 4500.0, 0.15);
    dsp::finishOneShot(out, 0.7, 1.3);
    return out;
}

Buffer panHit(Rng& rng) {
    Buffer out(toSamples(2.4), 0.0);
    // An old cast pan: inharmonic modes, each split in two by the uneven casting,
    // so the ring shimmers and beats as it dies.
    const double base = 340.0;
    const double ratios[] = {1.0, 1.58, 2.84, 3.41, 4.62, 5.93, 7.31, 9.1};
    const double taus[] = {0.9, 0.75, 0.55, 0.45, 0.35, 0.26, 0.2, 0.14};
    std::vector<Mode> modes;
    for (int k = 0; k < 8; ++k) {
        const double f = base * ratios[k];
        const double amp = 1.0 / (1.0 + 0.4 * k);
        modes.push_back({f, amp, taus[k]});
        modes.push_back({f * 1.0035, amp * 0.7, taus[k] * 0.9});
    }
    Buffer ring = modalStrike(rng, modes, 0.0006, 7000.0, 2.4);
    mixInto(out, normalized(ring), 0, 0.8);
    // The dull blow against something soft and heavy.
    mixInto(out, thump(95.0, 1.8, 0.006, 0.06, 0.4), 0, 0.7);
    Buffer blow = noiseBurst(rng, 0.15, 0.0005, 0.02, BT::Lowpass, 1500.0, 0.7);
    mixInto(out, normalized(blow), 0, 0.5);
    Buffer crack = noiseBurst(rng, 0.02, 0.0001, 0.002, BT::Highpass, 2500.0, 0.7);
    mixInto(out, normalized(crack), 0, 0.3);
    roomify(out, 0.9, 0.7, 0.15, 4000.0, 0.3);
    dsp::finishOneShot(out, 0.95, 1.8);
    return out;
}

Buffer swing(Rng& rng) {
    // The hammer cutting the air: a whoosh that rises and falls as the head passes.
    const double len = 0.45;
    Buffer out(toSamples(len + 0.1), 0.0);
    Buffer whoosh = sweptNoise(
        rng, len, BT::Bandpass, 1.4, [&](double t) { return 350.0 + 1400.0 * std::sin(dsp::kPi * t / len); },
        [&](double t) { return std::pow(std::sin(dsp::kPi * t / len), 2.0); });
    mixInto(out, normalized(whoosh), 0, 0.8);
    // The handle creaking in the grip as it swings.
    mixInto(out, metalClick(rng, 1800.0, 0.01), 0, 0.08);
    dsp::finishOneShot(out, 0.6, 1.1);
    return out;
}

}  // namespace grimhold::recipes
