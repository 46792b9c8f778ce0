#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <thread>

#include "RemoteConsoleKit/Connection/ConnectionError.h"
#include "RemoteConsoleKit/Connection/FramedConnection.h"
#include "RemoteConsoleKit/ErrorText/ErrorText.h"
#include "RemoteConsoleKit/Relay/RelayError.h"
#include "RemoteConsoleKit/Relay/RelayTransport.h"
#include "RemoteConsoleKit/Relay/WebSocketClient.h"
#include "RemoteConsoleKit/RemoteClient/RemoteClient.h"
#include "RemoteConsoleKit/Tunnel/TunnelPump.h"
#include "RemoteConsoleKit/Tunnel/TunnelSession.h"
#include "RemoteProtocol/Messages/RemoteError.h"
#include "RemoteProtocol/Messages/TunnelMessages.h"
#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelLive/VirtualClock.h"
#include "agent/EchoServer.h"
#include "agent/EventLoopWait.h"
#include "agent/Patterned.h"
#include "agent/TestAgent.h"
#include "relay/RelayRefusals.h"
#include "relay/TestRelay.h"

// The whole console stack through the relay: the relay socket, the transport
// over its binary messages, frames, the handshake and sealed requests, with
// the test relay bridging each accepted console to the test agent.

namespace vintrel {
namespace {

using testing::failureOf;
using testing::patterned;
using testing::processFor;
using testing::processUntil;
using testing::start;
using testing::wait;

QCoro::Task<std::shared_ptr<FramedConnection>> openRelay(PublicIdentity mac, RelayAccess access, bool tunnel,
                                                         Clock& clock) {
    auto opening = WebSocketClient::connect(std::move(mac), std::move(access), tunnel, 15, clock);
    std::unique_ptr<WebSocketClient> socket = co_await std::move(opening);
    co_return std::make_shared<FramedConnection>(std::make_shared<RelayTransport>(std::move(socket)));
}

// What a session does for one attempt through the relay, up to the
// connected client.
QCoro::Task<std::shared_ptr<RemoteClient>> connectThroughRelay(PublicIdentity mac, RelayAccess access,
                                                               DeviceIdentity console, Clock& clock) {
    auto opening = openRelay(mac, std::move(access), false, clock);
    std::shared_ptr<FramedConnection> connection = co_await std::move(opening);
    auto connecting = RemoteClient::connect(std::move(connection), std::move(console), std::move(mac), std::nullopt,
                                            RemoteClient::defaultRequestTimeout, clock);
    co_return co_await std::move(connecting);
}

// What the tunnel manager does for one forwarded connection through the relay.
QCoro::Task<std::shared_ptr<TunnelSession>> openTunnelThroughRelay(PublicIdentity mac, RelayAccess access,
                                                                   DeviceIdentity console, std::int64_t port,
                                                                   Clock& clock) {
    auto opening = openRelay(mac, std::move(access), true, clock);
    std::shared_ptr<FramedConnection> connection = co_await std::move(opening);
    auto tunnelling = TunnelSession::open(std::move(connection), std::move(console), std::move(mac), std::nullopt,
                                          port, TunnelSession::defaultTimeout, clock);
    co_return co_await std::move(tunnelling);
}

class RelayEndToEnd : public ::testing::Test {
protected:
    static constexpr std::int64_t macPort = 8080;

    // The console's time-outs; nothing moves it unless a test does.
    VirtualClock clock;
    // The agent's reply delays, moved by hand.
    VirtualClock agentClock;
    DeviceIdentity console{"Console"};
    testing::TestAgent agent{DeviceIdentity("Studio"), agentClock};
    testing::EchoServer echo;
    TestRelay relay;

    void SetUp() override {
        ASSERT_TRUE(agent.listen());
        ASSERT_TRUE(echo.listen());
        agent.config().tunnelTargets[macPort] = echo.port();
        relay.settings().bridgePort = agent.port();
        ASSERT_TRUE(relay.listen());
    }

    RelayAccess access() { return {relay.apiBaseURL(), relay.settings().token, relay.settings().deviceID}; }

    std::shared_ptr<RemoteClient> connect() { return wait(connectThroughRelay(agent.identity(), access(), console, clock)); }

    template <class T>
    T fixture(const Operation& operation) {
        return coding::decode<T>(agent.fixtures().fixture(operation.rawValue));
    }
};

TEST_F(RelayEndToEnd, TheHandshakeAndTypedRequestsCrossTheRelay) {
    const auto client = connect();
    EXPECT_EQ(client->mac(), agent.identity());
    ASSERT_EQ(relay.consoles().size(), 1u);
    EXPECT_EQ(relay.consoles()[0].path, "/v1/macs/" + RelayAccess::macID(agent.identity()) + "/relay");
    EXPECT_FALSE(relay.consoles()[0].tunnel);

    EXPECT_EQ(wait(client->cpuSnapshot()), fixture<CPUSnapshot>(Operation::cpuSnapshot));
    EXPECT_EQ(wait(client->memoryStats()), fixture<MemoryStats>(Operation::memoryStats));
    // The relay's own text messages never reach the frame reader.
    relay.sendText("relay news");
    EXPECT_EQ(wait(client->processes()), fixture<ProcessSnapshot>(Operation::processes));
    const Capabilities capabilities = wait(client->capabilities());
    EXPECT_EQ(capabilities.device, fixture<DeviceInfo>(Operation::deviceInfo));
    EXPECT_EQ(capabilities.operations.size(), 32u);

    // The Mac's refusal of one request comes back as its own error and the
    // link stays up.
    agent.config().behaviours["sleep.snapshot"].fault = testing::ReplyFault::errorReply;
    auto refused = start(client->sleep());
    ASSERT_TRUE(processUntil([&] { return refused->done; }));
    EXPECT_EQ(ErrorText::describe(refused->error), "This console may not do that.");
    EXPECT_TRUE(client->isOpen());
    EXPECT_EQ(wait(client->ports()), fixture<std::vector<PortInfo>>(Operation::ports));

    EXPECT_EQ(agent.connectionCount(), 1);
    EXPECT_EQ(relay.openConsoles(), 1u);
    client->close();
    EXPECT_TRUE(processUntil([&] { return relay.openConsoles() == 0 && agent.openConnections() == 0; }));
    EXPECT_EQ(relay.consoles()[0].close, std::make_pair(1000, std::string())) << "a normal close";
}

TEST_F(RelayEndToEnd, PipelinedRequestsEachGetTheirOwnReplyWhateverTheOrder) {
    // Replies come back in the reverse of the order asked.
    agent.config().behaviours["cpu.snapshot"].delay = 2;
    agent.config().behaviours["memory.stats"].delay = 1;
    const auto client = connect();
    auto cpu = start(client->cpuSnapshot());
    auto memory = start(client->memoryStats());
    auto counters = start(client->networkCounters());
    auto volumes = start(client->volumes());
    auto ports = start(client->ports());

    ASSERT_TRUE(processUntil([&] { return counters->done && volumes->done && ports->done; }));
    EXPECT_EQ(agent.requests().size(), 5u) << "every request was out before the first reply";
    EXPECT_FALSE(memory->done);
    EXPECT_FALSE(cpu->done);
    agentClock.advance(1);
    ASSERT_TRUE(processUntil([&] { return memory->done; }));
    EXPECT_FALSE(cpu->done);
    agentClock.advance(1);
    ASSERT_TRUE(processUntil([&] { return cpu->done; }));

    EXPECT_EQ(cpu->get(), fixture<CPUSnapshot>(Operation::cpuSnapshot));
    EXPECT_EQ(memory->get(), fixture<MemoryStats>(Operation::memoryStats));
    EXPECT_EQ(counters->get(), fixture<std::vector<InterfaceCounters>>(Operation::networkCounters));
    EXPECT_EQ(volumes->get(), fixture<std::vector<VolumeCapacity>>(Operation::diskVolumes));
    EXPECT_EQ(ports->get(), fixture<std::vector<PortInfo>>(Operation::ports));
    for (const auto& request : agent.requests()) EXPECT_EQ(request.connection, 1) << request.operation;
}

// Frames may be up to 8 MiB while a relay message may not exceed 1 MiB: the
// agent's reply crosses in many messages and is put together again.
TEST_F(RelayEndToEnd, AReplyLargerThanAMessageCrossesInPieces) {
    std::vector<ProcessEntry> entries;
    for (std::int64_t pid = 1; pid <= 8000; ++pid) {
        ProcessEntry entry;
        entry.pid = pid;
        entry.ppid = 1;
        entry.uid = 501;
        entry.user = "anna";
        entry.state = "S";
        entry.elapsed = "02:03:04";
        entry.cpuPercent = 0.5;
        entry.residentKB = 1024 + pid;
        entry.executable = "/Applications/Some Application.app/Contents/MacOS/helper-" + std::to_string(pid);
        entries.push_back(std::move(entry));
    }
    const ProcessSnapshot big(std::move(entries));
    const nlohmann::json body = big;
    ASSERT_GT(body.dump().size(), 2 * WebSocketClient::maximumMessageSize);
    agent.fixtures().set(Operation::processes.rawValue, body);

    const auto client = connect();
    // Megabytes of JSON each way: slow under the sanitizers on a busy machine.
    EXPECT_EQ(wait(client->processes(), 120000), big);
    EXPECT_TRUE(client->isOpen());
}

TEST_F(RelayEndToEnd, ATunnelCarriesBytesToTheMacsPort) {
    const auto tunnel = wait(openTunnelThroughRelay(agent.identity(), access(), console, macPort, clock));
    ASSERT_EQ(relay.requests().size(), 1u);
    EXPECT_EQ(relay.requests()[0].query, "tunnel=1");
    ASSERT_EQ(relay.consoles().size(), 1u);
    EXPECT_TRUE(relay.consoles()[0].tunnel);

    const Bytes payload = patterned(100000);
    wait(tunnel->send(payload));
    wait(tunnel->finish());
    Bytes received;
    for (;;) {
        auto bytes = wait(tunnel->receive());
        if (!bytes) break;
        received.insert(received.end(), bytes->begin(), bytes->end());
    }
    EXPECT_EQ(received, payload);
    EXPECT_EQ(echo.connectionCount(), 1);
    ASSERT_EQ(agent.requests().size(), 1u);
    EXPECT_EQ(agent.requests()[0].operation, "tunnel.open");
}

// The tunnel manager hands a relay tunnel to a worker's pump, whose frames
// then cross a bridge thread: each frame still leaves as one message of its
// own size, and the echo's bytes come back whole before the Mac's end.
TEST_F(RelayEndToEnd, ATunnelHandedToAPumpSendsEachFrameAsOneMessage) {
    const auto tunnel = wait(openTunnelThroughRelay(agent.identity(), access(), console, macPort, clock));
    ASSERT_EQ(relay.consoles().size(), 1u);
    const std::size_t opening = relay.consoles()[0].binarySizes.size();
    std::optional<TunnelWire> wire = tunnel->releaseWire();
    ASSERT_TRUE(wire.has_value()) << "a relay connection leaves the main thread";

    int local[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, local), 0);
    TunnelPumpPool pool(1);
    const auto pump = pool.start(ReleasedSocket{local[0], {}}, std::move(*wire), TunnelPump::Role::console);
    const Bytes payload = patterned(300000);
    Bytes received;
    std::atomic<bool> done{false};
    // The client blocks on its socket; this thread turns the relay's loop.
    std::thread client([&] {
        std::thread sender([&] {
            for (std::size_t offset = 0; offset < payload.size();) {
                const ssize_t n = ::send(local[1], payload.data() + offset, std::min<std::size_t>(7000, payload.size() - offset), 0);
                if (n <= 0) break;
                offset += static_cast<std::size_t>(n);
            }
            ::shutdown(local[1], SHUT_WR);
        });
        std::uint8_t buffer[65536];
        for (ssize_t n; (n = ::recv(local[1], buffer, sizeof buffer, 0)) > 0;) received.insert(received.end(), buffer, buffer + n);
        sender.join();
        done = true;
    });
    const bool finished = processUntil([&] { return done.load() && pump->ended() && !relay.consoles()[0].open; }, 60000);
    if (!finished) pump->cut();
    client.join();
    ::close(local[1]);
    ASSERT_TRUE(finished);
    EXPECT_EQ(received, payload);
    EXPECT_TRUE(pump->sealedEnd());

    const auto& sizes = relay.consoles()[0].binarySizes;
    ASSERT_GT(sizes.size(), opening + 1);
    const std::vector<std::size_t> data(sizes.begin() + static_cast<std::ptrdiff_t>(opening), sizes.end() - 1);
    const std::size_t overhead = 4 + 16;  // each chunk's frame header and tag
    EXPECT_TRUE(std::all_of(data.begin(), data.end(), [&](std::size_t size) {
        return size > overhead && size <= overhead + TunnelFraming::chunkSize;
    }));
    EXPECT_EQ(std::accumulate(data.begin(), data.end(), std::size_t{0}) - overhead * data.size(), payload.size());
    EXPECT_EQ(sizes.back(), overhead) << "the sealed end, alone";
    EXPECT_EQ(relay.consoles()[0].close, std::make_pair(1000, std::string())) << "a normal close";
}

TEST_F(RelayEndToEnd, AFrameOf150000BytesLeavesAsThreeMessages) {
    // Bridged to the echo, so the frame comes straight back.
    relay.settings().bridgePort = echo.port();
    const auto connection = wait(openRelay(agent.identity(), access(), false, clock));
    const Bytes body = patterned(150000 - 4);
    wait(connection->sendFrame(body));
    EXPECT_EQ(wait(connection->nextFrame()), body);
    ASSERT_EQ(relay.consoles().size(), 1u);
    EXPECT_EQ(relay.consoles()[0].binarySizes, (std::vector<std::size_t>{65536, 65536, 18928}));
    connection->close();
}

TEST_F(RelayEndToEnd, RefusedUpgradesReachTheConnectWithTheirSentence) {
    for (const auto& c : testing::relayRefusals) {
        relay.settings().refusal = c.status;
        auto connecting = start(connectThroughRelay(agent.identity(), access(), console, clock));
        ASSERT_TRUE(processUntil([&] { return connecting->done; })) << c.status;
        EXPECT_TRUE(failureOf<RelayError>(*connecting).has_value()) << c.status;
        EXPECT_EQ(ErrorText::describe(connecting->error), c.sentence) << c.status;
    }
    EXPECT_EQ(relay.requests().size(), std::size(testing::relayRefusals));
    EXPECT_TRUE(relay.consoles().empty());
    EXPECT_EQ(agent.connectionCount(), 0) << "nothing of a refused console reaches the Mac";
}

TEST_F(RelayEndToEnd, ARelayThatNeverAnswersThePingTimesOutOnTheClock) {
    relay.settings().answers = false;
    auto connecting = start(connectThroughRelay(agent.identity(), access(), console, clock));
    // The upgrade is through and the ping (6 masked bytes) has gone out.
    ASSERT_TRUE(processUntil([&] { return !relay.consoles().empty() && relay.consoles()[0].ignoredBytes >= 6; }));
    clock.advance(14.9);
    processFor(20);
    EXPECT_FALSE(connecting->done);
    clock.advance(0.1);
    ASSERT_TRUE(processUntil([&] { return connecting->done; }));
    EXPECT_EQ(failureOf<ConnectionError>(*connecting), ConnectionError::timedOut());
    EXPECT_EQ(ErrorText::describe(connecting->error), "The Mac did not answer in time.");
    EXPECT_TRUE(processUntil([&] { return !relay.consoles()[0].open; })) << "the socket is closed";
    EXPECT_EQ(agent.connectionCount(), 0);
}

TEST_F(RelayEndToEnd, HowAnEndAtTheRelayReachesTheRequests) {
    struct Case {
        const char* what;
        std::function<void()> end;
        int code;
        std::string sentence;  // empty: the network's own description, then the code
    };
    const Case cases[] = {
        {"the relay closes with a reason", [this] { relay.closeConsoles(4001, "The Mac went away."); },
         4001, "The Mac went away. (relay code 4001)"},
        {"the agent's side ends", [this] { agent.dropAll(); }, 1000,
         "The relay connection closed (code 1000)."},
        {"the relay's connection drops", [this] { relay.dropConsoles(); }, 1006, ""},
    };
    agent.config().behaviours["sleep.snapshot"].fault = testing::ReplyFault::silent;
    for (const auto& c : cases) {
        const auto client = connect();
        const std::size_t asked = agent.requests().size();
        auto waiting = start(client->sleep());
        ASSERT_TRUE(processUntil([&] { return agent.requests().size() > asked; })) << c.what;
        c.end();
        ASSERT_TRUE(processUntil([&] { return waiting->done; })) << c.what;
        const auto error = failureOf<RelayError>(*waiting);
        ASSERT_TRUE(error.has_value()) << c.what;
        EXPECT_EQ(error->kind(), RelayError::Kind::closed) << c.what;
        EXPECT_EQ(error->code(), c.code) << c.what;
        const std::string sentence = ErrorText::describe(waiting->error);
        if (c.sentence.empty()) {
            EXPECT_TRUE(sentence.ends_with(" (relay code 1006)") && sentence.size() > 18) << c.what << ": " << sentence;
        } else {
            EXPECT_EQ(sentence, c.sentence) << c.what;
        }
        EXPECT_FALSE(client->isOpen()) << c.what;
        // The client has ended for good, with that same error.
        auto later = start(client->cpuSnapshot());
        ASSERT_TRUE(processUntil([&] { return later->done; })) << c.what;
        EXPECT_EQ(failureOf<RelayError>(*later), error) << c.what;
    }
}

}  // namespace
}  // namespace vintrel
