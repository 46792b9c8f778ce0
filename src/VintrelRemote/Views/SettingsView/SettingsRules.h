#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel::SettingsRules {

// ---- Live data

// The menu's text of a rate in seconds: "Every second", "Every minute",
// "Every 5 seconds".
std::string refreshTitle(double seconds);
// The menu entry of a rate: the preset's index, or none for "Custom…".
std::optional<int> presetIndex(double rate);
// The number the user typed, read in the user's locale and then in the
// plain form; none when it is no number at all (the field then shows the
// stored rate again and nothing is written).
std::optional<double> typedRate(std::string_view typed);

// ---- Alert rules

inline constexpr std::array<double, 4> cpuThresholds{0.7, 0.8, 0.9, 0.95};
inline constexpr std::array<std::int64_t, 5> cpuMinuteChoices{1, 5, 10, 15, 30};
inline constexpr std::array<double, 4> diskThresholds{0.8, 0.85, 0.9, 0.95};
inline constexpr std::array<std::int64_t, 5> offlineMinuteChoices{1, 5, 10, 30, 60};

// "95%": 0 for values at or below 0, rounded halves away from zero.
std::string percentChip(double fraction);
// "15 min".
std::string minutesChip(std::int64_t minutes);

// ---- This console

// The texts that name this console's own computer: "computer", since it need
// not be a Mac.
inline constexpr std::string_view dataSectionTitle = "Data on this computer";
inline constexpr std::string_view previewBuildsSubtitle = "This computer receives preview releases before everyone else";

// The computer's name, or the app's when the system gives none.
std::string consoleName(const std::optional<std::string>& hostName);
// The data folder as the user reads it: the home folder as "~".
std::string folderText(const std::string& folder, const std::string& home);

}  // namespace vintrel::SettingsRules
