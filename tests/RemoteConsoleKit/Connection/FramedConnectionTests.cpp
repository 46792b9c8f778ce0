#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "RemoteConsoleKit/Connection/ConnectionError.h"
#include "RemoteConsoleKit/Connection/FramedConnection.h"
#include "RemoteProtocol/Messages/Framing.h"
#include "agent/EventLoopWait.h"
#include "agent/Patterned.h"

namespace vintrel {
namespace {

using testing::wait;

struct EndOfStream {};
using Delivery = std::variant<Bytes, EndOfStream>;

// Hands out scripted chunks in order and records what was sent. In place, it
// writes each chunk into the caller's room instead, as far as it fits.
class ScriptedTransport final : public ConsoleTransport {
public:
    explicit ScriptedTransport(bool inPlace = false) : inPlace_(inPlace) {}

    std::deque<Delivery> script;
    std::vector<Bytes> sent;
    int receives = 0;
    bool closed = false;

    bool receivesInPlace() const override { return inPlace_; }
    QCoro::Task<std::optional<std::size_t>> receiveInto(std::span<std::uint8_t> space) override {
        if (!inPlace_) throw std::logic_error("read in place from a copying transport");
        ++receives;
        if (script.empty()) throw std::runtime_error("the script is used up");
        if (std::holds_alternative<EndOfStream>(script.front())) {
            script.pop_front();
            co_return std::nullopt;
        }
        Bytes& chunk = std::get<Bytes>(script.front());
        const std::size_t count = std::min(chunk.size(), space.size());
        std::copy_n(chunk.begin(), count, space.begin());
        chunk.erase(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(count));
        if (chunk.empty()) script.pop_front();
        co_return count;
    }

    QCoro::Task<> send(Bytes bytes) override {
        sent.push_back(std::move(bytes));
        co_return;
    }
    QCoro::Task<std::optional<Bytes>> receive() override {
        ++receives;
        if (script.empty()) throw std::runtime_error("the script is used up");
        Delivery next = std::move(script.front());
        script.pop_front();
        if (std::holds_alternative<EndOfStream>(next)) co_return std::nullopt;
        co_return std::get<Bytes>(std::move(next));
    }
    void close() override { closed = true; }

private:
    bool inPlace_;
};

// Both ways of reading: the transport's own chunks copied in, or bytes read
// straight into the connection's buffer.
constexpr bool readModes[] = {false, true};

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes concat(std::vector<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::vector<Bytes> split(const Bytes& bytes, std::vector<std::size_t> cuts) {
    std::vector<Bytes> pieces;
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        pieces.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        from = cut;
    }
    pieces.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end());
    return pieces;
}

struct ChunkingCase {
    std::string name;
    std::vector<Delivery> chunks;
    // After each frame is taken: how many receive calls were made in total.
    std::vector<int> receivesAfterEachFrame;
};

TEST(FramedConnection, FramesComeOutWholeAndOnceWhateverTheChunking) {
    const Bytes first = bytesOf("alpha");
    const Bytes second = bytesOf("bravo!");
    const Bytes third = bytesOf("charlie");
    const Bytes stream = concat({Framing::frame(first), Framing::frame(second), Framing::frame(third)});
    const std::size_t twoAndAHalf = 9 + 10 + 4;

    std::vector<Delivery> bytewise;
    for (const std::uint8_t byte : Framing::frame(first)) bytewise.push_back(Bytes{byte});
    const auto halves = split(stream, {twoAndAHalf});

    const std::vector<ChunkingCase> cases{
        {"two frames and half a third, then the rest", {halves[0], halves[1]}, {1, 1, 2}},
        {"one byte per chunk", bytewise, {9}},
        {"an empty chunk is no frame and no failure", {Bytes{}, Framing::frame(first)}, {2}},
        {"all three at once", {stream}, {1, 1, 1}},
    };
    for (const bool inPlace : readModes) {
        for (const auto& testCase : cases) {
            SCOPED_TRACE(testCase.name + (inPlace ? ", read in place" : ", copied"));
            auto transport = std::make_shared<ScriptedTransport>(inPlace);
            transport->script.assign(testCase.chunks.begin(), testCase.chunks.end());
            FramedConnection connection(transport);
            const std::vector<Bytes> expected{first, second, third};
            for (std::size_t i = 0; i < testCase.receivesAfterEachFrame.size(); ++i) {
                if (i % 2 == 0) {
                    EXPECT_EQ(wait(connection.nextFrame()), expected[i]);
                } else {
                    const auto body = wait(connection.nextFrameInPlace());
                    EXPECT_EQ(Bytes(body.begin(), body.end()), expected[i]);
                }
                EXPECT_EQ(transport->receives, testCase.receivesAfterEachFrame[i]);
            }
        }
    }
}

// A frame larger than any room offered at first still comes out whole once
// its last byte is in, and the reads go on from there.
TEST(FramedConnection, AFrameLargerThanTheFirstRoomIsReadWhole) {
    const Bytes large = testing::patterned(300000);
    const Bytes small = bytesOf("after");
    for (const bool inPlace : readModes) {
        SCOPED_TRACE(inPlace ? "read in place" : "copied");
        auto transport = std::make_shared<ScriptedTransport>(inPlace);
        transport->script = {concat({Framing::frame(large), Framing::frame(small)})};
        FramedConnection connection(transport);
        EXPECT_EQ(wait(connection.nextFrame()), large);
        EXPECT_EQ(wait(connection.nextFrame()), small);
    }
}

TEST(FramedConnection, TheEndOfTheStreamInsideAFrameIsClosedAndThePartIsLost) {
    for (const bool inPlace : readModes) {
        SCOPED_TRACE(inPlace ? "read in place" : "copied");
        auto transport = std::make_shared<ScriptedTransport>(inPlace);
        const Bytes framed = Framing::frame(bytesOf("partial body"));
        transport->script = {Bytes(framed.begin(), framed.begin() + 7), EndOfStream{}};
        FramedConnection connection(transport);
        try {
            wait(connection.nextFrame());
            ADD_FAILURE() << "a frame came out of half a frame";
        } catch (const ConnectionError& error) {
            EXPECT_EQ(error, ConnectionError::closed());
        }
        EXPECT_FALSE(transport->closed) << "the caller decides whether to close";
    }
}

TEST(FramedConnection, ARefusalFailsNextWithTheMacsTextAsItIs) {
    const std::string reason = "This Mac was revoked — ask its owner.";
    auto transport = std::make_shared<ScriptedTransport>();
    transport->script = {Framing::frame(WireMessage::refused(reason).encoded())};
    FramedConnection connection(transport);
    try {
        wait(connection.next());
        FAIL() << "a refusal was returned as a message";
    } catch (const ConnectionError& error) {
        EXPECT_EQ(error, ConnectionError::refused(reason));
        EXPECT_EQ(std::string(error.what()), reason);
    }
}

TEST(FramedConnection, AnOversizedHeaderFailsTheReadWithFrameTooLarge) {
    for (const bool inPlace : readModes) {
        SCOPED_TRACE(inPlace ? "read in place" : "copied");
        auto transport = std::make_shared<ScriptedTransport>(inPlace);
        transport->script = {concat({Framing::frame(bytesOf("fine")), Bytes{0x00, 0x80, 0x00, 0x01}})};
        FramedConnection connection(transport);
        EXPECT_THROW(wait(connection.nextFrame()), Framing::Error);
    }
}

TEST(FramedConnection, SendWritesOneHeaderAndTheMessagesJsonInOneCall) {
    auto transport = std::make_shared<ScriptedTransport>();
    FramedConnection connection(transport);
    const WireMessage message = WireMessage::sealed(Bytes{1, 2, 3});
    wait(connection.send(message));
    wait(connection.sendFrame(Bytes{9, 9}));
    ASSERT_EQ(transport->sent.size(), 2u);
    EXPECT_EQ(transport->sent[0], Framing::frame(bytesOf(R"({"sealed":{"_0":"AQID"}})")));
    EXPECT_EQ(transport->sent[1], (Bytes{0, 0, 0, 2, 9, 9}));
    connection.close();
    EXPECT_TRUE(transport->closed);
}

}  // namespace
}  // namespace vintrel
