#include <gtest/gtest.h>

#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "RemoteConsoleKit/Connection/ConnectionError.h"
#include "RemoteConsoleKit/Relay/RelayError.h"
#include "RemoteConsoleKit/Relay/RelayTransport.h"
#include "RemoteConsoleKit/Relay/WebSocketClient.h"
#include "RemoteConsoleKit/Relay/WebSocketFrames.h"
#include "VintrelLive/VirtualClock.h"
#include "agent/EchoServer.h"
#include "agent/EventLoopWait.h"
#include "agent/Patterned.h"
#include "relay/LoopbackCertificate.h"
#include "relay/TestRelay.h"

namespace vintrel {
namespace {

using testing::patterned;
using testing::processUntil;
using testing::wait;

// Runs an opening that must fail and returns how.
std::exception_ptr failureOf(QCoro::Task<std::unique_ptr<WebSocketClient>> opening) {
    try {
        wait(std::move(opening));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

template <class E>
std::optional<E> as(std::exception_ptr failure) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const E& error) {
        return error;
    } catch (...) {
    }
    return std::nullopt;
}

class RelaySocket : public ::testing::Test {
protected:
    TestRelay relay;
    testing::EchoServer echo;
    const PublicIdentity mac{Bytes(32, 0x5A), "Studio"};

    void SetUp() override {
        ASSERT_TRUE(echo.listen());
        relay.settings().bridgePort = echo.port();
        ASSERT_TRUE(relay.listen());
    }

    RelayAccess access() const { return {relay.apiBaseURL(), "relay-test-token", "relay-test-device"}; }

    QCoro::Task<std::unique_ptr<WebSocketClient>> open(bool tunnel = false, RelayAccess with = {}) {
        return WebSocketClient::connect(mac, with.apiBaseURL.empty() ? access() : with, tunnel, 10);
    }

    // Reads from the transport until `count` bytes have come.
    static Bytes receiveBytes(RelayTransport& transport, std::size_t count) {
        Bytes received;
        while (received.size() < count) {
            auto bytes = wait(transport.receive());
            if (!bytes) break;
            received.insert(received.end(), bytes->begin(), bytes->end());
        }
        return received;
    }
};

TEST_F(RelaySocket, RefusedUpgradesReadAsTheirErrors) {
    struct Case {
        const char* what;
        int refusal;
        RelayAccess access;
        RelayError expected;
    };
    const RelayAccess good = access();
    const Case cases[] = {
        {"401", 401, good, RelayError::notAllowed()},
        {"403", 403, good, RelayError::notAllowed()},
        {"404", 404, good, RelayError::notAllowed()},
        {"409", 409, good, RelayError::macOffline()},
        {"429", 429, good, RelayError::busy()},
        {"500", 500, good, RelayError::unavailable("HTTP 500")},
        {"503", 503, good, RelayError::unavailable("HTTP 503")},
        {"wrong token", 0, {good.apiBaseURL, "other-token", good.deviceID}, RelayError::notAllowed()},
        {"wrong device", 0, {good.apiBaseURL, good.token, "other-device"}, RelayError::notAllowed()},
    };
    for (const auto& c : cases) {
        relay.settings().refusal = c.refusal;
        const auto error = as<RelayError>(failureOf(open(false, c.access)));
        ASSERT_TRUE(error.has_value()) << c.what;
        EXPECT_EQ(*error, c.expected) << c.what;
    }
    EXPECT_EQ(relay.consoles().size(), 0u);

    // Anything but the Mac's relay path is not found; an unknown query is a bad request.
    relay.settings().refusal = 0;
    const std::string base = "ws://127.0.0.1:" + std::to_string(relay.port());
    const auto headers = access().headers();
    EXPECT_EQ(as<RelayError>(failureOf(WebSocketClient::connect(base + "/v1/macs/abc/relay", headers, 10))),
              RelayError::notAllowed());
    EXPECT_EQ(as<RelayError>(failureOf(WebSocketClient::connect(
                  base + "/v1/macs/" + RelayAccess::macID(mac) + "/relay?tunnel=2", headers, 10))),
              RelayError::unavailable("HTTP 400"));
}

TEST_F(RelaySocket, OpensWithTheRelayHeadersAndCarriesBytesBothWays) {
    auto socket = wait(open());
    ASSERT_EQ(relay.requests().size(), 1u);
    const auto& request = relay.requests().front();
    EXPECT_EQ(request.path, "/v1/macs/" + RelayAccess::macID(mac) + "/relay");
    EXPECT_EQ(request.query, "");
    EXPECT_EQ(request.headers.at("authorization"), "Bearer relay-test-token");
    EXPECT_EQ(request.headers.at("x-device-id"), "relay-test-device");
    EXPECT_EQ(request.headers.count("cookie"), 0u);
    EXPECT_EQ(request.headers.count("sec-websocket-extensions"), 0u);

    RelayTransport transport(std::move(socket));
    const Bytes sent = patterned(150000);
    wait(transport.send(sent));
    EXPECT_EQ(receiveBytes(transport, sent.size()), sent);
    ASSERT_EQ(relay.consoles().size(), 1u);
    EXPECT_EQ(relay.consoles()[0].binarySizes, (std::vector<std::size_t>{65536, 65536, 18928}));
    EXPECT_FALSE(relay.consoles()[0].tunnel);

    wait(transport.ping());
    ASSERT_TRUE(processUntil([&] { return !relay.consoles()[0].texts.empty(); }));
    EXPECT_EQ(relay.consoles()[0].texts, std::vector<std::string>{"ping"});

    auto tunnel = wait(open(true));
    EXPECT_EQ(relay.requests().back().query, "tunnel=1");
    ASSERT_EQ(relay.consoles().size(), 2u);
    EXPECT_TRUE(relay.consoles()[1].tunnel);
}

TEST_F(RelaySocket, AnUnansweredPingTimesOutAndTheSocketIsClosed) {
    relay.settings().answers = false;
    VirtualClock clock;
    auto opening = testing::start(WebSocketClient::connect(mac, access(), false, 15, clock));
    // The upgrade completes and the ping goes out, but no pong comes back.
    ASSERT_TRUE(processUntil([&] { return !relay.consoles().empty() && relay.consoles()[0].ignoredBytes >= 6; }));
    testing::processFor(50);
    EXPECT_FALSE(opening->done);
    clock.advance(14.9);
    testing::processFor(20);
    EXPECT_FALSE(opening->done);
    clock.advance(0.1);
    ASSERT_TRUE(processUntil([&] { return opening->done; }));
    EXPECT_EQ(as<ConnectionError>(opening->error), ConnectionError::timedOut());
    // A close frame (6 masked bytes, code 1000) goes out before the connection ends.
    ASSERT_TRUE(processUntil([&] { return !relay.consoles()[0].open; }));
    EXPECT_GE(relay.consoles()[0].ignoredBytes, 6u + 8u);
}

TEST_F(RelaySocket, TextFromTheRelayIsSkippedAndPingsAreAnswered) {
    RelayTransport transport(wait(open()));
    relay.sendText("relay news");
    relay.sendBinary("abc");
    EXPECT_EQ(wait(transport.receive()), Bytes({'a', 'b', 'c'}));
    relay.pingConsoles();
    ASSERT_TRUE(processUntil([&] { return relay.consoles()[0].pongs == 1; }));
}

TEST_F(RelaySocket, HowTheRelayEndsTheSocket) {
    struct Case {
        const char* what;
        std::function<void(TestRelay&)> end;
        int code;
        std::string reason;  // "*": any description
    };
    const Case cases[] = {
        {"close with a reason", [](TestRelay& r) { r.closeConsoles(4001, "The Mac went away."); }, 4001,
         "The Mac went away."},
        {"normal close", [](TestRelay& r) { r.closeConsoles(1000, ""); }, 1000, ""},
        {"dropped connection", [](TestRelay& r) { r.dropConsoles(); }, 1006, "*"},
    };
    for (const auto& c : cases) {
        RelayTransport transport(wait(open()));
        relay.sendBinary("last words");
        EXPECT_EQ(receiveBytes(transport, 10), Bytes({'l', 'a', 's', 't', ' ', 'w', 'o', 'r', 'd', 's'})) << c.what;
        c.end(relay);
        try {
            wait(transport.receive());
            ADD_FAILURE() << c.what << ": the end was not reported";
        } catch (const RelayError& error) {
            EXPECT_EQ(error.kind(), RelayError::Kind::closed) << c.what;
            EXPECT_EQ(error.code(), c.code) << c.what;
            if (c.reason == "*") {
                EXPECT_FALSE(error.text().empty()) << c.what;
            } else {
                EXPECT_EQ(error.text(), c.reason) << c.what;
            }
        }
    }
}

TEST_F(RelaySocket, MessagesAboveOneMebibyteAreRefused) {
    RelayTransport transport(wait(open()));
    relay.sendBinary(QByteArray(1048576, 'm'));
    EXPECT_EQ(receiveBytes(transport, 1048576).size(), 1048576u);

    relay.sendBinary(QByteArray(1048577, 'm'));
    try {
        wait(transport.receive());
        ADD_FAILURE() << "an oversized message was taken";
    } catch (const RelayError& error) {
        EXPECT_EQ(error, RelayError::closed(1006, "The server sent a message larger than 1048576 bytes."));
    }
    ASSERT_TRUE(processUntil([&] { return !relay.consoles()[0].open; }));
    EXPECT_EQ(relay.consoles()[0].close, std::make_pair(1009, std::string("The server sent a message larger than 1048576 bytes.")));
}

TEST_F(RelaySocket, MessagesWaitingUnreadAreAllDeliveredBeforeTheClose) {
    RelayTransport transport(wait(open()));
    // More than the client keeps unread, so it stops reading the socket and
    // must pick up again, close frame included, as the messages are taken.
    for (char fill : {'a', 'b', 'c', 'd', 'e'}) relay.sendBinary(QByteArray(1048576, fill));
    relay.closeConsoles(4002, "Done.");
    testing::processFor(300);
    for (char fill : {'a', 'b', 'c', 'd', 'e'}) {
        const Bytes message = receiveBytes(transport, 1048576);
        ASSERT_EQ(message.size(), 1048576u) << fill;
        EXPECT_EQ(message.front(), fill);
        EXPECT_EQ(message.back(), fill);
    }
    try {
        wait(transport.receive());
        ADD_FAILURE() << "the close was not reported";
    } catch (const RelayError& error) {
        EXPECT_EQ(error, RelayError::closed(4002, "Done."));
    }
}

// A relay on a plain socket that the test drives step by step: it completes
// the upgrade, answers the console's opening ping, and from then on only
// sends pings, never reading what the console writes back.
struct PingingRelay {
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    int peer = -1;
    std::uint16_t port = 0;
    std::string received;
    bool upgraded = false;
    bool answeredPing = false;

    PingingRelay() {
        // A small receive buffer, so that what the console writes backs up at once.
        const int small = 4096;
        ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, 1);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~PingingRelay() {
        if (peer >= 0) ::close(peer);
        ::close(listener);
    }

    void sendAll(const std::string& bytes) const { ::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    // One step of the opening; true once the console's ping was answered.
    bool open() {
        if (peer < 0) peer = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
        if (peer < 0) return false;
        char buffer[4096];
        for (ssize_t n; (n = ::recv(peer, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) received.append(buffer, std::size_t(n));
        if (!upgraded) {
            const auto end = received.find("\r\n\r\n");
            const auto keyAt = received.find("Sec-WebSocket-Key: ");
            if (end == std::string::npos || keyAt == std::string::npos) return false;
            const auto keyEnd = received.find("\r\n", keyAt);
            const std::string key = received.substr(keyAt + 19, keyEnd - keyAt - 19);
            sendAll("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                    "Sec-WebSocket-Accept: " + websocket::acceptKey(key) + "\r\n\r\n");
            received.erase(0, end + 4);
            upgraded = true;
        }
        // The console's ping: two header bytes and a four-byte mask, no payload.
        if (!answeredPing && received.size() >= 6) {
            sendAll(std::string("\x8A\x00", 2));
            answeredPing = true;
        }
        return answeredPing;
    }

    // Sends pings of the largest size until the socket takes no more, going
    // on where the last call stopped; returns the bytes sent.
    std::size_t ping() {
        static const std::string frames = [] {
            std::string f("\x89\x7D", 2);
            f.append(125, 'p');
            std::string many;
            for (int i = 0; i < 512; ++i) many += f;
            return many;
        }();
        std::size_t sent = 0;
        for (;;) {
            const ssize_t n = ::send(peer, frames.data() + offset, frames.size() - offset, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n <= 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK) failed = true;
                break;
            }
            sent += std::size_t(n);
            offset = (offset + std::size_t(n)) % frames.size();
        }
        return sent;
    }

    std::size_t offset = 0;  // into the pings, which always restart on a frame
    bool failed = false;     // the console closed the connection
};

// The console answers every ping, but a relay that never reads must not
// make those answers pile up: once its own frames back up, the console stops
// reading, and the relay's pings back up at the relay in turn.
TEST(RelaySocketFlood, ARelayThatPingsAndNeverReadsIsHeldBack) {
    PingingRelay relay;
    auto opening = testing::start(
        WebSocketClient::connect("ws://127.0.0.1:" + std::to_string(relay.port) + "/", {}, 10, Clock::system()));
    ASSERT_TRUE(processUntil([&] { return relay.open() && opening->done; }));
    const auto socket = opening->get();

    constexpr std::size_t unbounded = std::size_t{64} << 20;
    std::size_t sent = 0;
    int quietRounds = 0;
    ASSERT_TRUE(processUntil(
        [&] {
            const std::size_t now = relay.ping();
            sent += now;
            quietRounds = now == 0 ? quietRounds + 1 : 0;
            return sent >= unbounded || quietRounds >= 100;
        },
        60000));
    EXPECT_FALSE(relay.failed) << "the console must hold the relay back, not close on it";
    EXPECT_LT(sent, unbounded) << "the console kept reading pings it could not answer";
}

TEST_F(RelaySocket, ClosingHereSaysSoAndEndsBothDirections) {
    auto socket = wait(open());
    socket->close();
    EXPECT_EQ(wait(socket->receive()), std::nullopt);
    EXPECT_EQ(socket->closedWith(), std::nullopt);
    EXPECT_THROW(wait(socket->send(WebSocketMessage::text("late"))), ConnectionError);
    ASSERT_TRUE(processUntil([&] { return !relay.consoles()[0].open; }));
    EXPECT_EQ(relay.consoles()[0].close, std::make_pair(1000, std::string()));

    // A receive waiting when the socket is closed ends too.
    auto other = wait(open());
    auto waiting = testing::start(other->receive());
    testing::processFor(20);
    other->close();
    ASSERT_TRUE(processUntil([&] { return waiting->done; }));
    EXPECT_EQ(waiting->get(), std::nullopt);
}

TEST_F(RelaySocket, FailuresBeforeTheSocketIsProved) {
    EXPECT_EQ(as<RelayError>(failureOf(open(false, {"not a url", "t", "d"}))), RelayError::unavailable("bad address"));
    EXPECT_EQ(as<RelayError>(failureOf(WebSocketClient::connect("http://127.0.0.1:1/", {}, 10))),
              RelayError::unavailable("unsupported URL"));

    // A token that would end its header line early never reaches the relay.
    const auto smuggling = as<RelayError>(failureOf(open(false, {relay.apiBaseURL(), "t\r\nX-Evil: 1", "d"})));
    ASSERT_TRUE(smuggling.has_value());
    EXPECT_EQ(smuggling->kind(), RelayError::Kind::unavailable);
    EXPECT_TRUE(relay.requests().empty());

    // Nothing listens: no HTTP answer, so the network's own description.
    std::uint16_t closedPort = 0;
    {
        TestRelay gone;
        ASSERT_TRUE(gone.listen());
        closedPort = gone.port();
    }
    const auto refused = as<RelayError>(failureOf(open(false, {"http://127.0.0.1:" + std::to_string(closedPort), "t", "d"})));
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->kind(), RelayError::Kind::unavailable);
    EXPECT_EQ(refused->text(), "Connection refused");
}

// A server's TLS configuration presenting the loopback certificate.
QSslConfiguration servingWith(const LoopbackCertificate& identity) {
    QSslConfiguration server = QSslConfiguration::defaultConfiguration();
    server.setLocalCertificate(identity.certificate);
    server.setPrivateKey(identity.key);
    return server;
}

// Opens the socket that `open` starts while the console trusts the loopback
// certificate.
template <class Open>
auto openTrusting(const LoopbackCertificate& identity, Open open) {
    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = original;
    trusting.addCaCertificate(identity.certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    auto socket = wait(open());
    QSslConfiguration::setDefaultConfiguration(original);
    return socket;
}

TEST(RelaySocketOverTLS, VerifiesTheRelaysCertificate) {
    const auto identity = LoopbackCertificate::make();
    TestRelay relay;
    ASSERT_TRUE(relay.listenSecurely(servingWith(identity)));
    const RelayAccess access{relay.apiBaseURL(), "relay-test-token", "relay-test-device"};
    const PublicIdentity mac{Bytes(32, 0x01), "Mini"};

    const auto untrusted = as<RelayError>(failureOf(WebSocketClient::connect(mac, access, false, 10)));
    ASSERT_TRUE(untrusted.has_value());
    EXPECT_EQ(untrusted->kind(), RelayError::Kind::unavailable);
    EXPECT_TRUE(relay.requests().empty()) << "nothing is sent to a server that did not prove itself";

    auto socket = openTrusting(identity, [&] { return WebSocketClient::connect(mac, access, false, 10); });
    EXPECT_EQ(relay.requests().size(), 1u);
    relay.sendBinary("over TLS");
    const auto message = wait(socket->receive());
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->asText(), "over TLS");
}

// Over TLS what the console writes waits first as encrypted bytes in its
// socket: a relay that stops reading must hold the sends back there too,
// rather than let those bytes pile up in memory.
TEST(RelaySocketOverTLS, ARelayThatStopsReadingHoldsTheSendsBack) {
    const auto identity = LoopbackCertificate::make();
    QSslServer server;
    server.setSslConfiguration(servingWith(identity));
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QSslSocket* peer = nullptr;
    std::string received;
    bool answered = false;
    // Upgrades and answers the console's opening ping at once (an unasked
    // pong is as good), then reads nothing more.
    const auto serve = [&] {
        if (answered) return;
        received += peer->readAll().toStdString();
        const auto end = received.find("\r\n\r\n");
        const auto keyAt = received.find("Sec-WebSocket-Key: ");
        if (end == std::string::npos || keyAt == std::string::npos) return;
        const std::string key = received.substr(keyAt + 19, received.find("\r\n", keyAt) - keyAt - 19);
        peer->setReadBufferSize(1);
        peer->write(QByteArray::fromStdString("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: "
                                              "Upgrade\r\nSec-WebSocket-Accept: " + websocket::acceptKey(key) + "\r\n\r\n"));
        peer->write(QByteArray("\x8A\x00", 2));
        answered = true;
    };
    QObject::connect(&server, &QSslServer::pendingConnectionAvailable, &server, [&] {
        peer = qobject_cast<QSslSocket*>(server.nextPendingConnection());
        peer->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
        QObject::connect(peer, &QSslSocket::readyRead, &server, serve);
    });
    const auto socket = openTrusting(identity, [&] {
        return WebSocketClient::connect("wss://127.0.0.1:" + std::to_string(server.serverPort()) + "/", {}, 10,
                                        Clock::system());
    });

    constexpr std::size_t unbounded = std::size_t{64} << 20;
    std::size_t taken = 0;
    std::shared_ptr<testing::TaskOutcome<void>> sending;
    int quietRounds = 0;
    ASSERT_TRUE(processUntil(
        [&] {
            if (!sending || sending->done) {
                if (sending) taken += 65536;
                sending = testing::start(socket->send(WebSocketMessage::data(Bytes(65536, 0x5A))));
                quietRounds = 0;
            } else {
                ++quietRounds;
            }
            return taken >= unbounded || quietRounds >= 200;
        },
        60000));
    EXPECT_LT(taken, unbounded) << "sends went on while nothing was read";
    socket->close();
    ASSERT_TRUE(processUntil([&] { return sending->done; }));
}

}  // namespace
}  // namespace vintrel
