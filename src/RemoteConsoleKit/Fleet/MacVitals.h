#pragma once

#include <optional>
#include <string>
#include <map>
#include <vector>

#include "CPUVeskKit/Models/CPUSnapshot.h"
#include "CPUVeskKit/Models/CPUUsage.h"
#include "CPUVeskKit/Sampling/ProcessCPUSampler.h"
#include "DiskVeskKit/Models/DiskActivity.h"
#include "DiskVeskKit/Models/VolumeCapacity.h"
#include "DiskVeskKit/Models/VolumeIO.h"
#include "DiskVeskKit/Sampling/DiskIOSampler.h"
#include "DiskVeskKit/Sampling/VolumeIOSampler.h"
#include "GPUVeskKit/Models/GPUSnapshot.h"
#include "MemoryVeskKit/Models/MemoryBreakdown.h"
#include "MemoryVeskKit/Models/MemoryStats.h"
#include "NetVeskKit/Models/InterfaceCounters.h"
#include "NetVeskKit/Sampling/TrafficSampler.h"
#include "RemoteConsoleKit/Fleet/HistoryPoint.h"
#include "VintrelCore/Process/ProcessUsage.h"
#include "VintrelCore/Utilities/Date.h"
#include "VintrelCore/Utilities/GaugeReading.h"

namespace vintrel {

// The latest picture of one watched Mac, merged from the readings of one
// connection. Never stored and never sent.
struct MacVitals {
    std::optional<CPUUsage> cpu;  // none until two CPU snapshots were seen
    std::vector<double> loadAverage;
    std::optional<ThermalLevel> thermal;
    std::optional<GaugeReading> memory;
    std::optional<MemoryPressure> memoryPressure;
    std::optional<MemoryStats> memoryStats;
    std::optional<VolumeCapacity> disk;  // the root volume, else the first in display order
    std::vector<VolumeCapacity> volumes;
    std::optional<NetworkThroughput> network;
    std::optional<double> diskReadPerSecond;
    std::optional<double> diskWritePerSecond;
    std::map<std::string, VolumeIORate> volumeIO;  // by volume path
    std::vector<ProcessCPURow> topCPU;
    std::vector<ProcessMemoryRow> topMemory;
    std::vector<DiskActivity> diskActivity;
    std::optional<GPUSnapshot> gpu;
    Date takenAt;

    static MacVitals empty(Date at) { return MacVitals{.takenAt = at}; }

    std::optional<std::uint64_t> swapUsedBytes() const;
    // The primary GPU's utilisation as a fraction, clamped to 0...1.
    std::optional<double> gpuBusy() const;
    // The first problem found, as a short fragment ("CPU is busy").
    std::optional<std::string> issue() const;
    HistorySample historySample() const;

    friend bool operator==(const MacVitals&, const MacVitals&) = default;
};

enum class UsageLevel { normal, elevated, critical };
// Critical from 0.9, elevated from 0.7; not-a-number is normal.
UsageLevel usageLevel(double fraction);

// Turns the successive readings of one connection into vitals: it keeps the
// previous counters so that rates can be formed, and merges every reading
// into one value. A new connection starts a new sampler, so that no rate
// spans two connections.
class VitalsSampler {
public:
    static constexpr std::int64_t topLimit = 50;

    const std::optional<MacVitals>& vitals() const { return vitals_; }

    // Each takes the reading and the start of the round that produced it.
    const MacVitals& add(const CPUSnapshot& cpu, Date at);
    const MacVitals& add(const MemoryStats& memory, Date at);
    const MacVitals& add(const std::vector<InterfaceCounters>& network, Date at);
    const MacVitals& add(const ProcessUsageSnapshot& processUsage, Date at);
    const MacVitals& add(const std::vector<VolumeCapacity>& volumes, Date at);
    const MacVitals& add(const std::vector<VolumeIOCounters>& volumeIO, Date at);
    const MacVitals& add(const GPUSnapshot& gpu, Date at);
    const MacVitals& add(const CPUSnapshot& cpu, const std::optional<MemoryStats>& memory,
                         const std::optional<std::vector<VolumeCapacity>>& volumes, Date at);

private:
    MacVitals& current(Date at);

    std::optional<CPUSnapshot> lastCPU_;
    TrafficSampler traffic_;
    ProcessCPUSampler processCPU_;
    DiskIOSampler diskIO_;
    VolumeIOSampler volumeIO_;
    std::optional<MacVitals> vitals_;
};

}  // namespace vintrel
