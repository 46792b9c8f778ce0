/*
 * Holds the colour tables of the themes and finds colours in them by role. A stored theme name is
 * first reduced to a known one, which selects a constant table; a role then picks a light and dark
 * pair from it. Roles also convert to and from their text names, and history metrics map to roles
 * rather than colours, so a chart follows the theme. The tables are built at compile time and
 * never change, so references to them stay valid.
 */
#include "ColorThemes.h"

#include <algorithm>

namespace vintrel {

namespace {

// Light comes first, then dark; the glows are the entries that pass an alpha of their own.
constexpr ColorPair pairOf(std::uint32_t light, std::uint32_t dark, double alpha = 1.0) { return {light, dark, alpha}; }

// The position is the link to PaletteRole: both lookups convert between index and enum value, so
// the order must match the enum's. A name left out would still compile and leave an empty text at
// the end.
constexpr std::array<std::string_view, paletteRoleCount> roleNames{
    "background", "sidebar", "surface",  "surfaceAlt", "hover", "selection",     "border",
    "divider",    "track",   "textSecondary", "textTertiary", "accent", "violet", "teal",
    "good",       "warning", "critical", "onAccent",   "accentSoft", "accentStrong", "accentEnd",
};

// This table is also the starting point of ocean and violet: a changed background or text colour
// reaches them too, a changed accent does not. The initializers must keep the order in which the
// struct declares its fields.
constexpr ColorThemeSpec websiteTable{
    .background = pairOf(0xF5F7F2, 0x080B0A),
    .sidebar = pairOf(0xEAF0E8, 0x101513),
    .surface = pairOf(0xFFFFFF, 0x111714),
    .surfaceAlt = pairOf(0xFBFCFA, 0x151B18),
    .hover = pairOf(0xEEF2EC, 0x1A1D1C),
    .selection = pairOf(0xE1E8D8, 0x232C18),
    .border = pairOf(0xDFE1DC, 0x222826),
    .divider = pairOf(0xE6E9E3, 0x161B19),
    .track = pairOf(0xE1E3DD, 0x202322),
    .textSecondary = pairOf(0x5B665E, 0xA2ADA6),
    .textTertiary = pairOf(0x778179, 0x727E76),
    .accent = pairOf(0x527C18, 0xC6F36B),
    .violet = pairOf(0x6254C6, 0xA69BFF),
    .teal = pairOf(0x168B70, 0x64D8BA),
    .good = pairOf(0x43832C, 0xA9E776),
    .warning = pairOf(0xA3611F, 0xE3AC43),
    .critical = pairOf(0xD6303F, 0xFF5C6C),
    .accentSoft = pairOf(0xE3EDD3, 0x1F2814),
    .accentStrong = pairOf(0x456A12, 0xD4F59A),
    .glows = {pairOf(0x527C18, 0xC6F36B, 0.16), pairOf(0x6254C6, 0xA69BFF, 0.13), pairOf(0x168B70, 0x64D8BA, 0.10),
              pairOf(0x527C18, 0xC6F36B, 0.09)},
    .accentEnd = pairOf(0x168B70, 0x8FDDA7),
    .onAccent = pairOf(0xFFFFFF, 0x11180B),
};

// Written out in full and inheriting nothing. Its warning pair equals the website's but is a
// separate copy, so a change to one leaves the other as it was.
constexpr ColorThemeSpec classicTable{
    .background = pairOf(0xF7F7F9, 0x0C0C0E),
    .sidebar = pairOf(0xF0F0F3, 0x0A0A0C),
    .surface = pairOf(0xFFFFFF, 0x151518),
    .surfaceAlt = pairOf(0xFBFBFD, 0x1A1A1E),
    .hover = pairOf(0xF2F2F6, 0x1E1E23),
    .selection = pairOf(0xE8EAFB, 0x22253A),
    .border = pairOf(0xE3E3E8, 0x26262B),
    .divider = pairOf(0xECECF0, 0x1F1F23),
    .track = pairOf(0xEBEBEF, 0x27272C),
    .textSecondary = pairOf(0x5F5F68, 0xA1A1AA),
    .textTertiary = pairOf(0x8A8A94, 0x6E6E78),
    .accent = pairOf(0x4F5BD5, 0x8EA0FF),
    .violet = pairOf(0x7447EE, 0xB09BFF),
    .teal = pairOf(0x1F8A83, 0x4CB5AE),
    .good = pairOf(0x1F8A55, 0x4FC28A),
    .warning = pairOf(0xA3611F, 0xE3AC43),
    .critical = pairOf(0xD4483A, 0xFF7A6B),
    .accentSoft = pairOf(0xECEBFD, 0x262145),
    .accentStrong = pairOf(0x4A3FC4, 0xB3A8FF),
    .glows = {pairOf(0x4F5BD5, 0x8EA0FF, 0.18), pairOf(0x7447EE, 0xB09BFF, 0.16), pairOf(0x1F8A83, 0x4CB5AE, 0.08),
              pairOf(0x4F5BD5, 0x8EA0FF, 0.12)},
    .accentEnd = pairOf(0x7447EE, 0xB09BFF),
    .onAccent = pairOf(0xFFFFFF, 0xFFFFFF),
};

// Ocean and violet share the website table but for their accent colours.
constexpr ColorThemeSpec oceanTable = [] {
    // Starts from a full copy, so whatever is not assigned below, such as surfaces, borders, text
    // and the status colours, keeps the website's value.
    ColorThemeSpec spec = websiteTable;
    spec.selection = pairOf(0xDAF1EE, 0x0F2427);
    spec.accent = pairOf(0x0E8579, 0x4FD1C5);
    spec.violet = pairOf(0x2F7FD8, 0x6CB6FF);
    // Role names are slots, not hues: the teal slot holds a purple here.
    spec.teal = pairOf(0x6A4BE0, 0xA48CFF);
    spec.accentSoft = pairOf(0xDAF1EE, 0x0F2A2C);
    spec.accentStrong = pairOf(0x0B6F65, 0x7FE3D8);
    // The glows are separate values and do not follow the accent: the first one's light colour is
    // 0x0E9F8E while the accent's is 0x0E8579. The assignment replaces the whole set, alphas
    // included.
    spec.glows = {pairOf(0x0E9F8E, 0x4FD1C5, 0.20), pairOf(0x2F7FD8, 0x6CB6FF, 0.20), pairOf(0x2F61F0, 0x6C93FF, 0.10),
                  pairOf(0x0E9F8E, 0x4FD1C5, 0.14)};
    spec.accentEnd = pairOf(0x2F7FD8, 0x6CB6FF);
    spec.onAccent = pairOf(0xFFFFFF, 0x06201D);
    return spec;
}();

constexpr ColorThemeSpec violetTable = [] {
    // The copy is taken from the website table, not from ocean, so edits to ocean have no effect
    // here.
    ColorThemeSpec spec = websiteTable;
    spec.selection = pairOf(0xEAE2FC, 0x221A3A);
    spec.accent = pairOf(0x6A3FE0, 0xB09BFF);
    spec.violet = pairOf(0xB83A9E, 0xF08BD8);
    spec.teal = pairOf(0x0E9F8E, 0x4FD1C5);
    spec.accentSoft = pairOf(0xECE5FD, 0x261D45);
    spec.accentStrong = pairOf(0x5531C4, 0xC8B8FF);
    spec.glows = {pairOf(0x7447EE, 0x9D7BFF, 0.22), pairOf(0xB83A9E, 0xF08BD8, 0.16), pairOf(0x2F61F0, 0x6C93FF, 0.10),
                  pairOf(0x7447EE, 0xB09BFF, 0.16)};
    spec.accentEnd = pairOf(0xB83A9E, 0xF08BD8);
    spec.onAccent = pairOf(0xFFFFFF, 0x160F2E);
    return spec;
}();

}  // namespace

// There is no range check, so the role must be one of the enum's own values.
std::string_view roleName(PaletteRole role) { return roleNames[static_cast<std::size_t>(role)]; }

std::optional<PaletteRole> paletteRoleNamed(std::string_view name) {
    const auto found = std::find(roleNames.begin(), roleNames.end(), name);
    if (found == roleNames.end()) return std::nullopt;
    // The offset in the table is the enum value, which makes this the inverse of roleName:
    // "background" is at offset 0 and gives the role with value 0.
    return static_cast<PaletteRole>(found - roleNames.begin());
}

const ColorPair& ColorThemeSpec::pair(PaletteRole role) const {
    // The switch has no default, so a compiler that checks enum switches can point out a new role
    // without a case. The glows have no role and are read from the struct directly.
    switch (role) {
    case PaletteRole::background: return background;
    case PaletteRole::sidebar: return sidebar;
    case PaletteRole::surface: return surface;
    case PaletteRole::surfaceAlt: return surfaceAlt;
    case PaletteRole::hover: return hover;
    case PaletteRole::selection: return selection;
    case PaletteRole::border: return border;
    case PaletteRole::divider: return divider;
    case PaletteRole::track: return track;
    case PaletteRole::textSecondary: return textSecondary;
    case PaletteRole::textTertiary: return textTertiary;
    case PaletteRole::accent: return accent;
    case PaletteRole::violet: return violet;
    case PaletteRole::teal: return teal;
    case PaletteRole::good: return good;
    case PaletteRole::warning: return warning;
    case PaletteRole::critical: return critical;
    case PaletteRole::onAccent: return onAccent;
    case PaletteRole::accentSoft: return accentSoft;
    case PaletteRole::accentStrong: return accentStrong;
    case PaletteRole::accentEnd: return accentEnd;
    }
    return accent;
}

std::string_view knownColorThemeName(std::string_view storedName) {
    const auto found = std::find(colorThemeNames.begin(), colorThemeNames.end(), storedName);
    // The match is exact, and an unknown or empty name gives the first theme. The result comes
    // from the list and not from the argument, so it may outlive the stored text.
    return found == colorThemeNames.end() ? colorThemeNames.front() : *found;
}

const ColorThemeSpec& colorThemeSpec(std::string_view storedName) {
    const std::string_view name = knownColorThemeName(storedName);
    if (name == "classic") return classicTable;
    if (name == "ocean") return oceanTable;
    if (name == "violet") return violetTable;
    // Website has no test of its own; a name added to the list without a branch above would also
    // end here.
    return websiteTable;
}

// Metrics that form a pair get different roles: network in and out are accent and violet, disk
// read and write are teal and warning. Roles repeat across groups, so cpu and networkIn drawn in
// one chart would share a colour.
PaletteRole metricRole(HistoryMetric metric) {
    switch (metric) {
    case HistoryMetric::cpu:
    case HistoryMetric::networkIn: return PaletteRole::accent;
    case HistoryMetric::memory:
    case HistoryMetric::networkOut: return PaletteRole::violet;
    case HistoryMetric::gpu:
    case HistoryMetric::disk:
    case HistoryMetric::diskRead: return PaletteRole::teal;
    case HistoryMetric::swapBytes:
    case HistoryMetric::diskWrite: return PaletteRole::warning;
    }
    return PaletteRole::accent;
}

}  // namespace vintrel
