#include "RemoteConsoleKit/RemoteClient/RemoteClient.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "RemoteConsoleKit/Connection/ConnectionError.h"
#include "RemoteConsoleKit/Connection/RunHandshake.h"
#include "RemoteCrypto/SealedEnvelope.h"
#include "RemoteCrypto/SecureSession.h"
#include "RemoteProtocol/Messages/EnvelopeBody.h"

namespace vintrel {

namespace {

constexpr const char* undescribedErrorText = "The Mac answered with an error it did not describe.";

}  // namespace

// Sealed frames waiting for the connection, in counter order. Shared with the
// write loop, which may outlive the client by one write.
struct RemoteClient::Outbox {
    std::deque<Bytes> frames;
    bool writing = false;
    // While held, frames wait to go out together (see holdWrites).
    int holds = 0;
};

RemoteClient::RemoteClient(PublicIdentity mac, std::shared_ptr<FramedConnection> connection, SecureChannel channel,
                           double requestTimeout, Clock& clock)
    : mac_(std::move(mac)),
      requestTimeout_(requestTimeout),
      clock_(clock),
      connection_(std::move(connection)),
      channel_(std::move(channel)),
      outbox_(std::make_shared<Outbox>()) {}

RemoteClient::~RemoteClient() {
    for (auto& [id, timer] : timers_) timer->cancel();
    // Nobody can be waiting (each request holds the client), but the reading
    // loop would otherwise keep the connection open with no one to read for.
    connection_->close();
}

QCoro::Task<std::shared_ptr<RemoteClient>> RemoteClient::connect(std::shared_ptr<FramedConnection> connection,
                                                                 DeviceIdentity identity, PublicIdentity mac,
                                                                 std::optional<WorkspaceChain> chain,
                                                                 double requestTimeout, Clock& clock) {
    std::exception_ptr failure;
    try {
        if (!std::isfinite(requestTimeout) || requestTimeout < 0) {
            throw std::invalid_argument("The request time-out must be a finite, non-negative number of seconds.");
        }
        auto handshaking = runHandshake(connection, std::move(identity), std::move(mac), std::move(chain), requestTimeout, clock);
        ConsoleHandshake::Finished finished = co_await std::move(handshaking);

        std::shared_ptr<RemoteClient> client(
            new RemoteClient(std::move(finished.mac), connection, std::move(finished.channel), requestTimeout, clock));
        readLoop(client, connection);
        co_return client;
    } catch (...) {
        failure = std::current_exception();
    }
    connection->close();
    std::rethrow_exception(failure);
}

QCoro::Task<Envelope> RemoteClient::send(Envelope request) {
    auto self = shared_from_this();
    if (ended_) std::rethrow_exception(ended_);
    if (waiting_.contains(request.id)) throw std::invalid_argument("A request with this id is already waiting.");
    // Sealing in this turn numbers the messages in the order requests arrive.
    WireMessage sealed = SealedEnvelope::seal(channel_, request);

    // The slot and its timer exist before the frame is handed on, so neither
    // a quick reply nor a write that fails at once can miss them.
    OneShotGate<Outcome> slot;
    const std::string id = request.id;
    waiting_.emplace(id, slot);
    std::weak_ptr<RemoteClient> weak = self;
    timers_.emplace(id, clock_.schedule(requestTimeout_, [weak, id] {
        if (auto client = weak.lock()) client->requestTimedOut(id);
    }));

    outbox_->frames.push_back(std::move(std::get<WireMessage::Sealed>(sealed.payload).bytes));
    startWriting();

    Outcome outcome = co_await slot;
    if (outcome.index() == 1) std::rethrow_exception(std::get<1>(outcome));
    Envelope reply = std::get<0>(std::move(outcome));
    if (reply.kind == Envelope::Kind::error) {
        RemoteError error(RemoteError::Code::invalidPayload, undescribedErrorText);
        try {
            error = reply.body<RemoteError>();
        } catch (const RemoteError&) {
        }
        throw error;
    }
    co_return reply;
}

void RemoteClient::close() { end(std::make_exception_ptr(ConnectionError::closed())); }

QCoro::Task<> RemoteClient::readLoop(std::weak_ptr<RemoteClient> weak, std::shared_ptr<FramedConnection> connection) {
    while (true) {
        std::optional<WireMessage> message;
        std::exception_ptr failure;
        try {
            // Read where it was received: the message takes its own copy.
            message = WireMessage::decoded(co_await connection->nextFrameInPlace());
        } catch (...) {
            failure = std::current_exception();
        }
        auto client = weak.lock();
        if (failure) {
            if (client) client->end(failure);
            co_return;
        }
        if (!client) continue;
        if (client->ended_) co_return;
        client->handle(*message);
    }
}

void RemoteClient::holdWrites() { ++outbox_->holds; }

void RemoteClient::releaseWrites() {
    if (outbox_->holds > 0) --outbox_->holds;
    startWriting();
}

void RemoteClient::startWriting() {
    if (outbox_->writing || outbox_->holds > 0 || outbox_->frames.empty()) return;
    outbox_->writing = true;
    writeLoop(weak_from_this(), connection_, outbox_);
}

// Every frame waiting goes out in one write: a polling round's requests cost
// one system call, not one each.
QCoro::Task<> RemoteClient::writeLoop(std::weak_ptr<RemoteClient> weak, std::shared_ptr<FramedConnection> connection,
                                      std::shared_ptr<Outbox> outbox) {
    while (!outbox->frames.empty() && outbox->holds == 0) {
        std::vector<Bytes> frames(std::make_move_iterator(outbox->frames.begin()), std::make_move_iterator(outbox->frames.end()));
        outbox->frames.clear();
        std::exception_ptr failure;
        try {
            co_await connection->sendSealed(std::move(frames));
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            outbox->frames.clear();
            outbox->writing = false;
            if (auto client = weak.lock()) client->end(failure);
            co_return;
        }
    }
    outbox->writing = false;
}

void RemoteClient::handle(const WireMessage& message) {
    // An agent judges this console only once the handshake's last message has
    // arrived, so its "not paired" or "revoked" answer comes here, on every
    // route alike, and carries its text to whoever asked.
    if (const auto* refusal = message.get<WireMessage::Refused>()) {
        end(std::make_exception_ptr(ConnectionError::refused(refusal->reason)));
        return;
    }
    const auto* sealed = message.get<WireMessage::Sealed>();
    if (sealed == nullptr) {
        end(std::make_exception_ptr(ConnectionError::unexpectedMessage()));
        return;
    }
    Envelope reply;
    try {
        reply = SealedEnvelope::open(channel_, sealed->bytes);
    } catch (...) {
        end(std::current_exception());
        return;
    }
    if (auto timer = timers_.extract(reply.id)) timer.mapped()->cancel();
    // A reply nobody waits for (its request ended, or the id was never asked)
    // is dropped; the client stays open.
    if (auto slot = waiting_.extract(reply.id)) slot.mapped().open(Outcome(std::in_place_index<0>, std::move(reply)));
}

void RemoteClient::requestTimedOut(const std::string& id) {
    timers_.erase(id);
    if (waiting_.contains(id)) end(std::make_exception_ptr(ConnectionError::timedOut()));
}

void RemoteClient::end(std::exception_ptr error) {
    if (ended_) return;
    ended_ = error;
    for (auto& [id, timer] : timers_) timer->cancel();
    timers_.clear();
    auto pending = std::exchange(waiting_, {});
    connection_->close();
    // Waiters resume last, once the client's state is final.
    for (auto& [id, slot] : pending) slot.open(Outcome(std::in_place_index<1>, error));
}

}  // namespace vintrel
