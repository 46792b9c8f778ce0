#pragma once

#include <filesystem>

#include "VintrelCore/Process/ProcessUsageReading.h"

namespace vintrel {

// Reads /proc: per process its stat (name, CPU time, start), statm (resident
// anonymous memory, the nearest to a footprint) and io (bytes that reached the
// storage layer). A process whose files cannot be read (it exited, or it
// belongs to another user and io is closed to us) counts as unreadable.
// `generation` is the start in clock ticks since boot.
class SystemProcessUsageReader : public ProcessUsageReading {
public:
    explicit SystemProcessUsageReader(std::filesystem::path procRoot = "/proc");

    using ProcessUsageReading::read;
    ProcessUsageSnapshot read(std::stop_token cancel) const override;

    // Reads one process; absent when any of its files is unreadable.
    std::optional<ProcessUsage> readProcess(std::int64_t pid, std::uint64_t nowNanosecondsSinceBoot) const;

private:
    std::filesystem::path procRoot_;
    double nanosecondsPerTick_;
    std::uint64_t pageSize_;
};

}  // namespace vintrel
