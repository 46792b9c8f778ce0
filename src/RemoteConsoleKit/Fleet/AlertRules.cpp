#include "RemoteConsoleKit/Fleet/AlertRules.h"

#include <algorithm>
#include <cmath>

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

namespace {
double clampedFraction(double value) {
    if (std::isnan(value)) return value;
    return std::clamp(value, 0.0, 1.0);
}
}  // namespace

double AlertRules::effectiveCPUThreshold() const { return clampedFraction(cpuThreshold); }
double AlertRules::effectiveDiskThreshold() const { return clampedFraction(diskThreshold); }

constexpr auto alertRulesFields = coding::fields(
    coding::member("cpuEnabled", &AlertRules::cpuEnabled),
    coding::member("cpuThreshold", &AlertRules::cpuThreshold),
    coding::member("cpuMinutes", &AlertRules::cpuMinutes),
    coding::member("memoryEnabled", &AlertRules::memoryEnabled),
    coding::member("diskEnabled", &AlertRules::diskEnabled),
    coding::member("diskThreshold", &AlertRules::diskThreshold),
    coding::member("offlineEnabled", &AlertRules::offlineEnabled),
    coding::member("offlineMinutes", &AlertRules::offlineMinutes),
    coding::member("notify", &AlertRules::notify));

void to_json(nlohmann::json& json, const AlertRules& rules) { coding::encodeFields(json, rules, alertRulesFields); }
void from_json(const nlohmann::json& json, AlertRules& rules) { coding::decodeFields(json, rules, alertRulesFields); }

}  // namespace vintrel
