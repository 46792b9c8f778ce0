#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "RemoteConsoleKit/Tunnel/TunnelPump.h"
#include "RemoteProtocol/Messages/Framing.h"
#include "agent/LoopbackSockets.h"

namespace vintrel {
namespace {

// Two ends of one TCP connection on loopback.
std::pair<int, int> tcpPair() {
    std::uint16_t port = 0;
    const int listener = testing::listenOnLoopback(port);
    const int one = testing::connectToLoopback(port);
    const int other = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    return {one, other};
}

crypto::SecretBytes key(std::uint8_t fill) { return crypto::SecretBytes(Bytes(32, fill)); }

// The two ends of one session, past the open exchange (one message each way).
SecureChannel consoleChannel() { return SecureChannel(key(1), key(2), 1, 1); }
SecureChannel macChannel() { return SecureChannel(key(2), key(1), 1, 1); }

enum class End { orderly, reset, open };

// Reads until the stream ends, `enough` holds, or nothing comes for a while,
// and says how the stream stands.
End readAll(int fd, Bytes& into, const std::function<bool(const Bytes&)>& enough = {}) {
    for (;;) {
        if (enough && enough(into)) return End::open;
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 10000) <= 0) return End::open;
        std::uint8_t buffer[65536];
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
        if (count == 0) return End::orderly;
        if (count < 0) return End::reset;
        into.insert(into.end(), buffer, buffer + count);
    }
}

void sendAll(int fd, const Bytes& bytes) {
    for (std::size_t offset = 0; offset < bytes.size();) {
        const ssize_t count = ::send(fd, bytes.data() + offset, bytes.size() - offset, MSG_NOSIGNAL);
        ASSERT_GT(count, 0);
        offset += static_cast<std::size_t>(count);
    }
}

Bytes pattern(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return bytes;
}

// The frame bodies of a received byte stream.
std::vector<Bytes> framesOf(const Bytes& stream) {
    Framing::Reader reader;
    return reader.append(stream);
}

struct Pumped {
    TunnelPumpPool pool{1};
    std::pair<int, int> plain = tcpPair();  // first: the pump's; second: the test's
    std::pair<int, int> wire = tcpPair();
    std::shared_ptr<TunnelPump> pump;

    void start(TunnelPump::Role role, SecureChannel channel, Bytes unread = {}) {
        pump = pool.start(ReleasedSocket{plain.first, {}}, TunnelWire{ReleasedSocket{wire.first, std::move(unread)}, std::move(channel)},
                          role);
    }
    ~Pumped() {
        pool.stop();
        ::close(plain.second);
        ::close(wire.second);
    }
};

// What the local side sends goes out in chunks of at most 32768 bytes, each
// sealed in a frame of its own under the next counter, and its end of the
// stream as one sealed empty chunk.
TEST(TunnelPump, SealsThePlainStreamInChunksOfTheFixedSize) {
    Pumped p;
    const Bytes sent = pattern(70000);
    sendAll(p.plain.second, sent);
    ::shutdown(p.plain.second, SHUT_WR);
    p.start(TunnelPump::Role::console, consoleChannel());

    Bytes wire;
    EXPECT_EQ(readAll(p.wire.second, wire, [](const Bytes& got) { return framesOf(got).size() == 4; }), End::open);
    const std::vector<Bytes> frames = framesOf(wire);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].size(), 32768u + 16);
    EXPECT_EQ(frames[1].size(), 32768u + 16);
    EXPECT_EQ(frames[2].size(), 4464u + 16);
    EXPECT_EQ(frames[3].size(), 16u) << "the end of the stream";
    SecureChannel mac = macChannel();
    Bytes opened;
    for (std::size_t i = 0; i < 3; ++i) {
        const Bytes plain = mac.open(frames[i]);
        opened.insert(opened.end(), plain.begin(), plain.end());
    }
    EXPECT_EQ(opened, sent);
    EXPECT_TRUE(mac.open(frames[3]).empty());
    EXPECT_EQ(p.pump->bytesFromPlain(), 70000);
}

// A long stream, written while the pump reads it so that its reads grow,
// still goes out as chunks of at most 32768 bytes under consecutive counters,
// and a long sealed stream from the wire reaches the local side whole.
TEST(TunnelPump, ALongStreamKeepsItsChunksAsTheReadsGrow) {
    const Bytes sent = pattern(6 * 1024 * 1024 + 777);
    {
        SCOPED_TRACE("local side to the wire");
        Pumped p;
        p.start(TunnelPump::Role::console, consoleChannel());
        std::thread writer([&] {
            sendAll(p.plain.second, sent);
            ::shutdown(p.plain.second, SHUT_WR);
        });
        Bytes wire;
        // Whether the sealed end has come, looked for only past what was checked.
        std::size_t complete = 0;
        const End end = readAll(p.wire.second, wire, [&](const Bytes& got) {
            for (;;) {
                if (got.size() - complete < 4) return false;
                const std::size_t length = (std::size_t{got[complete]} << 24) | (std::size_t{got[complete + 1]} << 16) |
                                           (std::size_t{got[complete + 2]} << 8) | got[complete + 3];
                if (got.size() - complete < 4 + length) return false;
                complete += 4 + length;
                if (length == 16) return true;
            }
        });
        writer.join();
        EXPECT_EQ(end, End::open);
        const std::vector<Bytes> frames = framesOf(wire);
        ASSERT_FALSE(frames.empty());
        SecureChannel mac = macChannel();
        Bytes opened;
        std::size_t full = 0;
        for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
            ASSERT_GT(frames[i].size(), 16u) << "frame " << i;
            ASSERT_LE(frames[i].size(), 32768u + 16) << "frame " << i;
            if (frames[i].size() == 32768u + 16) ++full;
            const Bytes plain = mac.open(frames[i]);
            opened.insert(opened.end(), plain.begin(), plain.end());
        }
        EXPECT_EQ(frames.back().size(), 16u) << "the end of the stream";
        EXPECT_TRUE(mac.open(frames.back()).empty());
        EXPECT_TRUE(opened == sent) << opened.size() << " bytes opened of " << sent.size();
        EXPECT_GT(full, frames.size() / 2) << "most chunks are full";
    }
    {
        SCOPED_TRACE("wire to the local side");
        Pumped p;
        p.start(TunnelPump::Role::console, consoleChannel());
        std::thread writer([&] {
            SecureChannel mac = macChannel();
            Bytes stream;
            for (std::size_t at = 0; at < sent.size(); at += 32768) {
                const std::size_t n = std::min<std::size_t>(32768, sent.size() - at);
                const Bytes frame = Framing::frame(mac.seal(std::span(sent.data() + at, n)));
                stream.insert(stream.end(), frame.begin(), frame.end());
            }
            const Bytes end = Framing::frame(mac.seal({}));
            stream.insert(stream.end(), end.begin(), end.end());
            sendAll(p.wire.second, stream);
        });
        Bytes received;
        const End end = readAll(p.plain.second, received);
        writer.join();
        EXPECT_EQ(end, End::orderly);
        EXPECT_TRUE(received == sent) << received.size() << " bytes arrived of " << sent.size();
    }
}

struct WireEnding {
    const char* name;
    TunnelPump::Role role;
    bool sealedEnd;      // the Mac sends its sealed end after the data
    bool damagedChunk;   // the last data chunk does not open
    End plainSees;
};

// Chunks from the wire reach the local side in order, including those read
// before the pump took the connection over; only the sealed end ends the
// local side's stream in order.
TEST(TunnelPump, OpensTheWireAndEndsThePlainSideAsTheWireEnds) {
    const WireEnding cases[] = {
        {"the Mac's sealed end", TunnelPump::Role::console, true, false, End::orderly},
        {"the Mac's connection closes without it", TunnelPump::Role::console, false, false, End::reset},
        {"a chunk that does not open", TunnelPump::Role::console, true, true, End::reset},
        {"the console's connection closes without it", TunnelPump::Role::mac, false, false, End::reset},
    };
    for (const WireEnding& c : cases) {
        SCOPED_TRACE(c.name);
        Pumped p;
        const bool console = c.role == TunnelPump::Role::console;
        SecureChannel sender = console ? macChannel() : consoleChannel();
        const Bytes first = pattern(1000);
        const Bytes second = pattern(50000);
        const Bytes unread = Framing::frame(sender.seal(first));
        Bytes sealed = sender.seal(second);
        if (c.damagedChunk) sealed.back() ^= 1;
        Bytes stream = Framing::frame(sealed);
        if (c.sealedEnd) {
            const Bytes end = Framing::frame(sender.seal({}));
            stream.insert(stream.end(), end.begin(), end.end());
        }
        sendAll(p.wire.second, stream);
        if (!c.sealedEnd) ::shutdown(p.wire.second, SHUT_WR);
        p.start(c.role, console ? consoleChannel() : macChannel(), unread);

        Bytes received;
        EXPECT_EQ(readAll(p.plain.second, received), c.plainSees);
        Bytes expected = first;
        if (!c.damagedChunk) expected.insert(expected.end(), second.begin(), second.end());
        EXPECT_EQ(received, expected);
    }
}

// Frames read before the pump took the connection over reach the local side
// though nothing more comes on the wire: a server that greets first sends
// one chunk and then waits for an answer. A frame begun there is completed
// by what the wire brings later.
TEST(TunnelPump, FramesReadBeforeItTookOverArriveThoughTheWireStaysQuiet) {
    for (const TunnelPump::Role role : {TunnelPump::Role::console, TunnelPump::Role::mac}) {
        SCOPED_TRACE(role == TunnelPump::Role::console ? "console" : "mac");
        Pumped p;
        const bool console = role == TunnelPump::Role::console;
        SecureChannel sender = console ? macChannel() : consoleChannel();
        const Bytes greeting = pattern(41);
        const Bytes answer = pattern(300);
        Bytes unread = Framing::frame(sender.seal(greeting));
        const Bytes next = Framing::frame(sender.seal(answer));
        unread.insert(unread.end(), next.begin(), next.begin() + 7);
        p.start(role, console ? consoleChannel() : macChannel(), unread);

        Bytes received;
        readAll(p.plain.second, received, [&](const Bytes& got) { return got.size() >= greeting.size(); });
        EXPECT_EQ(received, greeting);
        sendAll(p.wire.second, Bytes(next.begin() + 7, next.end()));
        readAll(p.plain.second, received, [&](const Bytes& got) { return got.size() >= greeting.size() + answer.size(); });
        Bytes expected = greeting;
        expected.insert(expected.end(), answer.begin(), answer.end());
        EXPECT_EQ(received, expected);
    }
}

// On the Mac's side the console's sealed end only ends the service's input:
// the service's answer still goes back, and ends with a sealed end.
TEST(TunnelPump, TheMacsSideAnswersAfterTheConsolesEnd) {
    Pumped p;
    SecureChannel console = consoleChannel();
    Bytes stream = Framing::frame(console.seal(pattern(10)));
    const Bytes end = Framing::frame(console.seal({}));
    stream.insert(stream.end(), end.begin(), end.end());
    sendAll(p.wire.second, stream);
    p.start(TunnelPump::Role::mac, macChannel());

    Bytes asked;
    EXPECT_EQ(readAll(p.plain.second, asked), End::orderly);
    EXPECT_EQ(asked, pattern(10));
    sendAll(p.plain.second, pattern(40000));
    ::shutdown(p.plain.second, SHUT_WR);
    Bytes wire;
    EXPECT_EQ(readAll(p.wire.second, wire,
                      [](const Bytes& got) {
                          const std::vector<Bytes> frames = framesOf(got);
                          return !frames.empty() && frames.back().size() == 16;
                      }),
              End::open);
    const std::vector<Bytes> frames = framesOf(wire);
    ASSERT_FALSE(frames.empty());
    Bytes answer;
    for (const Bytes& frame : frames) {
        const Bytes plain = console.open(frame);
        answer.insert(answer.end(), plain.begin(), plain.end());
    }
    EXPECT_EQ(answer, pattern(40000));
    EXPECT_EQ(frames.back().size(), 16u);
    EXPECT_TRUE(p.pump->sealedEnd());
    EXPECT_FALSE(p.pump->ended()) << "the console's connection is still open";
}

}  // namespace
}  // namespace vintrel
