/*
 * Checks the arithmetic behind the welcome backdrop without drawing anything: time goes in, and
 * positions for glows, grid lines and waves come out. Sizes are in points, with y growing
 * downwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "VintrelRemote/Views/WelcomeView/BackdropGeometry.h"

namespace vintrel {
namespace {

// Reduced motion pins the time to 0, so the figures below are the still picture. Otherwise whole
// days drop out, which keeps the number small: three days and 12.5 s give 12.5.
TEST(WelcomeBackdrop, StillFrameIsTimeZero) {
    EXPECT_EQ(backdropTime(812345678.25, true), 0);
    EXPECT_DOUBLE_EQ(backdropTime(86400 * 3 + 12.5, false), 12.5);
    EXPECT_EQ(backdropTime(std::numeric_limits<double>::infinity(), false), 0);

    const GlowCircle glow = auroraGlow(0, 0, 1000, 800);
    EXPECT_DOUBLE_EQ(glow.cx, 500);
    EXPECT_NEAR(glow.cy, -0.03 * 800, 1e-9);
    EXPECT_DOUBLE_EQ(glow.radius, 0.42 * 1000);

    const GridLines still = gridLines(1000, 200, 0);
    const std::vector<double> rows{0, 56, 112, 168};
    EXPECT_EQ(still.ys, rows);
    const auto wave = wavePoints(0, 0, 1000, 800);
    EXPECT_EQ(wave.front(), (BackdropPoint{0, 0.84 * 800}));
}

// Columns are 56 apart and one runs through the middle: 52 + 8 * 56 = 500. After 2 s the rows have
// moved up by 12, so the first lies above the top edge.
TEST(WelcomeBackdrop, GridCentredAndRising) {
    const GridLines lines = gridLines(1000, 100, 2);
    ASSERT_GE(lines.xs.size(), 3u);
    EXPECT_EQ(lines.xs[0], 52);
    EXPECT_EQ(lines.xs[1], 108);
    EXPECT_EQ(lines.xs[2], 164);
    EXPECT_LT(lines.xs.back(), 1000);
    EXPECT_EQ(lines.ys.front(), -12) << "6 points a second upwards";
    EXPECT_TRUE(gridLines(1e12, 100, 0).xs.empty()) << "an absurd size draws nothing";
}

// Points lie 8 apart, so 127 of them reach 126 * 8 = 1008, past the width of 1000. The fill starts
// at the highest crest, 672 - 36 = 636 for the first wave, so no part of the wave is cut off.
TEST(WelcomeBackdrop, WavesRunPastTheTrailingEdgeInLayers) {
    const auto wave = wavePoints(0, 7, 1000, 800);
    ASSERT_EQ(wave.size(), 127u);
    EXPECT_EQ(wave.back().x, 1008);
    for (int i = 0; i < waveCount; ++i) {
        const double amplitude = (0.045 - 0.01 * i) * 800;
        const double baseline = (0.84 - 0.035 * i) * 800;
        for (const auto& point : wavePoints(i, 123.4, 1000, 800)) {
            EXPECT_LE(std::abs(point.y - baseline), amplitude + 1e-9);
        }
    }
    EXPECT_DOUBLE_EQ(waveFillTop(0, 800), (0.84 - 0.045) * 800);
}

}  // namespace
}  // namespace vintrel
