#include "CPUVeskKit/Models/CPUUsage.h"

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

constexpr auto cpuUsageFields = coding::fields(
    coding::member("total", &CPUUsage::total),
    coding::member("user", &CPUUsage::user),
    coding::member("system", &CPUUsage::system),
    coding::member("perCore", &CPUUsage::perCore));

void to_json(Json& json, const CPUUsage& usage) { coding::encodeFields(json, usage, cpuUsageFields); }
void from_json(const Json& json, CPUUsage& usage) { coding::decodeFields(json, usage, cpuUsageFields); }

constexpr auto processCPURowFields = coding::fields(
    coding::member("pid", &ProcessCPURow::pid),
    coding::member("name", &ProcessCPURow::name),
    coding::member("percent", &ProcessCPURow::percent));

void to_json(Json& json, const ProcessCPURow& row) { coding::encodeFields(json, row, processCPURowFields); }
void from_json(const Json& json, ProcessCPURow& row) { coding::decodeFields(json, row, processCPURowFields); }

}  // namespace vintrel
