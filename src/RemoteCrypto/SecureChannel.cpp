#include "RemoteCrypto/SecureChannel.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "RemoteCrypto/SessionError.h"

namespace vintrel {

SecureChannel::SecureChannel(crypto::SecretBytes sendKey, crypto::SecretBytes receiveKey, std::uint64_t sendCounter,
                             std::uint64_t receiveCounter)
    : sendKey_(std::move(sendKey)),
      receiveKey_(std::move(receiveKey)),
      sendCounter_(sendCounter),
      receiveCounter_(receiveCounter) {
    if (sendKey_.size() != crypto::keySize || receiveKey_.size() != crypto::keySize) {
        throw crypto::CryptoError("A channel key must be 32 bytes.");
    }
}

SecureChannel::SecureChannel(SecureChannel&& other) noexcept
    : sendKey_(std::move(other.sendKey_)),
      receiveKey_(std::move(other.receiveKey_)),
      sendCounter_(std::exchange(other.sendCounter_, exhaustedCounter)),
      receiveCounter_(std::exchange(other.receiveCounter_, exhaustedCounter)) {}

SecureChannel& SecureChannel::operator=(SecureChannel&& other) noexcept {
    if (this != &other) {
        sendKey_ = std::move(other.sendKey_);
        receiveKey_ = std::move(other.receiveKey_);
        sendCounter_ = std::exchange(other.sendCounter_, exhaustedCounter);
        receiveCounter_ = std::exchange(other.receiveCounter_, exhaustedCounter);
    }
    return *this;
}

std::array<std::uint8_t, crypto::nonceSize> SecureChannel::nonce(std::uint64_t counter) {
    std::array<std::uint8_t, crypto::nonceSize> out{};
    for (std::size_t i = 0; i < 8; ++i) out[crypto::nonceSize - 1 - i] = static_cast<std::uint8_t>(counter >> (8 * i));
    return out;
}

Bytes SecureChannel::seal(std::span<const std::uint8_t> plaintext) {
    Bytes sealed(plaintext.size() + crypto::tagSize);
    std::copy(plaintext.begin(), plaintext.end(), sealed.begin());
    sealInPlace(sealed);
    return sealed;
}

Bytes SecureChannel::open(std::span<const std::uint8_t> sealed) {
    Bytes message(sealed.begin(), sealed.end());
    message.resize(openInPlace(message));
    return message;
}

void SecureChannel::sealInPlace(std::span<std::uint8_t> plaintextThenTag) {
    if (sendCounter_ == exhaustedCounter) throw SessionError(SessionError::Code::counterExhausted);
    crypto::chachaPoly::sealInPlace(sendKey_, nonce(sendCounter_), plaintextThenTag);
    ++sendCounter_;
}

std::size_t SecureChannel::openInPlace(std::span<std::uint8_t> sealed) {
    if (receiveCounter_ == exhaustedCounter) throw SessionError(SessionError::Code::counterExhausted);
    if (sealed.size() < crypto::tagSize) throw SessionError(SessionError::Code::decryptionFailed);
    bool opened = false;
    try {
        opened = crypto::chachaPoly::openInPlace(receiveKey_, nonce(receiveCounter_), sealed);
    } catch (const std::exception&) {
        // Whatever the cipher said, the peer sees one failure.
    }
    if (!opened) throw SessionError(SessionError::Code::decryptionFailed);
    ++receiveCounter_;
    return sealed.size() - crypto::tagSize;
}

}  // namespace vintrel
