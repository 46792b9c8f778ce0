/*
 * Fixes the numbers behind the small drawn controls: level colours, bar and sparkline geometry,
 * status and live dots, spinner, buttons and sheet shades. Most are plain functions from a reading
 * to a colour role, length or opacity, checked at their limits and with missing or NaN input. The
 * animated ones are also checked for rounding to visible steps, so that frames which would look
 * the same give equal values. Tests that go through the shared theme change its appearance and put
 * the earlier one back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "VintrelRemote/Views/Theme/ControlRules.h"
#include "VintrelRemote/Views/Theme/Indicators.h"
#include "VintrelRemote/Views/Theme/Theme.h"

namespace vintrel {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(LevelColour, ThresholdsAreInclusive) {
    // NaN is a reading that passes neither limit, so it gets the ordinary accent, while a missing
    // reading gets the muted tertiary colour.
    const std::pair<std::optional<double>, PaletteRole> cases[] = {
        {std::nullopt, PaletteRole::textTertiary}, {0.69999, PaletteRole::accent}, {0.7, PaletteRole::warning},
        {0.89999, PaletteRole::warning},           {0.9, PaletteRole::critical},   {1.5, PaletteRole::critical},
        {-0.2, PaletteRole::accent},               {nan, PaletteRole::accent},
    };
    for (const auto& [fraction, role] : cases) {
        SCOPED_TRACE(fraction ? std::to_string(*fraction) : "none");
        EXPECT_EQ(levelRole(fraction), role);
    }
}

TEST(PercentLabelColour, MissingIsTertiaryEitherWay) {
    // A missing value is settled before the flag is looked at. The flag decides only whether a
    // present value takes its level's colour.
    EXPECT_EQ(percentLabelRole(std::nullopt, true), PaletteRole::textTertiary);
    EXPECT_EQ(percentLabelRole(std::nullopt, false), PaletteRole::textTertiary);
    EXPECT_EQ(percentLabelRole(0.95, true), PaletteRole::critical);
    EXPECT_EQ(percentLabelRole(0.95, false), std::nullopt) << "the primary label colour";
}

TEST(UsageBar, FillWidthKeepsARoundDotForAnyReading) {
    struct Case {
        std::optional<double> fraction;
        double expected;
    };
    // A bar 200 wide and 6 high.
    const Case cases[] = {{std::nullopt, 0}, {0.0, 6}, {-1, 6}, {nan, 6}, {0.01, 6}, {0.5, 100}, {1.0, 200}, {1.3, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction ? std::to_string(*c.fraction) : "none");
        // The fill is fraction times width, held between the bar's height and its full width. At
        // 0.01 it would be 2 wide, too narrow for round ends, so it is 6. A missing reading draws
        // nothing at all, unlike a reading of zero.
        EXPECT_DOUBLE_EQ(usageBarFillWidth(c.fraction, 6, 200), c.expected);
    }
    EXPECT_DOUBLE_EQ(drawnFraction(1.2), 1.0);
    EXPECT_DOUBLE_EQ(drawnFraction(std::nullopt), 0.0);
}

TEST(Sparkline, PointsSpanTheBoxInsideAOnePointMargin) {
    EXPECT_TRUE(sparklinePoints({}, std::nullopt, 100, 40).empty());
    // One value gives no line to draw, and the area built from that empty result must be empty as
    // well.
    EXPECT_TRUE(sparklinePoints({0.5}, std::nullopt, 100, 40).empty());
    EXPECT_TRUE(sparklineArea(sparklinePoints({0.5}, std::nullopt, 100, 40), 40).empty());

    // Without a given maximum the largest value is the top, so equal values run along y = 1, the
    // upper margin, and not through the middle.
    const auto equal = sparklinePoints({3, 3, 3}, std::nullopt, 100, 40);
    const std::vector<SparkPoint> atTop{{0, 1}, {50, 1}, {100, 1}};
    EXPECT_EQ(equal, atTop);

    // Here the largest value is zero; the points must land on the lower margin at y = 39, not end
    // up as NaN from dividing by zero.
    const auto zeros = sparklinePoints({0, 0}, std::nullopt, 100, 40);
    const std::vector<SparkPoint> atBottom{{0, 39}, {100, 39}};
    EXPECT_EQ(zeros, atBottom);

    // A maximum of 0 becomes a tiny positive top: positives at the top, the rest at the bottom.
    const auto zeroMaximum = sparklinePoints({2, 0, -1}, 0.0, 100, 40);
    const std::vector<SparkPoint> split{{0, 1}, {50, 39}, {100, 39}};
    EXPECT_EQ(zeroMaximum, split);

    // In a box 22 high the margins leave y from 1 to 21. A value of 50 out of 100 is halfway, at
    // 11, and 200 is held at the top. Four values across 30 stand 10 apart.
    const auto scaled = sparklinePoints({0, 50, 100, 200}, 100.0, 30, 22);
    const std::vector<SparkPoint> clamped{{0, 21}, {10, 11}, {20, 1}, {30, 1}};
    EXPECT_EQ(scaled, clamped);

    // The area is the line's four points plus a corner below each end, on the box's bottom edge at
    // 22 rather than on the margin.
    const auto area = sparklineArea(scaled, 22);
    ASSERT_EQ(area.size(), 6u);
    EXPECT_EQ(area.front(), (SparkPoint{0, 22}));
    EXPECT_EQ(area.back(), (SparkPoint{30, 22}));
}

TEST(Sparkline, MoreValuesThanPixelColumnsKeepEachColumnsPeak) {
    // 120 values in 4 pixels: five columns of 24 values, one lone peak.
    std::vector<double> values(120, 0.0);
    // Index 59 falls in the third group, 48 to 71, so the peak shows at x = 2. Averaging the 24
    // values would have flattened it to about 0.04.
    values[59] = 1;
    const auto thinned = sparklinePoints(values, 1.0, 4, 22);
    const std::vector<SparkPoint> peak{{0, 21}, {1, 21}, {2, 1}, {3, 21}, {4, 21}};
    EXPECT_EQ(thinned, peak);
    // As many values as columns are drawn as they are.
    EXPECT_EQ(sparklinePoints({0, 1, 0, 1, 0}, 1.0, 4, 22).size(), 5u);
}

TEST(StatusDot, OnlineNamesItsRoute) {
    struct Case {
        SessionStatus status;
        std::optional<ConnectionRoute> route;
        StatusDotLook expected;
    };
    // A route counts only while online; offline and connecting ignore the one they are given. An
    // offline status with a reason shows that reason in place of the plain word.
    const Case cases[] = {
        {SessionStatus::offline(), std::nullopt, {PaletteRole::textTertiary, false, "Offline"}},
        {SessionStatus::offline("The Mac refused the connection."), ConnectionRoute::relay,
         {PaletteRole::textTertiary, false, "The Mac refused the connection."}},
        {SessionStatus::connecting(), ConnectionRoute::localNetwork, {PaletteRole::warning, false, "Connecting\u2026"}},
        {SessionStatus::online(), ConnectionRoute::localNetwork, {PaletteRole::good, true, "Connected over the local network"}},
        {SessionStatus::online(), ConnectionRoute::relay, {PaletteRole::good, true, "Connected through the relay"}},
        {SessionStatus::online(), std::nullopt, {PaletteRole::good, true, "Connected"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.text);
        EXPECT_EQ(statusDotLook(c.status, c.route), c.expected);
    }
}

TEST(LiveDot, PulseEasesOutOverOneCycleAndStopsWhenMotionIsReduced) {
    EXPECT_DOUBLE_EQ(liveDotPhase(0, false), 0);
    // A cycle lasts 1.6 seconds, so 0.8 is halfway, and the cubic ease-out gives 1 - 0.5³ = 0.875.
    EXPECT_DOUBLE_EQ(liveDotPhase(0.8, false), 1 - 0.125);
    // The same point a thousand cycles later. The tolerance is there because the remainder of a
    // large time loses some precision.
    EXPECT_NEAR(liveDotPhase(1.6 * 1000 + 0.8, false), 0.875, 1e-6);
    // With reduced motion the phase rests at 1, the end of the pulse, and a NaN time ends there
    // too.
    EXPECT_DOUBLE_EQ(liveDotPhase(0.8, true), 1);
    EXPECT_DOUBLE_EQ(liveDotPhase(nan, false), 1);
    EXPECT_GE(liveDotPhase(-0.4, false), 0);
}

TEST(LiveDot, DrawsThePulseInSixteenthSteps) {
    EXPECT_DOUBLE_EQ(liveDotShownPhase(0), 0);
    EXPECT_DOUBLE_EQ(liveDotShownPhase(1), 1);
    // Steps go to the nearest sixteenth: 0.52 is 8.32 sixteenths and falls back to 8, while 0.54
    // is 8.64 and goes on to 9.
    EXPECT_DOUBLE_EQ(liveDotShownPhase(0.5 + 0.02), 0.5);
    EXPECT_DOUBLE_EQ(liveDotShownPhase(0.5 + 0.04), 0.5 + 1.0 / 16);
    // Late in the pulse the ring barely moves: whole ticks of the frame
    // clock draw the same step, and a pulse draws at most one frame a step.
    EXPECT_EQ(liveDotShownPhase(liveDotPhase(1.2, false)), liveDotShownPhase(liveDotPhase(1.55, false)));
    int steps = 0;
    // 24 ticks at 15 a second make one full cycle of 1.6 seconds. The sum counts the ticks whose
    // drawn step differs from the one before.
    for (int tick = 1; tick <= 24; ++tick) {
        steps += liveDotShownPhase(liveDotPhase(tick / 15.0, false)) != liveDotShownPhase(liveDotPhase((tick - 1) / 15.0, false));
    }
    EXPECT_LE(steps, 16);
}

TEST(Transitions, StepAsTheScreenShows) {
    // Lengths go to the nearest half point: 66.6 is 133.2 halves and becomes 66.5. Opacities go to
    // the nearest 64th: 0.2 is 12.8 of them and becomes 13.
    EXPECT_DOUBLE_EQ(screenLength(66.6), 66.5);
    EXPECT_DOUBLE_EQ(screenLength(66.8), 67);
    EXPECT_DOUBLE_EQ(screenLength(0.2), 0);
    EXPECT_DOUBLE_EQ(screenOpacity(0.2), 13.0 / 64);
    EXPECT_DOUBLE_EQ(screenOpacity(0.999), 1);
    // A ring of radius 10 has 125 half points around it.
    EXPECT_DOUBLE_EQ(screenArc(0.21, 10), 26.0 / 125);
    EXPECT_DOUBLE_EQ(screenArc(1, 10), 1);
    EXPECT_DOUBLE_EQ(screenArc(0.3, 0), 0.3) << "a ring too small to step draws as it is";
    // The tail of an ease-out to a new reading: its last steps draw alike.
    const double from = 100;
    const double to = 104;
    const auto eased = [&](double f) { return from + (to - from) * (1 - (1 - f) * (1 - f)); };
    // At 0.8 the eased value is 103.84, which already rounds to 104, so the rest of the animation
    // needs no new drawing.
    EXPECT_EQ(screenLength(eased(0.8)), screenLength(eased(1)));
}

TEST(Spinner, TurnsABarAtATime) {
    // Eight positions of 45 degrees pass at 7.5 a second: 0.13 s is 0.975 of a step and stays at
    // 0, 0.14 s is 1.05 and turns once. After eight steps the angle wraps to 0, and a time just
    // below zero wraps back to 315. The added 0.01 keeps cases off the exact boundary, where
    // rounding could go either way.
    const struct {
        double seconds;
        double angle;
    } cases[] = {{0, 0}, {0.13, 0}, {0.14, 45}, {0.27, 90}, {7 / 7.5 + 0.01, 315}, {8 / 7.5 + 0.01, 0},
                 {-0.01, 315}, {std::nan(""), 0}};
    for (const auto& each : cases) EXPECT_DOUBLE_EQ(spinnerAngle(each.seconds), each.angle) << each.seconds;
}

TEST(ButtonStyles, OpacityShowsDisabledBeforePressed) {
    struct Case {
        ButtonKind kind;
        bool enabled;
        bool pressed;
        double expected;
    };
    // A disabled button looks the same whether pressed or not. Pressing dims an enabled primary
    // button to 0.8 but leaves a secondary one at full opacity.
    const Case cases[] = {
        {ButtonKind::primary, true, false, 1.0},    {ButtonKind::primary, true, true, 0.8},
        {ButtonKind::primary, false, true, 0.4},    {ButtonKind::primary, false, false, 0.4},
        {ButtonKind::secondary, true, true, 1.0},   {ButtonKind::secondary, false, false, 0.45},
        {ButtonKind::secondary, false, true, 0.45},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(buttonOpacity(c.kind, c.enabled, c.pressed), c.expected);
}

TEST(ConfirmSheet, ReturnConfirmsOnlyAHarmlessQuestion) {
    EXPECT_TRUE(returnConfirms(false));
    // True marks the question as harmful, so a stray press of Return must not carry it out; the
    // same flag turns the tint critical.
    EXPECT_FALSE(returnConfirms(true));
    EXPECT_EQ(confirmTint(true), PaletteRole::critical);
    EXPECT_EQ(confirmTint(false), PaletteRole::accent);
}

TEST(SheetBackdrop, DarkensTheWindowMoreInDarkMode) {
    const SheetBackdrop light = sheetBackdrop(false);
    const SheetBackdrop dark = sheetBackdrop(true);
    EXPECT_DOUBLE_EQ(light.dimming, 0.18);
    EXPECT_DOUBLE_EQ(light.shadow, 0.22);
    EXPECT_DOUBLE_EQ(dark.dimming, 0.5);
    EXPECT_DOUBLE_EQ(dark.shadow, 0.6);

    // Black over the window: a dark window gets darker behind a sheet, never
    // lifted to grey as a grey shade at half strength would lift it.
    Theme& theme = *Theme::shared();
    // The theme is one shared object, so its appearance is kept here and set back at the end for
    // the tests that follow.
    const QString before = theme.appearance();
    theme.setAppearance(QStringLiteral("dark"));
    const QColor dimming = theme.sheetDimming();
    // QColor's rgb() fills the top byte with full alpha, so the mask leaves just the colour, which
    // must be pure black.
    EXPECT_EQ(dimming.rgb() & 0xffffff, 0u);
    // QColor stores alpha as a 16-bit integer, so 0.5 does not come back exactly.
    EXPECT_NEAR(dimming.alphaF(), 0.5, 1e-3);
    theme.setAppearance(QStringLiteral("light"));
    EXPECT_NEAR(theme.sheetDimming().alphaF(), 0.18, 1e-3);
    EXPECT_NEAR(theme.sheetShadow().alphaF(), 0.22, 1e-3);
    theme.setAppearance(before);
}

TEST(ThinMaterial, SurfaceThinEnoughToSeeThrough) {
    EXPECT_DOUBLE_EQ(thinMaterialOpacity(false), 0.5);
    EXPECT_DOUBLE_EQ(thinMaterialOpacity(true), 0.4);
    Theme& theme = *Theme::shared();
    const QString before = theme.appearance();
    theme.setAppearance(QStringLiteral("dark"));
    // The material is the surface colour with a lower alpha, so both must have equal colour parts.
    EXPECT_EQ(theme.thinMaterial().rgb(), theme.surface().rgb());
    EXPECT_NEAR(theme.thinMaterial().alphaF(), 0.4, 1e-3);
    theme.setAppearance(before);
}

}  // namespace
}  // namespace vintrel
