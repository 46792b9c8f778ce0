#include "RemoteConsoleKit/Connection/RunHandshake.h"

#include <utility>

#include "RemoteConsoleKit/Connection/ConnectionError.h"
#include "RemoteConsoleKit/Connection/Deadline.h"

namespace vintrel {

QCoro::Task<ConsoleHandshake::Finished> runHandshake(std::shared_ptr<FramedConnection> connection,
                                                     DeviceIdentity identity, PublicIdentity mac,
                                                     std::optional<WorkspaceChain> chain, double timeout, Clock& clock) {
    ConsoleHandshake handshake(std::move(identity), std::move(chain));
    connection->setFrameLimit(Framing::maximumHandshakeFrameSize);
    co_await connection->send(WireMessage::hello(handshake.hello()));
    // A refusal here carries the Mac's reason to the caller (next() turns it
    // into ConnectionError::refused).
    auto answering = connection->next();
    const WireMessage answer = co_await boundedWait(clock, timeout, std::move(answering));
    const auto* reply = answer.get<HandshakeMessage::Reply>();
    if (reply == nullptr) throw ConnectionError::unexpectedMessage();
    auto finished = handshake.finish(*reply, [&mac](const PublicIdentity& presented) { return presented.isSameDevice(mac); });
    co_await connection->send(WireMessage::finish(finished.finish));
    connection->setFrameLimit(Framing::maximumFrameSize);
    co_return std::move(finished);
}

}  // namespace vintrel
