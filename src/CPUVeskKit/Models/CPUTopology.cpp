#include "CPUVeskKit/Models/CPUTopology.h"

#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel {

std::string CPUTopology::coresLabel() const {
    if (groups.size() < 2) return logicalCores == 1 ? "1 core" : decimalText(logicalCores) + " cores";
    std::string label;
    for (const auto& group : groups) {
        if (!label.empty()) label += " \u00B7 ";
        label += decimalText(group.logicalCores) + " " + text::lowercased(group.name);
    }
    return label;
}

constexpr auto cpuTopologyCoreGroupFields = coding::fields(
    coding::member("name", &CPUTopology::CoreGroup::name),
    coding::member("logicalCores", &CPUTopology::CoreGroup::logicalCores));

void to_json(Json& json, const CPUTopology::CoreGroup& group) {
    coding::encodeFields(json, group, cpuTopologyCoreGroupFields);
}
void from_json(const Json& json, CPUTopology::CoreGroup& group) {
    coding::decodeFields(json, group, cpuTopologyCoreGroupFields);
}

constexpr auto cpuTopologyFields = coding::fields(
    coding::member("chip", &CPUTopology::chip),
    coding::member("logicalCores", &CPUTopology::logicalCores),
    coding::member("groups", &CPUTopology::groups));

void to_json(Json& json, const CPUTopology& topology) { coding::encodeFields(json, topology, cpuTopologyFields); }
void from_json(const Json& json, CPUTopology& topology) { coding::decodeFields(json, topology, cpuTopologyFields); }

}  // namespace vintrel
