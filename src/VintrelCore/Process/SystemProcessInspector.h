#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "VintrelCore/Process/ProcessInspecting.h"

namespace vintrel {

// Reads /proc/<pid>/stat. The start time is the boot time plus the process's
// start in clock ticks, so two reads of one process give the same value.
// Signals go through a process descriptor (pidfd_open, pidfd_send_signal); a
// held process is its descriptor, and a wait for its exit polls that.
class SystemProcessInspector : public ProcessInspecting {
public:
    explicit SystemProcessInspector(std::filesystem::path procRoot = "/proc");

    bool isAlive(std::int64_t pid) const override;
    std::optional<double> startTime(std::int64_t pid) const override;
    int signal(std::int64_t pid, int signalNumber) const override;
    std::unique_ptr<HeldProcess> hold(std::int64_t pid, double pollSeconds, int& error) const override;

private:
    std::filesystem::path procRoot_;
    // Read once: a listing asks for the start of every process, and the boot
    // time does not change while the system runs.
    std::optional<std::int64_t> bootTime_;
    long ticksPerSecond_;
};

}  // namespace vintrel
