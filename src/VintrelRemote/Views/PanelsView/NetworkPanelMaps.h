#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PanelLooks.h"
#include "PanelRules.h"

// How the network, DNS and sleep panels' models hand their decisions to QML:
// texts as QString, headlines and load states as the maps and names the
// shared panel chrome takes.
namespace vintrel::panelmaps {

// A headline from a tone's name ("good", "warning", "critical", "neutral").
inline QVariantMap headlineMap(std::string_view tone, const std::string& text, const std::vector<std::string>& detail) {
    constexpr std::array tones{panels::Tone::good, panels::Tone::warning, panels::Tone::critical, panels::Tone::neutral};
    panels::Tone chosen = panels::Tone::neutral;
    for (const auto candidate : tones)
        if (panels::toneName(candidate) == tone) chosen = candidate;
    return panels::headlineLook(chosen, text, detail);
}

// A card that shows a side load by itself: its value's card, else its
// failure alone, else nothing ("card", "failed", "nothing").
template <class T>
QString sideLook(const PanelLoad<T>* load) {
    if (!load) return QStringLiteral("nothing");
    if (load->value()) return QStringLiteral("card");
    if (load->error()) return QStringLiteral("failed");
    return QStringLiteral("nothing");
}

inline QVariantMap infoLine(const std::string& label, const std::string& value, std::optional<PaletteRole> dot) {
    return {{"label", panels::qtext(label)}, {"value", panels::qtext(value)}, {"dot", dot ? panels::qtext(roleName(*dot)) : QString()}};
}

}  // namespace vintrel::panelmaps
