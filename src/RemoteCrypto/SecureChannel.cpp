#include "RemoteCrypto/SecureChannel.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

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
      receiveCounter_(std::exchange(other.receiveCounter_, exhaustedCounter)),
      sealer_(std::exchange(other.sealer_, std::nullopt)),
      opener_(std::exchange(other.opener_, std::nullopt)) {}

SecureChannel& SecureChannel::operator=(SecureChannel&& other) noexcept {
    if (this != &other) {
        sendKey_ = std::move(other.sendKey_);
        receiveKey_ = std::move(other.receiveKey_);
        sendCounter_ = std::exchange(other.sendCounter_, exhaustedCounter);
        receiveCounter_ = std::exchange(other.receiveCounter_, exhaustedCounter);
        sealer_ = std::exchange(other.sealer_, std::nullopt);
        opener_ = std::exchange(other.opener_, std::nullopt);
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
    sealer().sealInPlace(nonce(sendCounter_), plaintextThenTag);
    ++sendCounter_;
}

std::size_t SecureChannel::openInPlace(std::span<std::uint8_t> sealed) {
    if (receiveCounter_ == exhaustedCounter) throw SessionError(SessionError::Code::counterExhausted);
    if (sealed.size() < crypto::tagSize) throw SessionError(SessionError::Code::decryptionFailed);
    bool opened = false;
    try {
        opened = opener().openInPlace(nonce(receiveCounter_), sealed);
    } catch (const std::exception&) {
        // Whatever the cipher said, the peer sees one failure.
    }
    if (!opened) throw SessionError(SessionError::Code::decryptionFailed);
    ++receiveCounter_;
    return sealed.size() - crypto::tagSize;
}

crypto::chachaPoly::KeyedCipher& SecureChannel::sealer() {
    if (!sealer_) sealer_.emplace(sendKey_, crypto::chachaPoly::KeyedCipher::Direction::seal);
    return *sealer_;
}

crypto::chachaPoly::KeyedCipher& SecureChannel::opener() {
    if (!opener_) opener_.emplace(receiveKey_, crypto::chachaPoly::KeyedCipher::Direction::open);
    return *opener_;
}

void SecureChannel::sealAllInPlace(std::span<const std::span<std::uint8_t>> messages, const ForEach& forEach) {
    if (messages.size() > exhaustedCounter - sendCounter_) throw SessionError(SessionError::Code::counterExhausted);
    for (const auto& message : messages) {
        if (message.size() < crypto::tagSize) throw crypto::CryptoError("A message to seal needs room for its tag.");
    }
    const std::uint64_t first = sendCounter_;
    forEach(messages.size(), [&](std::size_t i) { crypto::chachaPoly::sealInPlace(sendKey_, nonce(first + i), messages[i]); });
    sendCounter_ += messages.size();
}

std::size_t SecureChannel::openAllInPlace(std::span<const std::span<std::uint8_t>> messages, const ForEach& forEach) {
    // Messages past the last counter cannot open.
    const auto usable = static_cast<std::size_t>(std::min<std::uint64_t>(messages.size(), exhaustedCounter - receiveCounter_));
    const std::uint64_t first = receiveCounter_;
    std::vector<std::uint8_t> opened(usable, 0);
    forEach(usable, [&](std::size_t i) {
        if (messages[i].size() < crypto::tagSize) return;
        try {
            opened[i] = crypto::chachaPoly::openInPlace(receiveKey_, nonce(first + i), messages[i]) ? 1 : 0;
        } catch (const std::exception&) {
        }
    });
    const auto count = static_cast<std::size_t>(std::find(opened.begin(), opened.end(), 0) - opened.begin());
    receiveCounter_ += count;
    return count;
}

}  // namespace vintrel
