#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace vintrel {

// One process held for the span of an action. The system's holder keeps a
// descriptor of the process itself, so a check, a signal and a wait made
// through it reach that process and no later one given the same pid.
class HeldProcess {
public:
    virtual ~HeldProcess() = default;
    // Seconds since 1970; absent when the process has exited or its start
    // cannot be read as that of the held process.
    virtual std::optional<double> startTime() const = 0;
    // 0 when the signal was sent, else the system's error number (ESRCH once
    // the process has exited, EPERM, …).
    virtual int signal(int signalNumber) = 0;
    // True once the process has exited (a zombie counts), within `timeoutSeconds`.
    virtual bool waitForExit(double timeoutSeconds) = 0;
};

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

    // Holds `pid`; nullptr with `error` set (ESRCH: no such process) when it
    // cannot. This base holds by pid alone, looking again every
    // `pollSeconds` while it waits: enough for a scripted kernel, not for the
    // system's, which overrides it.
    virtual std::unique_ptr<HeldProcess> hold(std::int64_t pid, double pollSeconds, int& error) const;
};

}  // namespace vintrel
