#include "NetVeskKit/Models/WiFiInfo.h"

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

std::optional<std::int64_t> WiFiInfo::signalToNoise() const {
    if (!signalDBm || !noiseDBm) return std::nullopt;
    return saturatingSubtract(*signalDBm, *noiseDBm);
}

std::optional<std::string> WiFiInfo::signalQuality() const {
    if (!signalDBm) return std::nullopt;
    const std::int64_t s = *signalDBm;
    if (s >= -50) return "Excellent";
    if (s >= -60) return "Good";
    if (s >= -70) return "Fair";
    return "Weak";
}

constexpr auto wiFiInfoFields = coding::fields(
    coding::member("networkName", &WiFiInfo::networkName),
    coding::member("channel", &WiFiInfo::channel),
    coding::member("phyMode", &WiFiInfo::phyMode),
    coding::member("transmitRateMbps", &WiFiInfo::transmitRateMbps),
    coding::member("security", &WiFiInfo::security),
    coding::member("signalDBm", &WiFiInfo::signalDBm),
    coding::member("noiseDBm", &WiFiInfo::noiseDBm),
    coding::member("countryCode", &WiFiInfo::countryCode),
    coding::member("isConnected", &WiFiInfo::isConnected));

void to_json(Json& json, const WiFiInfo& value) { coding::encodeFields(json, value, wiFiInfoFields); }
void from_json(const Json& json, WiFiInfo& value) { coding::decodeFields(json, value, wiFiInfoFields); }

}  // namespace vintrel
