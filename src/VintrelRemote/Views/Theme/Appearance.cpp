#include "Appearance.h"

namespace vintrel {

std::optional<DesktopColorScheme> desktopColorScheme(std::uint32_t portalValue) {
    switch (portalValue) {
    case 0: return DesktopColorScheme::noPreference;
    case 1: return DesktopColorScheme::preferDark;
    case 2: return DesktopColorScheme::preferLight;
    default: return std::nullopt;
    }
}

bool resolvesDark(std::string_view appearance, std::optional<DesktopColorScheme> desktop, bool paletteLooksDark) {
    if (appearance == "dark") return true;
    if (appearance == "light") return false;
    if (desktop == DesktopColorScheme::preferDark) return true;
    if (desktop == DesktopColorScheme::preferLight) return false;
    return paletteLooksDark;
}

bool desktopReducesMotion(std::optional<bool> animationsEnabled, std::optional<double> animationDurationFactor) {
    if (animationsEnabled == false) return true;
    return animationDurationFactor && *animationDurationFactor <= 0;
}

}  // namespace vintrel
