#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include <nlohmann/json.hpp>

#include "ClientHarness.h"
#include "RemoteConsoleKit/Connection/ConnectionError.h"
#include "RemoteCrypto/SessionError.h"
#include "RemoteProtocol/Messages/Framing.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {
namespace {

using testing::OperationBehaviour;
using testing::processUntil;
using testing::ReplyFault;
using testing::start;
using testing::wait;

template <class E, class Task>
std::optional<E> connectFailure(Task task) {
    auto outcome = start(std::move(task));
    processUntil([&] { return outcome->done; });
    return failureOf<E>(*outcome);
}

TEST(RemoteClient, ConnectsToThePairedKeyAndTakesTheMacsNewName) {
    ClientHarness h;
    const auto client = h.connect(PublicIdentity{h.agent.identity().signingKey, "Old name"});
    EXPECT_TRUE(client->isOpen());
    EXPECT_EQ(client->mac(), h.agent.identity());
    const Envelope reply = wait(client->send(ClientHarness::request(Operation::deviceInfo)));
    EXPECT_EQ(reply.kind, Envelope::Kind::response);
    EXPECT_EQ(reply.operation, Operation::deviceInfo);
}

TEST(RemoteClient, AForeignKeyIsRefusedAndTheConnectionClosed) {
    ClientHarness h;
    const PublicIdentity someoneElse = DeviceIdentity("Studio").publicIdentity();
    const auto failure = connectFailure<SessionError>(
        RemoteClient::connect(h.open(), h.console, someoneElse, std::nullopt, 30, h.clock));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), SessionError::Code::untrustedPeer);
    EXPECT_TRUE(h.agentSawTheEnd());
    EXPECT_TRUE(h.agent.requests().empty());
}

TEST(RemoteClient, HandshakeAnswersOtherThanAReply) {
    const struct {
        std::string name;
        std::optional<std::string> refusal;
        std::optional<WireMessage> answer;
        ConnectionError expected;
    } cases[] = {
        {"refusal keeps the Mac's text", "This console was revoked.", std::nullopt,
         ConnectionError::refused("This console was revoked.")},
        {"a sealed message instead of the reply", std::nullopt, WireMessage::sealed(Bytes(40, 1)),
         ConnectionError::unexpectedMessage()},
        {"a hello back", std::nullopt, WireMessage::hello({1, Bytes(32, 2)}), ConnectionError::unexpectedMessage()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClientHarness h;
        h.agent.config().refusal = c.refusal;
        h.agent.config().handshakeAnswer = c.answer;
        const auto failure = connectFailure<ConnectionError>(
            RemoteClient::connect(h.open(), h.console, h.agent.identity(), std::nullopt, 30, h.clock));
        ASSERT_TRUE(failure);
        EXPECT_EQ(*failure, c.expected);
        EXPECT_TRUE(h.agentSawTheEnd());
    }
}

// Before the Mac has proved who it is, a frame may be no larger than its
// handshake reply needs; afterwards replies may be as large as any frame.
TEST(RemoteClient, FramesAreHandshakeSizedUntilTheMacIsKnown) {
    {
        ClientHarness h;
        h.agent.config().handshakeAnswer =
            WireMessage::reply({Bytes(32, 1), Bytes(Framing::maximumHandshakeFrameSize, 2)});
        const auto failure = connectFailure<Framing::Error>(
            RemoteClient::connect(h.open(), h.console, h.agent.identity(), std::nullopt, 30, h.clock));
        ASSERT_TRUE(failure);
        EXPECT_GT(failure->declaredLength(), Framing::maximumHandshakeFrameSize);
        EXPECT_TRUE(h.agentSawTheEnd());
    }
    {
        ClientHarness h;
        const std::string large(2 * Framing::maximumHandshakeFrameSize, 'x');
        h.agent.fixtures().set("device.info", nlohmann::json{{"text", large}});
        const auto client = h.connect();
        const Envelope reply = wait(client->send(ClientHarness::request(Operation::deviceInfo)));
        ASSERT_TRUE(reply.payload);
        EXPECT_GT(reply.payload->size(), large.size());
        EXPECT_TRUE(client->isOpen());
    }
}

TEST(RemoteClient, AMacThatNeverAnswersTheHelloTimesOut) {
    ClientHarness h;
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    std::shared_ptr<TcpTransport> transport = wait(TcpTransport::connect("127.0.0.1", silent.serverPort(), Clock::system(), 5));
    auto attempt = start(RemoteClient::connect(std::make_shared<FramedConnection>(transport), h.console,
                                               h.agent.identity(), std::nullopt, 30, h.clock));
    ASSERT_TRUE(processUntil([&] { return silent.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> accepted(silent.nextPendingConnection());
    testing::processFor(20);
    h.clock.advance(29.9);
    testing::processFor(20);
    EXPECT_FALSE(attempt->done);
    h.clock.advance(0.1);
    ASSERT_TRUE(processUntil([&] { return attempt->done; }));
    EXPECT_EQ(failureOf<ConnectionError>(*attempt), ConnectionError::timedOut());
    EXPECT_TRUE(processUntil([&] { return accepted->state() == QAbstractSocket::UnconnectedState; }))
        << "the transport is closed";
}

TEST(RemoteClient, PipelinedRequestsGetTheirOwnRepliesInAnyOrder) {
    ClientHarness h;
    h.agent.config().behaviours["cpu.snapshot"] = OperationBehaviour{.delay = 0.2};
    const auto client = h.connect();
    auto slow = start(client->send(ClientHarness::request(Operation::cpuSnapshot)));
    auto quick = start(client->send(ClientHarness::request(Operation::memoryStats)));
    ASSERT_TRUE(processUntil([&] { return quick->done; }));
    EXPECT_FALSE(slow->done) << "the later request was answered first";
    ASSERT_TRUE(processUntil([&] { return slow->done; }));
    EXPECT_EQ(slow->get().operation, Operation::cpuSnapshot);
    EXPECT_EQ(quick->get().operation, Operation::memoryStats);
    ASSERT_EQ(h.agent.requests().size(), 2u);
    EXPECT_EQ(h.agent.requests()[0].operation, "cpu.snapshot") << "frames left in the order they were sealed";
    EXPECT_TRUE(client->isOpen());
}

// Real TCP underneath; counts the sends the client makes.
class CountingTransport : public ConsoleTransport {
public:
    explicit CountingTransport(std::shared_ptr<ConsoleTransport> inner) : inner_(std::move(inner)) {}
    QCoro::Task<> send(Bytes bytes) override {
        ++sends;
        return inner_->send(std::move(bytes));
    }
    QCoro::Task<std::optional<Bytes>> receive() override { return inner_->receive(); }
    void close() override { inner_->close(); }
    int sends = 0;

private:
    std::shared_ptr<ConsoleTransport> inner_;
};

TEST(RemoteClient, RequestsSentWhileWritesAreHeldGoOutInOneWrite) {
    ClientHarness h;
    auto transport = std::make_shared<CountingTransport>(
        wait(TcpTransport::connect("127.0.0.1", h.agent.port(), Clock::system(), 5)));
    const auto client = wait(RemoteClient::connect(std::make_shared<FramedConnection>(transport), h.console,
                                                   h.agent.identity(), std::nullopt, 30, h.clock));
    const int handshake = transport->sends;
    client->holdWrites();
    auto cpu = start(client->send(ClientHarness::request(Operation::cpuSnapshot)));
    auto memory = start(client->send(ClientHarness::request(Operation::memoryStats)));
    auto network = start(client->send(ClientHarness::request(Operation::networkCounters)));
    processUntil([] { return false; }, 50);
    EXPECT_EQ(transport->sends, handshake) << "nothing goes out while held";
    client->releaseWrites();
    ASSERT_TRUE(processUntil([&] { return cpu->done && memory->done && network->done; }));
    EXPECT_EQ(transport->sends, handshake + 1);
    EXPECT_EQ(memory->get().operation, Operation::memoryStats);
    ASSERT_EQ(h.agent.requests().size(), 3u);
    EXPECT_EQ(h.agent.requests()[0].operation, "cpu.snapshot") << "frames left in the order they were sealed";
    EXPECT_EQ(h.agent.requests()[2].operation, "network.counters");
    EXPECT_TRUE(client->isOpen());
}

TEST(RemoteClient, ARequestWithoutReplyEndsTheClientAfterTheTimeOut) {
    ClientHarness h;
    h.agent.config().behaviours["cpu.snapshot"] = OperationBehaviour{.fault = ReplyFault::silent};
    h.agent.config().behaviours["gpu.snapshot"] = OperationBehaviour{.fault = ReplyFault::silent};
    const auto client = h.connect();
    auto first = start(client->send(ClientHarness::request(Operation::cpuSnapshot)));
    h.clock.advance(10);
    auto second = start(client->send(ClientHarness::request(Operation::gpu)));
    ASSERT_TRUE(processUntil([&] { return h.agent.requests().size() == 2; }));
    h.clock.advance(19.9);
    EXPECT_FALSE(first->done);
    h.clock.advance(0.1);
    ASSERT_TRUE(first->done && second->done) << "every waiter fails with the first time-out";
    EXPECT_EQ(failureOf<ConnectionError>(*first), ConnectionError::timedOut());
    EXPECT_EQ(failureOf<ConnectionError>(*second), ConnectionError::timedOut());
    EXPECT_FALSE(client->isOpen());
    auto later = start(client->send(ClientHarness::request(Operation::memoryStats)));
    ASSERT_TRUE(later->done);
    EXPECT_EQ(failureOf<ConnectionError>(*later), ConnectionError::timedOut());
    EXPECT_TRUE(h.agentSawTheEnd());
    EXPECT_EQ(h.clock.pendingCount(), 0u) << "no timer outlives the client's end";
}

TEST(RemoteClient, ErrorRepliesFailOnlyTheirRequest) {
    ClientHarness h;
    const RemoteError notPermitted(RemoteError::Code::notPermitted, "Only owners may do that.");
    h.agent.config().behaviours["ports.list"] = OperationBehaviour{.fault = ReplyFault::errorReply, .error = notPermitted};
    h.agent.config().behaviours["processes.list"] = OperationBehaviour{.fault = ReplyFault::errorWithoutPayload};
    h.agent.config().behaviours["memory.stats"] = OperationBehaviour{.fault = ReplyFault::foreignIdFirst};
    h.agent.config().actionsAllowed = false;
    const auto client = h.connect();

    const struct {
        Operation operation;
        RemoteError expected;
    } cases[] = {
        {Operation::ports, notPermitted},
        {Operation::processes,
         RemoteError(RemoteError::Code::invalidPayload, "The Mac answered with an error it did not describe.")},
        {Operation::quitProcess, RemoteError(RemoteError::Code::actionsDisabled, "Actions are turned off on this Mac.")},
    };
    for (const auto& c : cases) {
        auto outcome = start(client->send(ClientHarness::request(c.operation)));
        ASSERT_TRUE(processUntil([&] { return outcome->done; }));
        EXPECT_EQ(failureOf<RemoteError>(*outcome), c.expected) << c.operation.rawValue;
    }
    EXPECT_EQ(wait(client->send(ClientHarness::request(Operation::memoryStats))).operation, Operation::memoryStats)
        << "a reply to an id nobody asked is dropped and the real one still arrives";
    EXPECT_TRUE(client->isOpen());
}

// A check that a captured failure is an E that passes `check`.
template <class E>
std::function<bool(std::exception_ptr)> failsWith(std::function<bool(const E&)> check) {
    return [check](std::exception_ptr failure) {
        try {
            if (failure) std::rethrow_exception(failure);
        } catch (const E& error) {
            return check(error);
        } catch (...) {
        }
        return false;
    };
}

TEST(RemoteClient, WhatEndsTheClientAfterTheHandshake) {
    const auto unexpected = failsWith<ConnectionError>([](const auto& e) { return e == ConnectionError::unexpectedMessage(); });
    const struct {
        std::string name;
        OperationBehaviour behaviour;
        std::function<bool(std::exception_ptr)> expected;
    } cases[] = {
        {"a refusal carries the Mac's text",
         {.fault = ReplyFault::unsealedMessage, .unsealed = WireMessage::refused("revoked")},
         failsWith<ConnectionError>([](const auto& e) { return e == ConnectionError::refused("revoked"); })},
        {"a sealed reply that does not open", {.fault = ReplyFault::unopenableSeal},
         failsWith<SessionError>([](const auto& e) { return e.code() == SessionError::Code::decryptionFailed; })},
        {"a sealed reply that is not an envelope", {.fault = ReplyFault::sealedNonEnvelope},
         failsWith<DecodingError>([](const auto&) { return true; })},
        {"a hello", {.fault = ReplyFault::unsealedMessage, .unsealed = WireMessage::hello({1, Bytes(32, 3)})}, unexpected},
        {"an oversized frame header", {.fault = ReplyFault::oversizedFrameHeader},
         failsWith<Framing::Error>([](const auto& e) { return e.declaredLength() == 8388609; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClientHarness h;
        h.agent.config().behaviours["cpu.snapshot"] = c.behaviour;
        h.agent.config().behaviours["gpu.snapshot"] = OperationBehaviour{.fault = ReplyFault::silent};
        const auto client = h.connect();
        auto bystander = start(client->send(ClientHarness::request(Operation::gpu)));
        auto outcome = start(client->send(ClientHarness::request(Operation::cpuSnapshot)));
        ASSERT_TRUE(processUntil([&] { return outcome->done && bystander->done; }));
        EXPECT_TRUE(c.expected(outcome->error));
        EXPECT_TRUE(c.expected(bystander->error)) << "every waiter gets the same end";
        EXPECT_FALSE(client->isOpen());
        EXPECT_TRUE(h.agentSawTheEnd());
    }
}

TEST(RemoteClient, CloseFailsWaitersOnceAndIsFinal) {
    ClientHarness h;
    h.agent.config().behaviours["cpu.snapshot"] = OperationBehaviour{.fault = ReplyFault::silent};
    const auto client = h.connect();
    auto waiting = start(client->send(ClientHarness::request(Operation::cpuSnapshot)));
    ASSERT_TRUE(processUntil([&] { return !h.agent.requests().empty(); }));
    client->close();
    client->close();
    ASSERT_TRUE(waiting->done);
    EXPECT_EQ(failureOf<ConnectionError>(*waiting), ConnectionError::closed());
    auto later = start(client->send(ClientHarness::request(Operation::memoryStats)));
    EXPECT_EQ(failureOf<ConnectionError>(*later), ConnectionError::closed());
    EXPECT_TRUE(h.agentSawTheEnd());
}

TEST(RemoteClient, AConnectionDroppedByTheMacEndsEveryWaiter) {
    ClientHarness h;
    h.agent.config().dropAfterRequests = 1;
    h.agent.config().behaviours["cpu.snapshot"] = OperationBehaviour{.fault = ReplyFault::silent};
    const auto client = h.connect();
    auto waiting = start(client->send(ClientHarness::request(Operation::cpuSnapshot)));
    auto dropped = start(client->send(ClientHarness::request(Operation::memoryStats)));
    ASSERT_TRUE(processUntil([&] { return waiting->done && dropped->done; }));
    EXPECT_TRUE(waiting->error && dropped->error);
    EXPECT_FALSE(client->isOpen());
}

TEST(RemoteClient, ReleasingTheClientClosesItsConnection) {
    ClientHarness h;
    auto client = h.connect();
    ASSERT_EQ(h.agent.openConnections(), 1);
    client.reset();
    EXPECT_TRUE(h.agentSawTheEnd());
}

}  // namespace
}  // namespace vintrel
