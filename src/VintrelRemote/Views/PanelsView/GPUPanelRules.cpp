/*
 * Turns a GPU snapshot into the texts, fractions, tones and rows the GPU panel draws, through free
 * functions that keep no state. Control starts at shownGPU, whose index the tone, headline, detail
 * and facts functions take; they use it without a bounds check, so it must come from the same
 * snapshot. A missing reading becomes a dash, a short wording or a row left out, so it can't be
 * mistaken for a measured zero. Percentages are clamped to 0...1 for drawing, while the text
 * beside them keeps the full figure.
 */
#include "VintrelRemote/Views/PanelsView/GPUPanelRules.h"

#include <algorithm>
#include <cmath>

#include "GPUVeskKit/Analysis/GPUAssessment.h"
#include "GPUVeskKit/Models/Watts.h"
#include "VintrelCore/Utilities/ByteCountText.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelRemote/Views/PanelsView/PanelJoin.h"

namespace vintrel::panels {

namespace {
constexpr std::string_view enDash = "\u2013";
constexpr std::string_view emDash = "\u2014";
}  // namespace

// Rounds before the range test, because rounding decides which integer is printed: 104.6 gives
// "105%". The cast to a 64-bit integer is undefined for a value outside that type's range, so such
// values must leave before it.
std::string wholePercent(double percent) {
    const double rounded = roundHalfAwayFromZero(percent);
    // 2^63 and beyond, infinities and NaN have no integer to print.
    if (!std::isfinite(rounded) || rounded >= 9223372036854775808.0 || rounded < -9223372036854775808.0) {
        return std::string(enDash);
    }
    return decimalText(static_cast<std::int64_t>(rounded)) + "%";
}

// The result is an index into this snapshot's list, so it has to be worked out again for each new
// snapshot. A picked id that is no longer listed falls back to index 0, and none is returned just
// for an empty list.
std::optional<std::size_t> shownGPU(const GPUSnapshot& snapshot, const std::optional<std::string>& selectedID) {
    if (snapshot.gpus.empty()) return std::nullopt;
    if (selectedID) {
        for (std::size_t index = 0; index < snapshot.gpus.size(); ++index) {
            if (snapshot.gpus[index].id() == *selectedID) return index;
        }
    }
    return 0;
}

std::optional<GPUDeviceFacts> shownFacts(const GPUSnapshot& snapshot, std::optional<std::size_t> shown) {
    if (!shown || !snapshot.device) return std::nullopt;
    // The facts describe one device and are tied to a GPU by name alone. With two GPUs and a name
    // that differs from the shown one, they are withheld, so one card's limits don't appear under
    // the other. With a single GPU the names may differ.
    if (snapshot.device->name == snapshot.gpus[*shown].name || snapshot.gpus.size() == 1) return snapshot.device;
    return std::nullopt;
}

std::string gpuTone(const GPUSnapshot& snapshot, std::optional<std::size_t> shown) {
    if (!shown || !snapshot.gpus[*shown].deviceUtilization) return "neutral";
    // The limit belongs to the warning side: 89.9 is "good" and 90 is "warning". A GPU without a
    // reading has already left as "neutral".
    return *snapshot.gpus[*shown].deviceUtilization >= 90 ? "warning" : "good";
}

std::string gpuHeadline(const GPUSnapshot& snapshot, std::optional<std::size_t> shown) {
    return GPUAssessment::headline(shown ? std::optional<GPUInfo>(snapshot.gpus[*shown]) : std::nullopt, snapshot.power);
}

// Begins with the name, so a shown GPU has at least one part; core count and unified memory are
// added just when the snapshot reports them.
std::optional<std::string> gpuDetail(const GPUSnapshot& snapshot, std::optional<std::size_t> shown) {
    if (!shown) return std::nullopt;
    const auto& gpu = snapshot.gpus[*shown];
    std::vector<std::string> parts{gpu.name};
    if (gpu.coreCount) parts.push_back(decimalText(*gpu.coreCount) + " GPU cores");
    if (gpu.unifiedMemory) parts.push_back("unified memory");
    return joinedWith(parts, middleDot);
}

// Starts from the look of a GPU that reports nothing, then overwrites value and caption as figures
// turn up. The two are settled separately: with 2 GB in use and a working set limit of 8 GB, the
// value is the 2 GB and the caption names the 8 GB as usable.
GPURingLook memoryRing(const GPUInfo& gpu, const std::optional<GPUDeviceFacts>& facts) {
    GPURingLook ring{"GPU memory", GPUAssessment::memoryFraction(gpu, facts), PaletteRole::violet, std::string(emDash),
                     "Not reported"};
    // Memory in use is preferred, and used VRAM stands in when it is absent.
    if (const auto used = gpu.memoryInUseBytes ? gpu.memoryInUseBytes : gpu.vramUsedBytes) {
        ring.value = ByteCountText::memory(*used);
        ring.caption = "in use";
    }
    // A known limit replaces "in use". The device's working set limit goes before the VRAM total,
    // which is read only when the facts give no limit.
    if (facts && facts->recommendedMaxWorkingSetBytes) {
        ring.caption = "of " + ByteCountText::memory(*facts->recommendedMaxWorkingSetBytes) + " usable";
    } else if (gpu.vramTotalBytes) {
        ring.caption = "of " + ByteCountText::memory(*gpu.vramTotalBytes);
    }
    return ring;
}

GPURingLook busyRing(const GPUInfo& gpu) {
    if (!gpu.deviceUtilization) return {"GPU", std::nullopt, std::nullopt, std::string(enDash), "Not reported"};
    // A reading of 105 draws a full ring, as the fraction is clamped to 1, but still prints
    // "105%". Without a role the ring is coloured by its level.
    return {"GPU", std::clamp(*gpu.deviceUtilization / 100, 0.0, 1.0), std::nullopt, wholePercent(*gpu.deviceUtilization),
            "busy"};
}

GPURingLook neuralEngineRing(const GPUSnapshot& snapshot, const std::vector<double>& aneHistory) {
    if (!snapshot.power || !snapshot.power->neuralEngineWatts) {
        return {"Neural Engine", std::nullopt, PaletteRole::teal, std::string(enDash), "Measuring\u2026"};
    }
    const double watts = *snapshot.power->neuralEngineWatts;
    // The ring is relative to the highest value in the history, not to a fixed wattage. With a
    // peak of 2 W, a reading of 1.5 W fills 0.75 of it. An empty history counts as a peak of 0.
    const double highest = aneHistory.empty() ? 0 : *std::max_element(aneHistory.begin(), aneHistory.end());
    // A peak of 0 gives an empty ring and avoids a division by zero. The cap at 1 covers a reading
    // above the history's peak, such as one not yet added to it.
    const double fraction = highest > 0 ? std::min(1.0, watts / highest) : 0;
    return {"Neural Engine", fraction, PaletteRole::teal, Watts::label(watts), watts >= 0.01 ? "working" : "idle"};
}

// A series needs two points before there is a line to draw. The measuring state lasts only while
// both series are short of that, so one usable series is enough to end it.
HistoryLook historyLook(std::size_t busyCount, std::size_t aneCount, bool showsNeuralEngine) {
    return {busyCount >= 2, busyCount < 2 && aneCount < 2, showsNeuralEngine && aneCount >= 2};
}

// Builds the rows in display order. Model and Memory are always there; other figures add a row
// only when known, so the length of the list varies between GPUs.
std::vector<DetailRow> gpuDetailRows(const GPUInfo& gpu, const std::optional<GPUDeviceFacts>& facts) {
    std::vector<DetailRow> rows{{"Model", gpu.name}};
    if (gpu.coreCount) rows.push_back({"GPU cores", decimalText(*gpu.coreCount)});
    rows.push_back({"Memory", gpu.unifiedMemory ? "Unified (shared with the CPU)" : "Dedicated video memory"});
    if (gpu.rendererUtilization) rows.push_back({"Renderer", wholePercent(*gpu.rendererUtilization)});
    if (gpu.tilerUtilization) rows.push_back({"Tiler", wholePercent(*gpu.tilerUtilization)});
    if (gpu.memoryInUseBytes) rows.push_back({"GPU memory in use", ByteCountText::memory(*gpu.memoryInUseBytes)});
    if (gpu.memoryAllocatedBytes) rows.push_back({"Set aside by the driver", ByteCountText::memory(*gpu.memoryAllocatedBytes)});
    if (gpu.vramUsedBytes) {
        std::string value = ByteCountText::memory(*gpu.vramUsedBytes);
        // The total is added to the used figure's row and has no row of its own, so a total
        // without a used figure isn't listed.
        if (gpu.vramTotalBytes) value += " of " + ByteCountText::memory(*gpu.vramTotalBytes);
        rows.push_back({"VRAM", std::move(value)});
    }
    // The rows below read the device facts, so the list ends here without them.
    if (!facts) return rows;
    if (facts->gpuFamily) {
        // Metal 3 is a suffix when a family is known and a row of its own otherwise, so it is
        // never listed twice.
        rows.push_back({"Metal family", *facts->gpuFamily + (facts->supportsMetal3 ? " \u00b7 Metal 3" : "")});
    } else if (facts->supportsMetal3) {
        rows.push_back({"Metal", "Metal 3"});
    }
    if (facts->recommendedMaxWorkingSetBytes) {
        rows.push_back({"Memory the GPU may use", ByteCountText::memory(*facts->recommendedMaxWorkingSetBytes)});
    }
    if (facts->maxBufferBytes) rows.push_back({"Largest buffer", ByteCountText::memory(*facts->maxBufferBytes)});
    if (facts->isLowPower) rows.push_back({"Power profile", "Low power (integrated)"});
    if (facts->isRemovable) rows.push_back({"Connection", "External (removable)"});
    return rows;
}

double powerScale(const PowerReading& power) {
    // The floor keeps the divisor in powerBars above zero and keeps a tiny draw from filling the
    // bar: 0.1 W alone fills 0.1 / 0.5 = 0.2.
    double top = 0.5;
    for (const auto& watts : {power.cpuWatts, power.gpuWatts, power.neuralEngineWatts}) {
        if (watts) top = std::max(top, *watts);
    }
    return top;
}

// The bars share one scale, so their lengths can be compared: with 4 W for the CPU and 1 W for the
// GPU as the readings, they fill 1.0 and 0.25. No power reading gives an empty list, the case
// powerWaiting has a text for.
std::vector<PowerBarLook> powerBars(const GPUSnapshot& snapshot) {
    if (!snapshot.power) return {};
    const double top = powerScale(*snapshot.power);
    auto bar = [top](std::string label, std::optional<double> watts, PaletteRole role) {
        // An unknown wattage keeps its labelled bar without a fill, apart from a measured 0 W,
        // which has a fill of 0.
        if (!watts) return PowerBarLook{std::move(label), std::nullopt, "Not reported", role};
        return PowerBarLook{std::move(label), std::clamp(*watts / top, 0.0, 1.0), Watts::label(*watts), role};
    };
    std::vector<PowerBarLook> bars{bar("CPU", snapshot.power->cpuWatts, PaletteRole::accent),
                                   bar("GPU", snapshot.power->gpuWatts, PaletteRole::violet)};
    // This bar depends on the hardware having the engine, not on a reading, so it can also say
    // "Not reported".
    if (snapshot.hasNeuralEngine) bars.push_back(bar("Neural Engine", snapshot.power->neuralEngineWatts, PaletteRole::teal));
    return bars;
}

std::string powerWaiting(const GPUSnapshot& snapshot) {
    return snapshot.powerNote.value_or("Measuring\u2026 power appears with the next reading.");
}

// Takes the first rows in the order given and doesn't sort, so the caller's order decides which
// processes fall past the limit.
std::vector<GPUProcessRow> gpuProcessRows(const std::vector<GPUProcessUsage>& processes) {
    std::vector<GPUProcessRow> rows;
    for (std::size_t index = 0; index < std::min(processes.size(), gpuProcessRowLimit); ++index) {
        const auto& process = processes[index];
        if (process.gpuPercent) {
            // Only the bar is clamped: 250 percent fills it and prints "250.0%".
            rows.push_back({process.pid, process.name, std::clamp(*process.gpuPercent / 100, 0.0, 1.0),
                            formatFixed(*process.gpuPercent, 1) + "%"});
        } else {
            rows.push_back({process.pid, process.name, std::nullopt, std::string(emDash)});
        }
    }
    return rows;
}

}  // namespace vintrel::panels
