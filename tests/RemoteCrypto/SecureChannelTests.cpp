#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <span>
#include <limits>
#include <thread>
#include <type_traits>
#include <vector>

#include "RemoteCrypto/SecureChannel.h"
#include "RemoteCrypto/SessionError.h"
#include "Failures.h"
#include "TestVectors.h"

namespace vintrel {
namespace {

constexpr auto channelFailure = testing::failureOf<SessionError>;

using testing::fromHex;
using testing::toHex;

constexpr std::uint64_t maxCounter = std::numeric_limits<std::uint64_t>::max();

crypto::SecretBytes keyOfBytes0To31() {
    Bytes key(32);
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i);
    return crypto::SecretBytes(key);
}

crypto::SecretBytes otherKey() { return crypto::SecretBytes(Bytes(32, 0xEE)); }

// A sender and the receiver that shares its keys.
struct Pair {
    SecureChannel sender{keyOfBytes0To31(), otherKey()};
    SecureChannel receiver{otherKey(), keyOfBytes0To31()};
};


TEST(SecureChannel, NonceIsFourZeroBytesThenTheCounterBigEndian) {
    const auto hexNonce = [](std::uint64_t counter) {
        const auto nonce = SecureChannel::nonce(counter);
        return toHex(Bytes(nonce.begin(), nonce.end()));
    };
    EXPECT_EQ(hexNonce(0), "000000000000000000000000");
    EXPECT_EQ(hexNonce(1), "000000000000000000000001");
    EXPECT_EQ(hexNonce(0x0102030405060708ULL), "000000000102030405060708");
}

TEST(SecureChannel, SealedBytesArePinned) {
    // Ciphertext and tag of "hello" under the key 00..1f at counters 0 and 1,
    // computed outside this code base; a change in nonce layout, key use or
    // tag placement fails here even when both ends would agree.
    SecureChannel channel(keyOfBytes0To31(), otherKey());
    const Bytes hello{'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(toHex(channel.seal(hello)), "70dd2e5dc20b4c4d4898a053334e265cbd1a1b62f7");
    EXPECT_EQ(toHex(channel.seal(hello)), "013910b55edac89809baedce66eec68b2fa929a901");
    EXPECT_EQ(channel.sendCounter(), 2u);

    SecureChannel late(keyOfBytes0To31(), otherKey(), maxCounter - 1);
    EXPECT_EQ(toHex(late.seal(Bytes{'l', 'a', 's', 't'})), "91ed8d258832c02b215cf052cfde77ddace45099");
}

TEST(SecureChannel, OpensInOrderAndAdvancesOnlyOnSuccess) {
    Pair p;
    const Bytes a = p.sender.seal(Bytes{'A'});
    const Bytes b = p.sender.seal(Bytes{'B'});

    EXPECT_EQ(channelFailure([&] { p.receiver.open(b); }), SessionError::Code::decryptionFailed);
    EXPECT_EQ(p.receiver.receiveCounter(), 0u);
    EXPECT_EQ(p.receiver.open(a), Bytes{'A'});
    EXPECT_EQ(p.receiver.open(b), Bytes{'B'});
    EXPECT_EQ(p.receiver.receiveCounter(), 2u);
    // A replay of A now meets counter 2.
    EXPECT_EQ(channelFailure([&] { p.receiver.open(a); }), SessionError::Code::decryptionFailed);
    EXPECT_EQ(p.receiver.receiveCounter(), 2u);
}

TEST(SecureChannel, ShortOrTamperedMessagesFailWithoutMovingTheCounter) {
    Pair p;
    const Bytes sealed = p.sender.seal(Bytes{1, 2, 3});
    Bytes tampered = sealed;
    tampered[0] ^= 0x40;
    const Bytes cases[] = {Bytes(15, 0), Bytes{}, tampered, Bytes(sealed.begin() + 1, sealed.end())};
    for (const auto& message : cases) {
        EXPECT_EQ(channelFailure([&] { p.receiver.open(message); }), SessionError::Code::decryptionFailed) << toHex(message);
        EXPECT_EQ(p.receiver.receiveCounter(), 0u);
    }
    EXPECT_EQ(p.receiver.open(sealed), (Bytes{1, 2, 3}));
}

// A channel keys its cipher once and gives each message only its nonce: every
// message must come out as a cipher set up for it alone would make it, also
// right after one that failed to open.
TEST(SecureChannel, EachMessageSealsAsAFreshCipherWouldMakeIt) {
    Pair p;
    std::uint64_t counter = 0;
    for (const std::size_t size : {0, 1, 15, 16, 17, 64, 300, 5000, 2}) {
        Bytes plaintext(size);
        for (std::size_t i = 0; i < size; ++i) plaintext[i] = static_cast<std::uint8_t>(i * 7 + size);
        const Bytes sealed = p.sender.seal(plaintext);
        EXPECT_EQ(sealed, crypto::chachaPoly::seal(keyOfBytes0To31(), SecureChannel::nonce(counter++), plaintext)) << size;
        Bytes tampered = sealed;
        tampered.back() ^= 0x01;
        EXPECT_EQ(channelFailure([&] { p.receiver.open(tampered); }), SessionError::Code::decryptionFailed) << size;
        EXPECT_EQ(p.receiver.open(sealed), plaintext) << size;
    }
}

TEST(SecureChannel, EmptyPlaintextIsSixteenBytes) {
    Pair p;
    const Bytes sealed = p.sender.seal({});
    EXPECT_EQ(sealed.size(), 16u);
    EXPECT_TRUE(p.receiver.open(sealed).empty());
    EXPECT_EQ(p.sender.seal(Bytes(100, 7)).size(), 116u);
}

TEST(SecureChannel, CountersStopBeforeTheirLastValue) {
    SecureChannel sender(keyOfBytes0To31(), otherKey(), maxCounter - 1);
    SecureChannel receiver(otherKey(), keyOfBytes0To31(), 0, maxCounter - 1);

    const Bytes last = sender.seal(Bytes{9});
    EXPECT_EQ(sender.sendCounter(), maxCounter);
    EXPECT_EQ(channelFailure([&] { sender.seal(Bytes{9}); }), SessionError::Code::counterExhausted);
    EXPECT_EQ(sender.sendCounter(), maxCounter);

    EXPECT_EQ(receiver.open(last), Bytes{9});
    EXPECT_EQ(receiver.receiveCounter(), maxCounter);
    EXPECT_EQ(channelFailure([&] { receiver.open(last); }), SessionError::Code::counterExhausted);
    EXPECT_EQ(receiver.receiveCounter(), maxCounter);
}

// Spreads the messages over two threads, as a tunnel's worker and helper do.
void onTwoThreads(std::size_t count, const std::function<void(std::size_t)>& each) {
    std::atomic<std::size_t> next{0};
    const auto take = [&] {
        for (std::size_t i = next++; i < count; i = next++) each(i);
    };
    std::thread other(take);
    take();
    other.join();
}

std::vector<std::span<std::uint8_t>> spansOf(std::vector<Bytes>& messages) {
    return std::vector<std::span<std::uint8_t>>(messages.begin(), messages.end());
}

TEST(SecureChannel, BatchesSealAndOpenAsOneAfterTheOther) {
    Pair p;
    SecureChannel oneByOne(keyOfBytes0To31(), otherKey());
    std::vector<Bytes> batch;
    std::vector<Bytes> expected;
    for (std::uint8_t i = 0; i < 6; ++i) {
        const Bytes plain(static_cast<std::size_t>(i) * 1000 + 1, i);
        expected.push_back(oneByOne.seal(plain));
        batch.push_back(plain);
        batch.back().resize(plain.size() + crypto::tagSize);
    }
    p.sender.sealAllInPlace(spansOf(batch), onTwoThreads);
    EXPECT_EQ(batch, expected);
    EXPECT_EQ(p.sender.sendCounter(), 6u);

    // The opened run ends at the first message that does not open, wherever
    // the threads took it, and the counter stops there.
    batch[3][0] ^= 0x01;
    EXPECT_EQ(p.receiver.openAllInPlace(spansOf(batch), onTwoThreads), 3u);
    EXPECT_EQ(p.receiver.receiveCounter(), 3u);
    for (std::uint8_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Bytes(batch[i].begin(), batch[i].end() - crypto::tagSize), Bytes(static_cast<std::size_t>(i) * 1000 + 1, i));
    }
    const auto sealed = spansOf(expected);
    EXPECT_EQ(p.receiver.openAllInPlace(std::span(sealed).subspan(3), onTwoThreads), 3u);
    EXPECT_EQ(p.receiver.receiveCounter(), 6u);

    SecureChannel nearlyDone(keyOfBytes0To31(), otherKey(), maxCounter - 1);
    std::vector<Bytes> two(2, Bytes(crypto::tagSize + 1, 0));
    EXPECT_EQ(channelFailure([&] { nearlyDone.sealAllInPlace(spansOf(two), onTwoThreads); }),
              SessionError::Code::counterExhausted);
    EXPECT_EQ(nearlyDone.sendCounter(), maxCounter - 1);
}

// A copy would seal a second message under a key and nonce already used.
// Moving hands the keys and counters on and leaves nothing usable behind.
TEST(SecureChannel, MovesButNeverCopies) {
    EXPECT_FALSE(std::is_copy_constructible_v<SecureChannel>);
    EXPECT_FALSE(std::is_copy_assignable_v<SecureChannel>);
    EXPECT_TRUE(std::is_nothrow_move_constructible_v<SecureChannel>);

    Pair pair;
    const Bytes first = pair.sender.seal(Bytes{1});
    SecureChannel moved(std::move(pair.sender));
    EXPECT_EQ(moved.sendCounter(), 1u);
    const Bytes second = moved.seal(Bytes{2});
    EXPECT_EQ(channelFailure([&] { pair.sender.seal(Bytes{3}); }), SessionError::Code::counterExhausted);

    SecureChannel receiver{otherKey(), otherKey()};
    receiver = std::move(pair.receiver);
    EXPECT_EQ(receiver.open(first), Bytes{1});
    EXPECT_EQ(receiver.open(second), Bytes{2});
    EXPECT_EQ(channelFailure([&] { pair.receiver.open(second); }), SessionError::Code::counterExhausted);
}

TEST(SecureChannel, ChannelKeysMustBe32Bytes) {
    EXPECT_THROW(SecureChannel(crypto::SecretBytes(16), otherKey()), crypto::CryptoError);
    EXPECT_THROW(SecureChannel(otherKey(), crypto::SecretBytes{}), crypto::CryptoError);
}

TEST(SessionError, EqualityComparesTheVersion) {
    EXPECT_EQ(SessionError::unsupportedVersion(2), SessionError::unsupportedVersion(2));
    EXPECT_FALSE(SessionError::unsupportedVersion(2) == SessionError::unsupportedVersion(3));
    EXPECT_EQ(SessionError::unsupportedVersion(2).version(), 2);
    EXPECT_EQ(SessionError(SessionError::Code::invalidKey).version(), std::nullopt);
    EXPECT_STREQ(SessionError::unsupportedVersion(-4).what(), "SessionError.unsupportedVersion(-4)");
}

}  // namespace
}  // namespace vintrel
