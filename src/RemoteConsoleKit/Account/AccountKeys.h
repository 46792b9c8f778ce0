#pragma once

#include <span>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "RemoteCrypto/Crypto.h"

namespace vintrel {

// The two private keys of a device or of the account's member: Ed25519 for
// signing, X25519 for receiving wrapped keys. Both are 32 raw bytes, wiped
// when the value goes.
struct AccountKeys {
    crypto::SecretBytes signingPrivateKey;
    crypto::SecretBytes agreementPrivateKey;

    // A fresh random pair.
    static AccountKeys generate();
    // Checks that both keys are usable; CloudCryptoError::invalidKey otherwise.
    static AccountKeys fromKeys(std::span<const std::uint8_t> signingPrivateKey,
                                std::span<const std::uint8_t> agreementPrivateKey);

    // The Ed25519 signature of the text's UTF-8 bytes. A pair decoded from a
    // stored state is not checked; a key of the wrong length throws
    // crypto::CryptoError here.
    // Signatures are checked with SignedText::isValid.
    Bytes sign(std::string_view message) const;

    Bytes signingKey() const;    // raw Ed25519 public key
    Bytes agreementKey() const;  // raw X25519 public key

    friend bool operator==(const AccountKeys&, const AccountKeys&) = default;
};

// Keys as Base64 texts under "signingPrivateKey" and "agreementPrivateKey";
// decoding does not check them.
void to_json(nlohmann::json& json, const AccountKeys& value);
void from_json(const nlohmann::json& json, AccountKeys& value);

}  // namespace vintrel
