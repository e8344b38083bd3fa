// Texture recipes for Grimhold's house: floorboards, wallpaper, concrete,
// metal, note paper, blood, ceiling plaster and upholstery fabric. Each is a
// per-pixel function of wrapping noise plus a few stamped features whose
// coordinates wrap, so every texture tiles without seams.
#include "textures.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "dsp.hpp"
#include "tilenoise.hpp"

namespace grimhold::tex {

namespace {
// The repeating patterns below only meet at the tile edge if their periods divide N: 8 planks,
// 32-pixel rivet spacing, 16-pixel ruled lines, and 128 pixels for a pair of wallpaper columns.
// The worked numbers in these comments take N as 256, which is what 64 threads of 4 pixels give.
constexpr int N = kTextureSize;
constexpr double kPi = 3.14159265358979323846;

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }
double smooth(double e0, double e1, double x) { return dsp::smoothstep(e0, e1, x); }
// A Gaussian bump: 1 at centre, about 0.37 one width away and about 0.02 at two widths. Width must
// not be zero.
double bell(double x, double centre, double width) {
    const double d = (x - centre) / width;
    return std::exp(-d * d);
}

// Visits pixels row by row, passing the integer position and the pixel's centre as a fraction of
// the tile. The half-pixel offset keeps u and v strictly between 0 and 1: x = 0 gives 0.5 / 256.
template <class F>
void eachPixel(F&& f) {
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) f(x, y, (x + 0.5) / N, (y + 0.5) / N);
}

// The neutral end of a multiplying tint: mixing from white towards a tint by 0 leaves the colour
// it multiplies unchanged.
const Color kWhite{1.0, 1.0, 1.0, 1.0};

// ------------------------------------------------------------------ wood
Image wood(std::uint32_t seed) {
    Image img(N, N);
    HeightMap hm(N, N);
    // One generator serves the boards first and the scratches later, so an extra draw anywhere
    // shifts every draw after it and changes the picture. The noise fields have their own seeds
    // and are unaffected.
    dsp::Rng rng(seed);
    const TileNoise wear(seed + 1), dirt(seed + 2);
    constexpr int kPlanks = 8;
    // N must be a multiple of kPlanks. Otherwise the division rounds down and y / kPlankH could
    // run past the last plank in the arrays below.
    constexpr int kPlankH = N / kPlanks;
    struct Board {
        double tone, hue, rings;
        bool knot;
        double kx, ky, kr;
    };
    // Each row of the floor holds two boards; their butt joints are staggered.
    std::array<std::array<int, 2>, kPlanks> joints{};
    std::array<std::array<Board, 2>, kPlanks> boards{};
    for (int p = 0; p < kPlanks; ++p) {
        const int j0 = rng.integer(0, N - 1);
        // The second joint lies 100 to 156 pixels after the first, wrapping round the tile, so
        // with N at 256 neither board is shorter than 100 pixels.
        joints[p] = {j0, (j0 + rng.integer(100, 156)) % N};
        for (Board& b : boards[p]) {
            // The braces evaluate left to right, in the order of Board's fields. Knot position and
            // size are drawn even when there is no knot, so each board uses up the same number of
            // draws. A ky of 9 to 23 keeps the knot's centre well inside a 32-pixel plank.
            b = {rng.range(0.8, 1.1), rng.range(-0.04, 0.04), rng.range(3.0, 6.0), rng.chance(0.35),
                 rng.range(0.0, N), rng.range(9.0, 23.0), rng.range(3.0, 5.5)};
        }
    }
    const Color light{0.36, 0.24, 0.15}, dark{0.15, 0.095, 0.06}, gapColor{0.03, 0.02, 0.015};
    eachPixel([&](int x, int y, double u, double v) {
        const int p = y / kPlankH;
        const double ly = (y % kPlankH + 0.5) / kPlankH;
        const int j0 = joints[p][0], j1 = joints[p][1];
        // Board 0 runs rightwards from j0 to j1 and board 1 fills the rest, both measured as
        // wrapped distance from j0. With j0 = 200 and j1 = 64, board 0 is 120 long: x = 10 is 66
        // along and belongs to it, x = 100 is 156 along and belongs to board 1.
        const int b = ((x - j0 + N) % N) < ((j1 - j0 + N) % N) ? 0 : 1;
        const Board& bd = boards[p][b];
        // The seed depends only on plank and board, so all pixels of a board read one field, while
        // the grain breaks at joints and gaps as it does between separate pieces of timber.
        const TileNoise grain(seed + 10 + static_cast<std::uint32_t>(p * 2 + b));
        // Growth rings run along the board, bent by slow noise and by knots.
        double t = ly * bd.rings + grain.fbm(u, v, 2, 16, 4) * 1.3 + 0.3 * grain.fbm(u, v, 8, 64, 3);
        // Only the x distance wraps, because a board may cross the tile's left or right edge; ky
        // is measured from the top of its own plank.
        const double kdx = wrapDelta(u, bd.kx / N) * N;
        const double kdy = y + 0.5 - (p * kPlankH + bd.ky);
        // Dividing x by 2.5 stretches the knot along the grain into an oval.
        const double kd = std::hypot(kdx / 2.5, kdy);
        // Raises the ring count by up to 2.5 at the knot's centre, so ring lines close around it
        // instead of passing straight through.
        if (bd.knot) t += 2.5 * std::exp(-(kd * kd) / (bd.kr * bd.kr * 4.0));
        const double ring = t - std::floor(t);
        // A dark band late in each ring: it builds from 0.72 to 0.93, then drops back to zero by
        // 1. The wrap from 1 to 0 therefore leaves no hard step, and the sine used in the colour
        // below is zero there too.
        const double late = smooth(0.72, 0.93, ring) * (1.0 - smooth(0.93, 1.0, ring));
        const double fiber = grain.fbm(u, v, 6, 192, 2) + 0.5 * grain.fbm(u, v, 12, 96, 2);
        Color c = mix(dark, light, clamp01(0.5 + 0.3 * fiber - 0.25 * late + 0.1 * std::sin(ring * 2.0 * kPi))) * bd.tone;
        // Red and blue move in opposite directions, so a positive hue warms the board and a
        // negative one cools it without much change in brightness.
        c.r *= 1.0 + bd.hue;
        c.b *= 1.0 - bd.hue;
        if (bd.knot) c = mix(c, dark * 0.6, smooth(bd.kr * 0.6, bd.kr * 0.2, kd));
        double h = -0.35 * late + 0.25 * fiber;

        // Gaps between boards collect black dirt; edges are worn round.
        const double edgeY = std::min(ly, 1.0 - ly) * kPlankH;
        const double edgeX = std::min(std::abs(wrapDelta(u, j0 / double(N))),
                                      std::abs(wrapDelta(u, j1 / double(N)))) * N;
        // Distance in pixels to the nearest plank edge or butt joint, so both kinds of gap get the
        // same profile.
        const double edge = std::min(edgeY, edgeX);
        const double gap = 1.0 - smooth(0.6, 1.6, edge);
        const double bevel = 1.0 - smooth(1.6, 4.0, edge);
        // The bevel is also 1 inside the gap, so the darkening has to come first and the gap
        // colour then covers it. Heights do add up: the bottom of a gap lies 2.4 below the board.
        c = mix(c * (1.0 - 0.25 * bevel), gapColor, gap);
        h -= 2.0 * gap + 0.4 * bevel;

        const double w = wear.fbm(u, v, 4, 4, 4);
        // Worn patches turn lighter and greyer, by at most 35 percent, so the grain still shows
        // through.
        c = mix(c, desaturate(c * 1.3, 0.4), smooth(0.1, 0.6, w) * 0.35);
        c = c * (0.82 + 0.18 * (0.5 + 0.5 * dirt.fbm(u, v, 8, 8, 3)));
        img.at(x, y) = desaturate(c, 0.2);
        hm.at(x, y) = h;
    });
    // Scratches from furniture dragged along the grain.
    for (int k = 0; k < 60; ++k) {
        const double x0 = rng.range(0.0, N), y0 = rng.range(0.0, N);
        // Planks run along x, so the small angle keeps scratches nearly parallel to them: a
        // 60-pixel one drifts about 9 pixels sideways at most.
        const double a = rng.range(-0.15, 0.15), len = rng.range(8.0, 60.0);
        drawLine(img, &hm, x0, y0, x0 + std::cos(a) * len, y0 + std::sin(a) * len, {0.40, 0.31, 0.23, 1.0},
                 rng.range(0.15, 0.3), 0.8, 0.3);
    }
    // Shading comes last because it needs the finished height map, including what the scratches
    // did to it.
    shadeFromHeight(img, hm, 1.2);
    return img;
}

// ------------------------------------------------------------------ wallpaper
Image wallpaper(std::uint32_t seed) {
    Image img(N, N);
    HeightMap hm(N, N);
    dsp::Rng rng(seed);
    const TileNoise print(seed + 1), grainN(seed + 2), sun(seed + 3), stain(seed + 4), mold(seed + 5),
        dirt(seed + 6);
    // Columns alternate between two offsets, so the tile needs an even number of them. At 256
    // pixels there are four, and the last meets the first correctly.
    const double cell = 64.0;
    const Color paperC{0.43, 0.44, 0.34}, ink{0.29, 0.21, 0.19}, fillC{0.47, 0.45, 0.33};
    eachPixel([&](int x, int y, double u, double v) {
        // Half-drop repeat: every other column of medallions sits half a cell lower.
        const int col = static_cast<int>(std::floor((x + 0.5) / cell));
        const double shift = (col % 2) * 0.5;
        const double lx = std::fmod(x + 0.5, cell) / cell - 0.5;
        // Both local coordinates run from -0.5 to 0.5 with the medallion at zero. On the top pixel
        // row an unshifted column gives about -0.49, the cell's edge, while a shifted one gives
        // about 0.01, the middle of a medallion.
        double ly = std::fmod((y + 0.5) / cell + shift, 1.0) - 0.5;
        const double r = std::hypot(lx, ly), th = std::atan2(ly, lx);
        // The outline's radius swings between about 0.15 and 0.26 of a cell, four times per turn,
        // which makes four petals pointing along the axes.
        const double r0 = 0.26 * (0.78 + 0.22 * std::cos(4.0 * th));
        const double lobe = 1.0 - smooth(0.012, 0.03, std::abs(r - r0));
        const double ring = 1.0 - smooth(0.01, 0.025, std::abs(r - 0.1));
        const double dot = 1.0 - smooth(0.035, 0.05, r);
        // The set where |lx| + |ly| is 0.5 is a diamond through the midpoints of the cell's sides.
        const double trellis = 1.0 - smooth(0.01, 0.025, std::abs(std::abs(lx) + std::abs(ly) - 0.5));
        // Taking the maximum instead of a sum keeps the ink from going darker where lines cross.
        const double motif = std::max({lobe, ring, dot, trellis * 0.6});
        const double fill = r < r0 ? 0.25 : 0.0;
        // A thin stripe every 32 pixels. Its centre falls between two pixels, for example x = 15
        // and 16, which are both 0.5 away and get equal weight.
        const double pin = 1.0 - smooth(0.3, 0.9, std::abs(std::fmod(x + 0.5, 32.0) - 16.0));

        // Printing was never even and the years have rubbed it thinner.
        const double fade = std::clamp(0.55 + 0.5 * print.fbm(u, v, 6, 6, 4), 0.2, 1.0);
        Color c = mix(paperC, fillC, fill * fade);
        c = mix(c, ink, motif * fade * 0.85);
        c = c * (1.0 - 0.08 * pin * fade);
        c = c * (0.95 + 0.05 * grainN.fbm(u, v, 64, 64, 2));
        c = mix(c, desaturate(c * 1.12, 0.5), smooth(-0.1, 0.5, sun.fbm(u, v, 2, 2, 3)) * 0.4);

        // Water stains with brown tide marks.
        const double s = stain.fbm(u, v, 3, 3, 5);
        const double inside = smooth(0.2, 0.3, s);
        // The tide mark follows the contour at 0.22 of the same field whose stain begins at 0.2,
        // so the brown line always hugs the stain's rim. Changing one threshold means moving the
        // other.
        const double tide = bell(s, 0.22, 0.02);
        // Multiplying by a tint, instead of mixing towards it, leaves the printed pattern visible
        // through the stain.
        c = c * mix(kWhite, {0.95, 0.86, 0.66, 1.0}, inside * 0.8);
        c = mix(c, {0.30, 0.22, 0.12, 1.0}, tide * 0.55);
        const TileNoise::Cell m = mold.cellular(u, v, 40);
        // Only cells whose id divides by 7 carry a spot. The next line also scales it by s, so
        // mould grows where the paper is stained and stays away where s is zero or less.
        const double spot = (m.id % 7 == 0) ? 1.0 - smooth(0.08, 0.2, m.f1) : 0.0;
        c = mix(c, {0.12, 0.13, 0.10, 1.0}, spot * 0.6 * smooth(0.0, 0.4, s));
        c = c * (0.8 + 0.2 * (0.5 + 0.5 * dirt.fbm(u, v, 5, 5, 4)));

        // The seam between two strips of paper.
        double h = motif * 0.3;
        // A dark, sunken column beside a slightly lighter one reads as a lapped edge. It appears
        // once per tile, on the left only, since the neighbouring tile supplies the other side.
        if (x == 0) {
            c = c * 0.72;
            h -= 1.0;
        } else if (x == 1) {
            c = c * 1.05;
        }
        img.at(x, y) = desaturate(c, 0.15);
        hm.at(x, y) = h;
    });
    // Runs of dirty water down the wall.
    for (int k = 0; k < 6; ++k) {
        const double x0 = rng.range(0.0, N), y0 = rng.range(0.0, N), len = rng.range(30.0, 90.0);
        // The null height map makes these runs colour only; they leave no relief for the shading
        // to pick up.
        drawLine(img, nullptr, x0, y0, x0 + rng.range(-1.5, 1.5), y0 + len, {0.32, 0.25, 0.15, 1.0}, 0.18,
                 rng.range(1.5, 2.5));
    }
    shadeFromHeight(img, hm, 0.8);
    return img;
}

// ------------------------------------------------------------------ concrete
Image concrete(std::uint32_t seed) {
    Image img(N, N);
    HeightMap hm(N, N);
    const TileNoise base(seed + 1), stones(seed + 2), pits(seed + 3), damp(seed + 4), cracks(seed + 5),
        crackMask(seed + 6);
    eachPixel([&](int x, int y, double u, double v) {
        // The same value drives brightness and relief, so raised areas are also paler.
        double h = 0.5 * base.fbm(u, v, 6, 6, 6) + 0.25 * base.fbm(u, v, 32, 32, 3);
        Color c = Color{0.40, 0.40, 0.38, 1.0} * (0.85 + 0.22 * h);
        // Aggregate showing through the surface.
        const TileNoise::Cell a = stones.cellular(u, v, 48);
        const double stone = 1.0 - smooth(0.22, 0.32, a.f1);
        // The low byte of the cell id gives each stone one fixed tone. After the 45 percent mix,
        // brightness ranges from about 0.91 to 1.11 of the surrounding cement.
        const double tone = (a.id & 255u) / 255.0;
        c = mix(c, c * (0.8 + 0.45 * tone), stone * 0.45);
        h += stone * 0.2;
        // Air pockets left by the pour.
        const TileNoise::Cell p = pits.cellular(u, v, 20);
        // About one cell in five holds a pocket. Leaving the other cells empty breaks up the
        // regular spacing of the grid.
        if ((p.id >> 8) % 5 == 0) {
            const double pit = 1.0 - smooth(0.05, 0.12, p.f1);
            c = c * (1.0 - 0.55 * pit);
            h -= pit * 1.2;
        }
        // Damp patches, faintly green.
        const double s = smooth(0.0, 0.45, damp.fbm(u, v, 2, 2, 5));
        c = c * (1.0 - 0.22 * s) * mix(kWhite, {0.94, 1.0, 0.93, 1.0}, s);
        // Hairline cracks along the zero crossings of a noise field.
        const double cn = cracks.fbm(u, v, 3, 3, 3);
        // The noise crosses zero along long winding lines, and the narrow threshold turns those
        // into cracks. The mask then keeps only stretches of them, so cracks start and stop
        // instead of netting the whole tile.
        const double crack = (1.0 - smooth(0.0, 0.012, std::abs(cn))) * smooth(0.25, 0.5, crackMask.fbm(u, v, 2, 2, 3));
        c = c * (1.0 - 0.35 * crack);
        h -= crack * 0.8;
        // Per-pixel grit goes into the colour alone; in the height map it would be amplified by
        // the shading.
        c = c * (0.97 + 0.06 * base.hash01(x, y, 9));
        img.at(x, y) = desaturate(c, 0.1);
        hm.at(x, y) = h;
    });
    shadeFromHeight(img, hm, 1.5);
    return img;
}

// ------------------------------------------------------------------ metal
Image metal(std::uint32_t seed) {
    Image img(N, N);
    HeightMap hm(N, N);
    dsp::Rng rng(seed);
    const TileNoise brush(seed + 1), broad(seed + 2), rust(seed + 3), rustTone(seed + 4), grime(seed + 5);
    eachPixel([&](int x, int y, double u, double v) {
        // Two periods across against 96 down stretches the noise into fine horizontal brush lines.
        const double brushed = brush.fbm(u, v, 2, 96, 3);
        Color c = Color{0.36, 0.38, 0.40, 1.0} * (0.9 + 0.06 * brushed + 0.08 * broad.fbm(u, v, 3, 3, 4));
        double h = 0.15 * brushed;
        // A plate seam along the tile edge with a row of rivets either side.
        const double seamD = std::min(y + 0.5, N - (y + 0.5));
        const double seam = 1.0 - smooth(0.5, 1.5, seamD);
        c = mix(c, {0.08, 0.08, 0.08, 1.0}, seam * 0.8);
        h -= seam * 1.5;
        double rivetNear = 0.0;
        for (double ry : {9.0, N - 9.0}) {
            // Signed distance to the nearest multiple of 32. At x = 31 it is -0.5, so the rivet
            // centred on x = 32 is drawn from both sides, and the one at x = 0 continues across
            // the tile edge.
            const double dx = std::fmod(x + 0.5 + 16.0, 32.0) - 16.0;
            const double d = std::hypot(dx, y + 0.5 - ry);
            // A spherical cap of radius 4 flattened to half height, peaking at 2. The test also
            // keeps the square root's argument positive.
            if (d < 4.0) h += std::sqrt(16.0 - d * d) * 0.5;
            c = c * (1.0 - 0.5 * bell(d, 4.6, 0.9));
            // The maximum keeps the closer row's value, as the loop visits both rows for each
            // pixel.
            rivetNear = std::max(rivetNear, std::exp(-d * d / 30.0));
        }
        // Rust blooms, worst around the rivets where water sits.
        const double r = rust.fbm(u, v, 4, 4, 6) + 0.25 * rust.fbm(u, v, 32, 32, 2) + 0.25 * rivetNear;
        const double rm = smooth(0.25, 0.5, r);
        const double rt = rustTone.fbm(u, v, 24, 24, 3);
        const Color rustC = mix({0.28, 0.14, 0.07, 1.0}, {0.44, 0.25, 0.12, 1.0}, 0.5 + 0.5 * rt);
        c = mix(c, rustC, rm);
        h += rm * 0.3 * rt;
        c = c * (0.8 + 0.2 * (0.5 + 0.5 * grime.fbm(u, v, 5, 5, 4)));
        img.at(x, y) = desaturate(c, 0.1);
        hm.at(x, y) = h;
    });
    for (int k = 0; k < 160; ++k) {
        const double x0 = rng.range(0.0, N), y0 = rng.range(0.0, N);
        // Four in five scratches follow the brushing. The rest take any direction; half a turn is
        // enough because a line looks the same from either end.
        const double a = rng.chance(0.8) ? rng.range(-0.25, 0.25) : rng.range(0.0, kPi);
        const double len = rng.range(10.0, 90.0);
        drawLine(img, &hm, x0, y0, x0 + std::cos(a) * len, y0 + std::sin(a) * len, {0.58, 0.59, 0.60, 1.0},
                 rng.range(0.2, 0.45), rng.range(0.7, 1.2), 0.2);
    }
    shadeFromHeight(img, hm, 1.3);
    return img;
}

// ------------------------------------------------------------------ paper
Image paper(std::uint32_t seed) {
    Image img(N, N);
    HeightMap hm(N, N);
    const TileNoise age(seed + 1), fibers(seed + 2), inkN(seed + 3), fox(seed + 4), ringN(seed + 5),
        creases(seed + 6);
    eachPixel([&](int x, int y, double u, double v) {
        Color c{0.80, 0.77, 0.68, 1.0};
        c = mix(c, {0.72, 0.66, 0.50, 1.0}, smooth(-0.2, 0.6, age.fbm(u, v, 3, 3, 4)) * 0.6);
        const double f = fibers.fbm(u, v, 48, 48, 3);
        c = c * (0.97 + 0.035 * f);
        // Faint ruled lines and a margin, the ink uneven.
        const double line = 1.0 - smooth(0.35, 1.1, std::abs(std::fmod(y + 0.5, 16.0) - 12.0));
        // Varies quickly across the page and slowly down it, so a ruled line breaks up along its
        // length.
        const double ink = 0.6 + 0.4 * inkN.fbm(u, v, 16, 2, 2);
        c = mix(c, {0.42, 0.50, 0.62, 1.0}, line * 0.55 * ink);
        const double margin = 1.0 - smooth(0.4, 1.2, std::abs(x + 0.5 - 38.0));
        c = mix(c, {0.66, 0.36, 0.36, 1.0}, margin * 0.3 * ink);
        // Foxing: small brown age spots.
        const TileNoise::Cell fc = fox.cellular(u, v, 10);
        // Testing the two lowest id bits gives roughly one cell in four a spot.
        if ((fc.id & 3u) == 0) {
            const double spot = 1.0 - smooth(0.04, 0.14 + 0.05 * fox.fbm(u, v, 16, 16, 2), fc.f1);
            c = mix(c, {0.55, 0.42, 0.28, 1.0}, spot * 0.45);
        }
        // A ring left by a wet cup.
        const double d = std::hypot(wrapDelta(u, 0.68), wrapDelta(v, 0.32));
        const double wobble = ringN.fbm(u, v, 8, 8, 2);
        const double ringW = 0.008 + 0.004 * (0.5 + 0.5 * wobble);
        const double ring = bell(d, 0.17 + 0.01 * wobble, ringW);
        // Besides the rim, everything within the circle gets a faint even tint of 6 percent.
        c = mix(c, {0.58, 0.45, 0.30, 1.0}, ring * 0.35 + (d < 0.17 ? 0.06 : 0.0));
        img.at(x, y) = c * 0.92;
        // Only creases and fibres have height. Ink, spots and the cup ring are left out so that
        // they lie flat on the sheet.
        hm.at(x, y) = creases.ridged(u, v, 2, 3) * 1.2 + f * 0.05;
    });
    shadeFromHeight(img, hm, 1.0);
    return img;
}

// ------------------------------------------------------------------ blood
Image blood(std::uint32_t seed) {
    Image img(N, N);
    dsp::Rng rng(seed);
    const TileNoise edge(seed + 1), mottle(seed + 2);
    // Shapes are gathered here first and coloured in one pass at the end, so overlapping drops
    // merge instead of painting over each other. cover holds opacity from 0 to 1; thick is an
    // open-ended sum.
    std::vector<double> cover(static_cast<std::size_t>(N * N), 0.0), thick(cover.size(), 0.0);
    auto idx = [](int x, int y) {
        // C++ keeps the sign of a negative remainder, hence the second step: x = -3 gives -3, then
        // 253. This lets the helpers below draw past any edge.
        return static_cast<std::size_t>(((y % N + N) % N) * N + ((x % N + N) % N));
    };
    auto add = [&](int x, int y, double cov, double th) {
        if (cov <= 0.0) return;
        const std::size_t i = idx(x, y);
        // Combines coverage like stacked transparent layers: 0.5 and 0.5 give 0.75. The result
        // never exceeds 1 and does not depend on drawing order.
        cover[i] = cover[i] + cov - cover[i] * cov;
        thick[i] += th * cov;
    };
    // A drop or pool; ragged ones get a noisy rim.
    auto disc = [&](double cx, double cy, double r, bool ragged) {
        // Extra room for the ragged rim, which can bulge beyond r. For r = 20 the pad is 11, while
        // a noise value of 1 puts the rim at 29.
        const int pad = static_cast<int>(r * 0.4) + 3;
        for (int y = static_cast<int>(cy - r) - pad; y <= static_cast<int>(cy + r) + pad; ++y) {
            for (int x = static_cast<int>(cx - r) - pad; x <= static_cast<int>(cx + r) + pad; ++x) {
                // Noise is read at the wrapped position but distance is measured from the
                // unwrapped one. The disc can therefore cross the tile edge while its ragged
                // outline stays continuous there.
                const double u = ((x % N + N) % N + 0.5) / N, v = ((y % N + N) % N + 0.5) / N;
                const double rr = ragged ? r * (1.0 + 0.45 * edge.fbm(u, v, 12, 12, 4)) : r;
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                // Coverage falls from 1 to 0 over one pixel around the rim, which smooths the
                // edge. Depth is greatest at the centre, and the floor of 0.5 avoids dividing by a
                // vanishing radius.
                add(x, y, clamp01(rr - d + 0.5), 1.0 - clamp01(d / std::max(rr, 0.5)));
            }
        }
    };
    // A streak thinning from w0 to w1: flung spatter and drips.
    auto streak = [&](double x0, double y0, double x1, double y1, double w0, double w1) {
        const double pad = std::max(w0, w1) + 2.0;
        // The lower limit on the squared length keeps the projection below from dividing by zero
        // when both ends coincide.
        const double vx = x1 - x0, vy = y1 - y0, len2 = std::max(vx * vx + vy * vy, 1e-6);
        for (int y = static_cast<int>(std::min(y0, y1) - pad); y <= static_cast<int>(std::max(y0, y1) + pad); ++y) {
            for (int x = static_cast<int>(std::min(x0, x1) - pad); x <= static_cast<int>(std::max(x0, x1) + pad); ++x) {
                const double px = x + 0.5 - x0, py = y + 0.5 - y0;
                // The position along the streak of the point nearest this pixel. Clamping it to
                // the ends gives the streak rounded caps.
                const double t = std::clamp((px * vx + py * vy) / len2, 0.0, 1.0);
                const double d = std::hypot(px - t * vx, py - t * vy);
                const double w = w0 + (w1 - w0) * t;
                // w is a full width, so half of it is compared with the distance. Depth fades to
                // zero towards the far end, leaving the tip in the fresher colour.
                add(x, y, clamp01(w * 0.5 - d + 0.5), 0.5 * (1.0 - t));
            }
        }
    };
    // Three separate splashes, each made of a pool, rays, scattered drops, drips and a fine mist,
    // all sized from the pool radius R apart from the drips and the smallest dots.
    for (int s = 0; s < 3; ++s) {
        const double cx = rng.range(0.0, N), cy = rng.range(0.0, N), R = rng.range(16.0, 30.0);
        disc(cx, cy, R, true);
        const int rays = rng.integer(6, 13);
        for (int k = 0; k < rays; ++k) {
            const double a = rng.range(0.0, 2.0 * kPi), len = R * rng.range(1.05, 2.2);
            const double dx = std::cos(a), dy = std::sin(a);
            // Rays begin at 0.7 R, inside the pool, so its uneven rim does not leave a gap between
            // them.
            streak(cx + dx * R * 0.7, cy + dy * R * 0.7, cx + dx * len, cy + dy * len, R * rng.range(0.12, 0.3), 1.0);
            const double tip = len + rng.range(2.0, 6.0);
            disc(cx + dx * tip, cy + dy * tip, rng.range(1.5, 3.5), false);
        }
        for (int k = 0; k < 30; ++k) {
            const double a = rng.range(0.0, 2.0 * kPi), dist = R * rng.range(1.3, 4.0);
            // Drops shrink with distance: the factor is about 1.28 at 1.3 R and 0.6 at 4 R. The
            // floor of 0.6 applied below keeps the smallest from disappearing between pixels.
            const double r = rng.range(0.8, 3.5) * (1.6 - dist / (4.0 * R));
            disc(cx + std::cos(a) * dist, cy + std::sin(a) * dist, std::max(r, 0.6), false);
        }
        // Drips running down from the pool.
        const int drips = rng.integer(1, 2);
        for (int k = 0; k < drips; ++k) {
            const double x0 = cx + rng.range(-0.5, 0.5) * R, y0 = cy + 0.6 * R, len = rng.range(30.0, 90.0);
            const double x1 = x0 + rng.range(-2.0, 2.0);
            streak(x0, y0, x1, y0 + len, 4.0, 2.5);
            // A round bead where the drip stopped, slightly wider than the 2.5-pixel end of the
            // streak.
            disc(x1, y0 + len, 3.0, false);
        }
        for (int k = 0; k < 80; ++k) {
            const double a = rng.range(0.0, 2.0 * kPi), dist = R * rng.range(1.0, 5.0);
            disc(cx + std::cos(a) * dist, cy + std::sin(a) * dist, rng.range(0.5, 1.2), false);
        }
    }
    const Color fresh{0.42, 0.035, 0.03, 1.0}, clotted{0.20, 0.01, 0.01, 1.0};
    eachPixel([&](int x, int y, double u, double v) {
        const std::size_t i = idx(x, y);
        const double m = mottle.fbm(u, v, 12, 12, 3);
        // Depth is clamped here, not while it accumulates: a total of 1.25 or more gives the fully
        // clotted colour.
        Color c = mix(fresh, clotted, clamp01(thick[i] * 0.8));
        c = desaturate(c * (0.85 + 0.25 * m), 0.1);
        // Fully clear pixels keep the blood colour so filtering never halos dark.
        c.a = clamp01(cover[i] * 0.93 * (0.85 + 0.15 * m));
        img.at(x, y) = c;
    });
    return img;
}

// ------------------------------------------------------------------ ceiling
Image ceiling(std::uint32_t seed) {
    Image img(N, N);
    HeightMap hm(N, N);
    const TileNoise broad(seed + 1), stipple(seed + 2), fine(seed + 3), stain(seed + 4), mold(seed + 5),
        speck(seed + 6), cracks(seed + 7), crackMask(seed + 8);
    eachPixel([&](int x, int y, double u, double v) {
        Color c = Color{0.60, 0.58, 0.54, 1.0} * (0.92 + 0.08 * broad.fbm(u, v, 4, 4, 4));
        const TileNoise::Cell s = stipple.cellular(u, v, 56);
        // Each cell rises to a bump at its feature point, where f1 is zero, and flattens out by
        // 0.6.
        const double bump = 1.0 - smooth(0.0, 0.6, s.f1);
        double h = 0.6 * bump + 0.3 * fine.fbm(u, v, 64, 64, 2) + 0.3 * broad.fbm(u, v, 16, 16, 3);
        // Leaks from the floor above: rings within rings.
        const double st = stain.fbm(u, v, 2, 2, 5);
        const double inside = smooth(0.18, 0.28, st);
        // Both rings are contours of one field, so the ring at 0.3 always lies within the one at
        // 0.2 and cannot cross it.
        const double tide = bell(st, 0.2, 0.018) + 0.6 * bell(st, 0.3, 0.015);
        c = c * mix(kWhite, {0.93, 0.84, 0.64, 1.0}, inside * 0.9);
        c = mix(c, {0.40, 0.31, 0.18, 1.0}, clamp01(tide) * 0.45);
        // Soot and mould speckling in patches.
        const double sp = smooth(0.3, 0.6, speck.fbm(u, v, 48, 48, 2)) * smooth(0.1, 0.5, mold.fbm(u, v, 3, 3, 4));
        c = mix(c, {0.16, 0.17, 0.14, 1.0}, sp * 0.6);
        const double cn = cracks.fbm(u, v, 2, 2, 3);
        const double crack = (1.0 - smooth(0.0, 0.01, std::abs(cn))) * smooth(0.15, 0.4, crackMask.fbm(u, v, 3, 3, 2));
        c = c * (1.0 - 0.3 * crack);
        h -= 0.6 * crack;
        img.at(x, y) = desaturate(c, 0.12);
        hm.at(x, y) = h;
    });
    shadeFromHeight(img, hm, 2.0);
    return img;
}

// ------------------------------------------------------------------ fabric
Image fabric(std::uint32_t seed) {
    Image img(N, N);
    HeightMap hm(N, N);
    const TileNoise threads(seed + 1), fuzz(seed + 2), wear(seed + 3), stains(seed + 4), dirt(seed + 5);
    // The twill repeats every 4 threads and the stripe every 16, so the thread count per tile must
    // be a multiple of 16.
    constexpr int kThread = 4;  // pixels per thread; 64 threads per tile
    const Color warpC{0.33, 0.15, 0.14, 1.0}, weftC{0.26, 0.12, 0.12, 1.0}, bandC{0.32, 0.26, 0.16, 1.0};
    eachPixel([&](int x, int y, double u, double v) {
        const int tx = x / kThread, ty = y / kThread;
        const double fx = (x % kThread + 0.5) / kThread, fy = (y % kThread + 0.5) / kThread;
        // 2/2 twill: each thread floats over two and under two, stepping one
        // thread per row, which gives upholstery its faint diagonal rib.
        const bool warpTop = ((tx + ty) & 3) < 2;
        // The first sine rounds the thread across its width. The second lowers it to as little as
        // 0.55 towards the ends of the crossing, where it dips under its neighbour.
        const double h = warpTop ? std::sin(kPi * fx) * (0.55 + 0.45 * std::sin(kPi * fy))
                                 : std::sin(kPi * fy) * (0.55 + 0.45 * std::sin(kPi * fx));
        // Hashing just the thread's own index gives it one shade along its entire length, even
        // where it passes underneath and returns.
        const double var = warpTop ? threads.hash01(tx, 0, 5) : threads.hash01(0, ty, 6);
        const Color weft = (ty % 16 < 2) ? bandC : weftC;  // a faded woven stripe
        Color c = (warpTop ? warpC : weft) * (0.88 + 0.24 * var);
        // The weave is already painted in as light and dark here, on top of the mild 0.3 shading
        // at the end.
        c = c * (0.72 + 0.28 * h);
        c = c * (0.9 + 0.14 * fuzz.fbm(u, v, 32, 32, 3));
        const double worn = smooth(0.2, 0.55, wear.fbm(u, v, 3, 3, 4));
        c = mix(c, desaturate(c * 1.35, 0.5), worn * 0.5);
        c = c * (1.0 - 0.35 * smooth(0.3, 0.45, stains.fbm(u, v, 4, 4, 5)));
        c = c * (0.85 + 0.15 * (0.5 + 0.5 * dirt.fbm(u, v, 2, 2, 3)));
        img.at(x, y) = desaturate(c, 0.15);
        hm.at(x, y) = h;
    });
    shadeFromHeight(img, hm, 0.3);
    return img;
}
// ------------------------------------------------------------------ reticles
// The two crosshair pictures, drawn at their own small size in the screen's centre:
// a soft dot for looking around, and a ring with four ticks over something usable.
constexpr int kReticle = 32;

// Full strength on the circle itself, falling in a straight line to zero halfWidth away on both
// sides.
double ringCoverage(double d, double radius, double halfWidth) {
    return clamp01(1.0 - std::abs(d - radius) / halfWidth);
}

// The seed is unnamed because nothing here is random; the parameter is there to fit the recipe
// signature.
Image crosshair(std::uint32_t) {
    Image img(kReticle, kReticle);
    for (int y = 0; y < kReticle; ++y)
        for (int x = 0; x < kReticle; ++x) {
            const double dx = x + 0.5 - kReticle / 2.0, dy = y + 0.5 - kReticle / 2.0;
            const double d = std::sqrt(dx * dx + dy * dy);
            // Solid out to 1.6 pixels and gone at 2.6. The halo peaks at that same radius, so it
            // softens the dot's rim. The colour is constant and only alpha carries the shape.
            const double dot = clamp01(2.6 - d);
            const double halo = 0.35 * clamp01(1.0 - std::abs(d - 2.6) / 1.2);
            img.at(x, y) = Color{0.86, 0.84, 0.8, std::max(dot, halo)};
        }
    return img;
}

Image crosshairUse(std::uint32_t) {
    Image img(kReticle, kReticle);
    for (int y = 0; y < kReticle; ++y)
        for (int x = 0; x < kReticle; ++x) {
            const double dx = x + 0.5 - kReticle / 2.0, dy = y + 0.5 - kReticle / 2.0;
            const double d = std::sqrt(dx * dx + dy * dy);
            double a = ringCoverage(d, 9.0, 1.3);
            // The centre lies between pixels, so the nearest offsets are 0.5 either way and each
            // tick comes out two pixels wide.
            const bool onAxis = std::abs(dx) < 1.0 || std::abs(dy) < 1.0;
            // The ring ends at 10.3, so starting at 11 leaves a small gap before the tick.
            if (onAxis && d > 11.0 && d < 15.0) a = std::max(a, 0.9);
            a = std::max(a, clamp01(1.8 - d));
            img.at(x, y) = Color{0.95, 0.88, 0.62, a};
        }
    return img;
}

// ------------------------------------------------------------------ eye power, pistol, glass
// The eye button's two pictures (an open eye; the same eye with a play mark for
// the rewarded ad), the pistol's muzzle flash and a glass shard for the pieces.
constexpr int kIcon = 96;

// An almond-shaped eye with iris and pupil, centred in the icon; `a` is its coverage.
Color eyeIcon(double dx, double dy, Color iris) {
    const double lid = 0.62 * (1.0 - dx * dx);           // half-height of the lids at dx
    // Negative between the lids, zero on their edge, positive outside. Beyond the corners the
    // half-height would turn negative, so it is held at zero.
    const double edge = std::abs(dy) - std::max(lid, 0.0);
    const double outline = clamp01(1.0 - std::abs(edge) / 0.045);
    const double inside = clamp01(-edge / 0.03);
    const double r = std::sqrt(dx * dx + dy * dy);
    Color c{0.93, 0.9, 0.86, std::max(outline, inside)};
    // From here each step overwrites the one before: iris, pupil, glint, then the lid line.
    // Checking inside makes the lids cut off the iris. Its colour darkens outwards, from 0.95 at
    // the pupil's edge to 0.74 at its own.
    if (inside > 0 && r < 0.36) c = Color{iris.r * (1.1 - r), iris.g * (1.1 - r), iris.b * (1.1 - r), 1};
    if (inside > 0 && r < 0.15) c = Color{0.02, 0.02, 0.02, 1};
    if (inside > 0 && std::hypot(dx + 0.09, dy + 0.1) < 0.06) c = Color{1, 1, 1, 1}; // the glint
    if (outline > inside) c = Color{0.93, 0.9, 0.86, outline};
    return c;
}

Image eye(std::uint32_t) {
    Image img(kIcon, kIcon);
    for (int y = 0; y < kIcon; ++y)
        for (int x = 0; x < kIcon; ++x) {
            const double dx = (x + 0.5) / kIcon * 2 - 1, dy = (y + 0.5) / kIcon * 2 - 1;
            // Scaling the coordinates by 1.05 shrinks the eye, so its corners sit at about 0.95 of
            // the half-width.
            img.at(x, y) = eyeIcon(dx * 1.05, dy * 1.05, Color{0.75, 0.12, 0.08, 1});
        }
    return img;
}

Image watchEye(std::uint32_t) {
    Image img(kIcon, kIcon);
    for (int y = 0; y < kIcon; ++y)
        for (int x = 0; x < kIcon; ++x) {
            const double dx = (x + 0.5) / kIcon * 2 - 1, dy = (y + 0.5) / kIcon * 2 - 1;
            // The offset moves the eye's centre to -0.125 on both axes, up and to the left, making
            // room for the disc.
            Color c = eyeIcon(dx * 1.2 + 0.15, dy * 1.2 + 0.15, Color{0.35, 0.35, 0.38, 1});
            // Fading comes before the disc is laid on, so the disc keeps its full opacity.
            c.a *= 0.6;
            // A play mark in a disc, bottom right: watch an ad for eyes.
            const double px = dx - 0.5, py = dy - 0.5, pr = std::hypot(px, py);
            const double disc = clamp01((0.42 - pr) / 0.03);
            if (disc > 0) {
                // A triangle pointing right: 0.255 high either side of its axis at px = -0.14,
                // narrowing to nothing at px = 0.2.
                const bool play = px > -0.14 && std::abs(py) < (0.2 - px) * 0.75 && px < 0.2;
                Color mark = play ? Color{0.1, 0.08, 0.06, 1} : Color{0.95, 0.78, 0.3, 1};
                c = Color{mark.r, mark.g, mark.b, std::max(c.a, disc)};
            }
            img.at(x, y) = c;
        }
    return img;
}

Image muzzleFlash(std::uint32_t seed) {
    constexpr int n = 64;
    Image img(n, n);
    std::uint32_t h = seed;
    double spikes[8];
    // Eight spike lengths between 0.55 and 1 from a small integer generator. Unsigned overflow
    // wraps by definition, so a given seed produces the same flash everywhere.
    for (double& sp : spikes) {
        h = h * 1664525u + 1013904223u;
        sp = 0.55 + 0.45 * ((h >> 8) & 0xffff) / 65535.0;
    }
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double dx = (x + 0.5) / n * 2 - 1, dy = (y + 0.5) / n * 2 - 1;
            const double r = std::sqrt(dx * dx + dy * dy);
            // Turns the angle into a position among eight sectors. Adding 8 keeps it between 4 and
            // 12, so the remainder is never negative: pointing right gives 8, sector 0, and
            // pointing left gives 12, sector 4.
            const double ang = std::atan2(dy, dx) / (2 * 3.14159265358979) * 8 + 8;
            const int i0 = int(ang) % 8, i1 = (i0 + 1) % 8;
            const double f = ang - std::floor(ang);
            const double reach = spikes[i0] * (1 - f) + spikes[i1] * f;
            // The power term is 1 in the middle of a sector and nearly 0 at its borders, so points
            // form midway between two entries and the flash narrows to 0.35 of its reach between
            // them. That floor also keeps the divisor above zero.
            const double star = clamp01(1.0 - r / (reach * (0.35 + 0.65 * std::pow(std::cos((f - 0.5) * 3.14159), 8))));
            const double core = clamp01(1.0 - r / 0.3);
            const double a = clamp01(std::max(star, core));
            // The core shifts the colour from orange to near white.
            img.at(x, y) = Color{1.0, 0.75 + 0.25 * core, 0.35 + 0.6 * core, a};
        }
    return img;
}

Image glassShard(std::uint32_t) {
    constexpr int n = 64;
    Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double u = (x + 0.5) / n, v = (y + 0.5) / n;
            // Slanted bands of brightness, a little over two and a half cycles from corner to
            // corner.
            const double streak = 0.5 + 0.5 * std::sin((u * 0.8 + v) * 9.0);
            const double edge = std::min({u, v, 1 - u, 1 - v});
            const double rim = clamp01(1.0 - edge / 0.06);
            // Alpha runs from 0.28 in a dark band to at most 0.86 on the rim, so the shard stays
            // see-through everywhere.
            img.at(x, y) = Color{0.7 + 0.3 * rim, 0.82 + 0.18 * rim, 0.86 + 0.14 * rim, 0.28 + 0.18 * streak + 0.4 * rim};
        }
    return img;
}
}  // namespace

// Built on the first call and kept until the program ends. Each name also feeds the seed in
// render(), so renaming an entry changes the look of a texture that uses its seed.
const std::vector<TextureRecipe>& catalog() {
    static const std::vector<TextureRecipe> table = {
        {"wood", wood},       {"wallpaper", wallpaper}, {"concrete", concrete}, {"metal", metal},
        {"paper", paper},     {"blood", blood},         {"ceiling", ceiling},   {"fabric", fabric},
        {"crosshair", crosshair}, {"crosshair_use", crosshairUse},
        {"eye", eye},             {"watch_eye", watchEye},          {"muzzle_flash", muzzleFlash},
        {"glass", glassShard},
    };
    return table;
}

Image render(const TextureRecipe& recipe) {
    const std::uint64_t s = dsp::seedFromName(recipe.name, 0x7465787475726573ull);
    // Folds the upper half of the 64-bit seed into the lower before narrowing, so all its bits
    // count. Recipes then add small offsets to the result for their separate noise fields.
    return recipe.render(static_cast<std::uint32_t>(s ^ (s >> 32)));
}

}  // namespace grimhold::tex
