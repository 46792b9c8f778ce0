#include "GPUVeskKit/Models/GPUSnapshot.h"

#include "VintrelCore/Utilities/ByteCountText.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

std::optional<bool> PowerReading::neuralEngineActive() const {
    if (!neuralEngineWatts) return std::nullopt;
    return *neuralEngineWatts >= 0.01;
}

std::optional<GPUInfo> GPUSnapshot::primary() const {
    if (gpus.empty()) return std::nullopt;
    return gpus.front();
}

std::optional<std::string> GPUSnapshot::summary() const {
    if (gpus.empty()) return std::nullopt;
    const GPUInfo& gpu = gpus.front();
    if (gpu.deviceUtilization) {
        // A faulty peer's figure far outside 0...100 saturates rather than overflowing.
        return "GPU " + decimalText(saturatingCast<std::int64_t>(roundHalfAwayFromZero(*gpu.deviceUtilization))) + "%";
    }
    if (gpu.memoryInUseBytes) return ByteCountText::memory(*gpu.memoryInUseBytes) + " in use";
    return gpu.name;
}

constexpr auto gpuClientFields = coding::fields(
    coding::member("pid", &GPUClient::pid),
    coding::member("processName", &GPUClient::processName),
    coding::member("gpuTimeNanoseconds", &GPUClient::gpuTimeNanoseconds));

void to_json(Json& json, const GPUClient& client) { coding::encodeFields(json, client, gpuClientFields); }
void from_json(const Json& json, GPUClient& client) { coding::decodeFields(json, client, gpuClientFields); }

constexpr auto gpuProcessUsageFields = coding::fields(
    coding::member("pid", &GPUProcessUsage::pid),
    coding::member("name", &GPUProcessUsage::name),
    coding::member("gpuPercent", &GPUProcessUsage::gpuPercent),
    coding::member("connections", &GPUProcessUsage::connections));

void to_json(Json& json, const GPUProcessUsage& usage) { coding::encodeFields(json, usage, gpuProcessUsageFields); }
void from_json(const Json& json, GPUProcessUsage& usage) { coding::decodeFields(json, usage, gpuProcessUsageFields); }

constexpr auto powerReadingFields = coding::fields(
    coding::member("cpuWatts", &PowerReading::cpuWatts),
    coding::member("gpuWatts", &PowerReading::gpuWatts),
    coding::member("neuralEngineWatts", &PowerReading::neuralEngineWatts),
    coding::member("intervalSeconds", &PowerReading::intervalSeconds));

void to_json(Json& json, const PowerReading& power) { coding::encodeFields(json, power, powerReadingFields); }
void from_json(const Json& json, PowerReading& power) { coding::decodeFields(json, power, powerReadingFields); }

constexpr auto gpuDeviceFactsFields = coding::fields(
    coding::member("name", &GPUDeviceFacts::name),
    coding::member("hasUnifiedMemory", &GPUDeviceFacts::hasUnifiedMemory),
    coding::member("recommendedMaxWorkingSetBytes", &GPUDeviceFacts::recommendedMaxWorkingSetBytes),
    coding::member("maxBufferBytes", &GPUDeviceFacts::maxBufferBytes),
    coding::member("gpuFamily", &GPUDeviceFacts::gpuFamily),
    coding::member("supportsMetal3", &GPUDeviceFacts::supportsMetal3),
    coding::member("isLowPower", &GPUDeviceFacts::isLowPower),
    coding::member("isRemovable", &GPUDeviceFacts::isRemovable));

void to_json(Json& json, const GPUDeviceFacts& facts) { coding::encodeFields(json, facts, gpuDeviceFactsFields); }
void from_json(const Json& json, GPUDeviceFacts& facts) { coding::decodeFields(json, facts, gpuDeviceFactsFields); }

constexpr auto gpuSnapshotFields = coding::fields(
    coding::member("gpus", &GPUSnapshot::gpus),
    coding::member("processes", &GPUSnapshot::processes),
    coding::member("power", &GPUSnapshot::power),
    coding::member("powerNote", &GPUSnapshot::powerNote),
    coding::member("hasNeuralEngine", &GPUSnapshot::hasNeuralEngine),
    coding::member("device", &GPUSnapshot::device));

void to_json(Json& json, const GPUSnapshot& snapshot) { coding::encodeFields(json, snapshot, gpuSnapshotFields); }
void from_json(const Json& json, GPUSnapshot& snapshot) { coding::decodeFields(json, snapshot, gpuSnapshotFields); }

}  // namespace vintrel
