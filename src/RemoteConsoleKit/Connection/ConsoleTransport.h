#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include <qcoro/qcorotask.h>

#include "VintrelCore/Utilities/Base64.h"

namespace vintrel {

// A byte stream to one Mac: TCP on the local network or a relay WebSocket.
// Failures are thrown from the awaited task (ConnectionError, RelayError or a
// NetworkError carrying the platform's description). Main thread only; at most
// one send and one receive outstanding at a time.
// A connection's plain socket, given up by its transport so that another
// thread can drive it: the descriptor (now the taker's to close) and the bytes
// already read from it but not yet handed out, oldest first.
struct ReleasedSocket {
    int descriptor = -1;
    Bytes unread;
};

class ConsoleTransport {
public:
    virtual ~ConsoleTransport() = default;

    // Returns once the transport has taken the bytes.
    virtual QCoro::Task<> send(Bytes bytes) = 0;
    // The next bytes in arrival order, with no regard to frame boundaries.
    // Absent means the Mac ended the stream; an empty result only means that
    // nothing arrived this time.
    virtual QCoro::Task<std::optional<Bytes>> receive() = 0;
    // Ends the transport at once; later sends and receives fail or report the
    // end of the stream.
    virtual void close() = 0;

    // Whether receiveInto() is offered: a transport that can read straight
    // into its caller's memory saves a copy and an allocation per read.
    virtual bool receivesInPlace() const { return false; }
    // Like receive(), but the bytes are written at the start of `space` (not
    // empty) and their count returned. Only where receivesInPlace() is true.
    virtual QCoro::Task<std::optional<std::size_t>> receiveInto(std::span<std::uint8_t> space);

    // Gives up the socket underneath, when there is one and nothing is on its
    // way (no call outstanding, nothing waiting to be sent); the transport is
    // closed from then on. Nothing for a transport that cannot give one up.
    virtual std::optional<ReleasedSocket> releaseSocket() { return std::nullopt; }
};

}  // namespace vintrel
