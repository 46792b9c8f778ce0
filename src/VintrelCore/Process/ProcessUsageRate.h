#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "VintrelCore/Process/ProcessUsage.h"

namespace vintrel::processUsageRate {

// Usages by pid; when a pid occurs twice the first occurrence wins.
std::unordered_map<std::int64_t, const ProcessUsage*> indexByPID(const std::vector<ProcessUsage>& usages);

// Percent of one core over `intervalSeconds`: only for the same process (same
// pid and generation) whose CPU counter did not go backwards, and only over a
// positive interval. A new process or a reused pid gives absent, never 0.
std::optional<double> cpuPercent(const ProcessUsage& current, const ProcessUsage* previous, double intervalSeconds);

}  // namespace vintrel::processUsageRate
