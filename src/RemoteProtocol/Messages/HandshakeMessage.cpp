#include "RemoteProtocol/Messages/HandshakeMessage.h"

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel::HandshakeMessage {

constexpr auto helloFields = coding::fields(
    coding::member("version", &Hello::version),
    coding::member("ephemeralKey", &Hello::ephemeralKey));

void to_json(Json& json, const Hello& value) { coding::encodeFields(json, value, helloFields); }
void from_json(const Json& json, Hello& value) { coding::decodeFields(json, value, helloFields); }

constexpr auto replyFields = coding::fields(
    coding::member("ephemeralKey", &Reply::ephemeralKey),
    coding::member("sealedIdentity", &Reply::sealedIdentity));

void to_json(Json& json, const Reply& value) { coding::encodeFields(json, value, replyFields); }
void from_json(const Json& json, Reply& value) { coding::decodeFields(json, value, replyFields); }

constexpr auto finishFields = coding::fields(coding::member("sealedIdentity", &Finish::sealedIdentity));

void to_json(Json& json, const Finish& value) { coding::encodeFields(json, value, finishFields); }
void from_json(const Json& json, Finish& value) { coding::decodeFields(json, value, finishFields); }

}  // namespace vintrel::HandshakeMessage
