#include "RemoteProtocol/Messages/TunnelMessages.h"

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

constexpr auto tunnelOpenRequestFields = coding::fields(coding::member("port", &TunnelOpenRequest::port));

void to_json(Json& json, const TunnelOpenRequest& value) {
    coding::encodeFields(json, value, tunnelOpenRequestFields);
}
void from_json(const Json& json, TunnelOpenRequest& value) {
    coding::decodeFields(json, value, tunnelOpenRequestFields);
}

constexpr auto tunnelOpenResponseFields = coding::fields(coding::member("port", &TunnelOpenResponse::port));

void to_json(Json& json, const TunnelOpenResponse& value) {
    coding::encodeFields(json, value, tunnelOpenResponseFields);
}
void from_json(const Json& json, TunnelOpenResponse& value) {
    coding::decodeFields(json, value, tunnelOpenResponseFields);
}

}  // namespace vintrel
