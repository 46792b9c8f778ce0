/*
 * Settles whether screens draw dark and whether motion is reduced, from stored text and what the
 * desktop reports. Unknown input becomes an empty optional, which lets a decision fall through to
 * its next source.
 */
#include "Appearance.h"

namespace vintrel {

std::optional<AppearanceMode> appearanceMode(std::string_view rawValue) {
    if (rawValue == "system") return AppearanceMode::system;
    if (rawValue == "light") return AppearanceMode::light;
    if (rawValue == "dark") return AppearanceMode::dark;
    return std::nullopt;
}

std::string_view rawValue(AppearanceMode mode) {
    switch (mode) {
    case AppearanceMode::system: return "system";
    case AppearanceMode::light: return "light";
    case AppearanceMode::dark: return "dark";
    }
    return "system";
}

std::optional<DesktopColorScheme> desktopColorScheme(std::uint32_t portalValue) {
    switch (portalValue) {
    case 0: return DesktopColorScheme::noPreference;
    case 1: return DesktopColorScheme::preferDark;
    case 2: return DesktopColorScheme::preferLight;
    default: return std::nullopt;
    }
}

bool resolvesDark(std::string_view appearance, std::optional<DesktopColorScheme> desktop, bool paletteLooksDark) {
    switch (appearanceMode(appearance).value_or(AppearanceMode::system)) {
    case AppearanceMode::dark: return true;
    case AppearanceMode::light: return false;
    case AppearanceMode::system: break;
    }
    // An empty optional equals neither scheme, so a silent desktop and one without a preference
    // both end at the palette.
    if (desktop == DesktopColorScheme::preferDark) return true;
    if (desktop == DesktopColorScheme::preferLight) return false;
    return paletteLooksDark;
}

bool desktopReducesMotion(std::optional<bool> animationsEnabled, std::optional<double> animationDurationFactor) {
    // Comparing with false tells "turned off" from "not reported"; negating the optional instead
    // would reduce motion whenever the setting is unknown.
    if (animationsEnabled == false) return true;
    return animationDurationFactor && *animationDurationFactor <= 0;
}

}  // namespace vintrel
