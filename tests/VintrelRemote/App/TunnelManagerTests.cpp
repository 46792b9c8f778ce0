#include <gtest/gtest.h>

#include <QTcpServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

#include "RemoteConsoleKit/Tunnel/TunnelPorts.h"
#include "SessionHarness.h"
#include "VintrelRemote/App/Sessions/TunnelManager.h"
#include "agent/EchoServer.h"
#include "agent/LoopbackSockets.h"

namespace vintrel {
namespace {

using testing::start;

enum class StreamEnd { open, orderly, reset };

// Reads what is there without blocking and says how the stream stands.
StreamEnd readSome(int fd, std::string& into) {
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count > 0) {
            into.append(buffer, static_cast<std::size_t>(count));
            continue;
        }
        if (count == 0) return StreamEnd::orderly;
        return errno == EAGAIN || errno == EWOULDBLOCK ? StreamEnd::open : StreamEnd::reset;
    }
}

// Reads what is there without blocking; false once the stream has ended.
bool drain(int fd, std::string& into) { return readSome(fd, into) == StreamEnd::open; }

// Closes a socket with a reset instead of an orderly end.
void resetAndClose(int fd) {
    const linger abortive{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    ::close(fd);
}

// A service on the Mac's side that the test drives by hand: it accepts,
// reads and answers only when told, and never ends a connection by itself.
struct HandDrivenService {
    std::uint16_t port = 0;
    int listener = testing::listenOnLoopback(port, SOCK_NONBLOCK);
    std::vector<int> accepted;

    ~HandDrivenService() {
        for (int fd : accepted) ::close(fd);
        ::close(listener);
    }
    // Accepts whatever is pending; returns how many connections it holds.
    std::size_t acceptPending() {
        for (int fd; (fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK)) >= 0;) accepted.push_back(fd);
        return accepted.size();
    }
};

struct TunnelHarness : SessionHarness {
    testing::EchoServer echo;
    TunnelManager manager{[this](LogLevel level, const std::string& source, const std::string& message) {
                              log.push_back({level, source, message});
                          },
                          clock};

    TunnelHarness() {
        echo.listen();
        agent.config().tunnelTargets[8080] = echo.port();
        agent.config().tunnelTargets[80] = echo.port();
        agent.config().tunnelTargets[22] = echo.port();
    }

    Tunnel open(MacSession& session, std::int64_t port) {
        auto outcome = start(manager.open(&session, port));
        EXPECT_TRUE(runUntil([&] { return outcome->done; }));
        return outcome->get();
    }

    const Tunnel* find(const Uuid& id) const {
        for (const Tunnel& tunnel : manager.tunnels()) {
            if (tunnel.id == id) return &tunnel;
        }
        return nullptr;
    }
};

TEST(TunnelManager, ForwardsBytesThroughTheAgentAndKeepsAnsweringAHalfClosedClient) {
    TunnelHarness harness;
    MacSession& session = harness.make();
    const Tunnel tunnel = harness.open(session, 8080);
    EXPECT_EQ(tunnel.route, ConnectionRoute::localNetwork);
    EXPECT_TRUE(harness.logged("Tunnel open: localhost:" + std::to_string(tunnel.localPort) + " \u2192 port 8080 (Local network)."));
    ASSERT_EQ(harness.actions.size(), 1u);
    EXPECT_EQ(harness.actions[0].event, "Opened tunnel to port 8080");
    EXPECT_EQ(harness.actions[0].outcome, "localhost:" + std::to_string(tunnel.localPort) + ", Local network");
    EXPECT_FALSE(harness.actions[0].isError);

    std::string sent;
    for (int i = 0; i < 1 << 20; ++i) sent.push_back(static_cast<char>('a' + i % 26));
    const int client = testing::connectToLoopback(tunnel.localPort);
    ASSERT_GE(client, 0);
    // The client sends everything, ends its side and waits for the whole
    // answer. Real time only: the Mac is not quiet, it is still answering.
    std::size_t offset = 0;
    std::string received;
    ASSERT_TRUE(testing::processUntil([&] {
        if (offset < sent.size()) {
            const ssize_t count = ::send(client, sent.data() + offset, sent.size() - offset, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (count > 0) offset += static_cast<std::size_t>(count);
            if (offset == sent.size()) ::shutdown(client, SHUT_WR);
        }
        return !drain(client, received);
    }));
    EXPECT_EQ(readSome(client, received), StreamEnd::orderly) << "the Mac's end of the stream ends it in order";
    EXPECT_EQ(received, sent);
    ::close(client);

    ASSERT_TRUE(harness.runUntil([&] { return harness.find(tunnel.id)->open == 0; }));
    const Tunnel* now = harness.find(tunnel.id);
    EXPECT_EQ(now->bytesOut, 1 << 20);
    EXPECT_EQ(now->bytesIn, 1 << 20);
    EXPECT_FALSE(now->problem);
}

// A tunnel to port 9090 of the Mac, served by `service`; the opening probe's
// connection is taken.
Tunnel openHandDriven(TunnelHarness& harness, HandDrivenService& service) {
    harness.agent.config().tunnelTargets[9090] = service.port;
    MacSession& session = harness.make();
    const Tunnel tunnel = harness.open(session, 9090);
    EXPECT_TRUE(harness.runUntil([&] { return service.acceptPending() == 1; })) << "the opening probe";
    ::shutdown(service.accepted[0], SHUT_RDWR);
    return tunnel;
}

// A tunnel to the hand-driven service and one local client of it.
struct HandDrivenTunnel {
    TunnelHarness harness;
    HandDrivenService service;
    Tunnel tunnel = openHandDriven(harness, service);
    int client = testing::connectToLoopback(tunnel.localPort);

    ~HandDrivenTunnel() {
        if (client >= 0) ::close(client);
    }
};

// Turns the loop until the stream on `fd` ends, and says how (open when it
// did not end in time).
StreamEnd endOf(TunnelHarness& harness, int fd, std::string& into) {
    StreamEnd end = StreamEnd::open;
    harness.runUntil([&] { return (end = readSome(fd, into)) != StreamEnd::open; });
    return end;
}

// Only the Mac's sealed end of the stream ends a local client's connection
// in order; a Mac connection that is cut resets it, so that a transfer cut
// short never looks complete.
TEST(TunnelManager, AMacConnectionCutResetsTheLocalClient) {
    TunnelHarness harness;
    MacSession& session = harness.make();
    const Tunnel tunnel = harness.open(session, 8080);
    const int client = testing::connectToLoopback(tunnel.localPort);
    ASSERT_GE(client, 0);
    ASSERT_EQ(::send(client, "hello", 5, MSG_NOSIGNAL), 5);
    std::string received;
    ASSERT_TRUE(harness.runUntil([&] {
        readSome(client, received);
        return received == "hello";
    }));
    harness.agent.dropAll();
    EXPECT_EQ(endOf(harness, client, received), StreamEnd::reset);
    ::close(client);
    ASSERT_TRUE(harness.runUntil([&] { return harness.find(tunnel.id)->open == 0; }));
}

// A local client that resets its connection has not ended its stream: the
// Mac's side is cut off too, not sent an orderly end.
TEST(TunnelManager, AClientThatResetsIsNoHalfClose) {
    HandDrivenTunnel t;
    auto& [harness, service, tunnel, client] = t;
    ASSERT_GE(client, 0);
    ASSERT_EQ(::send(client, "x", 1, MSG_NOSIGNAL), 1);
    std::string arrived;
    ASSERT_TRUE(harness.runUntil([&] {
        if (service.acceptPending() < 2) return false;
        readSome(service.accepted[1], arrived);
        return arrived == "x";
    }));
    resetAndClose(std::exchange(client, -1));
    // The opening probe finished its stream; this client's stream is cut.
    ASSERT_TRUE(harness.runUntil([&] { return harness.agent.tunnelEnds().size() == 2; }));
    EXPECT_EQ(harness.agent.tunnelEnds()[0], testing::TunnelEnd::finished);
    EXPECT_EQ(harness.agent.tunnelEnds()[1], testing::TunnelEnd::cut);
    ASSERT_TRUE(harness.runUntil([&] { return harness.find(tunnel.id)->open == 0; }));
}

// A client that has ended its sending side keeps its bridge while the Mac
// answers, but not for ever when the Mac keeps its side open and silent.
TEST(TunnelManager, AHalfClosedClientIsLetGoWhenTheMacGoesQuiet) {
    HandDrivenTunnel t;
    auto& [harness, service, tunnel, client] = t;
    ASSERT_GE(client, 0);
    ASSERT_EQ(::send(client, "question", 8, MSG_NOSIGNAL), 8);
    ::shutdown(client, SHUT_WR);
    std::string asked;
    ASSERT_TRUE(testing::processUntil([&] {
        return service.acceptPending() == 2 && readSome(service.accepted[1], asked) == StreamEnd::orderly;
    }));
    EXPECT_EQ(asked, "question");
    ASSERT_EQ(::send(service.accepted[1], "part of the answer", 18, MSG_NOSIGNAL), 18);
    std::string answer;
    ASSERT_TRUE(testing::processUntil([&] { return readSome(client, answer) != StreamEnd::open || answer.size() == 18; }));
    EXPECT_EQ(answer, "part of the answer");
    EXPECT_EQ(harness.find(tunnel.id)->open, 1);

    // The Mac's service stays open and says nothing more.
    const Date quietSince = harness.clock.now();
    ASSERT_TRUE(harness.runUntil([&] { return harness.find(tunnel.id)->open == 0; }, 3600));
    EXPECT_GE(harness.clock.now().since(quietSince), 60);
    EXPECT_EQ(endOf(harness, client, answer), StreamEnd::reset) << "the answer was cut short";
    ::close(std::exchange(client, -1));
    EXPECT_TRUE(harness.runUntil([&] { return harness.agent.openConnections() == 0; }));
}

TEST(TunnelManager, OpeningTwiceReturnsTheFirstTunnel) {
    TunnelHarness harness;
    MacSession& session = harness.make();
    const Tunnel first = harness.open(session, 8080);
    const std::size_t lines = harness.log.size();
    const Tunnel second = harness.open(session, 8080);
    EXPECT_EQ(second.id, first.id);
    EXPECT_EQ(harness.log.size(), lines);
    EXPECT_EQ(harness.actions.size(), 1u);
    EXPECT_EQ(harness.manager.tunnels().size(), 1u);
}

TEST(TunnelManager, LocalPorts) {
    TunnelHarness harness;
    MacSession& session = harness.make();
    const Tunnel ssh = harness.open(session, 22);
    const int sshPort = TunnelPorts::ssh(session.mac().identity);
    EXPECT_GE(sshPort, 22000);
    EXPECT_LE(sshPort, 22999);
    EXPECT_EQ(ssh.localPort, sshPort);
    const Tunnel web = harness.open(session, 80);
    EXPECT_NE(web.localPort, 80);
    EXPECT_GT(web.localPort, 1023);

    // A preferred port taken by another program: the system picks one, silently.
    harness.manager.close(ssh.id);
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 8080) || squatter.listen(QHostAddress::LocalHost));
    harness.agent.config().tunnelTargets[squatter.serverPort()] = harness.echo.port();
    const Tunnel taken = harness.open(session, squatter.serverPort());
    EXPECT_NE(taken.localPort, squatter.serverPort());
}

TEST(TunnelManager, ARefusedPortOpensNothing) {
    TunnelHarness harness;
    harness.agent.config().tunnels = TunnelPolicy{TunnelPolicy::Mode::off, {}};
    MacSession& session = harness.make();
    auto outcome = start(harness.manager.open(&session, 8080));
    ASSERT_TRUE(harness.runUntil([&] { return outcome->done; }));
    EXPECT_THROW(outcome->get(), std::exception);
    EXPECT_TRUE(harness.manager.tunnels().empty());
    EXPECT_TRUE(harness.actions.empty());
}

TEST(TunnelManager, AClientThatCannotReachTheMacIsCutOffAndTheProblemShown) {
    TunnelHarness harness;
    MacSession& session = harness.make();
    const Tunnel tunnel = harness.open(session, 8080);
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    harness.localPort = closed.serverPort();
    closed.close();

    const int client = testing::connectToLoopback(tunnel.localPort);
    std::string ignored;
    ASSERT_TRUE(harness.runUntil([&] { return !drain(client, ignored); }));
    ::close(client);
    ASSERT_TRUE(harness.runUntil([&] { return harness.find(tunnel.id)->problem.has_value(); }));
    EXPECT_EQ(harness.find(tunnel.id)->open, 0);
    EXPECT_TRUE(harness.logged("Tunnel to port 8080 could not connect: "));

    // The next client that gets through clears the problem.
    harness.localPort = harness.agent.port();
    const int second = testing::connectToLoopback(tunnel.localPort);
    ASSERT_TRUE(harness.runUntil([&] { return !harness.find(tunnel.id)->problem.has_value(); }));
    ::close(second);
}

TEST(TunnelManager, ClosingCutsClientsAndStopsListening) {
    TunnelHarness harness;
    MacSession& session = harness.make();
    const Tunnel tunnel = harness.open(session, 8080);
    std::vector<int> clients;
    for (int i = 0; i < 3; ++i) clients.push_back(testing::connectToLoopback(tunnel.localPort));
    // The opening probe's connection, then one per client. The echo server
    // counts on its own thread, so the probe may land after open() returns.
    ASSERT_TRUE(harness.runUntil(
        [&] { return harness.find(tunnel.id)->open == 3 && harness.echo.connectionCount() == 1 + 3; }));

    harness.manager.close(tunnel.id);
    EXPECT_TRUE(harness.manager.tunnels().empty());
    EXPECT_TRUE(harness.logged("Tunnel closed: localhost:" + std::to_string(tunnel.localPort) + " \u2192 port 8080."));
    for (int client : clients) {
        std::string ignored;
        EXPECT_TRUE(harness.runUntil([&] { return !drain(client, ignored); }));
        ::close(client);
    }
    EXPECT_LT(testing::connectToLoopback(tunnel.localPort), 0);
    const std::size_t lines = harness.log.size();
    harness.manager.close(tunnel.id);
    EXPECT_EQ(harness.log.size(), lines);
}

}  // namespace
}  // namespace vintrel
