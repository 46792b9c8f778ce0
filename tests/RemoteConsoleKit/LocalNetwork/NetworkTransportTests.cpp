#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include "AvahiTestService.h"
#include "RemoteConsoleKit/Connection/ConnectionError.h"
#include "RemoteConsoleKit/LocalNetwork/NetworkTransport.h"
#include "VintrelLive/VirtualClock.h"
#include "agent/EchoServer.h"
#include "agent/EventLoopWait.h"

namespace vintrel {
namespace {

using testing::processUntil;
using testing::wait;

// Advertises a service for a loopback port and waits until the daemon has it.
std::unique_ptr<AvahiTestService> advertise(const std::string& name, quint16 port) {
    auto service = std::make_unique<AvahiTestService>(name, port);
    EXPECT_TRUE(service->waitUntilAdvertised()) << service->failure();
    return service;
}

// Connects by name to a service advertised in this namespace and passes bytes
// both ways through it.
TEST(NetworkTransport, ConnectsToAnAdvertisedServiceByName) {
    testing::EchoServer echo;
    ASSERT_TRUE(echo.listen());
    const auto service = advertise("Echo Mac", echo.port());

    auto transport = wait(NetworkTransport::connect("Echo Mac", 10));
    Bytes sent(200000);
    for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<std::uint8_t>(i % 251);
    wait(transport->send(sent));
    Bytes received;
    while (received.size() < sent.size()) {
        auto bytes = wait(transport->receive());
        ASSERT_TRUE(bytes.has_value()) << "the stream ended after " << received.size() << " bytes";
        EXPECT_GE(bytes->size(), 1u);
        EXPECT_LE(bytes->size(), NetworkTransport::maximumRead);
        received.insert(received.end(), bytes->begin(), bytes->end());
    }
    EXPECT_EQ(received, sent);

    // Read in place, after a plain receive that may leave bytes over: every
    // byte once, in order.
    wait(transport->send(sent));
    ASSERT_TRUE(transport->receivesInPlace());
    auto first = wait(transport->receive());
    ASSERT_TRUE(first.has_value());
    received = *first;
    Bytes space(70000);
    while (received.size() < sent.size()) {
        const auto count = wait(transport->receiveInto(space));
        ASSERT_TRUE(count.has_value()) << "the stream ended after " << received.size() << " bytes";
        ASSERT_GE(*count, 1u);
        ASSERT_LE(*count, space.size());
        received.insert(received.end(), space.begin(), space.begin() + static_cast<std::ptrdiff_t>(*count));
    }
    EXPECT_EQ(received, sent);
    EXPECT_EQ(echo.connectionCount(), 1);

    transport->close();
    EXPECT_EQ(wait(transport->receiveInto(space)), std::nullopt);
}

TEST(NetworkTransport, ANameNobodyAdvertisesTimesOutOnTheClock) {
    VirtualClock clock;
    auto connecting = testing::start(NetworkTransport::connect("Nobody Here", 5, clock));
    testing::processFor(100);
    EXPECT_FALSE(connecting->done);
    clock.advance(5);
    ASSERT_TRUE(processUntil([&] { return connecting->done; }));
    try {
        connecting->get();
        ADD_FAILURE() << "connected to nobody";
    } catch (const ConnectionError& error) {
        EXPECT_EQ(error, ConnectionError::timedOut());
    }
}

TEST(NetworkTransport, ANameNobodyAdvertisesFailsWithTheResolversError) {
    // Avahi gives up on its own before this time-out.
    auto connecting = testing::start(NetworkTransport::connect("Nobody Here Either", 30));
    ASSERT_TRUE(processUntil([&] { return connecting->done; }, 25000));
    EXPECT_THROW(connecting->get(), NetworkError);
}

TEST(NetworkTransport, AnAdvertisedServiceThatRefusesFailsWithTheNetworksError) {
    quint16 closedPort = 0;
    {
        QTcpServer gone;
        ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
        closedPort = gone.serverPort();
    }
    const auto service = advertise("Closed Mac", closedPort);
    try {
        wait(NetworkTransport::connect("Closed Mac", 10));
        ADD_FAILURE() << "connected to a closed port";
    } catch (const NetworkError& error) {
        EXPECT_STREQ(error.what(), "Connection refused");
    }
}

// A peer that says one thing and hangs up.
struct Announcer {
    QTcpServer server;
    Announcer() {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            QTcpSocket* socket = server.nextPendingConnection();
            socket->write("goodbye");
            socket->disconnectFromHost();
        });
    }
};

TEST(NetworkTransport, BytesBeforeTheEndComeFirstThenTheEnd) {
    Announcer peer;
    const auto service = advertise("Brief Mac", peer.server.serverPort());
    auto transport = wait(NetworkTransport::connect("Brief Mac", 10));
    Bytes received;
    for (;;) {
        auto bytes = wait(transport->receive());
        if (!bytes) break;
        received.insert(received.end(), bytes->begin(), bytes->end());
    }
    EXPECT_EQ(std::string(received.begin(), received.end()), "goodbye");
    EXPECT_EQ(wait(transport->receive()), std::nullopt) << "the end stays the end";
}

TEST(NetworkTransport, CloseEndsAWaitingReceiveAndLaterSends) {
    testing::EchoServer echo;
    ASSERT_TRUE(echo.listen());
    const auto service = advertise("Quiet Mac", echo.port());
    auto transport = wait(NetworkTransport::connect("Quiet Mac", 10));
    auto waiting = testing::start(transport->receive());
    testing::processFor(30);
    EXPECT_FALSE(waiting->done);
    transport->close();
    ASSERT_TRUE(processUntil([&] { return waiting->done; }));
    EXPECT_EQ(waiting->get(), std::nullopt);
    EXPECT_EQ(wait(transport->receive()), std::nullopt);
    EXPECT_THROW(wait(transport->send(Bytes{1})), ConnectionError);
}

}  // namespace
}  // namespace vintrel
