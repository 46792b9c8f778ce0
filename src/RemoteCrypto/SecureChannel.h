#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>

#include "RemoteCrypto/Crypto.h"

namespace vintrel {

// One end of an established session: a key and a 64-bit message counter per
// direction. The counter is the nonce, so messages open only once and only in
// the order they were sealed. A failed seal or open changes nothing.
class SecureChannel {
public:
    // A counter at this value is used up: the last nonce is never reached.
    static constexpr std::uint64_t exhaustedCounter = std::numeric_limits<std::uint64_t>::max();

    SecureChannel(crypto::SecretBytes sendKey, crypto::SecretBytes receiveKey, std::uint64_t sendCounter = 0,
                  std::uint64_t receiveCounter = 0);

    // Move-only: two copies would seal different messages under the same key
    // and nonce. A channel moved from is used up in both directions.
    SecureChannel(const SecureChannel&) = delete;
    SecureChannel& operator=(const SecureChannel&) = delete;
    SecureChannel(SecureChannel&& other) noexcept;
    SecureChannel& operator=(SecureChannel&& other) noexcept;
    ~SecureChannel() = default;

    // Ciphertext followed by the 16-byte tag. Fails with
    // SessionError::counterExhausted when no nonce is left.
    Bytes seal(std::span<const std::uint8_t> plaintext);
    // Fails with counterExhausted, or decryptionFailed for anything that does
    // not open under the expected counter.
    Bytes open(std::span<const std::uint8_t> sealed);

    // The same in the caller's memory: `plaintextThenTag` holds the plaintext
    // and 16 bytes of room after it, and becomes the sealed message.
    void sealInPlace(std::span<std::uint8_t> plaintextThenTag);
    // Opens a sealed message where it lies and returns the plaintext's
    // length (the plaintext is its start). On a failure the counter stays,
    // as for open(), but the message is spoilt.
    std::size_t openInPlace(std::span<std::uint8_t> sealed);

    // Runs each(0) to each(count - 1), in any order and on any threads, and
    // returns once all have returned.
    using ForEach = std::function<void(std::size_t count, const std::function<void(std::size_t)>& each)>;
    // Seals consecutive messages in place, as sealInPlace() would one after
    // the other, with the work spread by forEach.
    void sealAllInPlace(std::span<const std::span<std::uint8_t>> messages, const ForEach& forEach);
    // Opens consecutive messages in place and returns how many, from the
    // first, opened; the counter moves on by that many. The messages from
    // the first that fails on are spoilt.
    std::size_t openAllInPlace(std::span<const std::span<std::uint8_t>> messages, const ForEach& forEach);

    std::uint64_t sendCounter() const { return sendCounter_; }
    std::uint64_t receiveCounter() const { return receiveCounter_; }

    // Four zero bytes, then the counter big-endian.
    static std::array<std::uint8_t, crypto::nonceSize> nonce(std::uint64_t counter);

private:
    crypto::chachaPoly::KeyedCipher& sealer();
    crypto::chachaPoly::KeyedCipher& opener();

    crypto::SecretBytes sendKey_;
    crypto::SecretBytes receiveKey_;
    std::uint64_t sendCounter_;
    std::uint64_t receiveCounter_;
    // Keyed on first use, for one message after another; the batches spread
    // over threads key a cipher per message instead.
    std::optional<crypto::chachaPoly::KeyedCipher> sealer_;
    std::optional<crypto::chachaPoly::KeyedCipher> opener_;
};

}  // namespace vintrel
