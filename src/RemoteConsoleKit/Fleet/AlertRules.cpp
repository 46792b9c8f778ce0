#include "RemoteConsoleKit/Fleet/AlertRules.h"

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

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
