#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vintrel {

// The user's choice of light, dark or following the desktop, stored under
// "appearance" as its raw value.
enum class AppearanceMode { system, light, dark };
// Exact raw values only: "Dark" is no mode.
std::optional<AppearanceMode> appearanceMode(std::string_view rawValue);
std::string_view rawValue(AppearanceMode mode);

// What the desktop asks for through the portal's "color-scheme" setting.
enum class DesktopColorScheme { noPreference, preferDark, preferLight };

// The portal's number as a scheme; numbers it does not define are unknown.
std::optional<DesktopColorScheme> desktopColorScheme(std::uint32_t portalValue);

// Whether screens draw dark. `appearance` is the stored "appearance"
// preference ("system", "light", "dark"; anything else follows the system).
// The system means the desktop's scheme when it states one, else the
// lightness of the platform palette's window colour.
bool resolvesDark(std::string_view appearance, std::optional<DesktopColorScheme> desktop, bool paletteLooksDark);

// Whether the desktop asks for reduced motion: GNOME's "enable-animations"
// turned off, or KDE's animation duration factor at 0.
bool desktopReducesMotion(std::optional<bool> animationsEnabled, std::optional<double> animationDurationFactor);

}  // namespace vintrel
