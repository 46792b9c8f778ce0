#include "RemoteConsoleKit/Account/AccountKeys.h"

#include "RemoteConsoleKit/Account/CloudCryptoError.h"
#include "RemoteConsoleKit/Account/SecretCoding.h"

namespace vintrel {

const char* CloudCryptoError::what() const noexcept {
    switch (code_) {
    case Code::invalidKey: return "invalidKey";
    case Code::invalidBox: return "invalidBox";
    case Code::invalidRecoveryKey: return "invalidRecoveryKey";
    }
    return "CloudCryptoError";
}

AccountKeys AccountKeys::generate() {
    return AccountKeys{crypto::randomSecret(crypto::keySize), crypto::randomSecret(crypto::keySize)};
}

AccountKeys AccountKeys::fromKeys(std::span<const std::uint8_t> signingPrivateKey,
                                  std::span<const std::uint8_t> agreementPrivateKey) {
    // Every 32 bytes make an X25519 private key (it is clamped when used).
    if (!crypto::ed25519::isValidPrivateKey(signingPrivateKey) || agreementPrivateKey.size() != crypto::keySize) {
        throw CloudCryptoError(CloudCryptoError::Code::invalidKey);
    }
    return AccountKeys{crypto::SecretBytes(signingPrivateKey), crypto::SecretBytes(agreementPrivateKey)};
}

Bytes AccountKeys::sign(std::string_view message) const {
    return crypto::ed25519::sign(signingPrivateKey, crypto::bytesOf(message));
}

Bytes AccountKeys::signingKey() const { return crypto::ed25519::publicKey(signingPrivateKey); }

Bytes AccountKeys::agreementKey() const { return crypto::x25519::publicKey(agreementPrivateKey); }

namespace {

constexpr auto accountKeysFields = coding::fields(
    coding::member("signingPrivateKey", &AccountKeys::signingPrivateKey),
    coding::member("agreementPrivateKey", &AccountKeys::agreementPrivateKey));

}  // namespace

void to_json(Json& json, const AccountKeys& value) { coding::encodeFields(json, value, accountKeysFields); }
void from_json(const Json& json, AccountKeys& value) { coding::decodeFields(json, value, accountKeysFields); }

}  // namespace vintrel
