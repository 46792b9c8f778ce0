/*
 * Words and limits for the alerts page, kept as functions of their arguments alone, without state
 * or Qt types. The page's model calls them while it builds the history card and the rules summary.
 */
#include "AlertsRules.h"

#include <algorithm>
#include <cstdint>

#include "RemoteConsoleKit/Fleet/AlertEvaluator.h"
#include "VintrelCore/Utilities/Numeric.h"

namespace vintrel::AlertsRules {

namespace {
std::string count(std::size_t n) { return decimalText(static_cast<std::uint64_t>(n)); }
}  // namespace

// A disabled rule keeps its line and reads "Off", so the list has the same lines in the same order
// whatever the settings.
std::vector<SummaryLine> rulesSummary(const AlertRules& rules) {
    const std::string off = "Off";
    // The percentages read as the alerts themselves name them.
    return {
        {"CPU is high",
         rules.cpuEnabled ? "Above " + AlertEvaluator::percent(rules.cpuThreshold) + "% for " + decimalText(rules.cpuMinutes) + " min"
                          : off},
        {"Memory pressure", rules.memoryEnabled ? "Critical" : off},
        {"Startup disk", rules.diskEnabled ? "Above " + AlertEvaluator::percent(rules.diskThreshold) + "% full" : off},
        {"Mac offline", rules.offlineEnabled ? "For more than " + decimalText(rules.offlineMinutes) + " min" : off},
        {"Notifications", rules.notify ? "On" : off},
    };
}

// For 12 records this gives "12 in the last 30 days"; for none, just the period.
std::string historyNote(std::size_t cleared) {
    return cleared > 0 ? count(cleared) + " in the last 30 days" : "Last 30 days";
}

std::size_t shownRecords(std::size_t cleared, bool showingAll) {
    return showingAll ? cleared : std::min(cleared, shortHistory);
}

std::optional<std::string> historyToggle(std::size_t cleared, bool showingAll) {
    // At exactly shortHistory records shownRecords() already shows them all, so a toggle would
    // change nothing.
    if (cleared <= shortHistory) return std::nullopt;
    return showingAll ? std::string("Show fewer") : "Show all " + count(cleared);
}

}  // namespace vintrel::AlertsRules
