#include "VintrelCore/System/DeviceInfo.h"

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

std::string DeviceInfo::displayName() const {
    if (computerName) return *computerName;
    if (localHostName) return *localHostName;
    return "This Mac";
}

std::optional<double> DeviceInfo::uptime(Date now) const {
    if (!bootTime) return std::nullopt;
    const double seconds = now.since(*bootTime);
    return seconds > 0 ? seconds : 0.0;
}

std::string DeviceInfo::versionLabel(std::int64_t major, std::int64_t minor, std::int64_t patch) {
    std::string label = decimalText(major) + "." + decimalText(minor);
    if (patch != 0) label += "." + decimalText(patch);
    return label;
}

constexpr auto deviceInfoFields = coding::fields(
    coding::member("computerName", &DeviceInfo::computerName),
    coding::member("localHostName", &DeviceInfo::localHostName),
    coding::member("modelIdentifier", &DeviceInfo::modelIdentifier),
    coding::member("macOSVersion", &DeviceInfo::macOSVersion),
    coding::member("bootTime", &DeviceInfo::bootTime),
    coding::member("userName", &DeviceInfo::userName));

void to_json(Json& json, const DeviceInfo& info) { coding::encodeFields(json, info, deviceInfoFields); }
void from_json(const Json& json, DeviceInfo& info) { coding::decodeFields(json, info, deviceInfoFields); }

}  // namespace vintrel
