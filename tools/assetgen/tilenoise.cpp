// Wrapping noise functions for the texture generator (see tilenoise.hpp).
// Lattice coordinates are reduced modulo the period before hashing, which is
// all it takes to make the noise tile.
#include "tilenoise.hpp"

#include <cmath>

namespace grimhold::tex {

namespace {
int wrap(int i, int period) {
    const int m = i % period;
    return m < 0 ? m + period : m;
}

double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

// 256 evenly spread unit gradients, looked up by hash instead of calling
// sin/cos per lattice corner (textures evaluate millions of corners).
struct GradientTable {
    double x[256], y[256];
    GradientTable() {
        for (int i = 0; i < 256; ++i) {
            const double a = i * (6.283185307179586 / 256.0);
            x[i] = std::cos(a);
            y[i] = std::sin(a);
        }
    }
};
const GradientTable kGradients;
}  // namespace

std::uint32_t TileNoise::hash(int x, int y, std::uint32_t salt) const {
    // Mix the coordinates and seed through a couple of multiply-xorshift rounds.
    std::uint32_t h = seed_ ^ (salt * 0x9E3779B9u);
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
    h = (h ^ (h >> 15)) * 0x2C1B3C6Du;
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h = (h ^ (h >> 12)) * 0x297A2D39u;
    h ^= h >> 15;
    h *= 0x27D4EB2Fu;
    return h ^ (h >> 16);
}

double TileNoise::hash01(int x, int y, std::uint32_t salt) const {
    return static_cast<double>(hash(x, y, salt) >> 8) * (1.0 / 16777216.0);
}

double TileNoise::gradient(double x, double y, int periodX, int periodY, std::uint32_t salt) const {
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const double dx = x - fx, dy = y - fy;
    auto corner = [&](int cx, int cy, double ox, double oy) {
        const std::uint32_t g = hash(wrap(ix + cx, periodX), wrap(iy + cy, periodY), salt) >> 24;
        return kGradients.x[g] * ox + kGradients.y[g] * oy;
    };
    const double n00 = corner(0, 0, dx, dy);
    const double n10 = corner(1, 0, dx - 1.0, dy);
    const double n01 = corner(0, 1, dx, dy - 1.0);
    const double n11 = corner(1, 1, dx - 1.0, dy - 1.0);
    const double u = fade(dx), v = fade(dy);
    const double a = n00 + (n10 - n00) * u;
    const double b = n01 + (n11 - n01) * u;
    // Unit gradients peak near +-0.7; stretch that to roughly +-1.
    return (a + (b - a) * v) * 1.41;
}

double TileNoise::fbm(double u, double v, int cellsX, int cellsY, int octaves, double gain) const {
    double sum = 0.0, amp = 1.0, norm = 0.0;
    int cx = cellsX, cy = cellsY;
    for (int o = 0; o < octaves; ++o) {
        // A different salt per octave keeps octaves from sharing gradients.
        sum += amp * gradient(u * cx, v * cy, cx, cy, 100u + static_cast<std::uint32_t>(o));
        norm += amp;
        amp *= gain;
        cx *= 2;
        cy *= 2;
    }
    return sum / norm;
}

double TileNoise::ridged(double u, double v, int cells, int octaves) const {
    double sum = 0.0, amp = 1.0, norm = 0.0;
    int c = cells;
    for (int o = 0; o < octaves; ++o) {
        const double n = 1.0 - std::abs(gradient(u * c, v * c, c, c, 200u + static_cast<std::uint32_t>(o)));
        sum += amp * n * n;
        norm += amp;
        amp *= 0.5;
        c *= 2;
    }
    return sum / norm;
}

TileNoise::Cell TileNoise::cellular(double u, double v, int cells) const {
    const double x = u * cells, y = v * cells;
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    Cell best{1e9, 1e9, 0};
    for (int oy = -1; oy <= 1; ++oy) {
        for (int ox = -1; ox <= 1; ++ox) {
            const int cx = ix + ox, cy = iy + oy;
            const int wx = wrap(cx, cells), wy = wrap(cy, cells);
            const double px = cx + hash01(wx, wy, 1);
            const double py = cy + hash01(wx, wy, 2);
            const double d = std::hypot(px - x, py - y);
            if (d < best.f1) {
                best.f2 = best.f1;
                best.f1 = d;
                best.id = hash(wx, wy, 3);
            } else if (d < best.f2) {
                best.f2 = d;
            }
        }
    }
    return best;
}

double wrapDelta(double a, double b) {
    double d = a - b;
    d -= std::round(d);
    return d;
}

}  // namespace grimhold::tex
