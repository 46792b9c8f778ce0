/*
 * Pins the colour tables and the live theme built on them. A theme name leads to a table, a role
 * picks a pair of colours from it, and the dark or light side gives the final value; Theme does
 * the same for the running application and reports changes. The table tests share no state, but
 * the last test works on the one shared Theme and so depends on what ran before it.
 */
#include <gtest/gtest.h>

#include <QColor>

#include "VintrelRemote/Views/Theme/ColorThemes.h"
#include "VintrelRemote/Views/Theme/Theme.h"

namespace vintrel {
namespace {

// One lookup: theme, role and side, with the expected colour as 0xRRGGBB.
struct PaletteCase {
    const char* theme;
    PaletteRole role;
    bool dark;
    std::uint32_t expected;
};

TEST(ColorThemes, ResolveEachThemeAndSide) {
    const PaletteCase cases[] = {
        {"website", PaletteRole::surface, true, 0x111714},   {"website", PaletteRole::surface, false, 0xFFFFFF},
        {"website", PaletteRole::border, true, 0x222826},    {"website", PaletteRole::border, false, 0xDFE1DC},
        {"website", PaletteRole::accent, true, 0xC6F36B},    {"website", PaletteRole::accentEnd, false, 0x168B70},
        {"classic", PaletteRole::surface, true, 0x151518},   {"classic", PaletteRole::onAccent, true, 0xFFFFFF},
        {"classic", PaletteRole::critical, false, 0xD4483A}, {"classic", PaletteRole::background, true, 0x0C0C0E},
        // Ocean and violet keep the website table except for their accent colours.
        {"ocean", PaletteRole::background, false, 0xF5F7F2}, {"ocean", PaletteRole::accent, false, 0x0E8579},
        {"ocean", PaletteRole::teal, true, 0xA48CFF},        {"ocean", PaletteRole::onAccent, true, 0x06201D},
        {"violet", PaletteRole::selection, true, 0x221A3A},  {"violet", PaletteRole::accentStrong, false, 0x5531C4},
        {"violet", PaletteRole::warning, true, 0xE3AC43},    {"violet", PaletteRole::textTertiary, false, 0x778179},
    };
    for (const auto& c : cases) {
        // Names theme, role and side in a failure, which would otherwise show just two numbers.
        SCOPED_TRACE(std::string(c.theme) + " " + std::string(roleName(c.role)) + (c.dark ? " dark" : " light"));
        EXPECT_EQ(colorThemeSpec(c.theme).pair(c.role).side(c.dark), c.expected);
    }
}

TEST(ColorThemes, OnlyTheFourExactNamesSelectATheme) {
    EXPECT_EQ(knownColorThemeName("ocean"), "ocean");
    // Differences in case or surrounding spaces are enough to miss; nothing is trimmed or folded,
    // and the fallback is website.
    for (const char* stored : {"Ocean", "", " ocean", "ocean ", "sunset"}) {
        SCOPED_TRACE(stored);
        EXPECT_EQ(knownColorThemeName(stored), "website");
        // Compares addresses: an unknown name gets the very same table, not an equal copy.
        EXPECT_EQ(&colorThemeSpec(stored), &colorThemeSpec("website"));
    }
    const std::array<std::string_view, 4> order{"website", "classic", "ocean", "violet"};
    EXPECT_EQ(colorThemeNames, order);
}

TEST(ColorThemes, GlowsCarryTheirOwnOpacity) {
    const ColorPair firstGlow = colorThemeSpec("website").glows[0];
    const QColor dark = Theme::fixed(firstGlow, true);
    // rgb() fills the top byte with 0xFF whatever the opacity is, so that byte is masked off
    // before comparing.
    EXPECT_EQ(dark.rgb() & 0xFFFFFF, 0xC6F36Bu);
    // Leaves room for rounding to 8 bits: 0.16 of 255 is 40.8, stored as 41, which reads back as
    // about 0.161.
    EXPECT_NEAR(dark.alphaF(), 0.16, 0.005);
    EXPECT_EQ(Theme::fixed(colorThemeSpec("website").accent, true).alphaF(), 1.0f);
    EXPECT_NEAR(colorThemeSpec("violet").glows[0].alpha, 0.22, 1e-9);
    EXPECT_EQ(colorThemeSpec("violet").glows[0].dark, 0x9D7BFFu);
}

TEST(ColorThemes, RoleNamesRoundTrip) {
    // Relies on the roles being numbered from 0 without gaps. A new role needs a name that leads
    // back to it, or this loop fails.
    for (int i = 0; i < paletteRoleCount; ++i) {
        const auto role = static_cast<PaletteRole>(i);
        EXPECT_EQ(paletteRoleNamed(roleName(role)), role);
    }
    EXPECT_EQ(paletteRoleNamed("Surface"), std::nullopt);
}

TEST(ColorThemes, MetricsShareChartColours) {
    // Nine metrics share four roles, so a colour alone does not identify a metric. The two
    // directions of a pair do differ: network in and out, disk read and write.
    const std::pair<HistoryMetric, PaletteRole> cases[] = {
        {HistoryMetric::cpu, PaletteRole::accent},      {HistoryMetric::networkIn, PaletteRole::accent},
        {HistoryMetric::memory, PaletteRole::violet},   {HistoryMetric::networkOut, PaletteRole::violet},
        {HistoryMetric::gpu, PaletteRole::teal},        {HistoryMetric::disk, PaletteRole::teal},
        {HistoryMetric::diskRead, PaletteRole::teal},   {HistoryMetric::swapBytes, PaletteRole::warning},
        {HistoryMetric::diskWrite, PaletteRole::warning},
    };
    for (const auto& [metric, role] : cases) EXPECT_EQ(metricRole(metric), role);
}

TEST(LivePalette, ThemeAndAppearanceResolveTogether) {
    Theme& theme = *Theme::shared();
    // Holds as long as no earlier test in the same process has switched the shared theme.
    EXPECT_EQ(theme.colorTheme(), "website");
    theme.setAppearance("dark");
    theme.use("classic");
    EXPECT_EQ(theme.surface(), QColor(0x151518));
    EXPECT_EQ(theme.onAccent(), QColor(0xFFFFFF));
    // The theme stays classic, so changing the appearance alone must bring in the other side of
    // the same table.
    theme.setAppearance("light");
    EXPECT_EQ(theme.surface(), QColor(0xFFFFFF));

    int changes = 0;
    // The theme outlives this test; the connection goes with its counter.
    QObject listening;
    QObject::connect(&theme, &Theme::paletteChanged, &listening, [&] { ++changes; });
    theme.use("classic");
    EXPECT_EQ(changes, 0) << "using the theme in use changes nothing";
    // An unknown name, because of the capital letter. It moves the theme from classic to website,
    // which is one real change and one signal.
    theme.use("Violet");
    EXPECT_EQ(theme.colorTheme(), "website");
    EXPECT_EQ(changes, 1);
    // The shared theme is already back on website; this also takes it off the fixed light side for
    // later tests.
    theme.setAppearance("system");
}

}  // namespace
}  // namespace vintrel
