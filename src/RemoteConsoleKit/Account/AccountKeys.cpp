#include "RemoteConsoleKit/Account/AccountKeys.h"

#include <openssl/crypto.h>

#include "RemoteConsoleKit/Account/CloudCryptoError.h"
#include "VintrelCore/Utilities/JsonCoding.h"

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

constexpr std::string_view signingKeyName = "signingPrivateKey";
constexpr std::string_view agreementKeyName = "agreementPrivateKey";

crypto::SecretBytes secretAt(const Json& json, std::string_view key) {
    Bytes bytes = coding::required<Bytes>(json, key);
    crypto::SecretBytes secret(bytes);
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return secret;
}

}  // namespace

void to_json(Json& json, const AccountKeys& value) {
    json = Json::object();
    json[std::string(signingKeyName)] = base64::encode(value.signingPrivateKey.bytes());
    json[std::string(agreementKeyName)] = base64::encode(value.agreementPrivateKey.bytes());
}

void from_json(const Json& json, AccountKeys& value) {
    coding::requireObject(json);
    value.signingPrivateKey = secretAt(json, signingKeyName);
    value.agreementPrivateKey = secretAt(json, agreementKeyName);
}

}  // namespace vintrel
