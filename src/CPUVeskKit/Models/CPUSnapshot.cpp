#include "CPUVeskKit/Models/CPUSnapshot.h"

#include "VintrelCore/Utilities/JsonDirect.h"

namespace vintrel {

std::string_view label(ThermalLevel level) {
    switch (level) {
    case ThermalLevel::nominal: return "Normal";
    case ThermalLevel::fair: return "Slightly raised";
    case ThermalLevel::serious: return "High: macOS may slow the CPU to cool down";
    case ThermalLevel::critical: return "Critical: macOS is slowing the CPU to cool down";
    }
    return {};
}

bool isElevated(ThermalLevel level) { return level == ThermalLevel::serious || level == ThermalLevel::critical; }

constexpr auto coreTicksFields = coding::fields(
    coding::member("user", &CoreTicks::user),
    coding::member("system", &CoreTicks::system),
    coding::member("idle", &CoreTicks::idle),
    coding::member("nice", &CoreTicks::nice));

void to_json(Json& json, const CoreTicks& ticks) { coding::encodeFields(json, ticks, coreTicksFields); }
void from_json(const Json& json, CoreTicks& ticks) { coding::decodeFields(json, ticks, coreTicksFields); }

constexpr auto cpuSnapshotFields = coding::fields(
    coding::member("cores", &CPUSnapshot::cores),
    coding::member("loadAverage", &CPUSnapshot::loadAverage),
    coding::member("thermal", &CPUSnapshot::thermal));

void to_json(Json& json, const CPUSnapshot& snapshot) { coding::encodeFields(json, snapshot, cpuSnapshotFields); }
void from_json(const Json& json, CPUSnapshot& snapshot) { coding::decodeFields(json, snapshot, cpuSnapshotFields); }

template <>
struct direct::Reader<CoreTicks> : direct::Fields<CoreTicks, coreTicksFields> {};
template <>
struct direct::Reader<CPUSnapshot> : direct::Fields<CPUSnapshot, cpuSnapshotFields> {};

template <>
CPUSnapshot decodeJson<CPUSnapshot>(std::string_view text) {
    return direct::decode<CPUSnapshot>(text);
}

}  // namespace vintrel
