#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "RemoteConsoleKit/Fleet/AlertRules.h"

namespace vintrel::AlertsRules {

// The history card shows this many of the latest cleared alerts until the
// user asks for all of them.
inline constexpr std::size_t shortHistory = 20;

// One line of the "Alert when" card.
struct SummaryLine {
    std::string label;
    std::string value;
    friend bool operator==(const SummaryLine&, const SummaryLine&) = default;
};
std::vector<SummaryLine> rulesSummary(const AlertRules& rules);

// The history card's title note: "3 in the last 30 days", or "Last 30 days".
std::string historyNote(std::size_t cleared);
std::size_t shownRecords(std::size_t cleared, bool showingAll);
// "Show all 21" or "Show fewer"; none while every record fits the short list.
std::optional<std::string> historyToggle(std::size_t cleared, bool showingAll);

}  // namespace vintrel::AlertsRules
