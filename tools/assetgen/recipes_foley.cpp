// Foley recipes: the player's and the occupant's footsteps on old boards, doors,
// drawers and objects being handled or dropped. Everything happens in a creaky
// wooden house, so most clips end in a short, dark room reverb.
#include "recipes.hpp"
#include "voices.hpp"

namespace grimhold::recipes {

namespace {
using BT = dsp::Biquad::Type;
using dsp::Curve;
using dsp::lerp;
using dsp::mixInto;
using dsp::toSamples;
using namespace voices;

// Modes of the hinge pin squeal and of a heavy panelled door, shared by the
// door recipes so opening and closing sound like the same door.
const std::vector<Mode> kHingeModes = {
    {720.0, 0.6, 0.03}, {1130.0, 1.0, 0.045}, {1690.0, 0.7, 0.035}, {2480.0, 0.45, 0.025},
    {3350.0, 0.2, 0.015}};
const std::vector<Mode> kPanelModes = {
    {140.0, 1.0, 0.07}, {265.0, 0.8, 0.06}, {430.0, 0.6, 0.05}, {690.0, 0.35, 0.03}};

// Grainy amplitude: friction never slides evenly, it catches and releases.
void roughen(Rng& rng, Buffer& b, double grainHz, double depth) {
    dsp::OnePoleLowpass lp;
    lp.setCutoff(grainHz);
    for (double& v : b) {
        const double g = std::abs(lp.process(rng.bipolar())) * 8.0;
        v *= (1.0 - depth) + depth * dsp::clamp(g, 0.0, 1.5);
    }
}

// The door panel is a hollow box; a short comb gives it that boxy bloom.
void hollowBody(Buffer& b, double hz, double feedback) {
    dsp::CombFilter comb(0.05, feedback, 2500.0);
    const double d = dsp::kSampleRate / hz;
    for (double& v : b) v += 0.5 * comb.process(v, d);
}
}  // namespace

Buffer footstep(Rng& rng, int variant) {
    static constexpr double kTones[4] = {1.0, 0.93, 1.08, 0.97};
    const double tone = kTones[variant & 3];
    Buffer out(toSamples(0.45), 0.0);
    mixInto(out, woodImpact(rng, rng.range(0.22, 0.32), tone), 0, 1.0);
    // The ball of the foot follows the heel a moment later, lighter and scuffier.
    const double toeAt = rng.range(0.055, 0.085);
    mixInto(out, woodImpact(rng, 0.08, tone * 1.12), at(toeAt), rng.range(0.35, 0.5));
    Buffer scuff = sweptNoise(
        rng, 0.14, BT::Bandpass, 1.1, [](double t) { return 1300.0 + 2500.0 * t; },
        [](double t) { return dsp::attackDecay(t, 0.02, 0.035); });
    mixInto(out, normalized(scuff), at(toeAt - 0.02), 0.1);
    if (variant == 1 || variant == 3) {
        // Some boards answer with a small complaint.
        const double p = rng.range(0.9, 1.15);
        Buffer c = creak(
            rng, 0.28, [=](double t) { return (70.0 + 120.0 * t) * p; },
            [](double t) { return dsp::gate(t, 0.0, 0.26, 0.06); },
            {{640.0 * p, 1.0, 0.02}, {1180.0 * p, 0.6, 0.015}, {1950.0 * p, 0.35, 0.01}}, 0.3);
        mixInto(out, normalized(c), at(0.02), 0.16);
    }
    roomify(out, 0.6, 0.35, 0.12, 3500.0, 0.15);
    dsp::finishOneShot(out, 0.6, 1.3);
    return out;
}

Buffer enemyStep(Rng& rng, int variant) {
    static constexpr double kTones[4] = {1.0, 0.9, 1.06, 0.95};
    const double tone = kTones[variant & 3];
    Buffer out(toSamples(0.9), 0.0);
    mixInto(out, woodImpact(rng, rng.range(0.9, 1.0), tone), 0, 1.0);
    // A big man rolls slowly off the heel.
    const double toeAt = rng.range(0.11, 0.15);
    mixInto(out, woodImpact(rng, 0.6, tone * 1.08), at(toeAt), rng.range(0.5, 0.65));
    Buffer boot = creak(
        rng, 0.2, [](double t) { return 38.0 + 30.0 * t; },
        [](double t) { return dsp::gate(t, 0.0, 0.2, 0.05); },
        {{420.0, 1.0, 0.012}, {820.0, 0.6, 0.01}, {1500.0, 0.3, 0.008}}, 0.4);
    mixInto(out, normalized(boot), at(toeAt - 0.03), 0.08);
    if (variant % 2 == 0) {
        // The board groans under his weight.
        const double p = rng.range(0.9, 1.1);
        Buffer groan = creak(
            rng, 0.55, [=](double t) { return (24.0 + 30.0 * std::sin(dsp::kPi * t / 0.55)) * p; },
            [](double t) { return dsp::gate(t, 0.0, 0.55, 0.15); },
            {{190.0 * p, 1.0, 0.035}, {410.0 * p, 0.8, 0.03}, {720.0 * p, 0.5, 0.02},
             {1150.0 * p, 0.25, 0.015}},
            0.35);
        mixInto(out, normalized(groan), at(0.06), 0.3);
    } else {
        // A loose board knocks against its neighbour.
        double t = 0.02;
        for (int k = 0; k < 3; ++k) {
            mixInto(out, woodImpact(rng, 0.0, 1.7), at(t), 0.18 / (k + 1));
            t += rng.range(0.025, 0.04);
        }
    }
    roomify(out, 0.8, 0.5, 0.18, 3000.0, 0.2);
    dsp::finishOneShot(out, 0.85, 1.5);
    return out;
}

Buffer jump(Rng& rng) {
    Buffer out(toSamples(0.5), 0.0);
    mixInto(out, woodImpact(rng, 0.35, 1.05), 0, 0.6);
    Buffer scuff = noiseBurst(rng, 0.12, 0.003, 0.03, BT::Bandpass, 1800.0, 1.0);
    mixInto(out, normalized(scuff), 0, 0.25);
    Buffer whoosh = sweptNoise(
        rng, 0.4, BT::Bandpass, 0.9, [](double t) { return 500.0 + 3500.0 * t; },
        [](double t) { return dsp::gate(t, 0.02, 0.38, 0.14); });
    mixInto(out, normalized(whoosh), 0, 0.3);
    // Effort: a short push of breath.
    Buffer breath = sweptNoise(
        rng, 0.2, BT::Bandpass, 2.0, [](double t) { return 1400.0 - 800.0 * t; },
        [](double t) { return dsp::attackDecay(t, 0.02, 0.05); });
    mixInto(out, normalized(breath), at(0.015), 0.2);
    Buffer rebound = creak(
        rng, 0.2, [](double t) { return 140.0 - 200.0 * t; },
        [](double t) { return dsp::gate(t, 0.0, 0.2, 0.05); },
        {{600.0, 1.0, 0.02}, {1100.0, 0.6, 0.015}, {1800.0, 0.3, 0.01}}, 0.3);
    mixInto(out, normalized(rebound), at(0.01), 0.12);
    roomify(out, 0.6, 0.4, 0.12, 3500.0, 0.12);
    dsp::finishOneShot(out, 0.6, 1.2);
    return out;
}

Buffer land(Rng& rng) {
    Buffer out(toSamples(0.8), 0.0);
    // Two feet arrive a few milliseconds apart.
    mixInto(out, woodImpact(rng, 0.8, 1.0), 0, 1.0);
    mixInto(out, woodImpact(rng, 0.7, 1.08), at(rng.range(0.012, 0.022)), 0.8);
    mixInto(out, thump(48.0, 2.0, 0.01, 0.1, 0.4), 0, 0.5);
    Buffer settle = creak(
        rng, 0.35, [](double t) { return 45.0 - 30.0 * t; },
        [](double t) { return dsp::gate(t, 0.0, 0.35, 0.1); },
        {{210.0, 1.0, 0.03}, {450.0, 0.7, 0.025}, {820.0, 0.4, 0.02}}, 0.3);
    mixInto(out, normalized(settle), at(0.04), 0.25);
    for (const Bounce& b : bounces(rng, 0.05, 0.6, 3))
        mixInto(out, woodImpact(rng, 0.0, 1.8), at(0.03 + b.time), 0.15 * b.level);
    Buffer cloth = noiseBurst(rng, 0.2, 0.01, 0.04, BT::Bandpass, 900.0, 0.8);
    mixInto(out, normalized(cloth), 0, 0.12);
    roomify(out, 0.8, 0.5, 0.16, 3000.0, 0.2);
    dsp::finishOneShot(out, 0.9, 1.6);
    return out;
}

Buffer doorOpen(Rng& rng) {
    Buffer out(toSamples(2.2), 0.0);
    // Handle turning, then the latch bolt pulling out of the strike plate.
    mixInto(out, metalClick(rng, 2300.0, 0.012), 0, 0.45);
    mixInto(out, metalClick(rng, 1650.0, 0.018), at(0.11), 0.6);
    mixInto(out, woodImpact(rng, 0.15, 0.9), at(0.115), 0.3);

    // The squeal speeds up and stalls as the door swings on a dry hinge.
    const Curve rate{{0.0, 80.0}, {0.25, 210.0}, {0.55, 330.0}, {0.8, 260.0}, {1.1, 380.0}, {1.45, 180.0}};
    const Curve amp{{0.0, 0.0}, {0.08, 0.7}, {0.5, 1.0}, {0.9, 0.6}, {1.2, 0.9}, {1.5, 0.0}};
    Buffer hinge = creak(
        rng, 1.6, [&](double t) { return rate.at(t); }, [&](double t) { return amp.at(t); },
        kHingeModes, 0.18);
    // The heavy panel groans along underneath at a much lower slip rate.
    Buffer panel = creak(
        rng, 1.6, [&](double t) { return 45.0 + 0.12 * rate.at(t); },
        [&](double t) { return amp.at(t); }, kPanelModes, 0.3);
    normalized(hinge);
    normalized(panel);
    // The pin's own squeal, a tone locked to the slip rate: the modes alone ring too
    // briefly to carry the sweep, so without it the creak held one pitch.
    Buffer squeal(toSamples(1.6));
    {
        double ph = 0.0;
        dsp::Biquad shape(BT::Bandpass, 1100.0, 1.2);
        for (std::size_t i = 0; i < squeal.size(); ++i) {
            const double t = dsp::toSeconds(i);
            const double hz = 2.0 * rate.at(t) * (1.0 + 0.01 * std::sin(dsp::kTwoPi * 5.0 * t));
            ph += hz / dsp::kSampleRate;
            ph -= std::floor(ph);
            const double tone = std::sin(dsp::kTwoPi * ph) + 0.5 * std::sin(dsp::kTwoPi * 2.0 * ph) +
                                0.3 * std::sin(dsp::kTwoPi * 3.0 * ph);
            squeal[i] = (0.6 * tone + 0.8 * shape.process(tone)) * amp.at(t) * amp.at(t);
        }
        roughen(rng, squeal, 40.0, 0.5);
    }
    Buffer body;
    mixInto(body, hinge, 0, 0.45);
    mixInto(body, normalized(squeal), 0, 0.45);
    mixInto(body, panel, 0, 0.7);
    hollowBody(body, 310.0, 0.55);
    mixInto(out, body, at(0.22), 0.8);

    Buffer air = sweptNoise(
        rng, 1.4, BT::Lowpass, 0.7, [](double t) { return 250.0 + 200.0 * t; },
        [](double t) { return dsp::gate(t, 0.0, 1.4, 0.4); });
    mixInto(out, normalized(air), at(0.3), 0.06);
    roomify(out, 1.0, 0.8, 0.22, 3000.0, 0.4);
    dsp::finishOneShot(out, 0.85, 1.3);
    return out;
}

Buffer doorClose(Rng& rng) {
    Buffer out(toSamples(1.4), 0.0);
    const Curve rate{{0.0, 300.0}, {0.2, 220.0}, {0.42, 120.0}};
    auto amp = [](double t) { return dsp::gate(t, 0.0, 0.45, 0.08); };
    Buffer hinge = creak(rng, 0.45, [&](double t) { return rate.at(t); }, amp, kHingeModes, 0.2);
    Buffer panel = creak(
        rng, 0.45, [&](double t) { return 40.0 + 0.1 * rate.at(t); }, amp, kPanelModes, 0.3);
    mixInto(out, normalized(hinge), 0, 0.4);
    mixInto(out, normalized(panel), 0, 0.45);

    // Door meets the frame: a heavy wooden knock with a hollow boom.
    const double hit = 0.47;
    mixInto(out, woodImpact(rng, 0.9, 0.8), at(hit), 1.0);
    mixInto(out, thump(85.0, 1.5, 0.01, 0.14, 0.6), at(hit), 0.6);
    // Latch bolt: the spring snap, then the bolt seating in the strike plate.
    mixInto(out, metalClick(rng, 2100.0, 0.015), at(hit + 0.004), 0.7);
    mixInto(out, metalClick(rng, 2900.0, 0.01), at(hit + 0.045), 0.5);
    Buffer rattle = noiseBurst(rng, 0.08, 0.001, 0.012, BT::Bandpass, 3200.0, 1.5);
    mixInto(out, normalized(rattle), at(hit + 0.01), 0.12);
    roomify(out, 1.0, 0.9, 0.25, 3000.0, 0.45);
    dsp::finishOneShot(out, 0.9, 1.6);
    return out;
}

Buffer doorLocked(Rng& rng) {
    Buffer out(toSamples(1.3), 0.0);
    // Someone yanking a handle that will not give: pairs of push and release.
    const double times[] = {0.0, 0.085, 0.16, 0.3, 0.37, 0.52, 0.6, 0.78};
    int i = 0;
    for (double t : times) {
        const double force = ((i++ % 2 == 0) ? 1.0 : 0.7) * rng.range(0.75, 1.0);
        t = std::max(0.0, t + rng.range(-0.01, 0.01));
        mixInto(out, metalClick(rng, rng.range(1500.0, 2600.0), rng.range(0.008, 0.02)), at(t),
                0.6 * force);
        // The door shifts in its frame and stops hard against the bolt.
        mixInto(out, woodImpact(rng, 0.45, rng.range(0.75, 0.9)), at(t + 0.006), 0.55 * force);
        Buffer spring = noiseBurst(rng, 0.03, 0.0005, 0.006, BT::Highpass, 4000.0, 0.7);
        mixInto(out, normalized(spring), at(t + 0.002), 0.1 * force);
    }
    roomify(out, 0.9, 0.6, 0.2, 3000.0, 0.3);
    dsp::finishOneShot(out, 0.8, 1.4);
    return out;
}

namespace {
// A drawer gliding on dry wooden runners at `speed(t)` (0..1).
Buffer drawerSlide(Rng& rng, double seconds, const std::function<double(double)>& speed,
                   double brightness) {
    Buffer rub = sweptNoise(
        rng, seconds, BT::Bandpass, 1.3,
        [&](double t) { return (450.0 + 900.0 * speed(t)) * brightness; },
        [&](double t) { return speed(t) * dsp::gate(t, 0.0, seconds, 0.04); });
    roughen(rng, rub, 60.0, 0.6);
    Buffer chatter = creak(
        rng, seconds, [&](double t) { return 25.0 + 70.0 * speed(t); },
        [&](double t) { return speed(t) * dsp::gate(t, 0.0, seconds, 0.04); },
        {{480.0 * brightness, 1.0, 0.015}, {910.0 * brightness, 0.7, 0.012},
         {1650.0 * brightness, 0.4, 0.01}},
        0.4);
    normalized(rub);
    normalized(chatter);
    Buffer body;
    mixInto(body, rub, 0, 0.6);
    mixInto(body, chatter, 0, 0.5);
    hollowBody(body, 240.0, 0.45);
    return body;
}
}  // namespace

Buffer drawerOpen(Rng& rng) {
    const double slide = 0.6;
    Buffer out(toSamples(1.0), 0.0);
    // A tug to free it, then a glide that slows towards the stop.
    mixInto(out, drawerSlide(rng, slide, [](double t) { return dsp::attackDecay(t, 0.08, 0.35); }, 1.0),
            0, 1.0);
    mixInto(out, woodImpact(rng, 0.3, 1.35), at(slide - 0.02), 0.5);
    // Whatever is inside shifts when it stops.
    mixInto(out, metalClick(rng, 3100.0, 0.008), at(slide + 0.015), 0.12);
    mixInto(out, woodImpact(rng, 0.0, 1.9), at(slide + 0.04), 0.12);
    roomify(out, 0.7, 0.45, 0.15, 3500.0, 0.2);
    dsp::finishOneShot(out, 0.7, 1.2);
    return out;
}

Buffer drawerClose(Rng& rng) {
    const double slide = 0.34;
    Buffer out(toSamples(0.8), 0.0);
    // Pushed shut: it accelerates and slams home.
    mixInto(out, drawerSlide(rng, slide, [](double t) { return dsp::smoothstep(0.0, 0.3, t) * 0.9 + 0.1; }, 1.15),
            0, 0.9);
    mixInto(out, woodImpact(rng, 0.6, 1.25), at(slide), 1.0);
    mixInto(out, thump(120.0, 1.4, 0.008, 0.06, 0.3), at(slide), 0.5);
    mixInto(out, woodImpact(rng, 0.0, 1.9), at(slide + 0.03), 0.15);
    mixInto(out, metalClick(rng, 3300.0, 0.008), at(slide + 0.05), 0.1);
    roomify(out, 0.7, 0.45, 0.15, 3500.0, 0.2);
    dsp::finishOneShot(out, 0.8, 1.4);
    return out;
}

Buffer pickUp(Rng& rng) {
    Buffer out(toSamples(0.5), 0.0);
    // Fingers closing on the object and lifting it off the surface.
    mixInto(out, woodImpact(rng, 0.0, 1.8), 0, 0.25);
    Buffer grab = noiseBurst(rng, 0.05, 0.001, 0.008, BT::Bandpass, 3200.0, 1.2);
    mixInto(out, normalized(grab), 0, 0.2);
    // Cloth rustle as it goes into a pocket.
    Buffer rustle = sweptNoise(
        rng, 0.35, BT::Bandpass, 0.8, [](double t) { return 2600.0 - 2400.0 * t; },
        [](double t) { return dsp::gate(t, 0.0, 0.35, 0.1); });
    roughen(rng, rustle, 90.0, 0.7);
    mixInto(out, normalized(rustle), at(0.07), 0.45);
    mixInto(out, metalClick(rng, 3800.0, 0.01), at(0.3), 0.1);
    roomify(out, 0.5, 0.3, 0.1, 4000.0, 0.1);
    dsp::finishOneShot(out, 0.55, 1.2);
    return out;
}

Buffer drop(Rng& rng, int weight) {
    const double w = weight * 0.5;
    Buffer out(toSamples(1.0), 0.0);
    // What the object itself rings like: a small tin, a book, a heavy box.
    std::vector<Mode> object;
    if (weight == 0)
        object = {{1900.0, 1.0, 0.02}, {2950.0, 0.6, 0.015}, {4300.0, 0.35, 0.01}};
    else if (weight == 1)
        object = {{380.0, 1.0, 0.03}, {690.0, 0.7, 0.025}, {1240.0, 0.4, 0.018}};
    else
        object = {{160.0, 1.0, 0.05}, {310.0, 0.8, 0.04}, {520.0, 0.5, 0.03}, {880.0, 0.3, 0.02}};
    const int hops = weight == 0 ? 5 : (weight == 1 ? 3 : 2);
    for (const Bounce& b : bounces(rng, lerp(0.11, 0.06, w), lerp(0.5, 0.3, w), hops)) {
        std::vector<Mode> m = object;
        for (Mode& x : m) x.hz = rng.vary(x.hz, 0.03);
        Buffer ring = modalStrike(rng, m, 0.001, 5000.0, 0.3);
        mixInto(out, woodImpact(rng, lerp(0.05, 1.0, w) * b.level, lerp(1.4, 0.9, w)), at(b.time),
                b.level);
        mixInto(out, normalized(ring), at(b.time), b.level * lerp(0.5, 0.3, w));
    }
    if (weight == 2) {
        mixInto(out, thump(45.0, 2.0, 0.01, 0.12, 0.5), 0, 0.6);
        Buffer boards = creak(
            rng, 0.3, [](double t) { return 50.0 - 60.0 * t; },
            [](double t) { return dsp::gate(t, 0.0, 0.3, 0.08); },
            {{230.0, 1.0, 0.03}, {470.0, 0.6, 0.025}, {900.0, 0.3, 0.02}}, 0.3);
        mixInto(out, normalized(boards), at(0.03), 0.2);
    }
    roomify(out, 0.7, 0.5, 0.15, 3500.0, 0.2);
    dsp::finishOneShot(out, lerp(0.55, 0.9, w), lerp(1.2, 1.7, w));
    return out;
}

Buffer glassBreak(Rng& rng) {
    Buffer out(toSamples(2.2), 0.0);
    // The first crack: a bright snap and the pane's own ringing.
    Buffer snap = noiseBurst(rng, 0.08, 0.0002, 0.005, BT::Highpass, 1200.0, 0.7);
    mixInto(out, normalized(snap), 0, 1.0);
    Buffer pane = modalStrike(rng,
                              {{1250.0, 0.8, 0.05}, {2130.0, 1.0, 0.04}, {3420.0, 0.8, 0.03},
                               {4710.0, 0.6, 0.025}, {6080.0, 0.4, 0.02}, {7900.0, 0.3, 0.015}},
                              0.0004, 9000.0, 0.4);
    mixInto(out, normalized(pane), 0, 0.6);
    // Shatter: a dense hiss that breaks into grains as the pieces separate.
    Buffer hiss = sweptNoise(
        rng, 0.5, BT::Highpass, 0.7, [](double t) { return 2500.0 + 3000.0 * t; },
        [](double t) { return dsp::attackDecay(t, 0.002, 0.09); });
    roughen(rng, hiss, 250.0, 0.8);
    mixInto(out, normalized(hiss), 0, 0.5);
    // Shards: most tinkle right away, the rest as they land and skitter.
    for (int k = 0; k < 110; ++k) {
        const bool early = k < 70;
        const double t = early ? 0.005 + 0.35 * std::pow(rng.uniform(), 2.0)
                               : 0.25 + 0.9 * std::pow(rng.uniform(), 1.3);
        const double level = (early ? 0.5 : 0.35) * rng.range(0.2, 1.0) * std::exp(-t * 1.5);
        std::vector<Mode> m;
        const int count = rng.integer(2, 3);
        for (int j = 0; j < count; ++j)
            m.push_back({rng.range(2200.0, 9500.0), rng.range(0.5, 1.0), rng.range(0.008, 0.04)});
        Buffer ping = modalStrike(rng, m, 0.0002, 9500.0, 0.15);
        mixInto(out, normalized(ping), at(t), level);
    }
    for (int k = 0; k < 4; ++k)
        mixInto(out, woodImpact(rng, 0.05, 1.6), at(rng.range(0.3, 0.7)), 0.25);
    roomify(out, 0.9, 0.7, 0.2, 5000.0, 0.3);
    dsp::finishOneShot(out, 0.9, 1.6);
    return out;
}

Buffer houseSettling(Rng& rng, int variant) {
    Buffer out;
    switch (variant) {
    case 0: {  // a floorboard giving under nobody
        const double len = rng.range(0.7, 1.0);
        Buffer b = creak(
            rng, len, [&](double t) { return 22.0 + 30.0 * std::sin(dsp::kPi * t / len); },
            [&](double t) { return dsp::gate(t, 0.0, len, 0.2); },
            {{160.0, 1.0, 0.05}, {340.0, 0.7, 0.04}, {610.0, 0.4, 0.03}}, 0.35);
        mixInto(out, normalized(b), 0, 1.0);
        break;
    }
    case 1: {  // a beam groaning as the cold takes it
        const double len = 1.8;
        Buffer b = creak(
            rng, len, [](double t) { return 14.0 + 8.0 * t; }, [&](double t) { return dsp::gate(t, 0.0, len, 0.5); },
            {{95.0, 1.0, 0.08}, {210.0, 0.7, 0.06}, {380.0, 0.4, 0.04}}, 0.3);
        mixInto(out, normalized(b), 0, 1.0);
        break;
    }
    case 2: {  // a pipe ticking as it cools
        for (int k = 0; k < 4; ++k)
            mixInto(out, metalClick(rng, rng.range(1400.0, 2000.0), 0.02), at(k * rng.range(0.25, 0.5)),
                    rng.range(0.4, 1.0));
        break;
    }
    default: {  // a door somewhere knocking in a draught
        mixInto(out, woodImpact(rng, 0.6, 0.8), 0, 1.0);
        mixInto(out, woodImpact(rng, 0.4, 0.82), at(0.16), 0.5);
        break;
    }
    }
    roomify(out, 1.3, 1.2, 0.3, 2500.0, 0.5);
    dsp::finishOneShot(out, 0.8, 1.3);
    return out;
}

}  // namespace grimhold::recipes
