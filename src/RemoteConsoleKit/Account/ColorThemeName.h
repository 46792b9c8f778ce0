#pragma once

#include <array>

#include "VintrelCore/Utilities/RawValues.h"

namespace vintrel {

// The four colour themes by the names they are stored and synced under. The
// palettes themselves belong to the interface; the stored settings and the
// synced settings only carry these names, and any other text names no theme.
enum class ColorTheme { website, classic, ocean, violet };

template <>
struct RawValues<ColorTheme> {
    static constexpr CaseTable<ColorTheme, 4> table{{
        {ColorTheme::website, "website"},
        {ColorTheme::classic, "classic"},
        {ColorTheme::ocean, "ocean"},
        {ColorTheme::violet, "violet"},
    }};
};

// In the order the settings screen lists them.
inline constexpr std::array<ColorTheme, 4> allColorThemes{ColorTheme::website, ColorTheme::classic, ColorTheme::ocean,
                                                           ColorTheme::violet};

}  // namespace vintrel
