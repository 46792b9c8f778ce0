/*
 * Answers whether a process is running and when it started from its stat under /proc, and sends
 * signals through Linux process descriptors. isAlive and startTime read the file afresh on each
 * call, while signal opens a descriptor for one send and closes it again. hold instead leaves the
 * descriptor open inside the object it returns, so later signals and waits still concern the
 * process it was opened on, even if the pid number is reused. That object calls back into the
 * inspector for start times, so the inspector has to outlive it.
 */
#include "VintrelCore/Process/SystemProcessInspector.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "VintrelCore/Process/ProcFiles.h"

namespace vintrel {

namespace {

// Sole owner of the descriptor: copying is deleted because two copies would close the same number
// twice.
class HeldByDescriptor : public HeldProcess {
public:
    HeldByDescriptor(const SystemProcessInspector& inspector, std::int64_t pid, int fd) : inspector_(inspector), pid_(pid), fd_(fd) {}
    ~HeldByDescriptor() override { ::close(fd_); }
    HeldByDescriptor(const HeldByDescriptor&) = delete;
    HeldByDescriptor& operator=(const HeldByDescriptor&) = delete;

    std::optional<double> startTime() const override {
        const auto start = inspector_.startTime(pid_);
        // The pid read from /proc named the held process only if that process
        // had not exited by the end of the read.
        if (!start || exited(0)) return std::nullopt;
        return start;
    }

    int signal(int signalNumber) override {
        const long sent = ::syscall(SYS_pidfd_send_signal, fd_, signalNumber, nullptr, 0);
        return sent == 0 ? 0 : errno;
    }

    bool waitForExit(double timeoutSeconds) override {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
        while (true) {
            // Rounded up so that a remaining 0.4 ms polls for 1 ms instead of spinning at zero.
            // The clamp keeps a passed deadline from becoming a negative timeout, which poll takes
            // as no limit; a 90 s wait polls for 60 s and then 30 s.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (exited(static_cast<int>(std::clamp<long long>(left, 0, 60'000)))) return true;
            if (Clock::now() >= deadline) return false;
        }
    }

private:
    // A process descriptor turns readable once its process has exited.
    bool exited(int timeoutMilliseconds) const {
        pollfd entry{fd_, POLLIN, 0};
        const int ready = ::poll(&entry, 1, timeoutMilliseconds);
        // A failed poll, for instance one interrupted by a signal, counts as not exited, and
        // waitForExit simply tries again until its deadline.
        return ready > 0;
    }

    const SystemProcessInspector& inspector_;
    std::int64_t pid_;
    int fd_;
};

}  // namespace

SystemProcessInspector::SystemProcessInspector(std::filesystem::path procRoot)
    : procRoot_(std::move(procRoot)), bootTime_(procfs::readBootTime(procRoot_)), ticksPerSecond_(::sysconf(_SC_CLK_TCK)) {}

bool SystemProcessInspector::isAlive(std::int64_t pid) const {
    const auto stat = procfs::readPidStat(procRoot_, pid);
    return stat && !stat->hasExited();
}

std::optional<double> SystemProcessInspector::startTime(std::int64_t pid) const {
    const auto stat = procfs::readPidStat(procRoot_, pid);
    if (!stat) return std::nullopt;
    if (!bootTime_ || ticksPerSecond_ <= 0) return std::nullopt;
    // With a boot time of 1000, 250 start ticks and 100 ticks per second this gives 1002.5.
    return static_cast<double>(*bootTime_) + static_cast<double>(stat->startTicks) / static_cast<double>(ticksPerSecond_);
}

int SystemProcessInspector::signal(std::int64_t pid, int signalNumber) const {
    if (!procfs::isKernelPID(pid)) return ESRCH;
    const long fd = ::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0);
    if (fd < 0) return errno;
    const long sent = ::syscall(SYS_pidfd_send_signal, static_cast<int>(fd), signalNumber, nullptr, 0);
    // Saved before close, which may overwrite errno.
    const int error = sent == 0 ? 0 : errno;
    ::close(static_cast<int>(fd));
    return error;
}

std::unique_ptr<HeldProcess> SystemProcessInspector::hold(std::int64_t pid, double, int& error) const {
    error = 0;
    if (!procfs::isKernelPID(pid)) {
        error = ESRCH;
        return nullptr;
    }
    const long fd = ::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    return std::make_unique<HeldByDescriptor>(*this, pid, static_cast<int>(fd));
}

}  // namespace vintrel
