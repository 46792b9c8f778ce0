#pragma once

#include <cstdint>

#include <nlohmann/json_fwd.hpp>

namespace vintrel {

// The user's choice of when the console raises an alert about a watched Mac.
// Values are kept exactly as given (from the settings screen, the file or a
// sync) and written back unchanged; the evaluator bounds them before use.
struct AlertRules {
    bool cpuEnabled = true;
    double cpuThreshold = 0.9;  // fraction of total CPU time, 0...1
    std::int64_t cpuMinutes = 5;
    bool memoryEnabled = true;
    bool diskEnabled = true;
    double diskThreshold = 0.9;  // used fraction of the main disk, 0...1
    bool offlineEnabled = true;
    std::int64_t offlineMinutes = 10;
    bool notify = true;

    static const AlertRules defaultRules;

    friend bool operator==(const AlertRules&, const AlertRules&) = default;
};

inline const AlertRules AlertRules::defaultRules{};

void to_json(nlohmann::json& json, const AlertRules& rules);
void from_json(const nlohmann::json& json, AlertRules& rules);

}  // namespace vintrel
