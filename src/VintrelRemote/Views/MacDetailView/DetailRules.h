#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CPUVeskKit/Models/CPUSnapshot.h"
#include "CPUVeskKit/Models/CPUTopology.h"
#include "GPUVeskKit/Models/GPUSnapshot.h"
#include "RemoteConsoleKit/Fleet/HistoryPoint.h"
#include "RemoteConsoleKit/Fleet/MacVitals.h"
#include "RemoteConsoleKit/Relay/ConnectionRoute.h"
#include "RemoteProtocol/Messages/Capabilities.h"
#include "VintrelRemote/App/Console/ConsoleNavigation.h"
#include "VintrelRemote/App/Sessions/SessionState.h"

// What a Mac's page and its dashboard show, decided from the session's
// published state. Colours are palette role names.
namespace vintrel::DetailRules {

inline constexpr const char* dash = "\u2014";

// ---- Header

struct RoutePill {
    std::string text;  // "LAN · 12 ms"
    std::string role;
    std::string help;
    friend bool operator==(const RoutePill&, const RoutePill&) = default;
};
RoutePill routePill(std::optional<ConnectionRoute> route, std::optional<double> latency);
// " · 12 ms": the latency in whole milliseconds, halves away from zero; empty
// without a latency.
std::string latencyPart(std::optional<double> latency);
// Seconds since boot, while online and the boot time is known.
std::optional<double> uptime(const std::optional<Capabilities>& capabilities, const SessionStatus& status, Date now);

struct Chip {
    std::string label;
    std::optional<double> fraction;  // none while not online
    friend bool operator==(const Chip&, const Chip&) = default;
};
std::vector<Chip> chips(const std::optional<MacVitals>& vitals, bool supportsGPU, bool online);

// The SSH and Tunnels buttons' help texts. SSH opens in whichever program
// the user chose, so the help names none.
std::string sshHelp(std::string_view macName);
std::string tunnelsHelp(std::string_view macName);

bool showsLiveIndicator(DetailTab tab, const SessionStatus& status);
// "Live · every second" for the stored interval.
std::string liveLabel(std::optional<double> storedInterval);


// ---- CPU and GPU cards

int perCoreColumns(std::size_t cores);
std::optional<std::string> loadLine(const std::vector<double>& loadAverage);
std::optional<std::string> thermalText(std::optional<ThermalLevel> level);

enum class GPUCardState { needsUpdate, measuring, noGPU, figures };
GPUCardState gpuCardState(bool supportsGPU, const std::optional<GPUSnapshot>& snapshot);
// The utilisation percent as a share, held to 0...1.
std::optional<double> gpuFraction(const std::optional<GPUInfo>& gpu);
std::optional<std::string> gpuDetail(const std::optional<GPUInfo>& gpu);
std::optional<std::string> gpuMemoryText(const std::optional<GPUInfo>& gpu);
// The power row's texts; none without a power reading.
std::vector<std::string> powerTexts(const GPUSnapshot& snapshot);
// The newest 120 samples' GPU figures, oldest first.
std::vector<double> gpuTrail(const std::deque<HistorySample>& live);
std::optional<std::string> pressureText(std::optional<MemoryPressure> pressure);
std::string pressureRole(MemoryPressure pressure);

// ---- Disk and network cards

// The picked volume while the vitals report it, else the startup volume.
const VolumeCapacity* shownVolume(const std::optional<MacVitals>& vitals, const std::optional<std::string>& picked);

struct DiskActivityFigures {
    std::optional<double> read;
    std::optional<double> write;
    std::optional<std::string> note;
    friend bool operator==(const DiskActivityFigures&, const DiskActivityFigures&) = default;
};
DiskActivityFigures diskActivity(bool supportsDiskIO, const std::optional<MacVitals>& vitals,
                                 const VolumeCapacity* volume);
// The volume's kind and the activity note, joined by " · "; empty when neither.
std::string diskCaption(const VolumeCapacity* volume, const DiskActivityFigures& figures);
// "1.5 KB/s", or the em dash for no rate.
std::string rateText(std::optional<double> bytesPerSecond);

struct NetworkTrail {
    std::vector<double> download;
    std::vector<double> upload;
    double peak = 1;
};
NetworkTrail networkTrail(const std::deque<HistorySample>& live);
std::vector<InterfaceThroughput> activeInterfaces(const NetworkThroughput& network);

// ---- Top processes

struct ProcessBar {
    std::int64_t pid = 0;
    std::string name;
    std::string value;
    double fraction = 0;
    friend bool operator==(const ProcessBar&, const ProcessBar&) = default;
};
std::vector<ProcessBar> cpuBars(const std::vector<ProcessCPURow>& rows, const std::optional<CPUTopology>& topology);
std::vector<ProcessBar> memoryBars(const std::vector<ProcessMemoryRow>& rows,
                                   const std::optional<MemoryStats>& stats);

// ---- Management

// The Forget confirmation's message: a Mac that no workspace claims is
// removed from this console only, and the account is left alone.
std::string forgetMessage(bool claimedByWorkspace);
std::string connectionText(bool paused);
}  // namespace vintrel::DetailRules
