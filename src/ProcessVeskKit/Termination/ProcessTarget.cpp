#include "ProcessVeskKit/Termination/ProcessTarget.h"

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

constexpr auto processTargetFields = coding::fields(
    coding::member("pid", &ProcessTarget::pid),
    coding::member("processName", &ProcessTarget::processName),
    coding::member("startTime", &ProcessTarget::startTime));

void to_json(Json& json, const ProcessTarget& value) { coding::encodeFields(json, value, processTargetFields); }
void from_json(const Json& json, ProcessTarget& value) { coding::decodeFields(json, value, processTargetFields); }

}  // namespace vintrel

std::size_t std::hash<vintrel::ProcessTarget>::operator()(const vintrel::ProcessTarget& target) const noexcept {
    std::size_t seed = std::hash<std::int64_t>{}(target.pid);
    const auto mix = [&seed](std::size_t h) { seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    mix(std::hash<std::string>{}(target.processName));
    // 0.0 and -0.0 are equal, so they must hash alike.
    mix(target.startTime ? std::hash<double>{}(*target.startTime == 0 ? 0.0 : *target.startTime) : 0x51ed27u);
    return seed;
}
