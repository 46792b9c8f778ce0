#pragma once

#include <filesystem>
#include <string_view>

#include "CPUVeskKit/Models/CPUReadError.h"
#include "CPUVeskKit/Models/CPUSnapshot.h"
#include "CPUVeskKit/Models/CPUTopology.h"

namespace vintrel {

class CPUReading {
public:
    virtual ~CPUReading() = default;
    // Fails with CPUReadError.
    virtual CPUSnapshot snapshot() const = 0;
    virtual CPUTopology topology() const = 0;
};

// The text of /proc files that the CPU reader reads.
namespace ProcCPUParser {
// One record per "cpuN" line of /proc/stat, in the file's order. System time
// includes interrupt time and idle includes I/O wait; each counter is taken
// modulo 2^32, as the counters are 32 bits wide.
std::vector<CoreTicks> cores(std::string_view procStat);
// The three load averages of /proc/loadavg; empty when they do not read.
std::vector<double> loadAverage(std::string_view procLoadavg);
// The first "model name" of /proc/cpuinfo, trimmed; absent when missing or blank.
std::optional<std::string> chip(std::string_view cpuinfo);
// The number of processors in a kernel CPU list such as "0-3,8,10-11".
std::optional<std::int64_t> cpuListCount(std::string_view list);
}  // namespace ProcCPUParser

// Reads /proc/stat, /proc/loadavg and /proc/cpuinfo, and for hybrid processors
// the kernel's core-type lists. Linux reports no thermal level.
class SystemCPUReader : public CPUReading {
public:
    explicit SystemCPUReader(std::filesystem::path procRoot = "/proc", std::filesystem::path sysRoot = "/sys")
        : procRoot_(std::move(procRoot)), sysRoot_(std::move(sysRoot)) {}

    CPUSnapshot snapshot() const override;
    CPUTopology topology() const override;

private:
    std::filesystem::path procRoot_;
    std::filesystem::path sysRoot_;
};

}  // namespace vintrel
