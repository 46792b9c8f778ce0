#include "VintrelCore/Process/SystemProcessInspector.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <string>

#include "VintrelCore/Process/ProcFiles.h"
#include "VintrelCore/System/SystemFiles.h"

namespace vintrel {

namespace {

// Pids are 32 bits wide in the kernel; a request can carry any number.
bool isKernelPID(std::int64_t pid) { return pid > 0 && pid <= std::numeric_limits<std::int32_t>::max(); }

std::optional<procfs::PidStat> readPidStat(const std::filesystem::path& procRoot, std::int64_t pid) {
    if (!isKernelPID(pid)) return std::nullopt;
    const auto text = systemFiles::read(procRoot / std::to_string(pid) / "stat", 4096);
    return text ? procfs::parsePidStat(*text) : std::nullopt;
}

}  // namespace

bool SystemProcessInspector::isAlive(std::int64_t pid) const {
    const auto stat = readPidStat(procRoot_, pid);
    return stat && !stat->hasExited();
}

std::optional<double> SystemProcessInspector::startTime(std::int64_t pid) const {
    const auto stat = readPidStat(procRoot_, pid);
    if (!stat) return std::nullopt;
    const auto procStat = systemFiles::read(procRoot_ / "stat");
    const auto bootTime = procStat ? procfs::parseBootTime(*procStat) : std::nullopt;
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (!bootTime || ticksPerSecond <= 0) return std::nullopt;
    return static_cast<double>(*bootTime) + static_cast<double>(stat->startTicks) / static_cast<double>(ticksPerSecond);
}

int SystemProcessInspector::signal(std::int64_t pid, int signalNumber) const {
    if (!isKernelPID(pid)) return ESRCH;
    const long fd = ::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0);
    if (fd < 0) return errno;
    const long sent = ::syscall(SYS_pidfd_send_signal, static_cast<int>(fd), signalNumber, nullptr, 0);
    const int error = sent == 0 ? 0 : errno;
    ::close(static_cast<int>(fd));
    return error;
}

}  // namespace vintrel
