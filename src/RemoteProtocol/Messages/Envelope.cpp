#include "RemoteProtocol/Messages/Envelope.h"

#include "RemoteProtocol/Messages/EnvelopeBody.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

Envelope Envelope::request(Operation operation, std::string id) {
    return Envelope{RemoteProtocolVersion::current, std::move(id), Kind::request, std::move(operation), std::nullopt};
}

Envelope Envelope::failure(const RemoteError& error) const {
    Envelope reply{RemoteProtocolVersion::current, id, Kind::error, operation, std::nullopt};
    try {
        reply.payload = envelope_detail::textBytes(encodeJson(error));
    } catch (const EncodingError&) {
        // The reply still tells the requester that its request failed.
    }
    return reply;
}

RemoteError Envelope::invalidPayloadError() const {
    return RemoteError(RemoteError::Code::invalidPayload,
                       "The " + operation.rawValue + " message is missing its body or it is malformed.");
}

constexpr auto envelopeFields = coding::fields(
    coding::member("version", &Envelope::version),
    coding::member("id", &Envelope::id),
    coding::member("kind", &Envelope::kind),
    coding::member("operation", &Envelope::operation),
    coding::member("payload", &Envelope::payload));

void to_json(Json& json, const Envelope& value) { coding::encodeFields(json, value, envelopeFields); }
void from_json(const Json& json, Envelope& value) { coding::decodeFields(json, value, envelopeFields); }

}  // namespace vintrel
