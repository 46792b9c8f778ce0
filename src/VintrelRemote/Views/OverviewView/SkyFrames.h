#pragma once

#include <array>

namespace vintrel::SkyFrames {

// The frame values of the overview's backdrop and of the health pill's
// rings, as functions of the frame's time t (seconds since 2001). Nothing is
// stored: every star's place comes from its index.

inline constexpr double bandHeight = 360;
inline constexpr int starCount = 40;
inline constexpr double starFrames = 15;  // per second, at most
// The band shows fully down to this fraction of its height, then fades to
// nothing at its bottom.
inline constexpr double solidFraction = 0.4;
// The sky's gradient stops sit at these heights of the band.
inline constexpr std::array<double, 3> stopLocations{0, 0.48, 1.0};
// The wash's glow: centre as fractions of the band, radius in points.
inline constexpr double washCentreX = 0.96;
inline constexpr double washCentreY = 0.12;
inline constexpr double washRadius = 330;
// Fades that run even while motion is reduced.
inline constexpr double periodFadeSeconds = 2;
inline constexpr double healthFadeSeconds = 1;

struct Star {
    double x = 0;
    double y = 0;
    double diameter = 0;
    double alpha = 0;
};

// Star `index` (0...39) on a canvas `width` points wide.
Star star(int index, double width, double t, bool animating);
// The wash's strength: a pulse between 0.8 and 1 every 9 s, 1 when still,
// times 0.3 in the dark appearance and 0.36 in the light one.
double washOpacity(double t, bool animating, bool dark);
// Ring 1, 2 or 3: 0.6 / ring of a pulse between 0.55 and 1 every 5 s, each
// ring 0.7 rad behind the one inside it; 0.82 of the level when still.
double ringOpacity(int ring, double t, bool animating);
// How much of the band shows at `y` points from its top: fully down to
// `solidFraction` of its height, then fading to nothing at the bottom.
double bandAlpha(double y);
// An ease-in-out progress of a fade `elapsed` seconds into `duration`.
double fadeProgress(double elapsed, double duration);

}  // namespace vintrel::SkyFrames
