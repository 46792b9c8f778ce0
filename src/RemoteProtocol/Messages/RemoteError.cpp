#include "RemoteProtocol/Messages/RemoteError.h"

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

constexpr auto remoteErrorFields = coding::fields(
    coding::member("code", &RemoteError::code),
    coding::member("message", &RemoteError::message));

void to_json(Json& json, const RemoteError& value) { coding::encodeFields(json, value, remoteErrorFields); }
void from_json(const Json& json, RemoteError& value) { coding::decodeFields(json, value, remoteErrorFields); }

}  // namespace vintrel
