#pragma once

#include <cstdint>
#include <optional>

namespace vintrel {

// What the guarded termination asks of the kernel about one process.
class ProcessInspecting {
public:
    virtual ~ProcessInspecting() = default;
    // A zombie (exited, not yet reaped) counts as exited.
    virtual bool isAlive(std::int64_t pid) const = 0;
    // Seconds since 1970; absent when there is no such process.
    virtual std::optional<double> startTime(std::int64_t pid) const = 0;
    // 0 when the signal was sent, else the system's error number (ESRCH, EPERM, …).
    virtual int signal(std::int64_t pid, int signalNumber) const = 0;
};

}  // namespace vintrel
