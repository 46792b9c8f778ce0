#include "RemoteConsoleKit/Account/RecoveryKey.h"

#include <array>

#include <openssl/crypto.h>

#include "RemoteConsoleKit/Account/CloudCryptoError.h"
#include "RemoteConsoleKit/Account/CloudSeal.h"
#include "RemoteCrypto/ProtocolTexts.h"

namespace vintrel {

namespace {

constexpr std::string_view recoveryAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
static_assert(recoveryAlphabet.size() == 32);

constexpr std::size_t recoveryCharacters = 32;
constexpr std::size_t recoveryGroup = 4;

// The 5-bit value of a typed character, or -1 for one that counts for
// nothing (a separator) and -2 for one that is refused.
int recoveryValue(char typed) {
    char c = typed;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '-' || c == ' ') return -1;
    if (c == 'O') c = '0';
    if (c == 'I' || c == 'L') c = '1';
    const auto at = recoveryAlphabet.find(c);
    return at == std::string_view::npos ? -2 : static_cast<int>(at);
}

[[noreturn]] void refuseRecoveryText() { throw CloudCryptoError(CloudCryptoError::Code::invalidRecoveryKey); }

}  // namespace

RecoveryKey::RecoveryKey() : bytes_(crypto::randomSecret(byteCount)) {}

RecoveryKey::RecoveryKey(std::string_view text) : bytes_(byteCount) {
    std::size_t produced = 0;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const char typed : text) {
        const int value = recoveryValue(typed);
        if (value == -1) continue;
        if (value < 0) refuseRecoveryText();
        buffer = (buffer << 5) | static_cast<std::uint32_t>(value);
        bits += 5;
        if (bits >= 8) {
            if (produced == byteCount) refuseRecoveryText();
            bits -= 8;
            bytes_.data()[produced++] = static_cast<std::uint8_t>(buffer >> bits);
            buffer &= (1u << bits) - 1u;
        }
    }
    buffer = 0;
    if (produced != byteCount || bits != 0) refuseRecoveryText();
}

RecoveryKey RecoveryKey::fromBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != byteCount) refuseRecoveryText();
    return RecoveryKey(Raw{}, crypto::SecretBytes(bytes));
}

std::string RecoveryKey::text() const {
    std::string characters;
    characters.reserve(recoveryCharacters);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const std::uint8_t byte : bytes_.bytes()) {
        buffer = (buffer << 8) | byte;
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            characters.push_back(recoveryAlphabet[(buffer >> bits) & 31u]);
        }
        buffer &= (1u << bits) - 1u;
    }
    std::string out;
    out.reserve(recoveryCharacters + recoveryCharacters / recoveryGroup);
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (i > 0 && i % recoveryGroup == 0) out.push_back('-');
        out.push_back(characters[i]);
    }
    OPENSSL_cleanse(characters.data(), characters.size());
    return out;
}

crypto::SecretBytes RecoveryKey::wrappingKey() const {
    return CloudSeal::derive(bytes_.bytes(), protocolTexts::cloudRecoveryLabel);
}

}  // namespace vintrel
