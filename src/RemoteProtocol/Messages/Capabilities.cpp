#include "RemoteProtocol/Messages/Capabilities.h"

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

constexpr auto capabilitiesFields = coding::fields(
    coding::member("protocolVersion", &Capabilities::protocolVersion),
    coding::member("agentVersion", &Capabilities::agentVersion),
    coding::member("device", &Capabilities::device),
    coding::member("operations", &Capabilities::operations),
    coding::member("actionsAllowed", &Capabilities::actionsAllowed),
    coding::member("tunnels", &Capabilities::tunnels));

void to_json(Json& json, const Capabilities& value) { coding::encodeFields(json, value, capabilitiesFields); }
void from_json(const Json& json, Capabilities& value) { coding::decodeFields(json, value, capabilitiesFields); }

}  // namespace vintrel
