#include "MemoryVeskKit/Models/MemoryStats.h"

#include "VintrelCore/Utilities/JsonDirect.h"

namespace vintrel {

std::optional<MemoryPressure> memoryPressureForSysctlLevel(std::int32_t level) {
    switch (level) {
    case 1: return MemoryPressure::normal;
    case 2: return MemoryPressure::warning;
    case 4: return MemoryPressure::critical;
    default: return std::nullopt;
    }
}

constexpr auto memoryStatsFields = coding::fields(
    coding::member("physicalBytes", &MemoryStats::physicalBytes),
    coding::member("pageSize", &MemoryStats::pageSize),
    coding::member("wiredPages", &MemoryStats::wiredPages),
    coding::member("compressorPages", &MemoryStats::compressorPages),
    coding::member("purgeablePages", &MemoryStats::purgeablePages),
    coding::member("externalPages", &MemoryStats::externalPages),
    coding::member("internalPages", &MemoryStats::internalPages),
    coding::member("swapUsedBytes", &MemoryStats::swapUsedBytes),
    coding::member("pressure", &MemoryStats::pressure),
    coding::member("swapTotalBytes", &MemoryStats::swapTotalBytes));

void to_json(Json& json, const MemoryStats& stats) { coding::encodeFields(json, stats, memoryStatsFields); }
void from_json(const Json& json, MemoryStats& stats) { coding::decodeFields(json, stats, memoryStatsFields); }

template <>
struct direct::Reader<MemoryStats> : direct::Fields<MemoryStats, memoryStatsFields> {};

template <>
MemoryStats decodeJson<MemoryStats>(std::string_view text) {
    return direct::decode<MemoryStats>(text);
}

}  // namespace vintrel
