#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CPUVeskKit/Models/CPUTopology.h"
#include "DiskVeskKit/Models/DiskActivity.h"
#include "DiskVeskKit/Models/VolumeCapacity.h"
#include "MemoryVeskKit/Analysis/MemoryAssessment.h"
#include "PortVeskKit/Models/PortInfo.h"
#include "ProcessVeskKit/Analysis/KillAdvice.h"
#include "ProcessVeskKit/Models/OpenFilesReport.h"
#include "ProcessVeskKit/Models/ProcessSnapshot.h"
#include "RemoteConsoleKit/Fleet/MacVitals.h"
#include "VintrelRemote/App/Sessions/SessionState.h"
#include "VintrelRemote/Views/Theme/ColorThemes.h"

// What the diagnostic panels decide: verdict tones, texts, bar sizes, the
// rows their tables show and in what order. The QML only lays these out.
namespace vintrel::panels {

// ---- Panel chrome

enum class Tone { good, warning, critical, neutral };

struct ToneLook {
    std::string icon;
    PaletteRole role = PaletteRole::accent;
    friend bool operator==(const ToneLook&, const ToneLook&) = default;
};
ToneLook toneLook(Tone tone);
std::string_view toneName(Tone tone);

// What the load status card shows for a panel's load.
enum class LoadLook { asking, failed, nothing };
template <class T>
LoadLook loadLook(const PanelLoad<T>& load) {
    if (load.error()) return LoadLook::failed;
    if (!load.value()) return LoadLook::asking;
    return LoadLook::nothing;
}
// "Updated …" beside the Refresh button; none unless freshly loaded.
std::optional<std::string> updatedText(std::optional<Date> loadedAt, Date now);

inline constexpr std::string_view actionsForbidden =
    "This Mac allows actions only for consoles paired as \u201cView and act\u201d, with Allow actions on in Vintrel.";

// ---- Quit confirmation

struct QuitDialog {
    std::string title;
    std::string message;
    std::string confirm;
    bool destructive = false;
    friend bool operator==(const QuitDialog&, const QuitDialog&) = default;
};
QuitDialog quitDialog(const ProcessEntry& target, bool force, std::string_view macName);
// The help text of a row's "Quit…" button in the CPU and memory tables.
std::string quitButtonHelp(bool actionsAllowed, std::string_view macName);

// ---- CPU panel

Tone cpuTone(const CPUUsage& usage, std::optional<ThermalLevel> thermal);
// The level bar of a core in a 90-point track: at least 3 points.
double coreBarHeight(double fraction);
std::string coresNote(const std::optional<CPUTopology>& topology, std::size_t coreCount);
std::string coreHelp(std::size_t index, double fraction);

// ---- Process table (CPU and memory panels)

struct TableRow {
    std::int64_t pid = 0;
    std::string name;
    std::string figure;
    friend bool operator==(const TableRow&, const TableRow&) = default;
};
inline constexpr std::size_t processTableLimit = 25;
std::vector<TableRow> cpuRows(const std::optional<MacVitals>& vitals);
std::vector<TableRow> memoryRows(const std::optional<MacVitals>& vitals);

// ---- Memory panel

Tone memoryTone(MemoryAssessment::Tone tone);
struct Segment {
    double value = 0;
    PaletteRole role = PaletteRole::accent;
    friend bool operator==(const Segment&, const Segment&) = default;
};
struct LegendEntry {
    std::optional<PaletteRole> role;  // none: no visible swatch
    std::string label;
    std::string value;
    friend bool operator==(const LegendEntry&, const LegendEntry&) = default;
};
std::vector<Segment> memorySegments(const MemoryBreakdown& breakdown);
std::vector<LegendEntry> memoryLegend(const MemoryBreakdown& breakdown, std::optional<std::uint64_t> swapUsed);

// ---- Disk panel

struct VolumeRow {
    std::string icon;
    std::string name;
    std::optional<std::string> pill;
    double usedFraction = 0;
    std::string sizes;      // "320 GB used of 500 GB"
    std::string available;  // "180 GB available"
    // The rate row, when the agent measures volumes.
    std::optional<std::string> read, write, device;
    friend bool operator==(const VolumeRow&, const VolumeRow&) = default;
};
std::vector<VolumeRow> volumeRows(const std::optional<MacVitals>& vitals, bool measuresVolumes);
// "↓ 1.5 KB/s"; an em dash without a figure.
std::string readRate(std::optional<double> bytesPerSecond);
std::string writeRate(std::optional<double> bytesPerSecond);
inline constexpr std::size_t diskActivityLimit = 20;
// The processes that read or write now, busiest first as the vitals give them.
std::vector<DiskActivity> activeDiskProcesses(const std::optional<MacVitals>& vitals);

// ---- Ports panel

// Filters trim spaces and tabs, never line breaks.
std::string trimmedFilter(std::string_view filter);
std::vector<PortInfo> portRows(const std::vector<PortInfo>& ports, std::string_view filter);
std::string portsDialogTitle(const std::optional<PortInfo>& confirming, bool force, std::string_view macName);
std::string portsDialogMessage(const PortInfo& port, bool force, std::string_view macName);
std::string portsConfirmTitle(const PortInfo& port, bool force);
std::string freeButtonHelp(bool actionsAllowed);
// The force offer under the table.
std::optional<std::string> forceOffer(bool lastActionNeedsForce, const std::optional<PortInfo>& lastPort);

// ---- Processes panel

enum class ProcessSort { cpu, memory, name };
inline constexpr std::size_t processRowLimit = 200;
std::vector<ProcessEntry> processRows(const std::vector<ProcessEntry>& entries, std::string_view filter,
                                      ProcessSort sort);
std::string processCount(const std::optional<ProcessSnapshot>& snapshot);
std::string cpuText(double percent);
std::string processQuitHelp(bool actionsAllowed, std::string_view name, std::string_view macName);
// The process the user chose, as the list now lists it: the same pid and
// start time. None when it has quit, even when its pid now names another.
std::optional<ProcessEntry> sameProcess(const std::optional<ProcessSnapshot>& snapshot, const ProcessEntry& chosen);

// ---- Process inspector

// " ← " between at most six ancestors, nearest first; empty without any.
std::string parentChain(const std::optional<ProcessSnapshot>& snapshot, const ProcessEntry& entry);
Tone adviceTone(KillAdvice::Level level);
std::string adviceHeadline(KillAdvice::Level level);
std::string inspectorSubtitle(const ProcessEntry& entry, std::string_view macName);
std::string openFileLine(const OpenFile& file);

}  // namespace vintrel::panels
