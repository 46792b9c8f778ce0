/*
 * Opens real listeners on the loopback addresses and connects real sockets to them, checking which
 * ports are taken, what errors come back and how bytes, ends and resets reach the accepted
 * sockets. The clients are mostly plain blocking sockets on the test's own thread: the kernel
 * completes their connections, and the accepted side appears once the event loop is run through
 * processUntil(). Accepted collects those sockets and has to outlive the listener that calls its
 * handler. Failed listens are also checked for leaked descriptors, by counting before and after.
 * Tests that change network settings do so in a network namespace of their own.
 */
#include <gtest/gtest.h>

#include <QTcpSocket>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

#include "VintrelRemote/App/Sessions/LoopbackListener.h"
#include "agent/EventLoopWait.h"

namespace vintrel {
namespace {

using testing::processUntil;
using testing::start;
using testing::wait;

// Reading the directory opens a descriptor that is counted too. It is there in both counts of a
// comparison, so only differences between two results mean anything.
std::size_t openDescriptors() {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                                  std::filesystem::directory_iterator{}));
}

// A plain blocking client socket to 127.0.0.1 or ::1.
int connectTo(int port, bool ipv6) {
    // Returns the connected descriptor, which the caller closes, or -1 if the connection fails.
    // connect() succeeds as soon as the kernel has queued the connection, so it doesn't wait for
    // the event loop, which can't run while this blocks.
    const int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    int result = -1;
    if (ipv6) {
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        address.sin6_port = htons(static_cast<std::uint16_t>(port));
        result = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    } else {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        result = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    if (result != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Creating the socket isn't enough: IPv6 can be built in while the loopback has no ::1. Binding to
// that address, with port 0 for any free one, settles it.
bool ipv6Available() {
    const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// Holding the shared pointers keeps the accepted connections open, and clearing the vector lets
// them go. The handler captures this, so an Accepted is declared before its listener and not
// moved.
struct Accepted {
    std::vector<std::shared_ptr<LoopbackSocket>> sockets;
    LoopbackListener::AcceptHandler handler() {
        return [this](std::shared_ptr<LoopbackSocket> socket) { sockets.push_back(std::move(socket)); };
    }
};

TEST(LoopbackListener, AnyPortListensOnBothLoopbackAddresses) {
    Accepted accepted;
    LoopbackListener listener(0, accepted.handler());
    ASSERT_GT(listener.port(), 0);
    const int v4 = connectTo(listener.port(), false);
    ASSERT_GE(v4, 0);
    ASSERT_TRUE(processUntil([&] { return accepted.sockets.size() == 1; }));
    if (ipv6Available()) {
        EXPECT_TRUE(listener.listensOnIPv6());
        const int v6 = connectTo(listener.port(), true);
        ASSERT_GE(v6, 0);
        ASSERT_TRUE(processUntil([&] { return accepted.sockets.size() == 2; }));
        ::close(v6);
    }
    ::close(v4);
}

TEST(LoopbackListener, ATakenPortFailsWithAddressInUseAndLeavesNothingOpen) {
    Accepted accepted;
    LoopbackListener first(0, accepted.handler());
    // Counted with the first listener already open, so that the difference comes from the failed
    // second one alone.
    const std::size_t before = openDescriptors();
    try {
        LoopbackListener second(first.port(), accepted.handler());
        FAIL() << "a taken port was bound twice";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), EADDRINUSE);
    }
    EXPECT_EQ(openDescriptors(), before);
}

// A tunnel closed and opened again on its port: the connections it carried
// and closed first still wait out TIME_WAIT on that port.
TEST(LoopbackListener, APortFreedAfterCarryingAConnectionCanBeListenedOnAgain) {
    Accepted accepted;
    auto listener = std::make_unique<LoopbackListener>(0, accepted.handler());
    const int port = listener->port();
    const int client = connectTo(port, false);
    ASSERT_GE(client, 0);
    ASSERT_TRUE(processUntil([&] { return accepted.sockets.size() == 1; }));
    // The console's side closes first, so its end is the one left in TIME_WAIT.
    accepted.sockets.clear();
    char byte = 0;
    // recv() blocks until the other side's end of stream, which it reports as 0. That proves the
    // console's end closed before the client does. In the other order TIME_WAIT would fall on the
    // client's end and the test would show nothing.
    EXPECT_EQ(::recv(client, &byte, 1, 0), 0);
    ::close(client);
    // Released before the next line, because make_unique would otherwise build the new listener
    // while the old one still held the port.
    listener.reset();
    EXPECT_NO_THROW(listener = std::make_unique<LoopbackListener>(port, accepted.handler()));
}

TEST(LoopbackListener, PortsOutsideTheRangeAreRefused) {
    Accepted accepted;
    // The values just outside 0 to 65535. Cut to 16 bits they would become 65535 and 0, and 0
    // would quietly mean any port, so they must be refused before the conversion.
    for (int port : {-1, 65536}) {
        try {
            LoopbackListener listener(port, accepted.handler());
            FAIL() << port;
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code().value(), EINVAL);
        }
    }
}

// A listener of someone else's on ::1 only.
int listenOnIPv6(int port) {
    // IPV6_V6ONLY keeps the socket off IPv4, so the same port stays free on 127.0.0.1. The caller
    // closes the descriptor, and -1 means the port could not be taken.
    const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    address.sin6_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Gives the error code of a failed listen, or 0 if it worked. A listener that opens is closed
// again on return.
int addressInUseOf(int port, const LoopbackListener::AcceptHandler& handler) {
    try {
        LoopbackListener listener(port, handler);
        return 0;
    } catch (const std::system_error& error) {
        return error.code().value();
    }
}

// Clients that try ::1 first ("localhost" names both addresses) would reach
// whoever listens there: a port taken on ::1 is taken.
TEST(LoopbackListener, APortTakenOnlyOnIPv6IsTakenAndLeavesNothingOpen) {
    if (!ipv6Available()) GTEST_SKIP() << "no IPv6 loopback here";
    int port = 0;
    {
        // Lets the system pick a free port and gives it back at the end of the block, so that the
        // blocker can take it on ::1.
        Accepted probe;
        LoopbackListener free(0, probe.handler());
        port = free.port();
    }
    const int blocker = listenOnIPv6(port);
    ASSERT_GE(blocker, 0);
    Accepted accepted;
    const std::size_t before = openDescriptors();
    EXPECT_EQ(addressInUseOf(port, accepted.handler()), EADDRINUSE);
    EXPECT_EQ(openDescriptors(), before);
    // The port was free on IPv4, so a listener that gave up only on ::1 could have left that half
    // open. A refused connection shows it did not.
    EXPECT_LT(connectTo(port, false), 0) << "nothing listens on 127.0.0.1";
    ::close(blocker);
}

// This thread in a network namespace of its own, with its loopback up, for
// settings that would change the whole computer's network otherwise. Needs
// root; skipped elsewhere.
class PrivateLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        // Keeps a handle on the thread's first namespace, the only way back to it in TearDown().
        original_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(original_, 0);
        // unshare() moves only the calling thread. A skip here still runs TearDown(), and entered_
        // is still false then, so it doesn't try to switch back.
        if (::unshare(CLONE_NEWNET) != 0) GTEST_SKIP() << "no network namespace of its own here: " << std::strerror(errno);
        entered_ = true;
        // A new namespace starts with its loopback down. The socket is only a handle for the ioctl
        // calls, which read the flags first so that IFF_UP is added to them and not put in their
        // place.
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq request{};
        std::strcpy(request.ifr_name, "lo");
        ASSERT_EQ(::ioctl(fd, SIOCGIFFLAGS, &request), 0);
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        ASSERT_EQ(::ioctl(fd, SIOCSIFFLAGS, &request), 0);
        ::close(fd);
    }
    void TearDown() override {
        if (entered_) {
            EXPECT_EQ(::setns(original_, CLONE_NEWNET), 0);
        }
        if (original_ >= 0) ::close(original_);
    }
    // A setting under /proc/sys/net, for this namespace only.
    static void set(const std::string& setting, const std::string& value) {
        // The ASSERT leaves only this helper, so a setting that can't be opened marks the test as
        // failed without stopping it.
        const int fd = ::open(("/proc/sys/net/" + setting).c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << setting;
        EXPECT_EQ(::write(fd, value.data(), value.size()), static_cast<ssize_t>(value.size())) << setting;
        ::close(fd);
    }

private:
    int original_ = -1;
    bool entered_ = false;
};

TEST_F(PrivateLoopback, APortTheSystemChoseTakenOnIPv6IsChosenAgain) {
    // Two ports to choose from; the system offers 40001 first.
    set("ipv4/ip_local_port_range", "40000 40001");
    // With both ports held on ::1, whichever one IPv4 is given can't be completed on IPv6, so the
    // listener has to give up with an error and not try for ever.
    const int first = listenOnIPv6(40001);
    const int second = listenOnIPv6(40000);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    Accepted accepted;
    const std::size_t before = openDescriptors();
    EXPECT_EQ(addressInUseOf(0, accepted.handler()), EADDRINUSE) << "every port it can choose is taken on ::1";
    EXPECT_EQ(openDescriptors(), before);

    ::close(second);
    LoopbackListener listener(0, accepted.handler());
    EXPECT_EQ(listener.port(), 40000);
    EXPECT_TRUE(listener.listensOnIPv6());
    // Room for the clients' own ports.
    set("ipv4/ip_local_port_range", "41000 42000");
    const int v4 = connectTo(listener.port(), false);
    const int v6 = connectTo(listener.port(), true);
    EXPECT_TRUE(processUntil([&] { return accepted.sockets.size() == 2; }));
    for (const int fd : {v4, v6, first}) ::close(fd);
}

TEST_F(PrivateLoopback, WithoutIPv6OnTheLoopbackIPv4AloneServes) {
    set("ipv6/conf/lo/disable_ipv6", "1");
    // Covers a port the system chooses and one asked for by number. An address that doesn't exist
    // must not be taken for a port in use in either case.
    for (const int port : {0, 40123}) {
        SCOPED_TRACE(port);
        Accepted accepted;
        LoopbackListener listener(port, accepted.handler());
        EXPECT_FALSE(listener.listensOnIPv6());
        const int client = connectTo(listener.port(), false);
        ASSERT_GE(client, 0);
        EXPECT_TRUE(processUntil([&] { return accepted.sockets.size() == 1; }));
        ::close(client);
    }
}

TEST(LoopbackListener, ClientsConnectingTogetherAreHandedOverInOrder) {
    Accepted accepted;
    LoopbackListener listener(0, accepted.handler());
    std::vector<int> clients;
    // All five connect before the event loop runs, so the listener finds them waiting together.
    for (int i = 0; i < 5; ++i) clients.push_back(connectTo(listener.port(), false));
    // Each client says which one it is; the accepted sockets must read them in order.
    for (std::size_t i = 0; i < clients.size(); ++i) {
        // Client 0 sends 'a' and client 4 sends 'e', so reading the sockets in the order they were
        // handed over must spell "abcde".
        const char tag = static_cast<char>('a' + i);
        ASSERT_EQ(::send(clients[i], &tag, 1, 0), 1);
    }
    ASSERT_TRUE(processUntil([&] { return accepted.sockets.size() == clients.size(); }));
    std::string tags;
    for (const auto& socket : accepted.sockets) {
        const auto bytes = wait(socket->read());
        ASSERT_TRUE(bytes);
        tags.append(bytes->begin(), bytes->end());
    }
    EXPECT_EQ(tags, "abcde");
    for (int fd : clients) ::close(fd);
}

TEST(LoopbackSocket, PeerEndsAndResets) {
    Accepted accepted;
    LoopbackListener listener(0, accepted.handler());
    const int client = connectTo(listener.port(), false);
    ASSERT_TRUE(processUntil([&] { return accepted.sockets.size() == 1; }));
    auto socket = accepted.sockets.front();

    // A read waiting for data ends when the peer closes its side.
    auto pending = start(socket->read());
    testing::processFor(20);
    // Checked after giving the loop some time, so that the read is known to have been waiting and
    // not to have ended by itself.
    EXPECT_FALSE(pending->done);
    ::shutdown(client, SHUT_WR);
    ASSERT_TRUE(processUntil([&] { return pending->done; }));
    // No value means the end of the stream, as opposed to bytes that were read. The client closed
    // only its sending side, so the connection is not yet reset.
    EXPECT_EQ(pending->get(), std::nullopt);

    // After a reset, writing fails instead of raising SIGPIPE.
    linger reset{1, 0};
    ::setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(client);
    testing::processFor(20);
    bool ok = true;
    // A linger time of zero made the client's close send a reset. Up to three writes are tried,
    // and one failure among them is enough.
    for (int i = 0; i < 3 && ok; ++i) ok = wait(socket->write(Bytes(1000, 0x41)));
    EXPECT_FALSE(ok);
}

TEST(LoopbackSocket, LargeWritesWaitForRoomAndKeepTheirOrder) {
    Accepted accepted;
    LoopbackListener listener(0, accepted.handler());
    QTcpSocket client;
    client.connectToHost("127.0.0.1", static_cast<quint16>(listener.port()));
    ASSERT_TRUE(processUntil([&] { return accepted.sockets.size() == 1 && client.state() == QAbstractSocket::ConnectedState; }));

    // 8 MiB is meant to be more than the socket takes at once, so the write has to wait for the
    // client to read.
    Bytes data(8 * 1024 * 1024);
    // The second term keeps the pattern from repeating every 256 bytes: at 256 the first gives
    // 1792, which is 0 in a byte, and the second adds 1. Blocks that were swapped or lost then
    // show up in the comparison.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    auto written = start(accepted.sockets.front()->write(data));
    QByteArray received;
    // The client is read inside the condition because writer and reader share this thread's event
    // loop. Without draining it here, the write would stall once the buffers were full.
    ASSERT_TRUE(processUntil([&] {
        received += client.readAll();
        return received.size() == static_cast<qsizetype>(data.size());
    }, 20000));
    // The last bytes can arrive before the writing side has been resumed, so its end is waited for
    // separately.
    ASSERT_TRUE(processUntil([&] { return written->done; }));
    EXPECT_TRUE(written->get());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), reinterpret_cast<const std::uint8_t*>(received.constData())));
}

TEST(LoopbackListener, CancelStopsListeningAndIsIdempotent) {
    Accepted accepted;
    LoopbackListener listener(0, accepted.handler());
    // Read before cancelling, so that the check at the end doesn't depend on what port() gives
    // afterwards.
    const int port = listener.port();
    listener.cancel();
    listener.cancel();
    EXPECT_LT(connectTo(port, false), 0);
}

}  // namespace
}  // namespace vintrel
