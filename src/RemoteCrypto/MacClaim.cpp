#include "RemoteCrypto/MacClaim.h"

#include "RemoteCrypto/Identity.h"
#include "RemoteCrypto/ProtocolTexts.h"
#include "RemoteCrypto/SignedText.h"
#include "RemoteCrypto/WorkspaceError.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

std::string MacClaim::message(std::span<const std::uint8_t> macKey, std::string_view workspaceID, std::int64_t time) {
    return SignedText::compose({protocolTexts::claimLabel, SignedText::line(macKey), workspaceID, SignedText::line(time)});
}

MacClaim MacClaim::sign(const DeviceIdentity& mac, std::string workspaceID, std::int64_t time) {
    MacClaim claim{mac.publicIdentity().signingKey, std::move(workspaceID), time, {}};
    claim.signature = mac.signature(crypto::bytesOf(message(claim.macKey, claim.workspaceID, claim.time)));
    return claim;
}

bool MacClaim::isValid() const {
    try {
        return SignedText::isValid(signature, message(macKey, workspaceID, time), macKey);
    } catch (const WorkspaceError&) {
        return false;
    }
}

constexpr auto macClaimFields = coding::fields(
    coding::member("macKey", &MacClaim::macKey),
    coding::member("workspaceID", &MacClaim::workspaceID),
    coding::member("time", &MacClaim::time),
    coding::member("signature", &MacClaim::signature));

void to_json(Json& json, const MacClaim& value) { coding::encodeFields(json, value, macClaimFields); }
void from_json(const Json& json, MacClaim& value) { coding::decodeFields(json, value, macClaimFields); }

}  // namespace vintrel
