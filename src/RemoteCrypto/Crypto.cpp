#include "RemoteCrypto/Crypto.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <utility>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

namespace vintrel::crypto {

namespace {

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
struct KdfFree {
    void operator()(EVP_KDF* kdf) const { EVP_KDF_free(kdf); }
};
struct KdfCtxFree {
    void operator()(EVP_KDF_CTX* context) const { EVP_KDF_CTX_free(context); }
};

using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;
using Kdf = std::unique_ptr<EVP_KDF, KdfFree>;
using KdfCtx = std::unique_ptr<EVP_KDF_CTX, KdfCtxFree>;

// OpenSSL keeps a per-thread queue of error records; a refused call must not
// leave one behind for an unrelated later caller to find.
[[noreturn]] void fail(const char* what) {
    ERR_clear_error();
    throw CryptoError(what);
}

void requireSize(std::span<const std::uint8_t> bytes, std::size_t size, const char* what) {
    if (bytes.size() != size) fail(what);
}

// Lengths handed to OpenSSL's int parameters.
int intLength(std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) fail("The input is too large for the cipher.");
    return static_cast<int>(size);
}

// A valid pointer even for an empty span: some OpenSSL calls refuse NULL.
const unsigned char* pointer(std::span<const std::uint8_t> bytes) {
    static const unsigned char none = 0;
    return bytes.empty() ? &none : bytes.data();
}

Pkey privateKey(int type, const SecretBytes& key, const char* wrongSize) {
    requireSize(key.bytes(), keySize, wrongSize);
    Pkey pkey(EVP_PKEY_new_raw_private_key(type, nullptr, key.data(), key.size()));
    if (!pkey) fail("The key library refused the private key.");
    return pkey;
}

Pkey publicKeyOrNull(int type, std::span<const std::uint8_t> key) {
    if (key.size() != keySize) return nullptr;
    Pkey pkey(EVP_PKEY_new_raw_public_key(type, nullptr, key.data(), key.size()));
    if (!pkey) ERR_clear_error();
    return pkey;
}

Bytes rawPublicKey(const Pkey& pkey) {
    Bytes out(keySize);
    std::size_t length = out.size();
    if (EVP_PKEY_get_raw_public_key(pkey.get(), out.data(), &length) != 1 || length != keySize) {
        fail("The key library could not derive the public key.");
    }
    return out;
}

}  // namespace

// ---- SecretBytes ----

SecretBytes::SecretBytes(std::size_t size) : data_(size == 0 ? nullptr : new std::uint8_t[size]()), size_(size) {}

SecretBytes::SecretBytes(std::span<const std::uint8_t> bytes) : SecretBytes(bytes.size()) {
    std::copy(bytes.begin(), bytes.end(), data_);
}

SecretBytes::SecretBytes(const SecretBytes& other) : SecretBytes(other.bytes()) {}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
}

SecretBytes& SecretBytes::operator=(const SecretBytes& other) {
    if (this != &other) *this = SecretBytes(other);
    return *this;
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
        release();
        data_ = other.data_;
        size_ = other.size_;
        other.data_ = nullptr;
        other.size_ = 0;
    }
    return *this;
}

SecretBytes::~SecretBytes() { release(); }

void SecretBytes::release() noexcept {
    if (data_ != nullptr) {
        OPENSSL_cleanse(data_, size_);
        delete[] data_;
    }
    data_ = nullptr;
    size_ = 0;
}

bool operator==(const SecretBytes& a, const SecretBytes& b) {
    if (a.size_ != b.size_) return false;
    return a.size_ == 0 || CRYPTO_memcmp(a.data_, b.data_, a.size_) == 0;
}

// ---- Random, digest, key derivation ----

Bytes randomBytes(std::size_t count) {
    Bytes out(count);
    if (count > 0 && RAND_bytes(out.data(), intLength(count)) != 1) fail("The system's random source failed.");
    return out;
}

SecretBytes randomSecret(std::size_t count) {
    SecretBytes out(count);
    if (count > 0 && RAND_bytes(out.data(), intLength(count)) != 1) fail("The system's random source failed.");
    return out;
}

std::array<std::uint8_t, digestSize> sha256(std::span<const std::uint8_t> data) {
    std::array<std::uint8_t, digestSize> out{};
    unsigned int length = 0;
    if (EVP_Digest(pointer(data), data.size(), out.data(), &length, EVP_sha256(), nullptr) != 1 || length != digestSize) {
        fail("SHA-256 failed.");
    }
    return out;
}

SecretBytes hkdfSha256(std::span<const std::uint8_t> inputKey, std::span<const std::uint8_t> salt,
                       std::span<const std::uint8_t> info, std::size_t outputSize) {
    Kdf kdf(EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_HKDF, nullptr));
    if (!kdf) fail("HKDF is not available.");
    KdfCtx context(EVP_KDF_CTX_new(kdf.get()));
    if (!context) fail("HKDF is not available.");

    char digest[] = "SHA256";
    // OpenSSL copies the parameters; the casts only drop const for its API.
    auto octets = [](const char* name, std::span<const std::uint8_t> bytes) {
        return OSSL_PARAM_construct_octet_string(name, const_cast<unsigned char*>(pointer(bytes)), bytes.size());
    };
    OSSL_PARAM params[5];
    std::size_t count = 0;
    params[count++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0);
    params[count++] = octets(OSSL_KDF_PARAM_KEY, inputKey);
    // Absent salt and info are what the RFC defines for empty ones.
    if (!salt.empty()) params[count++] = octets(OSSL_KDF_PARAM_SALT, salt);
    if (!info.empty()) params[count++] = octets(OSSL_KDF_PARAM_INFO, info);
    params[count] = OSSL_PARAM_construct_end();

    SecretBytes out(outputSize);
    if (outputSize == 0) return out;
    if (EVP_KDF_derive(context.get(), out.data(), out.size(), params) != 1) fail("HKDF refused the derivation.");
    return out;
}

// ---- Ed25519 ----

namespace ed25519 {

Bytes publicKey(const SecretBytes& seed) {
    return rawPublicKey(privateKey(EVP_PKEY_ED25519, seed, "An Ed25519 private key must be 32 bytes."));
}

Bytes sign(const SecretBytes& seed, std::span<const std::uint8_t> message) {
    const Pkey key = privateKey(EVP_PKEY_ED25519, seed, "An Ed25519 private key must be 32 bytes.");
    MdCtx context(EVP_MD_CTX_new());
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        fail("The key library could not start signing.");
    }
    Bytes signature(signatureSize);
    std::size_t length = signature.size();
    if (EVP_DigestSign(context.get(), signature.data(), &length, pointer(message), message.size()) != 1 ||
        length != signatureSize) {
        fail("The key library could not sign.");
    }
    return signature;
}

bool verify(std::span<const std::uint8_t> publicKey, std::span<const std::uint8_t> signature,
            std::span<const std::uint8_t> message) {
    if (signature.size() != signatureSize) return false;
    const Pkey key = publicKeyOrNull(EVP_PKEY_ED25519, publicKey);
    if (!key) return false;
    MdCtx context(EVP_MD_CTX_new());
    const bool valid = context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
                       EVP_DigestVerify(context.get(), signature.data(), signature.size(), pointer(message),
                                        message.size()) == 1;
    ERR_clear_error();
    return valid;
}

bool isValidPrivateKey(std::span<const std::uint8_t> seed) {
    if (seed.size() != keySize) return false;
    const Pkey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size()));
    ERR_clear_error();
    return key != nullptr;
}

}  // namespace ed25519

// ---- X25519 ----

namespace x25519 {

Bytes publicKey(const SecretBytes& privateKey) {
    return rawPublicKey(crypto::privateKey(EVP_PKEY_X25519, privateKey, "An X25519 private key must be 32 bytes."));
}

std::optional<SecretBytes> sharedSecret(const SecretBytes& privateKey, std::span<const std::uint8_t> peerPublicKey) {
    const Pkey own = crypto::privateKey(EVP_PKEY_X25519, privateKey, "An X25519 private key must be 32 bytes.");
    const Pkey peer = publicKeyOrNull(EVP_PKEY_X25519, peerPublicKey);
    if (!peer) return std::nullopt;
    PkeyCtx context(EVP_PKEY_CTX_new(own.get(), nullptr));
    SecretBytes secret(keySize);
    std::size_t length = secret.size();
    const bool agreed = context && EVP_PKEY_derive_init(context.get()) == 1 &&
                        EVP_PKEY_derive_set_peer(context.get(), peer.get()) == 1 &&
                        EVP_PKEY_derive(context.get(), secret.data(), &length) == 1 && length == keySize;
    ERR_clear_error();
    if (!agreed) return std::nullopt;
    return secret;
}

}  // namespace x25519

// ---- ChaCha20-Poly1305 ----

namespace chachaPoly {

namespace {

// Fetched once, rather than looked up in the provider for every message.
const EVP_CIPHER* chachaCipher() {
    static EVP_CIPHER* const fetched = EVP_CIPHER_fetch(nullptr, "ChaCha20-Poly1305", nullptr);
    return fetched != nullptr ? fetched : EVP_chacha20_poly1305();
}

// With `keyOnly` the nonce is left out; each message then sets its own.
CipherCtx startCipher(const SecretBytes& key, std::span<const std::uint8_t> nonce, bool encrypting, bool keyOnly = false) {
    requireSize(key.bytes(), keySize, "A ChaCha20-Poly1305 key must be 32 bytes.");
    if (!keyOnly) requireSize(nonce, nonceSize, "A ChaCha20-Poly1305 nonce must be 12 bytes.");
    CipherCtx context(EVP_CIPHER_CTX_new());
    if (!context ||
        EVP_CipherInit_ex(context.get(), chachaCipher(), nullptr, nullptr, nullptr, encrypting ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_SET_IVLEN, static_cast<int>(nonceSize), nullptr) != 1 ||
        EVP_CipherInit_ex(context.get(), nullptr, nullptr, key.data(), keyOnly ? nullptr : nonce.data(), -1) != 1) {
        fail("The key library could not start ChaCha20-Poly1305.");
    }
    return context;
}

// A keyed cipher starts the next message: its state goes back to the start.
void setNonce(EVP_CIPHER_CTX* context, std::span<const std::uint8_t> nonce) {
    requireSize(nonce, nonceSize, "A ChaCha20-Poly1305 nonce must be 12 bytes.");
    if (EVP_CipherInit_ex(context, nullptr, nullptr, nullptr, nonce.data(), -1) != 1) {
        fail("The key library could not start ChaCha20-Poly1305.");
    }
}

bool addAssociatedData(EVP_CIPHER_CTX* context, std::span<const std::uint8_t> associatedData) {
    if (associatedData.empty()) return true;
    int length = 0;
    return EVP_CipherUpdate(context, nullptr, &length, associatedData.data(), intLength(associatedData.size())) == 1;
}

// Seals with a cipher that has its key and the message's nonce.
void sealWith(EVP_CIPHER_CTX* context, std::span<std::uint8_t> plaintextThenTag, std::span<const std::uint8_t> associatedData) {
    const std::size_t plaintextSize = plaintextThenTag.size() - tagSize;
    std::uint8_t* data = plaintextThenTag.data();
    int length = 0;
    int finalLength = 0;
    if (!addAssociatedData(context, associatedData) ||
        (plaintextSize > 0 && EVP_CipherUpdate(context, data, &length, data, intLength(plaintextSize)) != 1) ||
        EVP_CipherFinal_ex(context, data + length, &finalLength) != 1 ||
        static_cast<std::size_t>(length) + static_cast<std::size_t>(finalLength) != plaintextSize ||
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_AEAD_GET_TAG, static_cast<int>(tagSize), data + plaintextSize) != 1) {
        fail("ChaCha20-Poly1305 could not seal.");
    }
}

// Opens with a cipher that has its key and the message's nonce.
bool openWith(EVP_CIPHER_CTX* context, std::span<std::uint8_t> ciphertextAndTag, std::span<const std::uint8_t> associatedData) {
    const std::size_t ciphertextSize = ciphertextAndTag.size() - tagSize;
    std::uint8_t* data = ciphertextAndTag.data();
    std::array<std::uint8_t, tagSize> tag{};
    std::copy_n(data + ciphertextSize, tagSize, tag.begin());
    int length = 0;
    int finalLength = 0;
    const bool opened =
        addAssociatedData(context, associatedData) &&
        (ciphertextSize == 0 || EVP_CipherUpdate(context, data, &length, data, intLength(ciphertextSize)) == 1) &&
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_AEAD_SET_TAG, static_cast<int>(tagSize), tag.data()) == 1 &&
        EVP_CipherFinal_ex(context, data + length, &finalLength) == 1 &&
        static_cast<std::size_t>(length) + static_cast<std::size_t>(finalLength) == ciphertextSize;
    ERR_clear_error();
    // Unauthenticated plaintext never stays behind.
    if (!opened) OPENSSL_cleanse(data, ciphertextAndTag.size());
    return opened;
}

}  // namespace

void sealInPlace(const SecretBytes& key, std::span<const std::uint8_t> nonce, std::span<std::uint8_t> plaintextThenTag,
                 std::span<const std::uint8_t> associatedData) {
    if (plaintextThenTag.size() < tagSize) fail("A message to seal needs room for its tag.");
    const CipherCtx context = startCipher(key, nonce, true);
    sealWith(context.get(), plaintextThenTag, associatedData);
}

bool openInPlace(const SecretBytes& key, std::span<const std::uint8_t> nonce, std::span<std::uint8_t> ciphertextAndTag,
                 std::span<const std::uint8_t> associatedData) {
    if (ciphertextAndTag.size() < tagSize) return false;
    const CipherCtx context = startCipher(key, nonce, false);
    return openWith(context.get(), ciphertextAndTag, associatedData);
}

KeyedCipher::KeyedCipher(const SecretBytes& key, Direction direction)
    : context_(startCipher(key, {}, direction == Direction::seal, true).release()) {}

KeyedCipher::~KeyedCipher() { EVP_CIPHER_CTX_free(context_); }

KeyedCipher::KeyedCipher(KeyedCipher&& other) noexcept : context_(std::exchange(other.context_, nullptr)) {}

KeyedCipher& KeyedCipher::operator=(KeyedCipher&& other) noexcept {
    if (this != &other) {
        EVP_CIPHER_CTX_free(context_);
        context_ = std::exchange(other.context_, nullptr);
    }
    return *this;
}

void KeyedCipher::sealInPlace(std::span<const std::uint8_t> nonce, std::span<std::uint8_t> plaintextThenTag) {
    if (plaintextThenTag.size() < tagSize) fail("A message to seal needs room for its tag.");
    setNonce(context_, nonce);
    sealWith(context_, plaintextThenTag, {});
}

bool KeyedCipher::openInPlace(std::span<const std::uint8_t> nonce, std::span<std::uint8_t> ciphertextAndTag) {
    if (ciphertextAndTag.size() < tagSize) return false;
    setNonce(context_, nonce);
    return openWith(context_, ciphertextAndTag, {});
}

Bytes seal(const SecretBytes& key, std::span<const std::uint8_t> nonce, std::span<const std::uint8_t> plaintext,
           std::span<const std::uint8_t> associatedData) {
    Bytes out(plaintext.size() + tagSize);
    std::copy(plaintext.begin(), plaintext.end(), out.begin());
    sealInPlace(key, nonce, out, associatedData);
    return out;
}

std::optional<Bytes> open(const SecretBytes& key, std::span<const std::uint8_t> nonce,
                          std::span<const std::uint8_t> ciphertextAndTag, std::span<const std::uint8_t> associatedData) {
    if (ciphertextAndTag.size() < tagSize) return std::nullopt;
    Bytes message(ciphertextAndTag.begin(), ciphertextAndTag.end());
    if (!openInPlace(key, nonce, message, associatedData)) return std::nullopt;
    message.resize(message.size() - tagSize);
    return message;
}

}  // namespace chachaPoly

}  // namespace vintrel::crypto
