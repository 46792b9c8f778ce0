/*
 * Checks how the stored appearance and the desktop's own settings combine into dark or light and
 * into reduced motion. Missing or unknown desktop values are passed as empty optionals, so each
 * rule shows what it falls back on.
 */
#include <gtest/gtest.h>

#include "VintrelRemote/Views/Theme/Appearance.h"

namespace vintrel {
namespace {

// An explicit dark or light beats both other inputs. Any other text tried here, "Dark" and the
// empty string included, acts as system: the desktop's preference counts first, and the palette
// decides only when that is absent or noPreference.
TEST(Appearance, SystemFollowsTheDesktopThenThePalette) {
    using S = DesktopColorScheme;
    struct Case {
        const char* appearance;
        std::optional<S> desktop;
        bool paletteDark;
        bool expected;
    };
    const Case cases[] = {
        {"dark", S::preferLight, false, true},       {"light", S::preferDark, true, false},
        {"system", S::preferDark, false, true},      {"system", S::preferLight, true, false},
        {"system", S::noPreference, true, true},     {"system", S::noPreference, false, false},
        {"system", std::nullopt, true, true},        {"system", std::nullopt, false, false},
        {"Dark", std::nullopt, false, false},        {"", S::preferDark, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appearance);
        EXPECT_EQ(resolvesDark(c.appearance, c.desktop, c.paletteDark), c.expected);
    }
}

TEST(Appearance, PortalNumbersBeyondTheDefinedOnesAreUnknown) {
    EXPECT_EQ(desktopColorScheme(0), DesktopColorScheme::noPreference);
    EXPECT_EQ(desktopColorScheme(1), DesktopColorScheme::preferDark);
    EXPECT_EQ(desktopColorScheme(2), DesktopColorScheme::preferLight);
    EXPECT_EQ(desktopColorScheme(3), std::nullopt);
}

// Either value is enough by itself, a false or a factor of exactly 0. An empty one says nothing,
// and 0.5 still counts as motion.
TEST(Appearance, ReducedMotionFromEitherDesktopSetting) {
    EXPECT_FALSE(desktopReducesMotion(std::nullopt, std::nullopt));
    EXPECT_FALSE(desktopReducesMotion(true, 1.0));
    EXPECT_TRUE(desktopReducesMotion(false, std::nullopt));
    EXPECT_TRUE(desktopReducesMotion(std::nullopt, 0.0));
    EXPECT_FALSE(desktopReducesMotion(std::nullopt, 0.5));
}

}  // namespace
}  // namespace vintrel
