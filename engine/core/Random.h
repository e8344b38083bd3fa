// The one seedable random source of the game. Every random choice goes
// through it, so a run with a fixed seed plays the same every time.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "Math.h"

namespace gh {

class Random {
public:
    static void Seed(uint64_t seed);
    // Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    static float value(); // [0, 1]
    static Vec3 insideUnitSphere();
    static Vec3 onUnitSphere();
    static std::mt19937_64& engine();
    static uint64_t seed(); // the last seed given (or the built-in one)
};

// A random stream of its own for choices that must not shift the game's other
// draws (a lamp's flicker, drawn many times a second): seeded from the game's
// seed and the stream's name, so a seeded run still plays the same.
class RandomStream {
public:
    explicit RandomStream(const std::string& name);
    // Float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);

private:
    std::mt19937_64 m_engine;
};

} // namespace gh
