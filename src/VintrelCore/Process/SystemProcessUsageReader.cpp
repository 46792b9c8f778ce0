/*
 * Takes a snapshot of age, CPU time, memory and disk bytes for the processes listed under /proc.
 * read lists the pids first, then takes the clock once, so the ages in one snapshot are measured
 * against the same moment. A process that readProcess can't fully read is counted instead of
 * failing the whole snapshot.
 */
#include "VintrelCore/Process/SystemProcessUsageReader.h"

#include <time.h>
#include <unistd.h>

#include <array>
#include <string_view>

#include "VintrelCore/Process/ProcFiles.h"
#include "VintrelCore/System/SystemFiles.h"
#include "VintrelCore/Utilities/CommandRunning.h"

namespace vintrel {

namespace {

// The order here fixes the indexes used in readProcess: io[0] is bytes read, io[1] bytes written.
constexpr std::array<std::string_view, 2> ioKeys = {"read_bytes", "write_bytes"};

// Converting a double outside the target's range is undefined, so both ends are cut off first. The
// negated test also sends NaN to 0, and the upper literal rounds to 2^64, the first value that
// doesn't fit.
std::uint64_t saturatedNanoseconds(double value) {
    if (!(value > 0)) return 0;
    if (value >= 18446744073709551615.0) return UINT64_MAX;
    return static_cast<std::uint64_t>(value);
}

// CLOCK_BOOTTIME includes time spent suspended, as the start ticks in stat do, so the two can be
// subtracted.
std::uint64_t nowSinceBoot() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
}

}  // namespace

SystemProcessUsageReader::SystemProcessUsageReader(std::filesystem::path procRoot) : procRoot_(std::move(procRoot)) {
    const long ticks = ::sysconf(_SC_CLK_TCK);
    nanosecondsPerTick_ = ticks > 0 ? 1e9 / static_cast<double>(ticks) : 1.0;
    const long page = ::sysconf(_SC_PAGESIZE);
    pageSize_ = page > 0 ? static_cast<std::uint64_t>(page) : 4096;
}

std::optional<ProcessUsage> SystemProcessUsageReader::readProcess(std::int64_t pid, std::uint64_t now) const {
    const auto folder = procRoot_ / std::to_string(pid);
    const auto stat = procfs::readPidStat(procRoot_, pid);
    if (!stat) return std::nullopt;
    const auto statmText = systemFiles::read(folder / "statm", 4096);
    const auto statm = statmText ? procfs::parsePidStatm(*statmText) : std::nullopt;
    if (!statm) return std::nullopt;
    const auto ioText = systemFiles::read(folder / "io", 4096);
    if (!ioText) return std::nullopt;
    const auto io = procfs::keyedNumbers(*ioText, ioKeys);
    if (!io[0] || !io[1]) return std::nullopt;

    ProcessUsage usage;
    usage.pid = pid;
    usage.name = stat->name.empty() ? "PID " + std::to_string(pid) : stat->name;
    usage.generation = stat->startTicks;
    const double start = static_cast<double>(stat->startTicks) * nanosecondsPerTick_;
    // A start of zero or one later than now, as for a process born after the clock was read,
    // leaves the age at its default.
    if (stat->startTicks != 0 && start <= static_cast<double>(now)) {
        usage.ageNanoseconds = saturatedNanoseconds(static_cast<double>(now) - start);
    }
    usage.cpuTimeNanoseconds =
        saturatedNanoseconds((static_cast<double>(stat->userTicks) + static_cast<double>(stat->systemTicks)) * nanosecondsPerTick_);
    // The comparison keeps the unsigned subtraction from wrapping. With 500 resident and 200
    // shared pages of 4096 bytes, the footprint is 300 pages, or 1228800 bytes.
    const auto anonymous = statm->residentPages > statm->sharedPages ? statm->residentPages - statm->sharedPages : 0;
    usage.memoryFootprintBytes = anonymous * pageSize_;
    usage.diskBytesRead = *io[0];
    usage.diskBytesWritten = *io[1];
    return usage;
}

ProcessUsageSnapshot SystemProcessUsageReader::read(std::stop_token cancel) const {
    const auto pids = procfs::listPIDs(procRoot_);
    if (pids.empty()) throw ProcessUsageError::unavailable("Linux did not list any processes.");
    const auto now = nowSinceBoot();
    ProcessUsageSnapshot snapshot;
    snapshot.usages.reserve(pids.size());
    for (const auto pid : pids) {
        // Checked before each process; the throw discards what was gathered so far.
        if (cancel.stop_requested()) throw CommandError::cancelled();
        if (auto usage = readProcess(pid, now)) {
            snapshot.usages.push_back(std::move(*usage));
        } else {
            ++snapshot.unreadable;
        }
    }
    return snapshot;
}

}  // namespace vintrel
