/*
 * Holds the decisions behind a Mac's detail page as free functions that keep no state: which
 * texts, fractions, colour roles and volumes to show for given readings. Callers pass in vitals,
 * history or session status and get plain values back, so the rules do not depend on any view.
 * Readings are mostly optional, and a missing one passes through as an empty optional, an empty
 * text or a dash instead of a made-up number. Ratios meant for bars and gauges are worked out here
 * too, with guards against bad divisors.
 */
#include "DetailRules.h"

#include <algorithm>
#include <cmath>

#include "CPUVeskKit/Models/PercentText.h"
#include "GPUVeskKit/Models/Watts.h"
#include "VintrelCore/Utilities/ByteCountText.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelRemote/App/Sessions/SessionSchedule.h"

namespace vintrel::DetailRules {

namespace {

const char* const dot = " \u00B7 ";

// The separator goes in once some text exists, so one piece stands alone and an empty list gives
// an empty string. "a" and "b" with ", " become "a, b".
std::string joined(const std::vector<std::string>& pieces, const char* separator) {
    std::string text;
    for (const std::string& piece : pieces) {
        if (!text.empty()) text += separator;
        text += piece;
    }
    return text;
}

}  // namespace

// Only a relay route gets the relay pill; a route that is not known yet reads as LAN, like every
// other value.
RoutePill routePill(std::optional<ConnectionRoute> route, std::optional<double> latency) {
    RoutePill pill = route == ConnectionRoute::relay
                         ? RoutePill{"RELAY", "violet", "Through Vintrel's relay, end-to-end encrypted"}
                         : RoutePill{"LAN", "teal", "On the local network"};
    pill.text += latencyPart(latency);
    return pill;
}

std::string latencyPart(std::optional<double> latency) {
    if (!latency || !std::isfinite(*latency)) return {};
    const auto ms = saturatingCast<std::int64_t>(roundHalfAwayFromZero(std::max(0.0, *latency) * 1000));
    return dot + decimalText(ms) + " ms";
}

// Needs an online Mac, because a stored boot time says nothing about whether an unreachable Mac is
// still running. The boot time may lie ahead of `now` when two clocks disagree, and the result is
// then held at 0.
std::optional<double> uptime(const std::optional<Capabilities>& capabilities, const SessionStatus& status, Date now) {
    if (!capabilities || !status.isOnline() || !capabilities->device.bootTime) return std::nullopt;
    return std::max(0.0, now.since(*capabilities->device.bootTime));
}

// Going offline blanks the values but keeps the chips, so the row does not change its shape. The
// GPU chip depends on support alone: a Mac that supports it but has sent no figure yet gets a chip
// without a value.
std::vector<Chip> chips(const std::optional<MacVitals>& vitals, bool supportsGPU, bool online) {
    auto shown = [&](std::optional<double> fraction) { return online ? fraction : std::nullopt; };
    std::optional<double> cpu, gpu, memory, disk;
    if (vitals) {
        if (vitals->cpu) cpu = vitals->cpu->total;
        if (vitals->gpu) gpu = gpuFraction(vitals->gpu->primary());
        if (vitals->memory) memory = vitals->memory->fraction;
        if (vitals->disk) disk = vitals->disk->usedFraction();
    }
    std::vector<Chip> list{{"CPU", shown(cpu)}};
    if (supportsGPU) list.push_back({"GPU", shown(gpu)});
    list.push_back({"RAM", shown(memory)});
    list.push_back({"SSD", shown(disk)});
    return list;
}

std::string sshHelp(std::string_view macName) { return "Open SSH to " + std::string(macName) + " in your terminal"; }
std::string tunnelsHelp(std::string_view macName) {
    return "Reach a port on " + std::string(macName) + " as localhost here";
}

bool showsLiveIndicator(DetailTab tab, const SessionStatus& status) {
    return (tab == DetailTab::dashboard || tab == DetailTab::vesks) && status.isOnline();
}

// The stored setting passes through RefreshRate::interval first, so the label shows the rate that
// function settles on and also works with no stored value.
std::string liveLabel(std::optional<double> storedInterval) {
    return "Live \u00B7 " + RefreshRate::label(RefreshRate::interval(storedInterval));
}

// 12 cores still fit one column and 13 start a second; 0 gives one.
int perCoreColumns(std::size_t cores) { return cores >= 13 ? 2 : 1; }

// Anything but exactly three averages gives no line, which also keeps the indexing in range. 1.5,
// 2.25 and 3 read "Load 1.50  2.25  3.00".
std::optional<std::string> loadLine(const std::vector<double>& loadAverage) {
    if (loadAverage.size() != 3) return std::nullopt;
    return "Load " + formatFixed(loadAverage[0], 2) + "  " + formatFixed(loadAverage[1], 2) + "  " +
           formatFixed(loadAverage[2], 2);
}

// Only the two upper levels are worth a line. A missing level equals neither of them and so ends
// up with no text.
std::optional<std::string> thermalText(std::optional<ThermalLevel> level) {
    if (level == ThermalLevel::serious) return "High: macOS may slow the CPU to cool down";
    if (level == ThermalLevel::critical) return "Critical: macOS is slowing the CPU to cool down";
    return std::nullopt;
}

// The order decides the message. Support is tested first, because a Mac that cannot report its GPU
// would otherwise appear to be measuring forever. A snapshot with an empty list is a finished
// answer, not a pending one.
GPUCardState gpuCardState(bool supportsGPU, const std::optional<GPUSnapshot>& snapshot) {
    if (!supportsGPU) return GPUCardState::needsUpdate;
    if (!snapshot) return GPUCardState::measuring;
    if (snapshot->gpus.empty()) return GPUCardState::noGPU;
    return GPUCardState::figures;
}

// Utilization is a percentage: 45 gives 0.45, 130 is capped at 1 and a negative value gives 0. NaN
// is treated as no reading, since it would slip through the comparisons as 0.
std::optional<double> gpuFraction(const std::optional<GPUInfo>& gpu) {
    if (!gpu || !gpu->deviceUtilization || std::isnan(*gpu->deviceUtilization)) return std::nullopt;
    const double share = *gpu->deviceUtilization / 100;
    return share > 0 ? std::min(1.0, share) : 0.0;
}

std::optional<std::string> gpuDetail(const std::optional<GPUInfo>& gpu) {
    if (!gpu) return std::nullopt;
    std::vector<std::string> pieces;
    if (gpu->coreCount) pieces.push_back(decimalText(*gpu->coreCount) + " cores");
    if (gpu->unifiedMemory) pieces.emplace_back("Unified memory");
    if (pieces.empty()) return std::nullopt;
    return joined(pieces, dot);
}

// The VRAM text needs both used and total; with either one missing, the memory in use is tried
// instead.
std::optional<std::string> gpuMemoryText(const std::optional<GPUInfo>& gpu) {
    if (!gpu) return std::nullopt;
    if (gpu->vramUsedBytes && gpu->vramTotalBytes)
        return "VRAM " + ByteCountText::memory(*gpu->vramUsedBytes) + " of " +
               ByteCountText::memory(*gpu->vramTotalBytes);
    if (gpu->memoryInUseBytes) return "Memory in use " + ByteCountText::memory(*gpu->memoryInUseBytes);
    return std::nullopt;
}

std::vector<std::string> powerTexts(const GPUSnapshot& snapshot) {
    std::vector<std::string> texts;
    if (!snapshot.power) return texts;
    if (snapshot.power->gpuWatts) texts.push_back("GPU " + Watts::label(*snapshot.power->gpuWatts));
    // Requires the hardware flag as well as a figure, so a watt value on a Mac without a Neural
    // Engine is not listed.
    if (snapshot.hasNeuralEngine && snapshot.power->neuralEngineWatts)
        texts.push_back("Neural Engine " + Watts::label(*snapshot.power->neuralEngineWatts));
    return texts;
}

std::vector<double> gpuTrail(const std::deque<HistorySample>& live) {
    std::vector<double> trail;
    // Comparing before subtracting matters because sizes are unsigned: 50 - 120 would wrap to a
    // huge index. With 300 samples the loop starts at 180. The window counts samples, and those
    // without a GPU value are then skipped, so the trail may hold fewer than 120 points.
    const std::size_t from = live.size() > 120 ? live.size() - 120 : 0;
    for (std::size_t i = from; i < live.size(); ++i)
        if (live[i].gpu) trail.push_back(*live[i].gpu);
    return trail;
}

std::optional<std::string> pressureText(std::optional<MemoryPressure> pressure) {
    if (!pressure) return std::nullopt;
    switch (*pressure) {
    case MemoryPressure::normal: return "Pressure: Normal";
    case MemoryPressure::warning: return "Pressure: Warning";
    case MemoryPressure::critical: return "Pressure: Critical";
    }
    return std::nullopt;
}

std::string pressureRole(MemoryPressure pressure) {
    switch (pressure) {
    case MemoryPressure::normal: return "good";
    case MemoryPressure::warning: return "warning";
    case MemoryPressure::critical: return "critical";
    }
    // Reached only by a value outside the enumerators.
    return "good";
}

// The picked path is looked up again in each set of vitals, so a volume that disappears falls back
// to the main disk and is shown again once it returns. The result points into `vitals` and must
// not outlive it.
const VolumeCapacity* shownVolume(const std::optional<MacVitals>& vitals, const std::optional<std::string>& picked) {
    if (!vitals) return nullptr;
    if (picked)
        for (const VolumeCapacity& volume : vitals->volumes)
            if (volume.path == *picked) return &volume;
    return vitals->disk ? &*vitals->disk : nullptr;
}

DiskActivityFigures diskActivity(bool supportsDiskIO, const std::optional<MacVitals>& vitals,
                                 const VolumeCapacity* volume) {
    if (!vitals) return {};
    DiskActivityFigures figures;
    // Without per-volume support the only rates are totals for the whole Mac. The note says so
    // from two volumes on; with one there is no other drive to confuse them with.
    if (!supportsDiskIO) {
        figures.read = vitals->diskReadPerSecond;
        figures.write = vitals->diskWritePerSecond;
        if (vitals->volumes.size() >= 2)
            figures.note = "Read and write are for all disks; update Vintrel on this Mac for each drive's own";
        return figures;
    }
    const VolumeIORate* rate = nullptr;
    if (volume)
        if (auto found = vitals->volumeIO.find(volume->path); found != vitals->volumeIO.end()) rate = &found->second;
    // A rate was found through `volume`, so `volume` is not null in this branch.
    if (rate) {
        figures.read = rate->readBytesPerSecond;
        figures.write = rate->writeBytesPerSecond;
        std::vector<std::string> sharing;
        for (const VolumeCapacity& other : vitals->volumes) {
            if (other.path == volume->path) continue;
            auto entry = vitals->volumeIO.find(other.path);
            // Rates are measured per device, so volumes on one device share a figure. If "Data" is
            // shown and "Backup" sits on the same "disk4", the note reads "Whole drive (disk4),
            // shared with Backup".
            if (entry != vitals->volumeIO.end() && entry->second.device == rate->device) sharing.push_back(other.name);
        }
        if (!sharing.empty())
            figures.note = "Whole drive (" + rate->device + "), shared with " + joined(sharing, ", ");
    } else if (volume && !vitals->volumeIO.empty()) {
        // Given only when other volumes do have rates. An empty map says nothing about this drive
        // in particular, so it adds no note.
        figures.note = "This drive does not report its activity";
    }
    return figures;
}

// Either piece may be missing, and with neither the caption is empty.
std::string diskCaption(const VolumeCapacity* volume, const DiskActivityFigures& figures) {
    std::vector<std::string> pieces;
    if (volume)
        if (auto kind = volume->kindLabel()) pieces.push_back(*kind);
    if (figures.note) pieces.push_back(*figures.note);
    return joined(pieces, dot);
}

// No reading gives a dash, while a measured 0 is still shown as a rate. Negative values are raised
// to 0.
std::string rateText(std::optional<double> bytesPerSecond) {
    if (!bytesPerSecond) return dash;
    return ByteCountText::binary(std::max(0.0, *bytesPerSecond)) + "/s";
}

// Covers the last 180 samples. Each direction skips its own gaps, so the two series can differ in
// length and equal positions need not belong to the same moment.
NetworkTrail networkTrail(const std::deque<HistorySample>& live) {
    NetworkTrail trail;
    const std::size_t from = live.size() > 180 ? live.size() - 180 : 0;
    for (std::size_t i = from; i < live.size(); ++i) {
        if (live[i].networkIn) trail.download.push_back(*live[i].networkIn);
        if (live[i].networkOut) trail.upload.push_back(*live[i].networkOut);
    }
    for (const auto* series : {&trail.download, &trail.upload})
        for (double value : *series) trail.peak = std::max(trail.peak, value);
    return trail;
}

// Drops virtual interfaces and those idle in both directions; traffic one way is enough to stay
// listed.
std::vector<InterfaceThroughput> activeInterfaces(const NetworkThroughput& network) {
    std::vector<InterfaceThroughput> active;
    for (const InterfaceThroughput& interface : network.interfaces)
        if (!interface.isVirtual && (interface.inBytesPerSecond > 0 || interface.outBytesPerSecond > 0))
            active.push_back(interface);
    return active;
}

// Percentages count one core as 100, so the bar divides by all cores: 200 on 8 cores is 200 / 800
// = 0.25. Without a topology one core is assumed and the same row fills its bar at the cap of 1.
// The first five rows are taken in the order given, with no sorting here.
std::vector<ProcessBar> cpuBars(const std::vector<ProcessCPURow>& rows, const std::optional<CPUTopology>& topology) {
    const double cores = topology && topology->logicalCores > 1 ? static_cast<double>(topology->logicalCores) : 1.0;
    std::vector<ProcessBar> bars;
    for (std::size_t i = 0; i < std::min<std::size_t>(5, rows.size()); ++i)
        bars.push_back({rows[i].pid, rows[i].name, PercentText::ofOneCore(rows[i].percent),
                        std::min(1.0, rows[i].percent / (cores * 100))});
    return bars;
}

std::vector<ProcessBar> memoryBars(const std::vector<ProcessMemoryRow>& rows,
                                   const std::optional<MemoryStats>& stats) {
    // Stays 0 without stats, and the test below then gives empty bars instead of dividing by zero.
    // A 4 GB footprint on a 16 GB Mac gives 0.25.
    const double installed = stats ? static_cast<double>(stats->physicalBytes) : 0.0;
    std::vector<ProcessBar> bars;
    for (std::size_t i = 0; i < std::min<std::size_t>(5, rows.size()); ++i)
        bars.push_back({rows[i].pid, rows[i].name, ByteCountText::memory(rows[i].footprintBytes),
                        installed > 0 ? static_cast<double>(rows[i].footprintBytes) / installed : 0.0});
    return bars;
}

std::string forgetMessage(bool claimedByWorkspace) {
    // Starts with a space because it is appended straight after either sentence below.
    const std::string again = " To add it again, choose Add to my account in Vintrel on that Mac.";
    return (claimedByWorkspace ? "It is removed from your account and your other consoles." : "It is removed from this console.") +
           again;
}

std::string connectionText(bool paused) {
    return paused ? "Disconnected by you. Nothing is read from this Mac until you connect again."
                  : "Connected whenever the Mac is reachable on this network. Disconnect to stop reading it for now.";
}

}  // namespace vintrel::DetailRules
