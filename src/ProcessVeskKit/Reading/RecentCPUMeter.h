#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "ProcessVeskKit/Models/ProcessEntry.h"
#include "VintrelCore/Process/ProcessUsage.h"

namespace vintrel {

// ps gives %cpu as the average over a process's whole life, so a process
// busy for the last minute after an idle hour reads low. The processes panel
// means recent use: this meter measures each process's CPU time in /proc
// across successive listings, as top does. One meter serves one lister, whose
// listings it sees in turn; it keeps only the last listing's processes.
class RecentCPUMeter {
public:
    explicit RecentCPUMeter(std::filesystem::path procRoot = "/proc");

    // Sets each row's cpuPercent to its use since the previous call, where the
    // same process (pid and start) was read then and `nowNanoseconds` (a
    // monotonic clock) moved on; any other row keeps the figure it came with.
    void apply(std::vector<ProcessEntry>& rows, std::uint64_t nowNanoseconds);

private:
    std::filesystem::path procRoot_;
    double nanosecondsPerTick_;
    std::mutex mutex_;
    std::optional<std::uint64_t> previousTime_;
    std::unordered_map<std::int64_t, ProcessUsage> previous_;
};

}  // namespace vintrel
