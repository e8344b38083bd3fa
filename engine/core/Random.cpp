// A 64-bit Mersenne twister behind the game's random calls.
#include "Random.h"

namespace gh {

namespace {
constexpr uint64_t kBuiltInSeed = 0x6772696d686f6c64ull;
uint64_t g_seed = kBuiltInSeed;

// Every float step in [lo, hi], both ends included, from 24 bits of a draw.
float FloatIn(uint64_t draw, float lo, float hi)
{
    if (hi < lo) std::swap(lo, hi);
    float t = float(draw >> 40) / float((1u << 24) - 1);
    return lo + (hi - lo) * t;
}
} // namespace

std::mt19937_64& Random::engine()
{
    static std::mt19937_64 e(kBuiltInSeed);
    return e;
}

void Random::Seed(uint64_t seed)
{
    g_seed = seed;
    engine().seed(seed);
}

uint64_t Random::seed() { return g_seed; }

RandomStream::RandomStream(const std::string& name)
{
    // FNV-1a of the name, mixed with the game's seed.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    m_engine.seed(h ^ (Random::seed() * 0x9e3779b97f4a7c15ull));
}

float RandomStream::Range(float lo, float hi) { return FloatIn(m_engine(), lo, hi); }

int Random::Range(int lo, int hiExclusive)
{
    if (hiExclusive <= lo) return lo;
    // A whole number in range from one 64-bit draw, multiplied up and rejected below the
    // threshold (Lemire's method): what GCC's std::uniform_int_distribution does, written out so
    // that every C++ library (the browser build's libc++ too) draws the same house from a seed.
    uint64_t range = uint64_t(int64_t(hiExclusive) - int64_t(lo));
    unsigned __int128 product = static_cast<unsigned __int128>(engine()()) * range;
    uint64_t low = uint64_t(product);
    if (low < range) {
        uint64_t threshold = (0 - range) % range;
        while (low < threshold) {
            product = static_cast<unsigned __int128>(engine()()) * range;
            low = uint64_t(product);
        }
    }
    return int(int64_t(lo) + int64_t(product >> 64));
}

float Random::Range(float lo, float hi) { return FloatIn(engine()(), lo, hi); }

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
