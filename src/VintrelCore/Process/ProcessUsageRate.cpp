/*
 * Turns two cumulative CPU readings of a process into a percentage, with an index to find the
 * earlier one by pid.
 */
#include "VintrelCore/Process/ProcessUsageRate.h"

namespace vintrel::processUsageRate {

std::unordered_map<std::int64_t, const ProcessUsage*> indexByPID(const std::vector<ProcessUsage>& usages) {
    std::unordered_map<std::int64_t, const ProcessUsage*> index;
    // emplace leaves an existing entry alone. The pointers refer into `usages`, which must outlive
    // the index unchanged.
    for (const auto& usage : usages) index.emplace(usage.pid, &usage);
    return index;
}

std::optional<double> cpuPercent(const ProcessUsage& current, const ProcessUsage* previous, double intervalSeconds) {
    // Written as a negation so that a NaN interval is refused too.
    if (!(intervalSeconds > 0) || previous == nullptr || previous->generation != current.generation ||
        current.cpuTimeNanoseconds < previous->cpuTimeNanoseconds) {
        return std::nullopt;
    }
    const double used = static_cast<double>(current.cpuTimeNanoseconds - previous->cpuTimeNanoseconds);
    // 1.5e9 ns used over 5 s gives 30; several busy cores can exceed 100.
    return used / (intervalSeconds * 1e9) * 100;
}

}  // namespace vintrel::processUsageRate
