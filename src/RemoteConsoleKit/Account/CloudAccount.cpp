#include "RemoteConsoleKit/Account/CloudAccount.h"

#include "RemoteConsoleKit/Account/CloudError.h"
#include "RemoteConsoleKit/Account/CloudMessage.h"
#include "RemoteConsoleKit/Account/CloudSeal.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

const char* CloudAccountError::what() const noexcept {
    switch (code_) {
    case Code::notReady: return "notReady";
    case Code::vaultExists: return "vaultExists";
    case Code::noVault: return "noVault";
    case Code::noRecoveryKeyOnFile: return "noRecoveryKeyOnFile";
    case Code::wrongRecoveryKey: return "wrongRecoveryKey";
    case Code::notApprovedYet: return "notApprovedYet";
    case Code::untrustedDevice: return "untrustedDevice";
    case Code::workspaceKeyMismatch: return "workspaceKeyMismatch";
    }
    return "CloudAccountError";
}

VaultContents CloudAccount::openContents(const CloudVault& vault, std::span<const std::uint8_t> vaultKey) const {
    const std::optional<Bytes> box = base64::decode(vault.ciphertext);
    if (!box) throw CloudError::invalidResponse();
    const crypto::SecretBytes plaintext = CloudSeal::open(*box, vaultKey, CloudContext::vault(state_.userID));
    VaultContents contents = decodeJson<VaultContents>(
        std::string_view(reinterpret_cast<const char*>(plaintext.data()), plaintext.size()));
    // The sealed member key must be the one the service lists for the
    // account: a vault sealed by someone else is not opened as ours.
    const std::string sealedKey = base64::encode(contents.memberKeys.signingKey());
    if (!vault.memberSigningKey || *vault.memberSigningKey != sealedKey) {
        throw CloudAccountError(CloudAccountError::Code::untrustedDevice);
    }
    return contents;
}

}  // namespace vintrel
