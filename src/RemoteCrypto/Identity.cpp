#include "RemoteCrypto/Identity.h"

#include <string_view>

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

std::string PublicIdentity::fingerprint() const {
    const auto digest = crypto::sha256(signingKey);
    const std::string hex = base16::encode(std::span(digest).first(8));
    return hex.substr(0, 4) + ' ' + hex.substr(4, 4) + ' ' + hex.substr(8, 4) + ' ' + hex.substr(12, 4);
}

bool PublicIdentity::isSameDevice(const PublicIdentity& other) const { return signingKey == other.signingKey; }

bool PublicIdentity::isValidSignature(std::span<const std::uint8_t> signature, std::span<const std::uint8_t> data) const {
    return crypto::ed25519::verify(signingKey, signature, data);
}

constexpr auto publicIdentityFields = coding::fields(
    coding::member("signingKey", &PublicIdentity::signingKey),
    coding::member("name", &PublicIdentity::name));

void to_json(Json& json, const PublicIdentity& identity) {
    coding::encodeFields(json, identity, publicIdentityFields);
}
void from_json(const Json& json, PublicIdentity& identity) {
    coding::decodeFields(json, identity, publicIdentityFields);
}

DeviceIdentity::DeviceIdentity(std::string name)
    : privateKey_(crypto::randomSecret(crypto::keySize)), name_(std::move(name)) {}

DeviceIdentity::DeviceIdentity(std::string name, std::span<const std::uint8_t> privateKeyData)
    : privateKey_(privateKeyData), name_(std::move(name)) {
    if (!crypto::ed25519::isValidPrivateKey(privateKey_.bytes())) {
        throw crypto::CryptoError("The bytes are not a raw Ed25519 private key.");
    }
}

PublicIdentity DeviceIdentity::publicIdentity() const { return {crypto::ed25519::publicKey(privateKey_), name_}; }

Bytes DeviceIdentity::signature(std::span<const std::uint8_t> data) const { return crypto::ed25519::sign(privateKey_, data); }

std::string Digest::sha256Hex(std::span<const std::uint8_t> bytes) { return base16::encode(crypto::sha256(bytes)); }

}  // namespace vintrel

std::size_t std::hash<vintrel::PublicIdentity>::operator()(const vintrel::PublicIdentity& identity) const noexcept {
    // Key bytes first, then the name, mixed as boost::hash_combine does.
    std::size_t seed = 0;
    const auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    mix(std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(identity.signingKey.data()), identity.signingKey.size())));
    mix(std::hash<std::string>{}(identity.name));
    return seed;
}
