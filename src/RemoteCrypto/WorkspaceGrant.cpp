#include "RemoteCrypto/WorkspaceGrant.h"

#include "RemoteCrypto/SignedText.h"
#include "RemoteCrypto/WorkspaceError.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

bool WorkspaceGrant::isValid() const {
    try {
        chain.verify(workspaceID, workspaceKey, chain.device.signingKey, {});
        return true;
    } catch (const WorkspaceError&) {
        return false;
    }
}

constexpr auto workspaceGrantFields = coding::fields(
    coding::member("workspaceID", &WorkspaceGrant::workspaceID),
    coding::member("workspaceKey", &WorkspaceGrant::workspaceKey),
    coding::member("name", &WorkspaceGrant::name),
    coding::member("chain", &WorkspaceGrant::chain));

void to_json(Json& json, const WorkspaceGrant& value) { coding::encodeFields(json, value, workspaceGrantFields); }
void from_json(const Json& json, WorkspaceGrant& value) { coding::decodeFields(json, value, workspaceGrantFields); }

crypto::SecretBytes WorkspaceKeys::newPrivateKey() { return crypto::randomSecret(crypto::keySize); }

Bytes WorkspaceKeys::publicKey(std::span<const std::uint8_t> privateKey) { return SignedText::publicKey(privateKey); }

}  // namespace vintrel
