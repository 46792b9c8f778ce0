/*
 * Works out the backdrop's and rings' values from index, time and flags alone, so any frame can be
 * drawn without the one before it; when not animating, time drops out.
 */
#include "SkyFrames.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vintrel::SkyFrames {

Star star(int index, double width, double t, bool animating) {
    const double i = index;
    const double span = std::max(0.0, width - 40);
    const double twinkle = animating ? 0.15 * std::sin(0.8 * t + i) : 0;
    return Star{.x = std::abs(std::sin(91.7 * i)) * span + 20,
                .y = std::abs(std::sin(37.3 * i)) * 190 + 8,
                .diameter = std::abs(std::sin(5.1 * i)) * 1.4 + 1,
                .alpha = std::clamp(std::abs(std::sin(i)) * 0.45 + 0.35 + twinkle, 0.1, 1.0)};
}

double washOpacity(double t, bool animating, bool dark) {
    const double pulse = animating ? 0.8 + 0.2 * (0.5 + 0.5 * std::sin(2 * std::numbers::pi * t / 9)) : 1;
    return pulse * (dark ? 0.3 : 0.36);
}

double ringOpacity(int ring, double t, bool animating) {
    const double pulse =
        animating ? 0.55 + 0.45 * (0.5 + 0.5 * std::sin(2 * std::numbers::pi * t / 5 - 0.7 * ring)) : 0.82;
    // `ring` divides, so it must start at 1: ring 1 peaks at 0.6, ring 3 at 0.2.
    return 0.6 / ring * pulse;
}

double bandAlpha(double y) {
    const double solid = solidFraction * bandHeight;
    // The solid part ends at 0.4 * 360 = 144 points, so y = 252 gives 108 / 216 = 0.5.
    if (!(y > solid)) return 1;
    return std::clamp((bandHeight - y) / (bandHeight - solid), 0.0, 1.0);
}

double fadeProgress(double elapsed, double duration) {
    // A zero or NaN duration counts as finished, which keeps it out of the division below.
    if (!(duration > 0) || !(elapsed < duration)) return 1;
    if (!(elapsed > 0)) return 0;
    const double x = elapsed / duration;
    return x < 0.5 ? 2 * x * x : 1 - std::pow(-2 * x + 2, 2) / 2;
}

}  // namespace vintrel::SkyFrames
