/*
 * Holds the page's decisions as plain functions without state: which words, colours and marks a
 * fleet summary leads to, how trails are averaged, how many columns fit and what a card's footer
 * says. Colours are named by palette role and resolved by the caller, so nothing here needs a
 * theme. Results depend on the arguments alone, so the functions may be called in any order.
 */
#include "OverviewRules.h"

#include <algorithm>
#include <cmath>

#include "VintrelCore/System/UptimeText.h"
#include "VintrelCore/Utilities/ByteCountText.h"
#include "VintrelRemote/Views/Theme/Format.h"
#include "VintrelRemote/Views/Theme/Indicators.h"

namespace vintrel {

std::string countedText(std::int64_t count, const std::string& word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

PillLook pillLook(const FleetSummary& summary) {
    PillLook look;
    look.health = fleetHealth(summary.online, summary.needAttention);
    // Checked before attention: with no Mac online the pill speaks of that even if some need
    // attention. Neither rings nor the link to the alerts are set on this path.
    if (summary.online == 0) {
        look.text = summary.total == 0 ? "No Macs yet" : "No Macs online";
        look.dot = PillLook::Dot::still;
        look.color = PaletteRole::textSecondary;
        return look;
    }
    if (summary.needAttention == 0) {
        look.text = "All Macs healthy";
        look.dot = PillLook::Dot::live;
        look.color = PaletteRole::good;
        look.rings = PaletteRole::good;
        return look;
    }
    // A verb takes its "s" only for exactly one: "1 needs attention".
    look.text = std::to_string(summary.needAttention) + (summary.needAttention == 1 ? " needs" : " need") + " attention";
    look.dot = PillLook::Dot::none;
    look.warningIcons = true;
    look.color = PaletteRole::warning;
    look.opensAlerts = true;
    look.rings = PaletteRole::warning;
    return look;
}

PaletteRole pillBorder(const PillLook& look, bool hovering) {
    return look.health == FleetHealth::attention && hovering ? PaletteRole::warning : PaletteRole::border;
}

// The positions are fixed, as the caller attaches the trails by index. Members left unset keep
// their defaults, such as the value colour when all is clear.
std::array<TileLook, 4> tileLooks(const FleetSummary& summary, std::size_t activeAlerts) {
    std::array<TileLook, 4> tiles;
    TileLook& macs = tiles[0];
    macs.icon = "macmini";
    macs.label = "MACS";
    macs.value = std::to_string(summary.total);
    macs.footer = std::to_string(summary.online) + " online";
    macs.footerColor = summary.online > 0 ? PaletteRole::good : PaletteRole::textSecondary;
    macs.footerExtra = std::to_string(summary.offline()) + " offline";

    TileLook& attention = tiles[1];
    attention.icon = "bell";
    attention.label = "NEED ATTENTION";
    if (summary.needAttention > 0) {
        attention.value = std::to_string(summary.needAttention);
        attention.valueColor = PaletteRole::warning;
        attention.opensAlerts = true;
    } else {
        attention.value = "All clear";
    }
    // Counts alerts, not Macs: one Mac with three alerts gives a value of 1 above "3 active
    // alerts".
    attention.footer = countedText(static_cast<std::int64_t>(activeAlerts), "active alert");

    TileLook& cpu = tiles[2];
    cpu.icon = "cpu";
    cpu.label = "FLEET CPU";
    cpu.value = Format::percent(summary.averageCPU);
    cpu.valueColor = levelRole(summary.averageCPU);
    cpu.trailColor = PaletteRole::accent;

    TileLook& memory = tiles[3];
    memory.icon = "memorychip";
    memory.label = "FLEET MEMORY";
    memory.value = Format::percent(summary.averageMemory);
    memory.valueColor = levelRole(summary.averageMemory);
    memory.trailColor = PaletteRole::violet;
    return tiles;
}

// The average per position over the trails that reach it. For {10, 20, 30} and {40} the sums are
// 10, 20, 70 and the counts 1, 1, 2, which gives 10, 20, 35.
std::vector<double> fleetTrail(const std::vector<const std::vector<double>*>& trails) {
    std::size_t longest = 0;
    for (const auto* trail : trails) longest = std::max(longest, trail->size());
    std::vector<double> sums(longest, 0);
    std::vector<int> counts(longest, 0);
    for (const auto* trail : trails) {
        // Aligned at the newest sample: a shorter trail fills the end.
        const std::size_t offset = longest - trail->size();
        for (std::size_t i = 0; i < trail->size(); ++i) {
            sums[offset + i] += (*trail)[i];
            ++counts[offset + i];
        }
    }
    // No count is 0 here, since the longest trail covers every position; with no trails the loop
    // does not run.
    for (std::size_t i = 0; i < longest; ++i) sums[i] /= counts[i];
    return sums;
}

std::string groupCountText(std::int64_t online, std::int64_t total) {
    return std::to_string(online) + " of " + std::to_string(total) + " online";
}

std::string groupFilter(const std::string& name) { return "group:\"" + name + "\""; }

GridColumns adaptiveColumns(double width, double minimum, std::optional<double> maximum, double spacing) {
    // Covers a page not yet laid out. One column keeps callers that step by the count moving.
    if (!std::isfinite(width) || width <= 0) return {1, 0};
    // n cells have n - 1 gaps, so one spacing is added to the width before dividing. For 1100, 300
    // and 16 that is floor(1116 / 316) = 3, with cells of (1100 - 32) / 3 = 356.
    const int count = std::max(1, static_cast<int>(std::floor((width + spacing) / (minimum + spacing))));
    double cell = (width - spacing * (count - 1)) / count;
    // At a width of 600 one column remains, and a maximum of 520 keeps its cell from filling the
    // row.
    if (maximum) cell = std::min(cell, *maximum);
    return {count, std::max(0.0, cell)};
}

// The flag is true for an issue alone. An offline or connecting Mac shows its state even when an
// issue is passed, and an issue goes before the uptime.
CardFooter cardFooter(const SessionStatus& status, const std::optional<std::string>& issue,
                      std::optional<double> uptime) {
    switch (status.kind) {
        case SessionStatus::Kind::offline: return {status.reason.value_or("Offline"), false};
        case SessionStatus::Kind::connecting: return {"Connecting…", false};
        case SessionStatus::Kind::online: break;
    }
    if (issue) return {*issue, true};
    if (uptime) return {"Up " + UptimeText::label(*uptime), false};
    return {"All good", false};
}

std::string rateText(double bytesPerSecond) {
    // NaN and negative rates count as 0, so the text never shows them.
    return ByteCountText::binary(std::isnan(bytesPerSecond) ? 0 : std::max(0.0, bytesPerSecond)) + "/s";
}

}  // namespace vintrel
