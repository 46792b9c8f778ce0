#include "RemoteProtocol/Messages/PortPayloads.h"

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

constexpr auto freePortRequestFields = coding::fields(
    coding::member("port", &FreePortRequest::port),
    coding::member("force", &FreePortRequest::force));

void to_json(Json& json, const FreePortRequest& value) { coding::encodeFields(json, value, freePortRequestFields); }
void from_json(const Json& json, FreePortRequest& value) { coding::decodeFields(json, value, freePortRequestFields); }

}  // namespace vintrel
