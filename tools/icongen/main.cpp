// grimhold_icongen: draws Grimhold's application icon (the house at night, one
// window lit and someone standing in it) at every size the desktop asks for,
// into OUT_DIR/hicolor/NxN/apps/grimhold.png. Each size is drawn afresh, not
// scaled down, and the output is the same on every run.
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;
};

Rgba over(Rgba dst, Rgba src)
{
    // Non-premultiplied "source over".
    double a = src.a + dst.a * (1.0 - src.a);
    if (a <= 0.0) return {};
    auto ch = [&](double s, double d) { return (s * src.a + d * dst.a * (1.0 - src.a)) / a; };
    return {ch(src.r, dst.r), ch(src.g, dst.g), ch(src.b, dst.b), a};
}

Rgba mix(Rgba a, Rgba b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t}; }
Rgba withAlpha(Rgba c, double a) { c.a = a; return c; }

bool inRect(double x, double y, double x0, double y0, double x1, double y1) { return x >= x0 && x < x1 && y >= y0 && y < y1; }

// Inside the rounded square that frames the icon (corner radius r).
bool inRoundedSquare(double x, double y, double m, double r)
{
    if (!inRect(x, y, m, m, 1 - m, 1 - m)) return false;
    double cx = std::clamp(x, m + r, 1 - m - r), cy = std::clamp(y, m + r, 1 - m - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// Left of the edge a->b, for a triangle wound clockwise in image coordinates (y down).
double edge(double ax, double ay, double bx, double by, double x, double y) { return (bx - ax) * (y - ay) - (by - ay) * (x - ax); }

bool inHouse(double x, double y)
{
    const double apexX = 0.5, apexY = 0.30, eaveY = 0.54, left = 0.13, right = 0.87;
    bool roof = edge(left, eaveY, apexX, apexY, x, y) >= 0 && edge(apexX, apexY, right, eaveY, x, y) >= 0 && y <= eaveY;
    bool body = inRect(x, y, 0.21, eaveY - 0.01, 0.79, 0.90);
    bool chimney = inRect(x, y, 0.64, 0.33, 0.71, 0.46);
    return roof || body || chimney;
}

const double kWinX0 = 0.43, kWinY0 = 0.61, kWinX1 = 0.57, kWinY1 = 0.76;

// The figure in the window: a long head on hunched shoulders, against the light.
bool inFigure(double x, double y, double size)
{
    double hx = x - 0.50, hy = y - 0.672;
    bool head = hx * hx / (0.022 * 0.022) + hy * hy / (0.036 * 0.036) <= 1.0;
    double sy = y - 0.775;
    bool shoulders = sy <= 0 && hx * hx / (0.048 * 0.048) + sy * sy / (0.075 * 0.075) <= 1.0;
    return size >= 24 && (head || shoulders);
}

// Its eyes, where the icon is big enough to show them.
bool inEyes(double x, double y, double size)
{
    auto eye = [&](double cx) { return std::hypot(x - cx, y - 0.668) <= 0.0055; };
    return size >= 64 && (eye(0.491) || eye(0.509));
}

// The colour of the icon at one point (x, y in 0..1, y down), for an icon `size` pixels wide.
Rgba sample(double x, double y, double size)
{
    const double margin = size <= 16 ? 0.0 : 0.04;
    if (!inRoundedSquare(x, y, margin, 0.17)) return {};
    const Rgba skyTop{0.13, 0.17, 0.25, 1}, skyLow{0.03, 0.035, 0.05, 1};
    Rgba c = mix(skyTop, skyLow, std::clamp((y - margin) / (1 - 2 * margin), 0.0, 1.0));

    const double mx = 0.70, my = 0.24, mr = 0.115;
    double md = std::hypot(x - mx, y - my);
    c = over(c, withAlpha({0.80, 0.82, 0.78, 1}, 0.35 * std::exp(-std::max(0.0, md - mr) / 0.06)));
    if (md <= mr) c = over(c, {0.88, 0.87, 0.80, 1});

    if (inHouse(x, y)) {
        c = {0.015, 0.015, 0.02, 1};
        if (inRect(x, y, kWinX0, kWinY0, kWinX1, kWinY1)) {
            // Warm lamplight, brightest low in the window where the lamp stands.
            double t = (y - kWinY0) / (kWinY1 - kWinY0);
            c = mix({0.95, 0.55, 0.16, 1}, {1.0, 0.78, 0.36, 1}, t);
            if (inFigure(x, y, size)) c = {0.05, 0.02, 0.02, 1};
            if (inEyes(x, y, size)) c = {0.85, 0.08, 0.04, 1};
        }
    }
    // Light spilling out of the window onto the night around it.
    double dx = std::max({kWinX0 - x, 0.0, x - kWinX1}), dy = std::max({kWinY0 - y, 0.0, y - kWinY1});
    double d = std::hypot(dx, dy);
    if (d > 0) c = over(c, withAlpha({1.0, 0.62, 0.2, 1}, 0.45 * std::exp(-d / 0.035)));
    return c;
}

bool writeIcon(int size, const fs::path& file)
{
    const int ss = 6; // samples per pixel along each axis
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size * size * 4));
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sj = 0; sj < ss; ++sj)
                for (int si = 0; si < ss; ++si) {
                    Rgba c = sample((i + (si + 0.5) / ss) / size, (j + (sj + 0.5) / ss) / size, size);
                    r += c.r * c.a; g += c.g * c.a; b += c.b * c.a; a += c.a;
                }
            std::uint8_t* p = &px[static_cast<std::size_t>((j * size + i) * 4)];
            auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
            p[0] = a > 0 ? byte(r / a) : 0;
            p[1] = a > 0 ? byte(g / a) : 0;
            p[2] = a > 0 ? byte(b / a) : 0;
            p[3] = byte(a / (ss * ss));
        }
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    return stbi_write_png(file.string().c_str(), size, size, 4, px.data(), size * 4) != 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: grimhold_icongen OUT_DIR\n");
        return 2;
    }
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        std::string dim = std::to_string(size) + "x" + std::to_string(size);
        fs::path file = fs::path(argv[1]) / "hicolor" / dim / "apps" / "grimhold.png";
        if (!writeIcon(size, file)) {
            std::fprintf(stderr, "grimhold_icongen: cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    return 0;
}
