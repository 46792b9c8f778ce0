#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "RemoteCrypto/Crypto.h"

// Boxes of the account engine. A sealed box is nonce (12) | ChaCha20-Poly1305
// ciphertext | tag (16), with the context's UTF-8 bytes as associated data. A
// wrapped box is an ephemeral X25519 public key (32) followed by a sealed box
// under a key derived from the agreement with the recipient. Failures are
// CloudCryptoError; a refused key agreement is a crypto::CryptoError.
namespace vintrel::CloudSeal {

inline constexpr std::size_t sealOverhead = crypto::nonceSize + crypto::tagSize;  // 28
inline constexpr std::size_t wrapOverhead = crypto::keySize + sealOverhead;       // 60

// A fresh random 256-bit key.
crypto::SecretBytes newKey();
// HKDF-SHA256 with an empty salt, the info's UTF-8 bytes, 32 bytes out.
crypto::SecretBytes derive(std::span<const std::uint8_t> inputKey, std::string_view info);

Bytes seal(std::span<const std::uint8_t> plaintext, std::span<const std::uint8_t> key, std::string_view context);
crypto::SecretBytes open(std::span<const std::uint8_t> box, std::span<const std::uint8_t> key,
                         std::string_view context);

Bytes wrap(std::span<const std::uint8_t> plaintext, std::span<const std::uint8_t> recipientAgreementKey,
           std::string_view context);
crypto::SecretBytes unwrap(std::span<const std::uint8_t> box, std::span<const std::uint8_t> agreementPrivateKey,
                           std::string_view context);

// The same boxes from a chosen nonce and ephemeral key, so that their layout
// can be pinned by fixed vectors. Production code uses the random forms.
namespace fixed {
Bytes seal(std::span<const std::uint8_t> plaintext, std::span<const std::uint8_t> key, std::string_view context,
           std::span<const std::uint8_t> nonce);
Bytes wrap(std::span<const std::uint8_t> plaintext, std::span<const std::uint8_t> recipientAgreementKey,
           std::string_view context, const crypto::SecretBytes& ephemeralPrivateKey,
           std::span<const std::uint8_t> nonce);
}  // namespace fixed

}  // namespace vintrel::CloudSeal
