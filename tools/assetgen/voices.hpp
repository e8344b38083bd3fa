// Reusable sound "voices" for Grimhold's generator: physical-ish building blocks
// (impacts on wood, stick-slip creaks, metal clicks, struck strings) that the
// individual clip recipes layer and vary.
#pragma once

#include <functional>
#include <vector>

#include "dsp.hpp"

namespace grimhold::voices {

using dsp::Buffer;
using dsp::Rng;

struct Mode {
    double hz;
    double amp;
    double tau;  // decay time constant in seconds
};

// Sample offset of a moment inside a clip, for placing layers.
inline std::ptrdiff_t at(double seconds) {
    return static_cast<std::ptrdiff_t>(dsp::toSamples(seconds));
}

// Scales a buffer so its peak is `level`; components are balanced after this.
Buffer& normalized(Buffer& b, double level = 1.0);

// Noise burst with a smooth attack and exponential decay, shaped by one filter:
// scuffs, grit, cracks and breaths all start here.
Buffer noiseBurst(Rng& rng, double seconds, double attack, double tau, dsp::Biquad::Type type,
                  double hz, double q);

// A short noisy strike exciting a bank of decaying modes (wood, metal, glass).
// `strikeTau` sets how long the strike lasts, `brightHz` how hard it is.
Buffer modalStrike(Rng& rng, const std::vector<Mode>& modes, double strikeTau, double brightHz,
                   double seconds);

// Low body thump: a sine falling from hz*sweep to hz.
Buffer thump(double hz, double sweep, double sweepTau, double tau, double seconds);

// A foot or object meeting old floorboards. `weight` 0 is a light bare step,
// 1 a heavy boot; `tone` shifts the board pitch for variety.
Buffer woodImpact(Rng& rng, double weight, double tone);

// Stick-slip friction: an irregular pulse train at `rateHz(t)` ringing a set of
// body modes. Low rates groan like floorboards, high rates squeal like hinges.
Buffer creak(Rng& rng, double seconds, const std::function<double(double)>& rateHz,
             const std::function<double(double)>& amp, const std::vector<Mode>& body,
             double jitter);

// Small hard metal click (latches, triggers, lock pins) around `hz`.
Buffer metalClick(Rng& rng, double hz, double tau);

// Struck-string tone with slightly inharmonic partials and a two-stage decay,
// the dull felt piano used in the menu music.
Buffer pianoTone(Rng& rng, double hz, double seconds, double brightness);

// Sequence of bounces after an object lands: times and levels shrink.
struct Bounce {
    double time;
    double level;
};
std::vector<Bounce> bounces(Rng& rng, double firstGap, double restitution, int count);

// Noise through a filter whose frequency and level follow curves over time:
// whooshes, slides, wind and risers.
Buffer sweptNoise(Rng& rng, double seconds, dsp::Biquad::Type type, double q,
                  const std::function<double(double)>& hz,
                  const std::function<double(double)>& amp);

// In-place whole-buffer filters for shaping finished layers.
void filterWith(Buffer& b, dsp::Biquad::Type type, double hz, double q = 0.707, double gainDb = 0.0);
void saturate(Buffer& b, double drive);

// Applies a small wooden-room reverb in place, `mix` being the wet level.
void roomify(Buffer& b, double size, double rt60, double mix, double dampHz = 4000.0,
             double tailSeconds = 0.0);

}  // namespace grimhold::voices
