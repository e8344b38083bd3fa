// Catalogue of every sound clip Grimhold loads by name. Each entry renders a
// mono buffer at dsp::kSampleRate (44.1 kHz) from its own name-derived seed, so clips are
// reproducible and independent of the order they are generated in.
#pragma once

#include <vector>

#include "dsp.hpp"

namespace grimhold::sounds {

struct Recipe {
    const char* name;  // file stem, also the name the game asks for
    bool loop;         // rendered so the end flows seamlessly into the start
    dsp::Buffer (*render)(dsp::Rng&);
};

const std::vector<Recipe>& catalog();

// The highest true peak of any clip, in dB of full scale.
inline constexpr double kTruePeakCeilingDb = -1.5;

// Renders one clip with its fixed seed.
dsp::Buffer render(const Recipe& recipe);

}  // namespace grimhold::sounds
