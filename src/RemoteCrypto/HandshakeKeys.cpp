#include "RemoteCrypto/HandshakeKeys.h"

#include "RemoteCrypto/ProtocolTexts.h"
#include "RemoteCrypto/SessionError.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel::handshake {

HandshakeKeys HandshakeKeys::derive(const crypto::SecretBytes& shared, std::span<const std::uint8_t> consoleKey,
                                    std::span<const std::uint8_t> macKey) {
    Bytes hashed(protocolTexts::transcriptLabel.begin(), protocolTexts::transcriptLabel.end());
    hashed.insert(hashed.end(), consoleKey.begin(), consoleKey.end());
    hashed.insert(hashed.end(), macKey.begin(), macKey.end());

    HandshakeKeys keys;
    keys.transcript = crypto::sha256(hashed);
    const auto key = [&](std::string_view info) {
        return crypto::hkdfSha256(shared.bytes(), keys.transcript, crypto::bytesOf(info), crypto::keySize);
    };
    keys.replyKey = key(protocolTexts::replyKeyInfo);
    keys.finishKey = key(protocolTexts::finishKeyInfo);
    keys.consoleToMac = key(protocolTexts::consoleToMacInfo);
    keys.macToConsole = key(protocolTexts::macToConsoleInfo);
    return keys;
}

Bytes signedData(std::string_view role, std::span<const std::uint8_t> transcript) {
    Bytes data(protocolTexts::identityLabel.begin(), protocolTexts::identityLabel.end());
    data.insert(data.end(), role.begin(), role.end());
    data.insert(data.end(), transcript.begin(), transcript.end());
    return data;
}

constexpr auto signedIdentityFields = coding::fields(
    coding::member("identity", &SignedIdentity::identity),
    coding::member("signature", &SignedIdentity::signature),
    coding::member("chain", &SignedIdentity::chain));

void to_json(Json& json, const SignedIdentity& value) { coding::encodeFields(json, value, signedIdentityFields); }
void from_json(const Json& json, SignedIdentity& value) { coding::decodeFields(json, value, signedIdentityFields); }

Bytes sealIdentity(const DeviceIdentity& sender, std::string_view role, std::span<const std::uint8_t> transcript,
                   const crypto::SecretBytes& key, const std::optional<WorkspaceChain>& chain) {
    return sealIdentity(sender, role, transcript, key, chain, crypto::randomBytes(crypto::nonceSize));
}

Bytes sealIdentity(const DeviceIdentity& sender, std::string_view role, std::span<const std::uint8_t> transcript,
                   const crypto::SecretBytes& key, const std::optional<WorkspaceChain>& chain,
                   std::span<const std::uint8_t> nonce) {
    const SignedIdentity signedIdentity{sender.publicIdentity(), sender.signature(signedData(role, transcript)), chain};
    const std::string json = encodeJson(signedIdentity);
    Bytes sealed(nonce.begin(), nonce.end());
    const Bytes box = crypto::chachaPoly::seal(key, nonce, crypto::bytesOf(json));
    sealed.insert(sealed.end(), box.begin(), box.end());
    return sealed;
}

SignedIdentity openSigned(std::span<const std::uint8_t> sealed, std::string_view role,
                          std::span<const std::uint8_t> transcript, const crypto::SecretBytes& key) {
    const auto decryptionFailed = [] { return SessionError(SessionError::Code::decryptionFailed); };
    if (sealed.size() < crypto::nonceSize + crypto::tagSize) throw decryptionFailed();
    const std::optional<Bytes> plaintext =
        crypto::chachaPoly::open(key, sealed.first(crypto::nonceSize), sealed.subspan(crypto::nonceSize));
    if (!plaintext) throw decryptionFailed();

    SignedIdentity opened;
    try {
        opened = decodeJson<SignedIdentity>(
            std::string_view(reinterpret_cast<const char*>(plaintext->data()), plaintext->size()));
    } catch (const DecodingError&) {
        throw decryptionFailed();
    }
    if (!opened.identity.isValidSignature(opened.signature, signedData(role, transcript))) {
        throw SessionError(SessionError::Code::invalidSignature);
    }
    return opened;
}

}  // namespace vintrel::handshake
