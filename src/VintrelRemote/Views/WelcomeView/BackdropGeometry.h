#pragma once

#include <array>
#include <vector>

namespace vintrel {

// The shapes of the welcome backdrop at a time t (seconds), for a picture
// w by h points. Pure functions, so a still frame (t = 0) can be checked.

struct BackdropPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const BackdropPoint&, const BackdropPoint&) = default;
};

struct GlowCircle {
    double cx = 0;
    double cy = 0;
    double radius = 0;
};

inline constexpr int auroraGlowCount = 4;
inline constexpr double gridSpacing = 56;
// Points a second the horizontal lines of the grid drift upwards.
inline constexpr double gridDrift = 6;
inline constexpr int waveCount = 3;

// The frame time: 0 while motion is reduced, else the clock (seconds since
// 2001) within its day, so the phases stay small numbers.
double backdropTime(double secondsSince2001, bool reduceMotion);

// Glow i (0 to 3) of the aurora: it wanders up to 8 % of the width and 5 % of
// the height and breathes by 8 % of its radius.
GlowCircle auroraGlow(int index, double t, double w, double h);

// The grid: fixed vertical lines centred on the middle, horizontal lines
// drifting up 6 points a second.
struct GridLines {
    std::vector<double> xs;
    std::vector<double> ys;
};
GridLines gridLines(double w, double h, double t);

// Wave line i (0 to 2): one point every 8 points from x = 0 to w + 8.
std::vector<BackdropPoint> wavePoints(int index, double t, double w, double h);
// The top of wave i's fill gradient (base − amplitude).
double waveFillTop(int index, double h);
// The highest any wave line reaches: nothing of the waves lies above it.
double waveBandTop(double h);
// The lowest any wave line reaches (their fills go on to the bottom).
double waveLinesBottom(double h);

}  // namespace vintrel
