/*
 * Turns a time and a picture size into the positions of glows, grid lines and wave points; nothing
 * is kept between calls. Sizes that are zero, negative, NaN or beyond the limit give empty grids
 * and waves. The band functions repeat the baseline and amplitude factors of the wave points, so
 * those must change together.
 */
#include "BackdropGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vintrel {

namespace {

struct GlowPlace {
    // Centre as fractions of width and height, radius as a fraction of the larger side, and phase
    // speed in radians a second.
    double x, y, r, s;
};
constexpr std::array<GlowPlace, auroraGlowCount> auroraTable{{
    {0.5, -0.08, 0.42, 0.11},
    {0.22, -0.1, 0.4, 0.08},
    {0.78, -0.1, 0.4, 0.09},
    {0.62, 0.12, 0.26, 0.13},
}};

// Sizes come from the window; anything absurd draws nothing rather than
// looping over millions of lines.
constexpr double largestSide = 100000;
bool drawable(double w, double h) { return w > 0 && h > 0 && w <= largestSide && h <= largestSide; }

// fmod keeps the sign of its first argument, so -10 over 56 gives -10 and is raised to 46.
double positiveModulo(double value, double modulus) {
    double rest = std::fmod(value, modulus);
    if (rest < 0) rest += modulus;
    return rest;
}

}  // namespace

double backdropTime(double secondsSince2001, bool reduceMotion) {
    if (reduceMotion || !std::isfinite(secondsSince2001)) return 0;
    return positiveModulo(secondsSince2001, 86400);
}

GlowCircle auroraGlow(int index, double t, double w, double h) {
    const GlowPlace& place = auroraTable[static_cast<std::size_t>(std::clamp(index, 0, auroraGlowCount - 1))];
    const double larger = std::max(w, h);
    const double phase = 1.7 * index + place.s * t;
    return {(place.x + 0.08 * std::sin(phase)) * w, (place.y + 0.05 * std::cos(1.3 * phase)) * h,
            place.r * larger * (1 + 0.08 * std::sin(0.7 * phase))};
}

GridLines gridLines(double w, double h, double t) {
    GridLines lines;
    if (!drawable(w, h)) return lines;
    // At w = 800 the first line is at 8, and the eighth falls on the middle, 400.
    for (double x = positiveModulo(w / 2, gridSpacing); x < w; x += gridSpacing) lines.xs.push_back(x);
    // Starts at or just above the top edge: t = 10 drifts 60, leaving 4, so lines begin at -4,
    // then 52.
    for (double y = -positiveModulo(gridDrift * t, gridSpacing); y < h; y += gridSpacing) lines.ys.push_back(y);
    return lines;
}

std::vector<BackdropPoint> wavePoints(int index, double t, double w, double h) {
    std::vector<BackdropPoint> points;
    if (!drawable(w, h)) return points;
    const double i = index;
    const double amplitude = (0.045 - 0.01 * i) * h;
    const double p = (0.5 + 0.18 * i) * t;
    const double baseline = 0.84 * h - 0.035 * i * h;
    const double endX = w + 8;
    const double span = std::max(1.0, w);
    for (double x = 0; x <= endX; x += 8) {
        const double m = 2 * std::numbers::pi * x / span;
        // The weights add up to 1, which keeps the swing within the amplitude that the band limits
        // assume.
        const double wave = 0.6 * std::sin(2 * m + p + i) + 0.28 * std::sin(5.3 * m - 1.4 * p + 2 * i) +
                            0.12 * std::sin(11 * m + 0.6 * p);
        points.push_back({x, baseline - wave * amplitude});
    }
    return points;
}

double waveFillTop(int index, double h) { return 0.84 * h - (0.045 - 0.01 * index) * h; }

double waveBandTop(double h) {
    double top = h;
    for (int index = 0; index < waveCount; ++index) {
        // A wave swings at most its amplitude above its baseline.
        top = std::min(top, 0.84 * h - 0.035 * index * h - (0.045 - 0.01 * index) * h);
    }
    // For h = 1000 the waves reach 795, 770 and 745, so the last decides.
    return top;
}

double waveLinesBottom(double h) {
    double bottom = 0;
    for (int index = 0; index < waveCount; ++index) {
        // ... and as far below it.
        bottom = std::max(bottom, 0.84 * h - 0.035 * index * h + (0.045 - 0.01 * index) * h);
    }
    return bottom;
}

}  // namespace vintrel
