#pragma once

#include <string>
#include <string_view>

#include "RemoteCrypto/Crypto.h"

namespace vintrel {

// The user's way back into the vault when no approved console is at hand:
// 160 secret bits shown once as text and typed back later. The text is 32
// Crockford Base32 characters in 8 groups of 4 joined by "-".
class RecoveryKey {
public:
    static constexpr std::size_t byteCount = 20;

    // A fresh random key.
    RecoveryKey();
    // Parses what the user typed: any case, any grouping by "-" or blanks,
    // and O, I and L read as the digits they look like. Anything else, or a
    // count other than 32 characters, fails with invalidRecoveryKey and no
    // hint of where.
    explicit RecoveryKey(std::string_view text);

    const crypto::SecretBytes& bytes() const { return bytes_; }
    std::string text() const;
    // The key that seals the recovery copy of the vault key.
    crypto::SecretBytes wrappingKey() const;

    friend bool operator==(const RecoveryKey&, const RecoveryKey&) = default;

    // Made from known bytes, for the printing rules to be pinned; the size
    // must be byteCount.
    static RecoveryKey fromBytes(std::span<const std::uint8_t> bytes);

private:
    struct Raw {};
    RecoveryKey(Raw, crypto::SecretBytes bytes) : bytes_(std::move(bytes)) {}

    crypto::SecretBytes bytes_;
};

}  // namespace vintrel
