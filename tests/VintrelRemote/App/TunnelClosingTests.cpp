// How a tunnel connection ends when each of its parties ends it, while large
// transfers run both ways on threads other than the console's main thread.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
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

#include "../../RemoteCrypto/WorkspaceFixture.h"
#include "RemoteCrypto/Crypto.h"
#include "SessionHarness.h"
#include "agent/LoopbackSockets.h"
#include "relay/TestRelay.h"
#include "VintrelRemote/App/Sessions/TunnelManager.h"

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

// Cuts the connection with a reset.
void resetConnection(int fd) {
    sockaddr unspecified{};
    unspecified.sa_family = AF_UNSPEC;
    ::connect(fd, &unspecified, sizeof unspecified);
}

// When a party ends its sending side.
enum class Finish {
    atOnce,           // as soon as its stream is sent
    afterReceiving,   // once the other side's stream has ended too
    never,            // it keeps its side open
};

// One end of a connection, served by a thread of its own (no other thread
// touches its socket): it sends `total` bytes of its stream (`endless`: until
// the socket fails) and checks what arrives against the other end's stream.
// A reset reaches only one of the calls that wait on the socket, so whichever
// sees it decides how the incoming stream ended.
struct Party {
    int fd = -1;
    std::uint64_t sendSeed = 0;
    std::uint64_t receiveSeed = 0;
    bool reads = true;
    std::atomic<std::size_t> sent{0};
    std::atomic<std::size_t> receivedSoFar{0};
    std::atomic<bool> resetAsked{false};
    std::atomic<bool> finished{false};
    // Written by the party's thread, read once finished.
    bool resetSeen = false;
    Received received;
    std::thread thread;

    void run(int descriptor, std::size_t total, Finish finish) {
        fd = descriptor;
        thread = std::thread([this, total, finish] {
            serve(total, finish);
            finished = true;
        });
    }
    bool done() const { return finished; }
    // How the incoming stream ended, once done().
    End end() const { return resetSeen ? End::reset : received.end; }
    ~Party() {
        if (thread.joinable()) thread.join();
        if (fd >= 0) ::close(fd);
    }

private:
    void serve(std::size_t total, Finish finish) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        const bool keep = total != endless;
        Bytes kept;
        Bytes pending;
        std::size_t pendingOffset = 0;
        std::vector<std::uint8_t> buffer(256 * 1024);
        bool sending = true;
        bool receiving = reads;
        while (sending || receiving) {
            if (resetAsked) {
                resetConnection(fd);
                return;
            }
            if (sending) {
                if (pendingOffset == pending.size() && sent < total) {
                    pending = streamBytes(sendSeed, sent, std::min<std::size_t>(64 * 1024, total - sent));
                    pendingOffset = 0;
                }
                if (pendingOffset < pending.size()) {
                    const ssize_t n = ::send(fd, pending.data() + pendingOffset, pending.size() - pendingOffset,
                                             MSG_NOSIGNAL | MSG_DONTWAIT);
                    if (n > 0) {
                        pendingOffset += static_cast<std::size_t>(n);
                        sent += static_cast<std::size_t>(n);
                    } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                        resetSeen = resetSeen || errno == ECONNRESET;
                        sending = false;
                    }
                } else if (finish == Finish::atOnce || (finish == Finish::afterReceiving && !receiving)) {
                    ::shutdown(fd, SHUT_WR);
                    sending = false;
                }
            }
            if (receiving) {
                const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
                if (n > 0) {
                    for (ssize_t i = 0; i < n && received.inOrder; ++i) {
                        received.inOrder = buffer[static_cast<std::size_t>(i)] ==
                                           streamByte(receiveSeed, received.count + static_cast<std::size_t>(i));
                    }
                    if (keep) kept.insert(kept.end(), buffer.begin(), buffer.begin() + n);
                    received.count += static_cast<std::size_t>(n);
                    receivedSoFar = received.count;
                } else if (n == 0) {
                    received.end = End::orderly;
                    receiving = false;
                } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    received.end = End::reset;
                    resetSeen = true;
                    receiving = false;
                }
            }
            const bool wantsOut = sending && pendingOffset < pending.size();
            pollfd ready{fd, static_cast<short>((receiving ? POLLIN : 0) | (wantsOut ? POLLOUT : 0)), 0};
            ::poll(&ready, 1, 20);
        }
        if (keep && reads) received.digest = crypto::sha256(kept);
    }
};

constexpr std::uint64_t fromClient = 0x1111;
constexpr std::uint64_t fromService = 0x2222;

// The service the tunnel reaches on the Mac: it takes the tunnel's opening
// probe, then serves one connection as a Party.
struct StreamService {
    std::uint16_t port = 0;
    int listener = testing::listenOnLoopback(port);
    std::size_t total = endless;
    Party party;
    std::atomic<bool> serving{false};
    std::thread acceptor;

    explicit StreamService(std::size_t bytes) : total(bytes) {
        party.sendSeed = fromService;
        party.receiveSeed = fromClient;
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
            party.run(fd, total, Finish::afterReceiving);
            serving = true;
        });
    }
    ~StreamService() {
        ::shutdown(listener, SHUT_RDWR);
        if (acceptor.joinable()) acceptor.join();
        ::close(listener);
    }
};

// The way the console's tunnel connections go to the Mac.
enum class Route { localNetwork, relay };

struct RouteCase {
    const char* name;
    Route route;
};

const RouteCase routeCases[] = {
    {"over the local network", Route::localNetwork},
    {"through the relay", Route::relay},
};

// The Mac's session over the route asked for. Through the relay it is a Mac
// of the console's workspace that the local network does not see, reached
// through a test relay bridged to the agent.
struct RoutedSession {
    // Outlives the session, so that the session closes its sockets first.
    TestRelay relay;
    testing::WorkspaceFixture workspace;

    MacSession& make(SessionHarness& harness, Route route) {
        if (route == Route::localNetwork) return harness.make();
        relay.settings().bridgePort = harness.agent.port();
        relay.listen();
        SessionEnvironment environment = harness.environment();
        environment.connector.relay = MacConnector::system().relay;
        MacSession& session = harness.make(harness.console, std::move(environment));
        PairedMac mac = harness.pairedMac();
        mac.workspaceID = workspace.workspaceID;
        session.setMac(mac);
        session.setWorkspace(SessionWorkspace{workspace.workspaceID,
                                              DeviceIdentity("Console", workspace.device.privateKey.bytes()),
                                              workspace.oneMemberChain()});
        session.setRelay(RelayAccess{relay.apiBaseURL(), relay.settings().token, relay.settings().deviceID});
        return session;
    }
};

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
    for (const RouteCase& r : routeCases) {
        for (const ClosingCase& c : closingCases) {
            SCOPED_TRACE(std::string(c.name) + ", " + r.name);
            RoutedSession routed;
            SessionHarness harness;
            auto manager = std::make_unique<TunnelManager>(ConnectionLogSink{}, harness.clock);
            const std::size_t total = c.ender == Ender::nobody ? wholeTransfer : endless;
            StreamService service(total);
            harness.agent.config().tunnelTargets[7070] = service.port;
            MacSession& session = routed.make(harness, r.route);
            auto opened = start(manager->open(&session, 7070));
            ASSERT_TRUE(harness.runUntil([&] { return opened->done; }));
            const Tunnel tunnel = opened->get();
            ASSERT_EQ(tunnel.route, r.route == Route::relay ? ConnectionRoute::relay : ConnectionRoute::localNetwork);

            Party client;
            client.sendSeed = fromClient;
            client.receiveSeed = fromService;
            const int fd = testing::connectToLoopback(tunnel.localPort);
            ASSERT_GE(fd, 0);
            client.run(fd, total, Finish::atOnce);
            ASSERT_TRUE(testing::processUntil(
                [&] { return service.serving && service.party.receivedSoFar >= underWay && client.receivedSoFar >= underWay; },
                60000));

            switch (c.ender) {
                case Ender::nobody:
                    break;
                case Ender::client:
                    client.resetAsked = true;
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
}

// A local client that sends but never reads: the Mac's answer waits in
// bounded buffers, and the client's own stream still gets through.
TEST(TunnelClosing, AClientThatNeverReadsHoldsTheMacBackWithoutEndlessBuffering) {
    for (const RouteCase& r : routeCases) {
        SCOPED_TRACE(r.name);
        RoutedSession routed;
        SessionHarness harness;
        TunnelManager manager(ConnectionLogSink{}, harness.clock);
        StreamService service(endless);
        harness.agent.config().tunnelTargets[7070] = service.port;
        MacSession& session = routed.make(harness, r.route);
        auto opened = start(manager.open(&session, 7070));
        ASSERT_TRUE(harness.runUntil([&] { return opened->done; }));
        const int fd = testing::connectToLoopback(opened->get().localPort);
        ASSERT_GE(fd, 0);
        // The client sends, keeps its side open, and reads nothing.
        Party client;
        client.sendSeed = fromClient;
        client.reads = false;
        client.run(fd, 4 * 1024 * 1024, Finish::never);
        ASSERT_TRUE(testing::processUntil([&] { return service.serving && service.party.receivedSoFar == 4 * 1024 * 1024; }, 60000));

        // The service keeps sending until every buffer on the way is full and
        // nothing more moves for two seconds; the kernel grows its socket
        // buffers meanwhile, so this takes a while.
        std::size_t stalledAt = 0;
        int quietSamples = 0;
        ASSERT_TRUE(testing::processUntil([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            const std::size_t now = service.party.sent;
            quietSamples = now == stalledAt ? quietSamples + 1 : 0;
            stalledAt = now;
            return quietSamples == 8;
        }, 90000));
        // Kernel buffers of four sockets and one buffer per direction of each
        // pump; far less than an unbounded queue would have taken by now.
        EXPECT_LT(stalledAt, std::size_t{64} * 1024 * 1024);
        EXPECT_GT(manager.tunnels().front().open, 0);

        client.resetAsked = true;
        ASSERT_TRUE(testing::processUntil([&] { return client.done() && service.party.done(); }, 60000));
        EXPECT_EQ(service.party.end(), End::reset);
        EXPECT_TRUE(service.party.received.inOrder);
    }
}

}  // namespace
}  // namespace vintrel::tunnelclosing
