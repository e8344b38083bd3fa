// Float RGBA image used while building Grimhold's textures, plus the colour,
// relief-shading and line-drawing helpers the texture recipes share. Pixel
// access wraps around the edges so every operation keeps a texture tileable.
#pragma once

#include <cstdint>
#include <vector>

namespace grimhold::tex {

struct Color {
    double r = 0.0, g = 0.0, b = 0.0, a = 1.0;
};

inline Color operator*(Color c, double k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
inline Color operator*(Color c, Color d) { return {c.r * d.r, c.g * d.g, c.b * d.b, c.a}; }
inline Color operator+(Color c, Color d) { return {c.r + d.r, c.g + d.g, c.b + d.b, c.a}; }
Color mix(Color a, Color b, double t);
// Pulls a colour towards its own grey; the house has lost its colour.
Color desaturate(Color c, double amount);
double luminance(Color c);

class Image {
public:
    Image(int width, int height) : w_(width), h_(height), px_(static_cast<std::size_t>(width * height)) {}
    int width() const { return w_; }
    int height() const { return h_; }
    Color& at(int x, int y) { return px_[index(x, y)]; }
    const Color& at(int x, int y) const { return px_[index(x, y)]; }
    std::size_t index(int x, int y) const;
    // 8-bit RGBA rows, top to bottom, as PNG writers expect.
    std::vector<std::uint8_t> toRgba8() const;

private:
    int w_, h_;
    std::vector<Color> px_;
};

// Height map matching an Image's layout, for fake relief lighting.
class HeightMap {
public:
    HeightMap(int width, int height) : w_(width), h_(height), v_(static_cast<std::size_t>(width * height), 0.0) {}
    double& at(int x, int y);
    double at(int x, int y) const;

private:
    int w_, h_;
    std::vector<double> v_;
};

// Lights the image from the upper left using the height map's slopes, so
// bumps, pits and seams read even before the game's own lighting.
void shadeFromHeight(Image& img, const HeightMap& height, double strength);

// Draws an anti-aliased line that wraps across the edges, blending `c` by
// `alpha`; optionally carves it into a height map too.
void drawLine(Image& img, HeightMap* height, double x0, double y0, double x1, double y1, Color c,
              double alpha, double width, double depth = 0.0);

}  // namespace grimhold::tex
