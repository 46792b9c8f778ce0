#pragma once

#include <cstddef>
#include <memory>

#include "RemoteConsoleKit/Connection/ConsoleTransport.h"
#include "RemoteConsoleKit/Relay/WebSocketConnection.h"

namespace vintrel {

// The byte stream to a Mac over the binary messages of a relay WebSocket.
// Text messages are the relay's own and never part of the stream.
class RelayTransport final : public ConsoleTransport {
public:
    static constexpr std::size_t chunkSize = 65536;

    explicit RelayTransport(std::shared_ptr<WebSocketConnection> socket);

    // Sends the bytes as binary messages of at most 64 KiB, in order, each
    // taken before the next; nothing for no bytes.
    QCoro::Task<> send(Bytes bytes) override;
    // The next binary message's bytes; absent at the end of the stream. Fails
    // with RelayError::closed when the socket reports how it was closed.
    QCoro::Task<std::optional<Bytes>> receive() override;
    void close() override;
    // Sends the text message "ping".
    QCoro::Task<> ping();
    // Moves the socket to a bridge thread (RelayBridge) and gives up the
    // local end of its byte stream; nothing when the socket cannot move.
    std::optional<ReleasedSocket> releaseSocket() override;

private:
    std::shared_ptr<WebSocketConnection> socket_;
};

}  // namespace vintrel
