#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "GPUVeskKit/Models/GPUInfo.h"
#include "GPUVeskKit/Models/GPUSnapshot.h"
#include "VintrelRemote/Views/Theme/ColorThemes.h"

// What the GPU panel and its cards show: which GPU, its verdict, the rings,
// the charts' presence, the details and power rows and the process rows.
namespace vintrel::panels {

// A whole percentage, "105%"; an en dash for a figure no integer can hold.
std::string wholePercent(double percent);

// The GPU shown: the one picked when the snapshot still lists it, else the first.
std::optional<std::size_t> shownGPU(const GPUSnapshot& snapshot, const std::optional<std::string>& selectedID);
// The device facts when they describe the shown GPU (or the only one).
std::optional<GPUDeviceFacts> shownFacts(const GPUSnapshot& snapshot, std::optional<std::size_t> shown);
std::string gpuTone(const GPUSnapshot& snapshot, std::optional<std::size_t> shown);
std::string gpuHeadline(const GPUSnapshot& snapshot, std::optional<std::size_t> shown);
std::optional<std::string> gpuDetail(const GPUSnapshot& snapshot, std::optional<std::size_t> shown);

struct GPURingLook {
    std::string title;
    std::optional<double> fraction;  // none: an empty ring
    std::optional<PaletteRole> role;  // none: coloured by level
    std::string value;
    std::string caption;
    friend bool operator==(const GPURingLook&, const GPURingLook&) = default;
};
GPURingLook memoryRing(const GPUInfo& gpu, const std::optional<GPUDeviceFacts>& facts);
GPURingLook busyRing(const GPUInfo& gpu);
GPURingLook neuralEngineRing(const GPUSnapshot& snapshot, const std::vector<double>& aneHistory);

struct HistoryLook {
    bool busySeries = false;
    bool measuring = false;
    bool aneSeries = false;
    friend bool operator==(const HistoryLook&, const HistoryLook&) = default;
};
HistoryLook historyLook(std::size_t busyCount, std::size_t aneCount, bool showsNeuralEngine);

struct DetailRow {
    std::string label;
    std::string value;
    friend bool operator==(const DetailRow&, const DetailRow&) = default;
};
std::vector<DetailRow> gpuDetailRows(const GPUInfo& gpu, const std::optional<GPUDeviceFacts>& facts);

// The watts of a full power bar: the largest reading, at least half a watt.
double powerScale(const PowerReading& power);
struct PowerBarLook {
    std::string label;
    std::optional<double> fill;  // 0...1; none without a reading
    std::string value;
    PaletteRole role = PaletteRole::accent;
    friend bool operator==(const PowerBarLook&, const PowerBarLook&) = default;
};
std::vector<PowerBarLook> powerBars(const GPUSnapshot& snapshot);
// The line in place of the bars before power is known.
std::string powerWaiting(const GPUSnapshot& snapshot);

inline constexpr std::size_t gpuProcessRowLimit = 15;
struct GPUProcessRow {
    std::int64_t pid = 0;
    std::string name;
    std::optional<double> fill;
    std::string percent;
    friend bool operator==(const GPUProcessRow&, const GPUProcessRow&) = default;
};
std::vector<GPUProcessRow> gpuProcessRows(const std::vector<GPUProcessUsage>& processes);

}  // namespace vintrel::panels
