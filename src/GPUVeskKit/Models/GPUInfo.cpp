#include "GPUVeskKit/Models/GPUInfo.h"

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

std::string GPUInfo::id() const { return registryClass + ":" + name; }

std::optional<double> GPUInfo::utilizationFraction() const {
    if (!deviceUtilization) return std::nullopt;
    const double fraction = *deviceUtilization / 100;
    if (fraction <= 0) return 0.0;
    return fraction > 1 ? 1.0 : fraction;
}

constexpr auto gpuInfoFields = coding::fields(
    coding::member("name", &GPUInfo::name),
    coding::member("registryClass", &GPUInfo::registryClass),
    coding::member("coreCount", &GPUInfo::coreCount),
    coding::member("deviceUtilization", &GPUInfo::deviceUtilization),
    coding::member("rendererUtilization", &GPUInfo::rendererUtilization),
    coding::member("tilerUtilization", &GPUInfo::tilerUtilization),
    coding::member("memoryInUseBytes", &GPUInfo::memoryInUseBytes),
    coding::member("memoryAllocatedBytes", &GPUInfo::memoryAllocatedBytes),
    coding::member("vramTotalBytes", &GPUInfo::vramTotalBytes),
    coding::member("vramUsedBytes", &GPUInfo::vramUsedBytes),
    coding::member("unifiedMemory", &GPUInfo::unifiedMemory));

void to_json(Json& json, const GPUInfo& info) { coding::encodeFields(json, info, gpuInfoFields); }
void from_json(const Json& json, GPUInfo& info) { coding::decodeFields(json, info, gpuInfoFields); }

}  // namespace vintrel
