// How a tunnel connection ends when each of its parties ends it, while large
// transfers run both ways on threads other than the console's main thread.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "RemoteCrypto/Crypto.h"
#include "SessionHarness.h"
#include "VintrelRemote/App/TunnelManager.h"

// Named apart: a unity build compiles this file together with the other
// tunnel tests.
namespace vintrel::tunnelclosing {
namespace {

using testing::start;

constexpr std::size_t endless = std::numeric_limits<std::size_t>::max();

// A random stream that any reader can check at any offset without keeping it.
std::uint8_t streamByte(std::uint64_t seed, std::uint64_t offset) {
    std::uint64_t z = seed + (offset / 8 + 1) * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<std::uint8_t>(z >> (8 * (offset % 8)));
}

Bytes streamBytes(std::uint64_t seed, std::uint64_t from, std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = streamByte(seed, from + i);
    return bytes;
}

enum class End { none, orderly, reset };

// One direction of a connection as its receiver saw it: how many bytes came,
// whether every one was the stream's byte at its place, a digest of all of
// them (for a stream of known length), and how the stream ended.
struct Received {
    std::size_t count = 0;
    bool inOrder = true;
    std::optional<std::array<std::uint8_t, crypto::digestSize>> digest;
    End end = End::none;
};

// Sends `total` bytes of the stream (`endless`: until the socket fails), then
// ends its side in order once the total was reached and `before` is true.
// A reset seen by a send goes to `reset`.
void sendStream(int fd, std::uint64_t seed, std::size_t total, std::atomic<std::size_t>& sent,
                const std::atomic<bool>* before = nullptr, std::atomic<bool>* reset = nullptr) {
    constexpr std::size_t block = 64 * 1024;
    while (sent < total) {
        const Bytes bytes = streamBytes(seed, sent, std::min(block, total - sent));
        std::size_t offset = 0;
        while (offset < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.data() + offset, bytes.size() - offset, MSG_NOSIGNAL);
            if (n <= 0) {
                if (n < 0 && errno == ECONNRESET && reset != nullptr) *reset = true;
                return;
            }
            offset += static_cast<std::size_t>(n);
        }
        sent += bytes.size();
    }
    while (before != nullptr && !*before) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::shutdown(fd, SHUT_WR);
}

Received receiveStream(int fd, std::uint64_t seed, std::atomic<std::size_t>& progress, bool keep) {
    Received received;
    Bytes kept;
    std::vector<std::uint8_t> buffer(256 * 1024);
    for (;;) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n == 0) {
            received.end = End::orderly;
            break;
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            received.end = End::reset;
            break;
        }
        for (ssize_t i = 0; i < n && received.inOrder; ++i) {
            received.inOrder = buffer[static_cast<std::size_t>(i)] == streamByte(seed, received.count + static_cast<std::size_t>(i));
        }
        if (keep) kept.insert(kept.end(), buffer.begin(), buffer.begin() + n);
        received.count += static_cast<std::size_t>(n);
        progress = received.count;
    }
    if (keep) received.digest = crypto::sha256(kept);
    return received;
}

// Cuts the connection with a reset without closing the descriptor, which
// other threads may still be using.
void resetConnection(int fd) {
    sockaddr unspecified{};
    unspecified.sa_family = AF_UNSPEC;
    ::connect(fd, &unspecified, sizeof unspecified);
}

// One end of a connection: a thread sending the stream and one receiving.
// A reset reaches only one of the two calls that wait on the socket; the
// other sees the end or a broken pipe, so the two threads' findings make
// the end together.
struct Party {
    int fd = -1;
    std::uint64_t sendSeed = 0;
    std::uint64_t receiveSeed = 0;
    std::atomic<std::size_t> sent{0};
    std::atomic<std::size_t> receivedSoFar{0};
    std::atomic<bool> receivedAll{false};
    std::atomic<bool> resetSeen{false};
    std::atomic<int> threadsDone{0};
    Received received;
    std::thread sender;
    std::thread receiver;

    // A party that ends after receiving sends its whole stream but ends its
    // side only once the other side's stream has ended.
    void run(int descriptor, std::size_t total, bool endAfterReceiving) {
        fd = descriptor;
        sender = std::thread([this, total, endAfterReceiving] {
            sendStream(fd, sendSeed, total, sent, endAfterReceiving ? &receivedAll : nullptr, &resetSeen);
            ++threadsDone;
        });
        receiver = std::thread([this, total] {
            received = receiveStream(fd, receiveSeed, receivedSoFar, total != endless);
            if (received.end == End::reset) resetSeen = true;
            receivedAll = true;
            ++threadsDone;
        });
    }
    bool done() const { return threadsDone == 2; }
    // How the incoming stream ended, once done().
    End end() const { return resetSeen ? End::reset : received.end; }
    ~Party() {
        if (sender.joinable()) sender.join();
        if (receiver.joinable()) receiver.join();
        if (fd >= 0) ::close(fd);
    }
};

constexpr std::uint64_t fromClient = 0x1111;
constexpr std::uint64_t fromService = 0x2222;

// The service the tunnel reaches on the Mac: it takes the tunnel's opening
// probe, then serves one connection as a Party.
struct StreamService {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    std::uint16_t port = 0;
    std::size_t total = endless;
    Party party;
    std::atomic<bool> serving{false};
    std::thread acceptor;

    explicit StreamService(std::size_t bytes) : total(bytes) {
        party.sendSeed = fromService;
        party.receiveSeed = fromClient;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, 4);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        acceptor = std::thread([this] {
            // The probe ends its stream at once; it carries nothing.
            const int probe = ::accept(listener, nullptr, nullptr);
            if (probe < 0) return;
            char ignored[64];
            while (::recv(probe, ignored, sizeof ignored, 0) > 0) {
            }
            ::close(probe);
            const int fd = ::accept(listener, nullptr, nullptr);
            if (fd < 0) return;
            // A finished service answers everything, then ends its side only
            // once it has read the client's whole stream.
            party.run(fd, total, total != endless);
            serving = true;
        });
    }
    ~StreamService() {
        ::shutdown(listener, SHUT_RDWR);
        if (acceptor.joinable()) acceptor.join();
        ::close(listener);
    }
};

int connectTo(std::int64_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Who ends the connection halfway, or nobody (both finish their streams).
enum class Ender { nobody, client, tunnelClosed, consoleQuits, macConnectionCut };

struct ClosingCase {
    const char* name;
    Ender ender;
    std::optional<End> clientSees;  // how the client's incoming stream ends, when it is not the ender
    End serviceSees;  // how the service's incoming stream ends
};

constexpr std::size_t wholeTransfer = 16 * 1024 * 1024;
// Both sides are well under way when the cut comes.
constexpr std::size_t underWay = 1024 * 1024;

const ClosingCase closingCases[] = {
    {"the Mac's service finishes", Ender::nobody, End::orderly, End::orderly},
    {"the local client resets", Ender::client, std::nullopt, End::reset},
    {"the tunnel is closed", Ender::tunnelClosed, End::reset, End::reset},
    {"the console quits", Ender::consoleQuits, End::reset, End::reset},
    {"the Mac's connection is cut", Ender::macConnectionCut, End::reset, End::reset},
};

TEST(TunnelClosing, NoByteIsLostOrRepeatedHoweverTheConnectionEnds) {
    for (const ClosingCase& c : closingCases) {
        SCOPED_TRACE(c.name);
        SessionHarness harness;
        auto manager = std::make_unique<TunnelManager>(ConnectionLogSink{}, harness.clock);
        const std::size_t total = c.ender == Ender::nobody ? wholeTransfer : endless;
        StreamService service(total);
        harness.agent.config().tunnelTargets[7070] = service.port;
        MacSession& session = harness.make();
        auto opened = start(manager->open(&session, 7070));
        ASSERT_TRUE(harness.runUntil([&] { return opened->done; }));
        const Tunnel tunnel = opened->get();

        Party client;
        client.sendSeed = fromClient;
        client.receiveSeed = fromService;
        const int fd = connectTo(tunnel.localPort);
        ASSERT_GE(fd, 0);
        client.run(fd, total, false);
        ASSERT_TRUE(testing::processUntil(
            [&] { return service.serving && service.party.receivedSoFar >= underWay && client.receivedSoFar >= underWay; },
            60000));

        switch (c.ender) {
            case Ender::nobody:
                break;
            case Ender::client:
                resetConnection(fd);
                break;
            case Ender::tunnelClosed:
                manager->close(tunnel.id);
                break;
            case Ender::consoleQuits:
                manager.reset();
                break;
            case Ender::macConnectionCut:
                harness.agent.dropAll();
                break;
        }
        ASSERT_TRUE(testing::processUntil([&] { return client.done() && service.party.done(); }, 120000));

        const Received& atClient = client.received;
        const Received& atService = service.party.received;
        if (c.clientSees) {
            EXPECT_EQ(client.end(), *c.clientSees);
        }
        EXPECT_EQ(service.party.end(), c.serviceSees);
        EXPECT_TRUE(atClient.inOrder) << "the client got other bytes than the service sent";
        EXPECT_TRUE(atService.inOrder) << "the service got other bytes than the client sent";
        EXPECT_LE(atClient.count, service.party.sent.load());
        EXPECT_LE(atService.count, client.sent.load());
        if (c.ender == Ender::nobody) {
            EXPECT_EQ(atClient.count, wholeTransfer);
            EXPECT_EQ(atService.count, wholeTransfer);
                EXPECT_EQ(atService.digest, crypto::sha256(streamBytes(fromClient, 0, wholeTransfer)));
            EXPECT_EQ(atClient.digest, crypto::sha256(streamBytes(fromService, 0, wholeTransfer)));
            ASSERT_TRUE(harness.runUntil([&] { return manager->tunnels().front().open == 0; }));
            EXPECT_EQ(manager->tunnels().front().bytesIn, static_cast<std::int64_t>(wholeTransfer));
            EXPECT_EQ(manager->tunnels().front().bytesOut, static_cast<std::int64_t>(wholeTransfer));
        } else if (manager && !manager->tunnels().empty()) {
            EXPECT_TRUE(harness.runUntil([&] { return manager->tunnels().front().open == 0; }));
        }
    }
}

// A local client that sends but never reads: the Mac's answer waits in
// bounded buffers, and the client's own stream still gets through.
TEST(TunnelClosing, AClientThatNeverReadsHoldsTheMacBackWithoutEndlessBuffering) {
    SessionHarness harness;
    TunnelManager manager(ConnectionLogSink{}, harness.clock);
    StreamService service(endless);
    harness.agent.config().tunnelTargets[7070] = service.port;
    MacSession& session = harness.make();
    auto opened = start(manager.open(&session, 7070));
    ASSERT_TRUE(harness.runUntil([&] { return opened->done; }));
    const int fd = connectTo(opened->get().localPort);
    ASSERT_GE(fd, 0);
    // The client keeps its side open: it only stops sending.
    std::atomic<std::size_t> sent{0};
    std::atomic<bool> cut{false};
    std::thread sender([&] { sendStream(fd, fromClient, 4 * 1024 * 1024, sent, &cut); });
    ASSERT_TRUE(testing::processUntil([&] { return service.serving && service.party.receivedSoFar == 4 * 1024 * 1024; }, 60000));

    // The service keeps sending until every buffer on the way is full.
    std::size_t stalledAt = 0;
    ASSERT_TRUE(testing::processUntil([&] {
        const std::size_t now = service.party.sent;
        const bool stalled = now > 0 && now == stalledAt;
        stalledAt = now;
        if (!stalled) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return stalled;
    }, 60000));
    // Kernel buffers of four sockets and one buffer per direction of each
    // pump; far less than an unbounded queue would have taken by now.
    EXPECT_LT(stalledAt, std::size_t{64} * 1024 * 1024);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(service.party.sent.load(), stalledAt) << "still held back";
    EXPECT_GT(manager.tunnels().front().open, 0);

    resetConnection(fd);
    cut = true;
    sender.join();
    ASSERT_TRUE(testing::processUntil([&] { return service.party.done(); }, 60000));
    EXPECT_EQ(service.party.end(), End::reset);
    EXPECT_TRUE(service.party.received.inOrder);
    ::close(fd);
}

}  // namespace
}  // namespace vintrel::tunnelclosing
