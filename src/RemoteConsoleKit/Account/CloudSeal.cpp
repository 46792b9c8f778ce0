/*
 * Seals and opens the account engine's boxes, either under a key both sides hold or for the owner
 * of an X25519 key. Wrapping builds on sealing: it agrees on a secret with a one-time key pair,
 * derives a box key from it and seals under that; unwrapping repeats the derivation from the other
 * side and ends in open(). The random forms only draw a nonce and ephemeral key and pass them to
 * the fixed forms, so both produce one layout. The context given when opening must equal the one
 * used when sealing.
 */
#include "RemoteConsoleKit/Account/CloudSeal.h"

#include <string>

#include <openssl/crypto.h>

#include "RemoteConsoleKit/Account/CloudCryptoError.h"
#include "RemoteCrypto/ProtocolTexts.h"

namespace vintrel::CloudSeal {

namespace {

[[noreturn]] void failWith(CloudCryptoError::Code code) { throw CloudCryptoError(code); }

// Checks the length before the copy, so seal and open report a wrong-sized key as invalidKey
// before the cipher sees it.
crypto::SecretBytes sealKey(std::span<const std::uint8_t> key) {
    if (key.size() != crypto::keySize) failWith(CloudCryptoError::Code::invalidKey);
    return crypto::SecretBytes(key);
}

crypto::SecretBytes agree(const crypto::SecretBytes& privateKey, std::span<const std::uint8_t> publicKey) {
    auto secret = crypto::x25519::sharedSecret(privateKey, publicKey);
    // X25519 can refuse a public key, as when the result would be all zeros. This throws
    // CryptoError, so callers that catch only CloudCryptoError will not see it.
    if (!secret) throw crypto::CryptoError("X25519 key agreement refused");
    return std::move(*secret);
}

// The box key of a wrapped box: bound to both public keys and to the context.
crypto::SecretBytes boxKey(const crypto::SecretBytes& shared, std::span<const std::uint8_t> ephemeralKey,
                           std::span<const std::uint8_t> recipientKey, std::string_view context) {
    // The order is ephemeral key first, then recipient key. Wrap and unwrap must both pass them
    // this way round, or they derive different keys.
    Bytes salt(ephemeralKey.begin(), ephemeralKey.end());
    salt.insert(salt.end(), recipientKey.begin(), recipientKey.end());
    std::string info(protocolTexts::cloudWrapLabel);
    info += ' ';
    info += context;
    return crypto::hkdfSha256(shared.bytes(), salt, crypto::bytesOf(info), crypto::keySize);
}

}  // namespace

crypto::SecretBytes newKey() { return crypto::randomSecret(crypto::keySize); }

// Takes input of any length, unlike seal and open, and gives the same key for the same input and
// info; distinct uses need distinct info strings.
crypto::SecretBytes derive(std::span<const std::uint8_t> inputKey, std::string_view info) {
    return crypto::hkdfSha256(inputKey, {}, crypto::bytesOf(info), crypto::keySize);
}

Bytes fixed::seal(std::span<const std::uint8_t> plaintext, std::span<const std::uint8_t> key,
                  std::string_view context, std::span<const std::uint8_t> nonce) {
    const crypto::SecretBytes boxKey = sealKey(key);
    // The nonce goes in front in clear, since open() needs it before it can decrypt. A 5-byte
    // plaintext gives 12 + 5 + 16 = 33 bytes.
    Bytes box(nonce.begin(), nonce.end());
    const Bytes sealed = crypto::chachaPoly::seal(boxKey, nonce, plaintext, crypto::bytesOf(context));
    box.insert(box.end(), sealed.begin(), sealed.end());
    return box;
}

Bytes seal(std::span<const std::uint8_t> plaintext, std::span<const std::uint8_t> key, std::string_view context) {
    sealKey(key);  // the key's length is checked before any randomness is drawn
    return fixed::seal(plaintext, key, context, crypto::randomBytes(crypto::nonceSize));
}

crypto::SecretBytes open(std::span<const std::uint8_t> box, std::span<const std::uint8_t> key,
                         std::string_view context) {
    const crypto::SecretBytes boxKey = sealKey(key);
    // Must come before first() and subspan(), which are undefined on a shorter span. Exactly 28
    // bytes passes: that is the box of an empty plaintext.
    if (box.size() < sealOverhead) failWith(CloudCryptoError::Code::invalidBox);
    auto plaintext = crypto::chachaPoly::open(boxKey, box.first(crypto::nonceSize), box.subspan(crypto::nonceSize),
                                              crypto::bytesOf(context));
    // A wrong key, another context and altered bytes all fail the tag check and cannot be told
    // apart here.
    if (!plaintext) failWith(CloudCryptoError::Code::invalidBox);
    crypto::SecretBytes secret(*plaintext);
    // Wipes the ordinary buffer once its contents are in secret; releasing memory does not clear
    // it.
    OPENSSL_cleanse(plaintext->data(), plaintext->size());
    return secret;
}

Bytes fixed::wrap(std::span<const std::uint8_t> plaintext, std::span<const std::uint8_t> recipientAgreementKey,
                  std::string_view context, const crypto::SecretBytes& ephemeralPrivateKey,
                  std::span<const std::uint8_t> nonce) {
    if (recipientAgreementKey.size() != crypto::keySize) failWith(CloudCryptoError::Code::invalidKey);
    const Bytes ephemeralKey = crypto::x25519::publicKey(ephemeralPrivateKey);
    const crypto::SecretBytes shared = agree(ephemeralPrivateKey, recipientAgreementKey);
    const crypto::SecretBytes key = boxKey(shared, ephemeralKey, recipientAgreementKey, context);
    Bytes box = ephemeralKey;
    // The context counts twice: it went into the box key through boxKey() and serves again as
    // associated data.
    const Bytes sealed = fixed::seal(plaintext, key.bytes(), context, nonce);
    box.insert(box.end(), sealed.begin(), sealed.end());
    return box;
}

Bytes wrap(std::span<const std::uint8_t> plaintext, std::span<const std::uint8_t> recipientAgreementKey,
           std::string_view context) {
    // Checked here as well as in fixed::wrap so that a bad key is refused before an ephemeral key
    // and nonce are drawn.
    if (recipientAgreementKey.size() != crypto::keySize) failWith(CloudCryptoError::Code::invalidKey);
    return fixed::wrap(plaintext, recipientAgreementKey, context, crypto::randomSecret(crypto::keySize),
                       crypto::randomBytes(crypto::nonceSize));
}

crypto::SecretBytes unwrap(std::span<const std::uint8_t> box, std::span<const std::uint8_t> agreementPrivateKey,
                           std::string_view context) {
    // Leaves at least one byte after the ephemeral key; boxes of 33 to 59 bytes get past this and
    // are refused by open(). A private key of the wrong length is reported as invalidBox too, not
    // invalidKey.
    if (box.size() <= crypto::keySize || agreementPrivateKey.size() != crypto::keySize) {
        failWith(CloudCryptoError::Code::invalidBox);
    }
    const crypto::SecretBytes privateKey(agreementPrivateKey);
    const auto ephemeralKey = box.first(crypto::keySize);
    const crypto::SecretBytes shared = agree(privateKey, ephemeralKey);
    // Recomputed from the private key because the box carries only the ephemeral one, yet both
    // belong in the salt.
    const Bytes recipientKey = crypto::x25519::publicKey(privateKey);
    const crypto::SecretBytes key = boxKey(shared, ephemeralKey, recipientKey, context);
    return open(box.subspan(crypto::keySize), key.bytes(), context);
}

}  // namespace vintrel::CloudSeal
