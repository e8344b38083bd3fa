// Seamlessly tiling procedural noise for Grimhold's generated textures:
// gradient (Perlin-style) noise, fractal sums of it and cellular noise, all
// defined on a lattice that wraps, so a texture built from them repeats
// without a visible edge.
#pragma once

#include <cstdint>

namespace grimhold::tex {

class TileNoise {
public:
    explicit TileNoise(std::uint32_t seed) : seed_(seed) {}

    // Integer hash of a lattice point; `salt` picks independent streams.
    std::uint32_t hash(int x, int y, std::uint32_t salt = 0) const;
    double hash01(int x, int y, std::uint32_t salt = 0) const;

    // Gradient noise in about [-1, 1]; repeats every periodX by periodY cells.
    double gradient(double x, double y, int periodX, int periodY, std::uint32_t salt = 7) const;

    // Fractal sum over texture coordinates u, v in [0, 1). The first octave
    // has cellsX by cellsY cells across the tile and each octave doubles them,
    // so every octave still wraps at the tile edge. Result is about [-1, 1].
    double fbm(double u, double v, int cellsX, int cellsY, int octaves, double gain = 0.5) const;

    // Ridged variant: sharp creases where the noise crosses zero, in [0, 1].
    double ridged(double u, double v, int cells, int octaves) const;

    // Distances (in cell units) to the nearest and second nearest feature
    // points of a wrapping grid with `cells` cells across the tile.
    struct Cell {
        double f1, f2;
        std::uint32_t id;  // hash of the nearest cell, for per-cell variation
    };
    Cell cellular(double u, double v, int cells) const;

private:
    std::uint32_t seed_;
};

// Shortest signed difference between two coordinates on a unit torus.
double wrapDelta(double a, double b);

}  // namespace grimhold::tex
