/*
 * Builds fixed GPU, model runner and Bluetooth readings and publishes them into a session through
 * `DemoSeam`. The look picks one of three GPU snapshots, then separately decides whether runners
 * and Bluetooth devices are filled in, so each call replaces the data of all three panels. The
 * busy histories are computed sine curves keyed by the ids of the GPUs in the same snapshot. The
 * only input from outside is `now`, which sets the load time, so a given look gives the same
 * figures on each run.
 */
#include "DemoGPUModelsBluetooth.h"

#include <cmath>

#include "DemoSeam.h"

namespace vintrel {
namespace {

// The `ull` makes products below 64-bit: 27 * gibibyte is 28,991,029,248, more than 32 bits hold.
constexpr std::uint64_t gibibyte = 1024ull * 1024 * 1024;

GPUSnapshot appleGPU() {
    GPUSnapshot snapshot;
    GPUInfo gpu;
    gpu.name = "Apple M3 Pro";
    gpu.registryClass = "AGXAcceleratorG15X";
    gpu.coreCount = 18;
    gpu.deviceUtilization = 46.4;
    gpu.rendererUtilization = 44.2;
    gpu.tilerUtilization = 11.6;
    gpu.memoryInUseBytes = 3 * gibibyte + gibibyte / 4;
    gpu.memoryAllocatedBytes = 5 * gibibyte;
    gpu.unifiedMemory = true;
    snapshot.gpus = {gpu};
    snapshot.device = GPUDeviceFacts{.name = "Apple M3 Pro",
                                     .hasUnifiedMemory = true,
                                     .recommendedMaxWorkingSetBytes = 27 * gibibyte,
                                     .maxBufferBytes = 18 * gibibyte,
                                     .gpuFamily = "Apple 9",
                                     .supportsMetal3 = true};
    snapshot.power = PowerReading{.cpuWatts = 4.82, .gpuWatts = 2.35, .neuralEngineWatts = 0.0456, .intervalSeconds = 1};
    snapshot.hasNeuralEngine = true;
    // The last row has no GPU figure, so the list also covers a process whose share is not known.
    snapshot.processes = {{351, "WindowServer", 12.34, 3}, {18'204, "ollama", 20.5, 1}, {977, "Xcode", 4.1, 2},
                          {238, "Safari", 0.8, 4}, {5120, "node", std::nullopt, 1}};
    return snapshot;
}

// The integrated GPU shares system memory and carries no VRAM figures; the removable one has its
// own, 11 of 16 GiB in use. The order matters: the caller pairs the first with the quiet curve and
// the second with the busy one, to suit 12 and 93.5.
GPUSnapshot twoGPUs() {
    GPUSnapshot snapshot;
    GPUInfo integrated;
    integrated.name = "Intel UHD Graphics 630";
    integrated.registryClass = "IntelAccelerator";
    integrated.deviceUtilization = 12;
    integrated.memoryInUseBytes = gibibyte / 2;
    integrated.unifiedMemory = true;
    GPUInfo removable;
    removable.name = "AMD Radeon RX 6800 XT";
    removable.registryClass = "AMDRadeonX6000_AMDNavi21GraphicsAccelerator";
    removable.coreCount = 72;
    removable.deviceUtilization = 93.5;
    removable.vramUsedBytes = 11 * gibibyte;
    removable.vramTotalBytes = 16 * gibibyte;
    snapshot.gpus = {integrated, removable};
    snapshot.device = GPUDeviceFacts{.name = "AMD Radeon Pro W6800X", .recommendedMaxWorkingSetBytes = 32 * gibibyte};
    snapshot.power = PowerReading{.cpuWatts = 3.0, .gpuWatts = 1.5, .neuralEngineWatts = std::nullopt, .intervalSeconds = 1};
    return snapshot;
}

// The GPU list stays empty here, so the caller must not index into it and publishes no busy
// history.
GPUSnapshot noGPU() {
    GPUSnapshot snapshot;
    snapshot.powerNote = "Power readings need the Vintrel helper, which is not installed on this Mac.";
    return snapshot;
}

// Two minutes at one reading a second, rising and falling as a build would.
MacSession::Trail wave(double base, double swing, double period, std::size_t count) {
    MacSession::Trail values;
    // A full cycle takes 2π * period readings. With base 0.42, swing 0.2 and period 9, the curve
    // starts at 0.42, stays between 0.22 and 0.62 and repeats about every 57 readings, so 120
    // readings show two cycles.
    for (std::size_t index = 0; index < count; ++index) {
        values.push_back(base + swing * std::sin(static_cast<double>(index) / period));
    }
    return values;
}

ModelSnapshot runners() {
    LLMRunner ollama;
    ollama.kind = RunnerKind::ollama;
    // Pid 18,204 and its figure 20.5 match the ollama row in `appleGPU`, so the two panels agree
    // in the usual look.
    ollama.processes = {{18'204, "ollama", "server", 2 * gibibyte, 12.4, 20.5}, {18'240, "ollama", "runner", gibibyte, 3.0, std::nullopt}};
    // The first model is only partly on the GPU, 3 of 4 GiB; the second is wholly on it, since
    // both its sizes are equal.
    ollama.models = {
        {.name = "llama3.1:8b", .sizeBytes = 4 * gibibyte, .gpuBytes = 3 * gibibyte, .contextLength = 8192,
         .quantization = "Q4_K_M", .parameterSize = "8B", .family = "llama"},
        {.name = "nomic-embed-text:latest", .sizeBytes = 274'302'450, .gpuBytes = 274'302'450, .quantization = "F16"},
    };
    LLMRunner studio;
    studio.kind = RunnerKind::lmStudio;
    studio.processes = {{7310, "LM Studio", "app", 612 * 1024 * 1024, 0.4, std::nullopt}};
    LLMRunner mlx;
    mlx.kind = RunnerKind::mlx;
    mlx.processes = {{9102, "python3", "server", std::nullopt, std::nullopt, std::nullopt}};
    mlx.models = {{.name = "mlx-community/Mistral-7B-Instruct-v0.3-4bit", .source = ModelSource::commandLine}};
    mlx.note = "Read from mlx_lm.server's command line; it offers no list of loaded models.";
    return ModelSnapshot{{ollama, studio, mlx}};
}

BluetoothReport devices(bool poweredOn) {
    BluetoothReport report;
    report.poweredOn = poweredOn;
    // Switched off, the report lists no devices at all, not even disconnected ones.
    if (!poweredOn) return report;
    report.devices = {
        {.name = "Dana's AirPods Pro", .connected = true, .kind = "Headphones", .batteryLeft = 80, .batteryRight = 76,
         .batteryCase = 45},
        {.name = "Magic Mouse", .connected = true, .kind = "Mouse", .batteryMain = 15},
        {.name = "Magic Keyboard", .connected = true, .kind = "Keyboard", .batteryMain = 21},
        {.name = "Studio Display Speaker", .connected = true},
        {.name = "Pixel 8", .connected = false, .kind = "Phone", .batteryMain = 9},
        {.name = "JBL Flip 6", .connected = false},
    };
    return report;
}

}  // namespace

// An empty or unknown look ends in the last GPU branch, as do "noRunners" and "bluetoothOff",
// which change only their own panel.
void showGPUModelsBluetooth(MacSession& session, Date now, std::string_view look) {
    const Date at = now.adding(-2);
    if (look == "twoGPUs") {
        // Kept in a constant because it is used twice: for the load itself and for the ids that
        // key the histories.
        const auto snapshot = twoGPUs();
        DemoSeam::publishGPU(session, MacSession::GPULoad::loaded(snapshot, at),
                             {{snapshot.gpus[0].id(), wave(0.12, 0.04, 6, 40)}, {snapshot.gpus[1].id(), wave(0.9, 0.05, 5, 40)}},
                             {});
    } else if (look == "noGPU") {
        DemoSeam::publishGPU(session, MacSession::GPULoad::loaded(noGPU(), at), {}, {});
    } else {
        const auto snapshot = appleGPU();
        DemoSeam::publishGPU(session, MacSession::GPULoad::loaded(snapshot, at),
                             {{snapshot.gpus[0].id(), wave(0.42, 0.2, 9, 120)}}, wave(0.05, 0.04, 7, 120));
    }
    DemoSeam::publishModels(session, MacSession::ModelsLoad::loaded(look == "noRunners" ? ModelSnapshot{} : runners(), at));
    DemoSeam::publishBluetooth(session, MacSession::BluetoothLoad::loaded(devices(look != "bluetoothOff"), at));
}

}  // namespace vintrel
