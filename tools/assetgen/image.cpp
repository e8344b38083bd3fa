// Image, height map and drawing helpers for the texture generator.
// All coordinates wrap so drawn features continue across tile edges.
#include "image.hpp"

#include <algorithm>
#include <cmath>

namespace grimhold::tex {

namespace {
// In C++ the remainder takes the sign of the dividend, so -1 % 256 is -1 and adding n gives 255. n
// must be positive, so images and height maps need non-zero sides.
int wrapIndex(int i, int n) {
    const int m = i % n;
    return m < 0 ? m + n : m;
}
double clamp01(double x) { return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x); }
}  // namespace

Color mix(Color a, Color b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The weights sum to 1, so a pure grey returns its own value. Alpha plays no part.
double luminance(Color c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

// The grey target carries the colour's own alpha, so the blend leaves opacity alone. An amount of
// 0 keeps the colour and 1 gives full grey.
Color desaturate(Color c, double amount) {
    const double l = luminance(c);
    return mix(c, {l, l, l, c.a}, amount);
}

std::size_t Image::index(int x, int y) const {
    return static_cast<std::size_t>(wrapIndex(y, h_) * w_ + wrapIndex(x, w_));
}

std::vector<std::uint8_t> Image::toRgba8() const {
    std::vector<std::uint8_t> out;
    out.reserve(px_.size() * 4);
    // Channels may leave 0..1 while drawing and shading, so they are clamped before the narrowing
    // cast. For example, 0.5 scales to 127.5 and rounds to 128.
    auto q = [](double v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0)); };
    for (const Color& c : px_) {
        out.push_back(q(c.r));
        out.push_back(q(c.g));
        out.push_back(q(c.b));
        out.push_back(q(c.a));
    }
    return out;
}

double& HeightMap::at(int x, int y) {
    return v_[static_cast<std::size_t>(wrapIndex(y, h_) * w_ + wrapIndex(x, w_))];
}

double HeightMap::at(int x, int y) const {
    return v_[static_cast<std::size_t>(wrapIndex(y, h_) * w_ + wrapIndex(x, w_))];
}

void shadeFromHeight(Image& img, const HeightMap& height, double strength) {
    // Light from the upper left and slightly in front.
    const double lx = -0.5, ly = -0.6, lz = 0.62;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            // Central differences through the wrapping accessor: column 0 reads the last column as
            // its left neighbour, so shading matches across the seam.
            const double dx = (height.at(x + 1, y) - height.at(x - 1, y)) * strength;
            const double dy = (height.at(x, y + 1) - height.at(x, y - 1)) * strength;
            const double len = std::sqrt(dx * dx + dy * dy + 1.0);
            // Dot product of the light with the surface normal (-dx, -dy, 1) / len. Dividing by lz
            // below makes flat ground neutral: zero slopes give lit = 0.62, k = 1 and a factor of
            // 1.0. Slopes facing away bottom out at 0.35.
            const double lit = (-dx * lx - dy * ly + lz) / len;
            const double k = std::max(0.0, lit) / lz;
            Color& c = img.at(x, y);
            c = c * (0.35 + 0.65 * k);
        }
    }
}

void drawLine(Image& img, HeightMap* height, double x0, double y0, double x1, double y1, Color c,
              double alpha, double width, double depth) {
    const double minX = std::floor(std::min(x0, x1) - width - 1.0);
    const double maxX = std::ceil(std::max(x0, x1) + width + 1.0);
    const double minY = std::floor(std::min(y0, y1) - width - 1.0);
    const double maxY = std::ceil(std::max(y0, y1) + width + 1.0);
    const double vx = x1 - x0, vy = y1 - y0;
    // The floor keeps a zero-length line from dividing by zero.
    const double len2 = std::max(vx * vx + vy * vy, 1e-9);
    for (int y = static_cast<int>(minY); y <= static_cast<int>(maxY); ++y) {
        for (int x = static_cast<int>(minX); x <= static_cast<int>(maxX); ++x) {
            const double px = x + 0.5 - x0, py = y + 0.5 - y0;
            const double t = std::clamp((px * vx + py * vy) / len2, 0.0, 1.0);
            const double d = std::hypot(px - t * vx, py - t * vy);
            // Scratches thin out towards their ends.
            const double taper = std::sin(3.14159265358979 * std::clamp(t, 0.02, 0.98));
            // The tapered half-width plus 0.5 minus the distance gives a one-pixel soft edge. With
            // width 2 at mid-line, d = 1 yields 0.5 and d = 1.5 yields 0.
            const double cover = clamp01(width * 0.5 * (0.4 + 0.6 * taper) + 0.5 - d);
            if (cover <= 0.0) continue;
            Color& dst = img.at(x, y);
            // mix blends alpha too, so the pixel's own alpha is saved and put back.
            const double a = dst.a;
            dst = mix(dst, c, cover * alpha);
            dst.a = a;
            if (height) height->at(x, y) -= depth * cover;
        }
    }
}

}  // namespace grimhold::tex
