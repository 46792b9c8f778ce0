/*
 * Plays the remote side of the console protocol over loopback TCP: it shakes hands, answers sealed
 * requests from fixtures, live readings or configured faults, and can turn a connection into a
 * tunnel. Accepting a socket starts serve, which reads frames one after another and starts respond
 * for each ordinary request without waiting for it, while a tunnel request takes over the
 * connection for good. Replies pass through an outbox that a single writeLoop empties. Protocol
 * state is handled on the main thread; worker threads carry tunnel bytes and background readings,
 * and their results are taken up again on the main thread.
 */
#include "agent/TestAgent.h"

#include <QSocketNotifier>
#include <QTcpSocket>

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <span>
#include <stop_token>
#include <utility>

#include <nlohmann/json.hpp>

#include "RemoteConsoleKit/Connection/ConnectionError.h"
#include "RemoteConsoleKit/Connection/Deadline.h"
#include "RemoteConsoleKit/Connection/FramedConnection.h"
#include "RemoteConsoleKit/Connection/TcpTransport.h"
#include "RemoteConsoleKit/Tunnel/TunnelPump.h"
#include "RemoteCrypto/SealedEnvelope.h"
#include "RemoteCrypto/SecureSession.h"
#include "RemoteCrypto/SessionError.h"
#include "RemoteProtocol/Messages/Capabilities.h"
#include "RemoteProtocol/Messages/EnvelopeBody.h"
#include "RemoteProtocol/Messages/Framing.h"
#include "RemoteProtocol/Messages/TunnelMessages.h"
#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelCore/Utilities/Uuid.h"
#include "VintrelLive/CancelToken.h"
#include "VintrelLive/OneShotGate.h"
#include "VintrelLive/Sleep.h"

namespace vintrel::testing {

struct AgentConnection;

// The agent's state, held by shared_ptr because serve, respond and openTunnel may still be
// suspended when the TestAgent is destroyed; their own copies of the pointer keep it valid until
// they finish.
struct TestAgent::Core {
    Core(DeviceIdentity identity, Clock& clock) : identity(std::move(identity)), clock(clock) {}

    DeviceIdentity identity;
    Clock& clock;
    AgentConfig config;
    AgentFixtures fixtures;
    std::vector<LoggedRequest> requests;
    std::vector<TunnelEnd> tunnelEnds;
    int connectionCount = 0;
    // Weak, so this list keeps no connection alive: the coroutines serving it do, and later the
    // pumping map. Expired entries are removed when the next connection is accepted.
    std::vector<std::weak_ptr<AgentConnection>> connections;
    // The tunnels' bytes go through worker threads, as the console's do.
    std::unique_ptr<TunnelPumpPool> pumps;
    // Declared after pumps so that it is destroyed first: it watches a descriptor that belongs to
    // the pool.
    std::unique_ptr<QSocketNotifier> pumpEvents;
    // Owns each tunnel's connection once serve has returned. The raw key stays valid because the
    // mapped connection holds the pump it points to.
    std::map<TunnelPump*, std::shared_ptr<AgentConnection>> pumping;

    TunnelPumpPool& pumpPool();
    void takePumpEvents();
};

// One accepted connection, shared by its coroutines so that it stays valid
// whatever happens to the agent meanwhile.
struct AgentConnection {
    int number = 0;
    std::shared_ptr<TcpTransport> transport;
    std::shared_ptr<FramedConnection> framed;
    // Empty until the handshake has accepted the console; sealing and opening need it filled.
    // openTunnel moves its content to the pump, so nothing may be sealed here afterwards.
    std::optional<SecureChannel> channel;
    std::deque<Bytes> outbox;  // whole frames, in the order they were sealed
    // True while a writeLoop runs for this connection, which keeps a second loop from sending at
    // the same time and mixing the order of frames.
    bool writing = false;
    // Set while a coroutine waits in drain. There is room for one waiter: a second one would
    // replace the first one's gate, which would then not be opened.
    std::optional<OneShotGate<bool>> drained;
    int requests = 0;
    bool closed = false;
    // Live readings still waiting or running for this connection end with it.
    std::stop_source liveWork;
    // Carries the connection once it has become a tunnel; it is closed when
    // the pump says it ended.
    std::shared_ptr<TunnelPump> pump;

    // Ends the connection through the framed layer. With a pump present it only asks for the cut,
    // and closed stays false until takePumpEvents handles the pump's end. Otherwise closed is set
    // before anything else, so a coroutine resumed by the steps below already sees it and a
    // repeated call returns at once.
    void close() {
        if (pump) return pump->cut();
        if (closed) return;
        closed = true;
        liveWork.request_stop();
        framed->close();
    }
    // Like close, but aborts the transport beneath the framing; used to drop a console abruptly.
    void reset() {
        if (pump) return pump->cut();
        if (closed) return;
        closed = true;
        liveWork.request_stop();
        transport->abort();
    }
};

// Creates the pool at the first tunnel, so an agent without tunnels starts none. The notifier
// brings the pool's events to the main thread, where takePumpEvents may touch connections without
// locks.
TunnelPumpPool& TestAgent::Core::pumpPool() {
    if (!pumps) {
        pumps = std::make_unique<TunnelPumpPool>();
        pumpEvents = std::make_unique<QSocketNotifier>(pumps->eventDescriptor(), QSocketNotifier::Read);
        QObject::connect(pumpEvents.get(), &QSocketNotifier::activated, pumpEvents.get(), [this] { takePumpEvents(); });
    }
    return *pumps;
}

// Records how each finished tunnel ended and lets go of its connection. Events other than the end,
// and pumps that are not in the map, are skipped, so one tunnel adds at most one entry here.
void TestAgent::Core::takePumpEvents() {
    for (const auto& [pump, event] : pumps->takeEvents()) {
        if (event != TunnelPump::Event::ended) continue;
        const auto found = pumping.find(pump.get());
        if (found == pumping.end()) continue;
        // Set directly, since close() would only cut the pump again.
        found->second->closed = true;
        tunnelEnds.push_back(pump->sealedEnd() ? TunnelEnd::finished : TunnelEnd::cut);
        pumping.erase(found);
    }
}

namespace {

using Core = TestAgent::Core;
using ConnectionPtr = std::shared_ptr<AgentConnection>;

constexpr double tunnelTargetTimeout = 5;

Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Copies the request's id and operation into the reply; the id is what ties it to its request when
// replies leave in another order.
Envelope replyTo(const Envelope& request, Envelope::Kind kind, std::optional<Bytes> payload) {
    return Envelope{RemoteProtocolVersion::current, request.id, kind, request.operation, std::move(payload)};
}

// Sends the outbox one frame at a time until it is empty or the connection closes. Each frame is
// taken out before the wait, so frames queued meanwhile simply join the end and are picked up by
// the same loop. A failed send closes the connection, which also ends the loop.
QCoro::Task<> writeLoop(ConnectionPtr connection) {
    while (!connection->outbox.empty() && !connection->closed) {
        Bytes frame = std::move(connection->outbox.front());
        connection->outbox.pop_front();
        std::exception_ptr failure;
        try {
            co_await connection->transport->send(std::move(frame));
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) connection->close();
    }
    // Frames left after a close are discarded. The flag must be cleared before the gate opens,
    // because the resumed coroutine may queue a frame and needs a new loop to be started for it.
    connection->outbox.clear();
    connection->writing = false;
    // The gate is taken out of the connection before it opens, so a waiter that drains again at
    // once can store a new one.
    if (auto gate = std::exchange(connection->drained, std::nullopt)) gate->open(true);
}

void enqueueFrame(const ConnectionPtr& connection, Bytes frame) {
    if (connection->closed) return;
    connection->outbox.push_back(std::move(frame));
    if (!connection->writing) {
        // Set before the call, because a QCoro task runs immediately up to its first suspension:
        // if the loop finished within the call, setting the flag afterwards would leave it true
        // and later frames would stay queued.
        connection->writing = true;
        writeLoop(connection);
    }
}

void enqueueMessage(const ConnectionPtr& connection, const WireMessage& message) {
    enqueueFrame(connection, Framing::frame(message.encoded()));
}

// Sealing and queueing happen in one step, so frames leave in counter order.
void enqueueSealed(const ConnectionPtr& connection, const Envelope& envelope) {
    if (connection->closed) return;
    enqueueMessage(connection, SealedEnvelope::seal(*connection->channel, envelope));
}

// Waits until the writer has stopped. That happens when everything was sent but also when the
// connection closed, so a caller that goes on using the connection must check closed. The stored
// gate and the awaited one are copies that stand for the same gate.
QCoro::Task<> drain(ConnectionPtr connection) {
    if (!connection->writing) co_return;
    OneShotGate<bool> gate;
    connection->drained = gate;
    co_await gate;
}

// The reply to a request that is not a tunnel: capability checks, then the
// fixtures and the guarded actions.
Envelope answer(Core& core, const Envelope& request) {
    const AgentConfig& config = core.config;
    static const std::vector<Operation> known = AgentFixtures::knownOperations();
    const std::vector<Operation>& operations = config.operations ? *config.operations : known;
    // Checked before the action switch: an action missing from the list is reported as unknown
    // even while actions are turned off.
    if (std::find(operations.begin(), operations.end(), request.operation) == operations.end()) {
        return request.failure(RemoteError(RemoteError::Code::unknownOperation,
                                           "This Mac does not know \"" + request.operation.rawValue + "\"."));
    }
    if (request.operation.isAction() && !config.actionsAllowed) {
        return request.failure(RemoteError(RemoteError::Code::actionsDisabled, "Actions are turned off on this Mac."));
    }
    if (request.operation == Operation::capabilities) {
        Capabilities capabilities;
        capabilities.protocolVersion = RemoteProtocolVersion::features;
        capabilities.agentVersion = config.agentVersion;
        // The fixture's device comes first and stays in place if the live reading below is
        // refused.
        capabilities.device = coding::decode<DeviceInfo>(core.fixtures.fixture(Operation::deviceInfo.rawValue));
        if (config.live && config.live->serves(Operation::deviceInfo)) {
            // Reading the device takes a few small files: quick enough for the main thread.
            const auto live = config.live->read(Operation::deviceInfo, std::nullopt);
            if (const auto* device = std::get_if<nlohmann::json>(&live)) capabilities.device = coding::decode<DeviceInfo>(*device);
        }
        // The list that was checked above is also the one announced, so a console is told of just
        // those operations that pass the check.
        capabilities.operations = operations;
        capabilities.actionsAllowed = config.actionsAllowed;
        capabilities.tunnels = config.tunnels;
        return request.response(capabilities);
    }
    auto body = core.fixtures.answer(request.operation, request.payload);
    if (const auto* refusal = std::get_if<RemoteError>(&body)) return request.failure(*refusal);
    return replyTo(request, Envelope::Kind::response, textBytes(coding::serialize(std::get<nlohmann::json>(body))));
}

// Answers one request. Several of these can be in progress on one connection, so a delayed reply
// may be overtaken by a later request's. Whatever happens during a wait is caught by testing
// closed after it.
QCoro::Task<> respond(std::shared_ptr<Core> core, ConnectionPtr connection, Envelope request) {
    const auto found = core->config.behaviours.find(request.operation.rawValue);
    // A copy, so changing the configured behaviours during the delay does not affect a request
    // already taken.
    const OperationBehaviour behaviour = found == core->config.behaviours.end() ? OperationBehaviour{} : found->second;
    if (behaviour.delay > 0) co_await cancellableSleep(core->clock, CancelToken{}, behaviour.delay);
    if (connection->closed) co_return;

    if (!behaviour.fault) {
        // Asked even in live mode, since this is where refusals are decided; a successful fixture
        // reply is then replaced by the reading.
        Envelope reply = answer(*core, request);
        // This copy keeps the readings alive across the wait, even if the config is given others
        // meanwhile.
        const auto live = core->config.live;
        // Refusals (unknown operation, actions turned off) stand; a read the
        // fixtures would answer is read from this machine instead.
        if (live && reply.kind == Envelope::Kind::response && live->serves(request.operation)) {
            auto body = co_await LiveReadings::readInBackground(live, request.operation, request.payload,
                                                                connection->liveWork.get_token());
            if (connection->closed) co_return;
            if (const auto* refusal = std::get_if<RemoteError>(&body)) {
                reply = request.failure(*refusal);
            } else {
                reply = replyTo(request, Envelope::Kind::response, textBytes(coding::serialize(std::get<nlohmann::json>(body))));
            }
        }
        enqueueSealed(connection, reply);
        co_return;
    }
    switch (*behaviour.fault) {
        // Sends nothing and leaves the connection open, so the console has to rely on its own
        // timeout.
        case ReplyFault::silent:
            break;
        case ReplyFault::errorReply:
            enqueueSealed(connection, request.failure(behaviour.error));
            break;
        case ReplyFault::errorWithoutPayload:
            enqueueSealed(connection, replyTo(request, Envelope::Kind::error, std::nullopt));
            break;
        case ReplyFault::missingPayload:
            enqueueSealed(connection, replyTo(request, Envelope::Kind::response, std::nullopt));
            break;
        case ReplyFault::malformedPayload:
            // Valid JSON inside a proper envelope, so opening the reply succeeds and the failure
            // appears only when its body is decoded.
            enqueueSealed(connection, replyTo(request, Envelope::Kind::response, textBytes(R"({"unexpected":["shape"]})")));
            break;
        case ReplyFault::oversizedFrameHeader:
            // Queued without Framing::frame: these four bytes are themselves the header, and no
            // body follows them.
            enqueueFrame(connection, Bytes{0x00, 0x80, 0x00, 0x01});
            break;
        case ReplyFault::unsealedMessage:
            enqueueMessage(connection, behaviour.unsealed);
            break;
        case ReplyFault::unopenableSeal: {
            // Sealed under the right counter, then one byte of its tag flipped.
            WireMessage sealed = SealedEnvelope::seal(*connection->channel, answer(*core, request));
            std::get<WireMessage::Sealed>(sealed.payload).bytes.back() ^= 0x01;
            enqueueMessage(connection, sealed);
            break;
        }
        case ReplyFault::sealedNonEnvelope:
            // Sealed directly by the channel, so the seal opens normally and the text inside is
            // what fails to parse as an envelope.
            enqueueMessage(connection, WireMessage::sealed(connection->channel->seal(textBytes(R"(["not","an","envelope"])"))));
            break;
        case ReplyFault::foreignIdFirst: {
            // The stray reply has the right content under a random id and leaves first; the proper
            // one follows. A console that matches by id has to pass over the first.
            Envelope stray = answer(*core, request);
            stray.id = Uuid::random().text();
            enqueueSealed(connection, stray);
            enqueueSealed(connection, answer(*core, request));
            break;
        }
    }
}

// Turns the connection into a tunnel. serve waits for this and reads no frames meanwhile, so the
// socket can be handed over without two readers. Every refusal before the success reply is an
// ordinary sealed error, after which serve returns and handles no further request on this
// connection.
QCoro::Task<> openTunnel(std::shared_ptr<Core> core, ConnectionPtr connection, Envelope request) {
    const auto& tunnels = core->config.tunnels;
    std::int64_t port = 0;
    try {
        port = request.body<TunnelOpenRequest>().port;
    } catch (const RemoteError& error) {
        enqueueSealed(connection, request.failure(error));
        co_return;
    }
    if (!tunnels || !tunnels->allows(port)) {
        enqueueSealed(connection, request.failure(RemoteError(RemoteError::Code::notPermitted,
                                                             "Tunnels to this port are not allowed on this Mac.")));
        co_return;
    }
    // The requested port is what gets checked and echoed; the map only redirects the connection.
    // With 5900 mapped to 40123, a request for 5900 must be allowed for 5900, connects to 40123
    // and is answered with 5900.
    const auto mapped = core->config.tunnelTargets.find(port);
    const auto targetPort = mapped != core->config.tunnelTargets.end() ? mapped->second : static_cast<std::uint16_t>(port);
    std::shared_ptr<TcpTransport> target;
    try {
        // A failure or timeout is swallowed here and leaves target null, which is answered as
        // "unavailable" below.
        target = co_await TcpTransport::connect("127.0.0.1", targetPort, core->clock, tunnelTargetTimeout);
    } catch (...) {
    }
    if (!target) {
        enqueueSealed(connection, request.failure(RemoteError(RemoteError::Code::unavailable, "Nothing answers on that port of this Mac.")));
        co_return;
    }
    enqueueSealed(connection, request.response(TunnelOpenResponse{port}));
    // The success reply must be fully written before the socket and channel move to the pump;
    // otherwise the writer and the pump would share one socket.
    co_await drain(connection);
    if (connection->closed) {
        target->abort();
        co_return;
    }
    // From here on a worker thread carries both directions: the target's end
    // becomes the sealed end of the stream; the console's sealed end ends the
    // target's input, and anything after it, or a connection cut without it,
    // cuts the target off.
    std::optional<ReleasedSocket> plain = target->releaseSocket();
    // Released only if the target's socket was, so a missing wire covers both failures.
    std::optional<ReleasedSocket> wire = plain ? connection->framed->releaseSocket() : std::nullopt;
    if (!wire) {
        // A released descriptor no longer belongs to its transport, so it has to be closed by hand
        // on this path.
        if (plain) ::close(plain->descriptor);
        target->abort();
        core->tunnelEnds.push_back(TunnelEnd::cut);
        connection->reset();
        co_return;
    }
    // Once pump is set, close() and reset() act on the tunnel rather than on the framed
    // connection, which has given up its socket.
    connection->pump = core->pumpPool().start(std::move(*plain), TunnelWire{std::move(*wire), std::move(*connection->channel)},
                                              TunnelPump::Role::mac);
    // Keeps the connection alive after serve returns. Even a tunnel that ends at once is found
    // here: its event is handled on the main thread, which cannot get to it before this coroutine
    // gives up control.
    core->pumping.emplace(connection->pump.get(), connection);
}

// Runs a connection from the first message to its end: hello, reply, finish, then sealed requests.
// Both handshake messages are limited by handshakeTimeout; the wait for requests has no limit. Any
// exception, such as an unexpected message or a seal that does not open, ends in the catch below
// and closes the connection without an explanation to the console.
QCoro::Task<> serve(std::shared_ptr<Core> core, ConnectionPtr connection) {
    try {
        const AgentConfig& config = core->config;
        const WireMessage first = co_await boundedWait(core->clock, config.handshakeTimeout, connection->framed->next());
        const auto* hello = first.get<HandshakeMessage::Hello>();
        if (hello == nullptr) throw ConnectionError::unexpectedMessage();
        // Scripted answers replace the handshake, so they go out unsealed; a refusal wins if both
        // are set.
        if (config.refusal || config.handshakeAnswer) {
            enqueueMessage(connection, config.refusal ? WireMessage::refused(*config.refusal) : *config.handshakeAnswer);
            // Closing makes the writer discard what is still queued, so the answer has to leave
            // first.
            co_await drain(connection);
            connection->close();
            co_return;
        }
        MacHandshake handshake(core->identity);
        enqueueMessage(connection, WireMessage::reply(handshake.reply(*hello)));
        const WireMessage second = co_await boundedWait(core->clock, config.handshakeTimeout, connection->framed->next());
        const auto* finish = second.get<HandshakeMessage::Finish>();
        if (finish == nullptr) throw ConnectionError::unexpectedMessage();
        try {
            const auto trusted = core->config.trustedConsoles;
            auto accepted = handshake.accept(*finish, [trusted](const PublicIdentity& console) {
                // An empty set accepts every console; otherwise the signing key must be in it.
                return trusted.empty() || trusted.contains(console.signingKey);
            });
            connection->channel.emplace(std::move(accepted.channel));
        } catch (const SessionError& error) {
            // An untrusted console leaves channel empty and is told so below. Other session errors
            // go on to the outer catch.
            if (error.code() != SessionError::Code::untrustedPeer) throw;
        }
        if (!connection->channel) {
            enqueueMessage(connection, WireMessage::refused(notPairedText));
            co_await drain(connection);
            connection->close();
            co_return;
        }

        while (!connection->closed) {
            const WireMessage message = WireMessage::decoded(co_await connection->framed->nextFrameInPlace());
            const auto* sealed = message.get<WireMessage::Sealed>();
            if (sealed == nullptr) throw ConnectionError::unexpectedMessage();
            Envelope request = SealedEnvelope::open(*connection->channel, sealed->bytes);
            ++connection->requests;
            // Logged before the drop, any fault and any delay, so tests also see requests that got
            // no answer.
            core->requests.push_back(LoggedRequest{core->clock.now(), connection->number, request.operation.rawValue,
                                                   request.id, request.payload});
            // With a value of 2, the first two requests go on to be handled and the third is
            // logged and then resets the connection; with 0 the first one already does. Earlier
            // replies still waiting at that moment are lost.
            if (config.dropAfterRequests && connection->requests > *config.dropAfterRequests) {
                connection->reset();
                co_return;
            }
            const auto behaviour = config.behaviours.find(request.operation.rawValue);
            // Only a fault sends a tunnel request to respond. A behaviour with just a delay is not
            // applied to it, because openTunnel does not look at behaviours.
            const bool faulty = behaviour != config.behaviours.end() && behaviour->second.fault;
            if (request.operation == Operation::tunnelOpen && !faulty) {
                co_await openTunnel(core, connection, std::move(request));
                co_return;
            }
            // Not awaited: the next frame is read while this reply is still pending. The coroutine
            // holds its own pointers to the core and connection.
            respond(core, connection, std::move(request));
        }
    } catch (...) {
        connection->close();
    }
}

}  // namespace

TestAgent::TestAgent(DeviceIdentity identity, Clock& clock)
    : core_(std::make_shared<Core>(std::move(identity), clock)) {
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
}

// The order matters: no new connections, then the open ones reset, which cuts their tunnels, then
// the notifier removed so that no event is handled during shutdown, and the pool stopped last.
// Tunnels cut here are therefore not added to tunnelEnds.
TestAgent::~TestAgent() {
    server_.close();
    dropAll();
    core_->pumpEvents.reset();
    if (core_->pumps) core_->pumps->stop();
}

// Port 0 lets the system choose a free port, which port() then reports.
bool TestAgent::listen(std::uint16_t port) { return server_.listen(QHostAddress::LocalHost, port); }

std::uint16_t TestAgent::port() const { return server_.serverPort(); }

PublicIdentity TestAgent::identity() const { return core_->identity.publicIdentity(); }

// Open connections read this same object, so a change to behaviours, for example, applies from the
// next request on.
AgentConfig& TestAgent::config() { return core_->config; }

AgentFixtures& TestAgent::fixtures() { return core_->fixtures; }

const std::vector<LoggedRequest>& TestAgent::requests() const { return core_->requests; }

const std::vector<TunnelEnd>& TestAgent::tunnelEnds() const { return core_->tunnelEnds; }

// Counts every connection accepted so far and does not go down when one closes.
int TestAgent::connectionCount() const { return core_->connectionCount; }

// A tunnel counts as open until the event of its end has been handled, even if it was already
// asked to cut.
int TestAgent::openConnections() const {
    return static_cast<int>(std::count_if(core_->connections.begin(), core_->connections.end(), [](const auto& weak) {
        const auto connection = weak.lock();
        return connection && !connection->closed;
    }));
}

// Clearing the list makes openConnections() zero at once, although cut tunnels may still be
// winding down in the pumping map.
void TestAgent::dropAll() {
    for (const auto& weak : core_->connections) {
        if (auto connection = weak.lock()) connection->reset();
    }
    core_->connections.clear();
}

void TestAgent::accept() {
    // Loops because several connections may be pending when the signal is handled.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        auto connection = std::make_shared<AgentConnection>();
        connection->number = ++core_->connectionCount;
        connection->transport = std::make_shared<TcpTransport>(socket);
        connection->framed = std::make_shared<FramedConnection>(connection->transport);
        std::erase_if(core_->connections, [](const auto& weak) { return weak.expired(); });
        core_->connections.push_back(connection);
        // Runs up to its first wait before returning; from then on the suspended coroutine is what
        // keeps the connection alive.
        serve(core_, connection);
    }
}

}  // namespace vintrel::testing
