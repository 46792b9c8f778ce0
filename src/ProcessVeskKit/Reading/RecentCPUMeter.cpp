#include "ProcessVeskKit/Reading/RecentCPUMeter.h"

#include <unistd.h>

#include <algorithm>

#include "VintrelCore/Process/ProcFiles.h"
#include "VintrelCore/Process/ProcessUsageRate.h"

namespace vintrel {

RecentCPUMeter::RecentCPUMeter(std::filesystem::path procRoot) : procRoot_(std::move(procRoot)) {
    const long ticks = ::sysconf(_SC_CLK_TCK);
    nanosecondsPerTick_ = ticks > 0 ? 1e9 / static_cast<double>(ticks) : 1e7;
}

void RecentCPUMeter::apply(std::vector<ProcessEntry>& rows, std::uint64_t nowNanoseconds) {
    std::unordered_map<std::int64_t, ProcessUsage> current;
    for (const auto& row : rows) {
        const auto stat = procfs::readPidStat(procRoot_, row.pid);
        if (!stat) continue;
        ProcessUsage usage;
        usage.pid = row.pid;
        usage.generation = stat->startTicks;
        const double ticks = static_cast<double>(stat->userTicks) + static_cast<double>(stat->systemTicks);
        usage.cpuTimeNanoseconds = static_cast<std::uint64_t>(std::min(ticks * nanosecondsPerTick_, 1.8e19));
        current.emplace(row.pid, usage);
    }

    const std::lock_guard lock(mutex_);
    if (previousTime_ && nowNanoseconds > *previousTime_) {
        const double interval = static_cast<double>(nowNanoseconds - *previousTime_) / 1e9;
        for (auto& row : rows) {
            const auto now = current.find(row.pid);
            const auto before = previous_.find(row.pid);
            if (now == current.end() || before == previous_.end()) continue;
            if (const auto percent = processUsageRate::cpuPercent(now->second, &before->second, interval)) row.cpuPercent = *percent;
        }
    }
    previousTime_ = nowNanoseconds;
    previous_ = std::move(current);
}

}  // namespace vintrel
