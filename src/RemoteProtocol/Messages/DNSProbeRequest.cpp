#include "RemoteProtocol/Messages/DNSProbeRequest.h"

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

constexpr auto dnsProbeRequestFields = coding::fields(
    coding::member("server", &DNSProbeRequest::server),
    coding::member("name", &DNSProbeRequest::name));

void to_json(Json& json, const DNSProbeRequest& value) { coding::encodeFields(json, value, dnsProbeRequestFields); }
void from_json(const Json& json, DNSProbeRequest& value) { coding::decodeFields(json, value, dnsProbeRequestFields); }

}  // namespace vintrel
