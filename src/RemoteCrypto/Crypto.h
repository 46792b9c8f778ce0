#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>

#include "VintrelCore/Utilities/Base64.h"

struct evp_cipher_ctx_st;

// A thin layer over OpenSSL's EVP interface with byte-vector arguments. Every
// other file of this module reaches the primitives through here, so key
// handling (lengths, wiping, error texts) is decided in one place.
namespace vintrel::crypto {

// A failure of the key library itself: a key of the wrong length, or an
// operation OpenSSL refused. The text never holds key material.
class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::size_t keySize = 32;        // Ed25519 seeds and public keys, X25519 keys, ChaCha20 keys
inline constexpr std::size_t signatureSize = 64;  // Ed25519
inline constexpr std::size_t digestSize = 32;     // SHA-256
inline constexpr std::size_t nonceSize = 12;      // ChaCha20-Poly1305
inline constexpr std::size_t tagSize = 16;        // Poly1305

// Secret bytes (private keys, shared secrets, session keys). The buffer is
// wiped when the value is destroyed or overwritten; it is never resized, so
// no copy is left behind by a reallocation. There is deliberately no way to
// print it.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(std::size_t size);
    explicit SecretBytes(std::span<const std::uint8_t> bytes);
    SecretBytes(const SecretBytes& other);
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(const SecretBytes& other);
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    ~SecretBytes();

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const std::uint8_t* data() const { return data_; }
    std::uint8_t* data() { return data_; }
    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

    // Constant-time comparison of equal-length values.
    friend bool operator==(const SecretBytes& a, const SecretBytes& b);

private:
    void release() noexcept;

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// Cryptographically secure random bytes; fails only when the system's
// random source does.
Bytes randomBytes(std::size_t count);
SecretBytes randomSecret(std::size_t count);

std::array<std::uint8_t, digestSize> sha256(std::span<const std::uint8_t> data);

// HKDF with SHA-256 (RFC 5869): extract and expand in one step. An empty salt
// means the RFC's default salt of zeros.
SecretBytes hkdfSha256(std::span<const std::uint8_t> inputKey, std::span<const std::uint8_t> salt,
                       std::span<const std::uint8_t> info, std::size_t outputSize);

namespace ed25519 {

// Fails with CryptoError when the seed is not 32 bytes.
Bytes publicKey(const SecretBytes& seed);
Bytes sign(const SecretBytes& seed, std::span<const std::uint8_t> message);
// False for a malformed key or signature, never an error.
bool verify(std::span<const std::uint8_t> publicKey, std::span<const std::uint8_t> signature,
            std::span<const std::uint8_t> message);
// Whether the key library takes these bytes as a private key.
bool isValidPrivateKey(std::span<const std::uint8_t> seed);

}  // namespace ed25519

namespace x25519 {

// Fails with CryptoError when the private key is not 32 bytes.
Bytes publicKey(const SecretBytes& privateKey);
// Nothing when the peer key is not 32 bytes or the agreement is refused
// (a low-order peer point gives an all-zero secret, which OpenSSL refuses).
std::optional<SecretBytes> sharedSecret(const SecretBytes& privateKey, std::span<const std::uint8_t> peerPublicKey);

}  // namespace x25519

namespace chachaPoly {

// The ciphertext (as long as the plaintext) followed by the 16-byte tag.
// Fails with CryptoError on a key that is not 32 bytes or a nonce that is
// not 12 bytes.
Bytes seal(const SecretBytes& key, std::span<const std::uint8_t> nonce, std::span<const std::uint8_t> plaintext,
           std::span<const std::uint8_t> associatedData = {});
// Nothing when the input is shorter than a tag or does not authenticate.
std::optional<Bytes> open(const SecretBytes& key, std::span<const std::uint8_t> nonce,
                          std::span<const std::uint8_t> ciphertextAndTag,
                          std::span<const std::uint8_t> associatedData = {});

// The same in place, for a caller that keeps its messages in buffers of its
// own: the plaintext, followed by 16 bytes of room, becomes the ciphertext
// followed by the tag. Fails like seal(), and with CryptoError when there is
// no room for the tag.
void sealInPlace(const SecretBytes& key, std::span<const std::uint8_t> nonce, std::span<std::uint8_t> plaintextThenTag,
                 std::span<const std::uint8_t> associatedData = {});
// Decrypts the ciphertext where it lies (the tag stays behind it). False when
// it does not authenticate; the bytes are then wiped, never left half opened.
bool openInPlace(const SecretBytes& key, std::span<const std::uint8_t> nonce, std::span<std::uint8_t> ciphertextAndTag,
                 std::span<const std::uint8_t> associatedData = {});

// One direction of a channel, keyed once: each message then only sets its
// nonce, instead of a cipher being set up and torn down for every message,
// which costs more than sealing a small one. Sealing and opening are the same
// as with the functions above; a message that does not open leaves the cipher
// fit for the next. Used by one thread at a time.
class KeyedCipher {
public:
    enum class Direction { seal, open };

    // Fails with CryptoError on a key that is not 32 bytes.
    KeyedCipher(const SecretBytes& key, Direction direction);
    ~KeyedCipher();
    KeyedCipher(KeyedCipher&& other) noexcept;
    KeyedCipher& operator=(KeyedCipher&& other) noexcept;
    KeyedCipher(const KeyedCipher&) = delete;
    KeyedCipher& operator=(const KeyedCipher&) = delete;

    void sealInPlace(std::span<const std::uint8_t> nonce, std::span<std::uint8_t> plaintextThenTag);
    bool openInPlace(std::span<const std::uint8_t> nonce, std::span<std::uint8_t> ciphertextAndTag);

private:
    evp_cipher_ctx_st* context_;
};

}  // namespace chachaPoly

// The UTF-8 bytes of a text, as the signing and hashing calls take them.
inline std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace vintrel::crypto
