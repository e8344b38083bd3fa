// Test-ad artwork: gradients, rings and bands, without text.
#include "adcreatives.hpp"

#include <algorithm>
#include <cmath>

namespace grimhold::tex {

namespace {

// Draws ad pictures pixel by pixel from formulas. adCatalog pairs names with small recipe
// functions, which fix size, palette and motif and call picture; that samples paint or paintBanner
// at every pixel. paint lays background, motif and frame over one another, using coverage values
// in 0..1 as blend weights, so the order of the mix calls decides what lies on top. The recipes
// ignore their integer argument, so it cannot change a picture.
constexpr double kPi = 3.14159265358979323846;

struct Palette {
    Color deep, mid, accent, glow;
};
const Palette kKestro{{0.07, 0.05, 0.04}, {0.28, 0.13, 0.05}, {0.95, 0.55, 0.12}, {1.0, 0.86, 0.45}};
const Palette kOstrel{{0.02, 0.05, 0.09}, {0.04, 0.2, 0.27}, {0.15, 0.78, 0.78}, {0.7, 1.0, 0.95}};

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }
// The ramp is centred on the edge and width wide: with width 0.01, d of -0.005 gives 1, 0 gives
// 0.5 and 0.005 gives 0.
double smoothEdge(double d, double width) { return clamp01(0.5 - d / width); } // 1 inside (d < 0)

enum class Motif { Eye, Waves, Play, Coin, Plain };

// u, v in 0..1 over the picture; aspect = width / height.
Color paint(const Palette& p, Motif motif, double u, double v, double aspect) {
    // Background: a diagonal gradient with a soft vignette.
    double g = clamp01(0.6 * u + 0.4 * (1 - v));
    Color c = mix(p.deep, p.mid, g * g);
    double vx = (u - 0.5) * aspect, vy = v - 0.5;
    // Dividing by aspect squared undoes the stretch in vx, so every shape darkens alike: a corner
    // gets 1 - 0.6 * 0.5 * 2 = 0.4, which scales the colour by 0.73.
    double vignette = clamp01(1.0 - 0.6 * (vx * vx / (aspect * aspect) + vy * vy) * 2.0);
    c = c * (0.55 + 0.45 * vignette);
    // Fine diagonal stripes, the networks' "test" pattern.
    double stripe = 0.5 + 0.5 * std::sin((u * aspect + v) * 60.0);
    c = mix(c, p.mid, 0.08 * stripe);
    // The motif, centred, in units of the picture's height.
    double x = (u - 0.5) * aspect, y = v - 0.5;
    double r = std::sqrt(x * x + y * y);
    switch (motif) {
    case Motif::Eye: {
        // An almond of two arcs, an iris and a pupil.
        double half = 0.42, lid = 0.2;
        // The lid height falls as a parabola from 0.2 at the centre to 0 at x = 0.42 either side;
        // the test below cuts the soft edge off past those corners.
        double edge = std::abs(y) - lid * (1.0 - (x * x) / (half * half));
        double almond = std::abs(x) < half ? smoothEdge(edge, 0.01) : 0.0;
        c = mix(c, p.glow * 0.85, almond * 0.9);
        double iris = smoothEdge(r - 0.15, 0.01) * almond;
        // A whole number of spokes, 24, hides the jump of atan2 from pi to -pi.
        double ring = 0.5 + 0.5 * std::cos(std::atan2(y, x) * 24.0);
        c = mix(c, mix(p.accent, p.mid, 0.25 * ring), iris);
        c = mix(c, p.deep * 0.4, smoothEdge(r - 0.06, 0.008) * almond);
        c = mix(c, p.glow, smoothEdge(std::hypot(x + 0.035, y + 0.035) - 0.018, 0.006) * almond);
        // Rings around it.
        for (int k = 1; k <= 3; ++k) {
            // Radii are 0.37, 0.44 and 0.51, with weights 0.5, 0.25 and 0.17; the last runs off
            // the top and bottom, where y ends at 0.5.
            double d = std::abs(r - (0.3 + 0.07 * k));
            c = mix(c, p.accent, smoothEdge(d - 0.004, 0.004) * (0.5 / k));
        }
        break;
    }
    case Motif::Waves: {
        for (int k = 0; k < 5; ++k) {
            double yk = -0.28 + 0.14 * k + 0.05 * std::sin(x * 7.0 + k * 1.3);
            double d = std::abs(y - yk);
            c = mix(c, k % 2 ? p.accent : p.glow, smoothEdge(d - 0.012, 0.006) * 0.75);
        }
        break;
    }
    case Motif::Play: {
        double ring = std::abs(r - 0.26);
        c = mix(c, p.glow, smoothEdge(ring - 0.012, 0.006));
        // A triangle pointing right.
        double tx = x + 0.04, ty = y;
        // The largest of the side distances is negative only inside all sides. abs(ty) folds the
        // two slanted sides into one, giving a triangle from tx = -0.09 to a tip at 0.18.
        double inside = std::max({-tx - 0.09, tx * 0.5 + std::abs(ty) * 0.866 - 0.09});
        c = mix(c, p.accent, smoothEdge(inside, 0.006));
        for (int k = 0; k < 3; ++k) {
            double yk = 0.36 + 0.035 * k;
            c = mix(c, p.accent * 0.7, smoothEdge(std::abs(y - yk) - 0.004, 0.004) * 0.6);
        }
        break;
    }
    case Motif::Coin: {
        double face = smoothEdge(r - 0.22, 0.008);
        double shade = 0.75 + 0.25 * clamp01(0.5 - (x + y) * 2.0);
        c = mix(c, p.glow * shade, face);
        c = mix(c, p.accent, smoothEdge(std::abs(r - 0.18) - 0.008, 0.005) * face);
        // A star on the face.
        double a = std::atan2(y, x);
        // The outline's radius swings between 0.06 and 0.11 five times a turn, which makes the
        // points.
        double star = 0.06 + 0.05 * (0.5 + 0.5 * std::cos(a * 5.0));
        c = mix(c, p.accent * 0.9, smoothEdge(r - star, 0.006));
        // Rays.
        double rays = 0.5 + 0.5 * std::cos(a * 16.0);
        // Rays are at most 0.2 strong, fade out by r = 0.56, and 1 - face keeps them off the coin.
        c = mix(c, p.glow, clamp01(rays - 0.6) * clamp01(1.0 - r * 1.8) * (1 - face) * 0.5);
        break;
    }
    case Motif::Plain: break;
    }
    // A thin frame.
    double frame = std::min({u * aspect, (1 - u) * aspect, v, 1 - v});
    // u was scaled by aspect, so the frame is equally thick on all four sides.
    c = mix(c, p.accent, smoothEdge(frame - 0.012, 0.004));
    return c;
}

// Banners: the motif small at the left, bands to the right.
Color paintBanner(const Palette& p, Motif motif, double u, double v, double aspect) {
    double x = u * aspect;
    Color c = paint(p, Motif::Plain, u, v, aspect);
    // x is in picture heights, so x < 1 is the square at the left; a 640 by 100 banner runs on to
    // 6.4.
    if (x < 1.0) {
        Color m = paint(p, motif, x, v, 1.0);
        // The weight is 1 up to x = 0.83 and 0 at x = 1, which fades out the square's own
        // right-hand frame and leaves no seam.
        c = mix(c, m, clamp01((1.0 - x) * 6.0));
    }
    double band = std::abs(v - 0.5);
    c = mix(c, p.accent, smoothEdge(band - 0.05, 0.02) * clamp01((x - 1.2) * 2.0) * 0.35);
    return c;
}

Image picture(int w, int h, const Palette& p, Motif motif, bool banner) {
    Image img(w, h);
    double aspect = double(w) / double(h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Sampling at pixel centres keeps u and v strictly between 0 and 1 and the picture
            // symmetrical.
            double u = (x + 0.5) / w, v = (y + 0.5) / h;
            Color c = banner ? paintBanner(p, motif, u, v, aspect) : paint(p, motif, u, v, aspect);
            c.a = 1.0;
            img.at(x, y) = c;
        }
    return img;
}

Image kestroBanner(std::uint32_t) { return picture(640, 100, kKestro, Motif::Eye, true); }
Image kestroMrec(std::uint32_t) { return picture(600, 500, kKestro, Motif::Eye, false); }
Image kestroInterstitial(std::uint32_t) { return picture(1280, 720, kKestro, Motif::Eye, false); }
Image kestroRewarded(std::uint32_t) { return picture(1280, 720, kKestro, Motif::Coin, false); }
Image ostrelBanner(std::uint32_t) { return picture(640, 100, kOstrel, Motif::Waves, true); }
Image ostrelVideo(std::uint32_t) { return picture(1280, 720, kOstrel, Motif::Play, false); }
Image ostrelRewarded(std::uint32_t) { return picture(1280, 720, kOstrel, Motif::Coin, false); }

}  // namespace

const std::vector<TextureRecipe>& adCatalog() {
    static const std::vector<TextureRecipe> table = {
        {"ad_kestro_banner", kestroBanner},   {"ad_kestro_mrec", kestroMrec},
        {"ad_kestro_interstitial", kestroInterstitial}, {"ad_kestro_rewarded", kestroRewarded},
        {"ad_ostrel_banner", ostrelBanner},   {"ad_ostrel_video", ostrelVideo},
        {"ad_ostrel_rewarded", ostrelRewarded},
    };
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    return table;
}

}  // namespace grimhold::tex
