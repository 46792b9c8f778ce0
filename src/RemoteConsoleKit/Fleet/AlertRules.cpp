#include "RemoteConsoleKit/Fleet/AlertRules.h"

#include <algorithm>
#include <cmath>

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

void to_json(nlohmann::json& json, const AlertRules& rules) {
    json = Json::object();
    coding::put(json, "cpuEnabled", rules.cpuEnabled);
    coding::put(json, "cpuThreshold", rules.cpuThreshold);
    coding::put(json, "cpuMinutes", rules.cpuMinutes);
    coding::put(json, "memoryEnabled", rules.memoryEnabled);
    coding::put(json, "diskEnabled", rules.diskEnabled);
    coding::put(json, "diskThreshold", rules.diskThreshold);
    coding::put(json, "offlineEnabled", rules.offlineEnabled);
    coding::put(json, "offlineMinutes", rules.offlineMinutes);
    coding::put(json, "notify", rules.notify);
}

void from_json(const nlohmann::json& json, AlertRules& rules) {
    AlertRules read;
    read.cpuEnabled = coding::required<bool>(json, "cpuEnabled");
    read.cpuThreshold = coding::required<double>(json, "cpuThreshold");
    read.cpuMinutes = coding::required<std::int64_t>(json, "cpuMinutes");
    read.memoryEnabled = coding::required<bool>(json, "memoryEnabled");
    read.diskEnabled = coding::required<bool>(json, "diskEnabled");
    read.diskThreshold = coding::required<double>(json, "diskThreshold");
    read.offlineEnabled = coding::required<bool>(json, "offlineEnabled");
    read.offlineMinutes = coding::required<std::int64_t>(json, "offlineMinutes");
    read.notify = coding::required<bool>(json, "notify");
    rules = read;
}

}  // namespace vintrel
