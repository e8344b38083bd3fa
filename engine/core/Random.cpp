// A 64-bit Mersenne twister behind the game's random calls.
#include "Random.h"

namespace gh {

std::mt19937_64& Random::engine()
{
    static std::mt19937_64 e(0x6772696d686f6c64ull);
    return e;
}

void Random::Seed(uint64_t seed) { engine().seed(seed); }

int Random::Range(int lo, int hiExclusive)
{
    if (hiExclusive <= lo) return lo;
    std::uniform_int_distribution<int> d(lo, hiExclusive - 1);
    return d(engine());
}

float Random::Range(float lo, float hi)
{
    if (hi < lo) std::swap(lo, hi);
    // 24 bits of mantissa give every float step in [0, 1] including both ends.
    uint64_t r = engine()() >> 40;
    float t = float(r) / float((1u << 24) - 1);
    return lo + (hi - lo) * t;
}

float Random::value() { return Range(0.0f, 1.0f); }

Vec3 Random::insideUnitSphere()
{
    for (;;) {
        Vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.sqrLength() <= 1.0f) return p;
    }
}

Vec3 Random::onUnitSphere()
{
    for (;;) {
        Vec3 p = insideUnitSphere();
        if (p.sqrLength() > 1e-6f) return p.normalized();
    }
}

} // namespace gh
