#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "SleepVeskKit/Analysis/SleepAnalysis.h"
#include "VintrelRemote/Views/Theme/ColorThemes.h"

// What the sleep panel says: its verdict, each blocker's lines and the timers.
namespace vintrel::panels {

// "good", "warning" or "neutral", the names the panel headline takes.
std::string_view sleepTone(const SleepDiagnosis& diagnosis);
// The diagnosis headline naming the Mac where it says "Your Mac".
std::string sleepHeadline(const SleepDiagnosis& diagnosis, std::string_view macName);
std::optional<std::string> sleepDetail(const SleepDiagnosis& diagnosis);

struct BlockerPill {
    std::string text;
    PaletteRole role = PaletteRole::warning;
    friend bool operator==(const BlockerPill&, const BlockerPill&) = default;
};
BlockerPill blockerPill(const SleepAssertion& assertion);
// `type · “name” · held for time`
std::string assertionLine(const SleepAssertion& assertion);

struct FindingBadge {
    std::string text;
    PaletteRole role = PaletteRole::good;
    friend bool operator==(const FindingBadge&, const FindingBadge&) = default;
};
FindingBadge findingBadge(FindingBasis basis);

// "Not reported", "Never" or "10 min".
std::string minutesSetting(std::optional<std::int64_t> minutes);

}  // namespace vintrel::panels
