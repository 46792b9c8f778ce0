#include "VintrelCore/Process/SystemProcessInspector.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "VintrelCore/Process/ProcFiles.h"

namespace vintrel {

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
    return static_cast<double>(*bootTime_) + static_cast<double>(stat->startTicks) / static_cast<double>(ticksPerSecond_);
}

int SystemProcessInspector::signal(std::int64_t pid, int signalNumber) const {
    if (!procfs::isKernelPID(pid)) return ESRCH;
    const long fd = ::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0);
    if (fd < 0) return errno;
    const long sent = ::syscall(SYS_pidfd_send_signal, static_cast<int>(fd), signalNumber, nullptr, 0);
    const int error = sent == 0 ? 0 : errno;
    ::close(static_cast<int>(fd));
    return error;
}

}  // namespace vintrel
