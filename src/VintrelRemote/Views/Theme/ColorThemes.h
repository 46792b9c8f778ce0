#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "RemoteConsoleKit/Fleet/HistoryPoint.h"

namespace vintrel {

// One colour in its light and its dark form, each 0xRRGGBB, with one opacity.
struct ColorPair {
    std::uint32_t light = 0;
    std::uint32_t dark = 0;
    double alpha = 1.0;

    constexpr std::uint32_t side(bool darkSide) const { return (darkSide ? dark : light) & 0xFFFFFFu; }
    friend constexpr bool operator==(const ColorPair&, const ColorPair&) = default;
};

// The roles screens name colours by. The gradient's trailing stop is a role
// of its own so the gradient can be drawn from two roles.
enum class PaletteRole {
    background, sidebar, surface, surfaceAlt, hover, selection, border, divider, track,
    textSecondary, textTertiary, accent, violet, teal, good, warning, critical,
    onAccent, accentSoft, accentStrong, accentEnd,
};
inline constexpr int paletteRoleCount = static_cast<int>(PaletteRole::accentEnd) + 1;

std::string_view roleName(PaletteRole role);
std::optional<PaletteRole> paletteRoleNamed(std::string_view name);

// One colour theme's table. The glows are drawn only by the welcome backdrop.
struct ColorThemeSpec {
    ColorPair background, sidebar, surface, surfaceAlt, hover, selection, border, divider, track;
    ColorPair textSecondary, textTertiary, accent, violet, teal, good, warning, critical;
    ColorPair accentSoft, accentStrong;
    std::array<ColorPair, 4> glows;
    ColorPair accentEnd;
    ColorPair onAccent;

    const ColorPair& pair(PaletteRole role) const;
};

// The themes by their stored names, in the order the settings screen lists them.
inline constexpr std::array<std::string_view, 4> colorThemeNames{"website", "classic", "ocean", "violet"};

// The stored or synced name as a known theme name; any other text (case and
// spaces included) is the default "website".
std::string_view knownColorThemeName(std::string_view storedName);
const ColorThemeSpec& colorThemeSpec(std::string_view storedName);

// The chart colour of a history metric.
PaletteRole metricRole(HistoryMetric metric);

}  // namespace vintrel
