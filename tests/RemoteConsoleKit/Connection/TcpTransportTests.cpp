#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "RemoteConsoleKit/Connection/ConnectionError.h"
#include "RemoteConsoleKit/Connection/TcpTransport.h"
#include "VintrelLive/VirtualClock.h"
#include "agent/EchoServer.h"
#include "agent/EventLoopWait.h"
#include "agent/Patterned.h"

namespace vintrel {
namespace {

using testing::patterned;
using testing::processUntil;
using testing::start;
using testing::wait;

// A port on 127.0.0.1 where nothing listens: taken from a listener that is
// then closed.
std::uint16_t closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const auto port = server.serverPort();
    server.close();
    return port;
}

TEST(TcpTransport, EchoesAndReportsThePeersEndAfterItsLastBytes) {
    testing::EchoServer echo;
    ASSERT_TRUE(echo.listen());
    auto transport = wait(TcpTransport::connect("127.0.0.1", echo.port(), Clock::system(), 5));
    const Bytes payload(100000, 0x5A);
    wait(transport->send(payload));
    wait(transport->finishSending());
    Bytes received;
    while (auto chunk = wait(transport->receive())) received.insert(received.end(), chunk->begin(), chunk->end());
    EXPECT_EQ(received, payload) << "every byte before the peer's end arrives, then the end";
    EXPECT_EQ(wait(transport->receive()), std::nullopt) << "the end is reported again, not turned into an error";
}

TEST(TcpTransport, AfterCloseSendsFailAndReceivesReportTheEnd) {
    testing::EchoServer echo;
    ASSERT_TRUE(echo.listen());
    auto transport = wait(TcpTransport::connect("127.0.0.1", echo.port(), Clock::system(), 5));
    auto pending = start(transport->receive());
    transport->close();
    EXPECT_FALSE(pending->done) << "closing never resumes a waiter inside close()";
    ASSERT_TRUE(processUntil([&] { return pending->done; }));
    EXPECT_EQ(pending->get(), std::nullopt);
    EXPECT_THROW(wait(transport->send(Bytes{1})), ConnectionError);
}

// A listening socket on 127.0.0.1 whose one accepted connection is read on a
// thread of its own, after a pause, until its end.
class SlowReader {
public:
    SlowReader() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(listener_, 1);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            const int socket = ::accept(listener_, nullptr, nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            std::vector<std::uint8_t> buffer(65536);
            while (true) {
                const ssize_t n = ::read(socket, buffer.data(), buffer.size());
                if (n <= 0) break;
                received_.insert(received_.end(), buffer.begin(), buffer.begin() + n);
            }
            ::close(socket);
            done_ = true;
        });
    }
    ~SlowReader() {
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    std::uint16_t port() const { return port_; }
    // Everything read, once the peer has ended the stream. The event loop
    // turns meanwhile: the peer may still be writing from it.
    const Bytes& finish() {
        processUntil([this] { return done_.load(); }, 30000);
        thread_.join();
        return received_;
    }

private:
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> done_{false};
    Bytes received_;
};

// Far more than the kernel's buffers hold: much of it is still queued in the
// transport when it is closed, and all of it must still arrive, in order.
TEST(TcpTransport, AnOrderlyCloseStillDeliversEveryByteTaken) {
    SlowReader reader;
    auto transport = wait(TcpTransport::connect("127.0.0.1", reader.port(), Clock::system(), 5));
    const Bytes first = patterned(24 * 1024 * 1024, 1);
    const Bytes second = patterned(300000, 2);
    wait(transport->send(first), 60000);
    wait(transport->send(second));
    transport->close();
    const Bytes& received = reader.finish();
    ASSERT_EQ(received.size(), first.size() + second.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), received.begin()));
    EXPECT_TRUE(std::equal(second.begin(), second.end(), received.begin() + static_cast<std::ptrdiff_t>(first.size())));
}

// A listener's socket may already hold bytes when the transport takes it over.
TEST(TcpTransport, BytesTheAcceptedSocketAlreadyReadComeFirst) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(client.waitForConnected(5000));
    client.write("early ");
    client.flush();
    ASSERT_TRUE(server.waitForNewConnection(5000));
    QTcpSocket* accepted = server.nextPendingConnection();
    ASSERT_TRUE(accepted->waitForReadyRead(5000));
    TcpTransport transport(accepted);
    client.write("and late");
    client.flush();
    const std::string expected = "early and late";
    Bytes received;
    while (received.size() < expected.size()) {
        const auto chunk = wait(transport.receive());
        ASSERT_TRUE(chunk);
        received.insert(received.end(), chunk->begin(), chunk->end());
    }
    EXPECT_EQ(std::string(received.begin(), received.end()), expected);
}

// A peer that resets the connection has ended it; this is not a failure of
// the network, and this side cannot send any more.
TEST(TcpTransport, APeersResetIsTheEndOfTheStream) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const int peer = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(server.serverPort());
    ASSERT_EQ(::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_TRUE(server.waitForNewConnection(5000));
    TcpTransport transport(server.nextPendingConnection());
    ASSERT_EQ(::write(peer, "x", 1), 1);
    EXPECT_EQ(wait(transport.receive()), Bytes{'x'});
    const linger reset{1, 0};
    ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
    ::close(peer);
    std::array<std::uint8_t, 16> room{};
    EXPECT_EQ(wait(transport.receiveInto(room)), std::nullopt);
    try {
        wait(transport.send(Bytes{1}));
        FAIL() << "sent after the peer's reset";
    } catch (const ConnectionError& error) {
        EXPECT_EQ(error, ConnectionError::closed());
    }
}

TEST(TcpTransport, ARefusedConnectionIsANetworkError) {
    EXPECT_THROW(wait(TcpTransport::connect("127.0.0.1", closedPort(), Clock::system(), 5)), NetworkError);
}

TEST(TcpTransport, AConnectionNotOpenInTimeFailsWithTimedOut) {
    testing::EchoServer echo;
    ASSERT_TRUE(echo.listen());
    VirtualClock clock;
    auto attempt = start(TcpTransport::connect("127.0.0.1", echo.port(), clock, 3));
    clock.advance(3);  // before the event loop had a turn to finish connecting
    ASSERT_TRUE(attempt->done);
    try {
        attempt->get();
        FAIL() << "connected after the time-out";
    } catch (const ConnectionError& error) {
        EXPECT_EQ(error, ConnectionError::timedOut());
    }
}

}  // namespace
}  // namespace vintrel
