#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include <qcoro/qcorotask.h>

#include "RemoteConsoleKit/Connection/ConsoleTransport.h"
#include "RemoteProtocol/Messages/Framing.h"
#include "RemoteProtocol/Messages/WireMessage.h"

namespace vintrel {

// Cuts a transport's byte stream into frames and frames into wire messages.
// One framed connection serves one transport for its whole life.
//
// Keep the object alive (it is shared) while any of its calls is pending.
// At most one reader and one writer at a time: the connection adds no
// ordering of its own between transport calls. Nothing here closes the
// transport on a failure; the caller decides.
class FramedConnection {
public:
    explicit FramedConnection(std::shared_ptr<ConsoleTransport> transport);

    // Encodes the message and hands header and body to the transport in one
    // send. An encoding failure sends nothing.
    QCoro::Task<> send(WireMessage message);
    // The next wire message. A refusal is not returned: it fails with
    // ConnectionError::refused carrying the Mac's text.
    QCoro::Task<WireMessage> next();
    // The body of the next frame. Fails with ConnectionError::closed when the
    // stream ends (also in the middle of a frame), Framing::Error for an
    // oversized header, or the transport's own error.
    QCoro::Task<Bytes> nextFrame();
    // The same body left where it was received, without a copy: valid until
    // the next call that reads from this connection. For a caller that only
    // decrypts it (the tunnel's data chunks).
    QCoro::Task<std::span<const std::uint8_t>> nextFrameInPlace();
    // Frames raw bytes (a sealed tunnel chunk) and sends them.
    QCoro::Task<> sendFrame(Bytes body);
    // Frames each of these (sealed messages' bytes) and sends them all in one
    // send; the peer reads the same frames as from one send each.
    QCoro::Task<> sendSealed(std::vector<Bytes> sealed);
    // The largest frame body accepted from now on (Framing::Reader::setLimit).
    void setFrameLimit(std::uint32_t limit) { reader_.setLimit(limit); }
    // Gives up the transport's socket (ConsoleTransport::releaseSocket), with
    // the bytes this connection has received but not yet handed out first
    // among the unread ones. Only between calls.
    std::optional<ReleasedSocket> releaseSocket();
    // Closes the transport at once; safe at any time, also while a call waits.
    void close();

private:
    // Reads once from the transport into the reader.
    QCoro::Task<> receiveMore();

    std::shared_ptr<ConsoleTransport> transport_;
    // Received bytes, including complete frames not yet handed out.
    Framing::Reader reader_;
    std::size_t readRoom_;
};

}  // namespace vintrel
