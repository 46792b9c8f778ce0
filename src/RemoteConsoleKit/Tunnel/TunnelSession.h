#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "RemoteConsoleKit/Connection/FramedConnection.h"
#include "RemoteConsoleKit/Tunnel/TunnelPump.h"
#include "RemoteCrypto/Identity.h"
#include "RemoteCrypto/SecureChannel.h"
#include "RemoteCrypto/WorkspaceChain.h"
#include "VintrelLive/Clock.h"

namespace vintrel {

// One forwarded byte stream to a port of the Mac, on a connection of its own:
// the handshake, one sealed "tunnel.open" exchange, then sealed chunks of the
// stream in raw frames, each direction ending on its own with a sealed empty
// chunk.
//
// Main thread only; each call keeps the session alive until it finishes. One
// sender and one receiver at a time (the two directions use separate counters).
class TunnelSession : public std::enable_shared_from_this<TunnelSession> {
public:
    static constexpr double defaultTimeout = 30;

    // Runs the handshake (accepting only the paired signing key) and asks the
    // agent for `port`. Each wait for the Mac is bounded by `timeout`. On any
    // failure the connection is closed first and the failure passed on:
    // ConnectionError::refused before the handshake, ::unexpectedMessage for a
    // message of the wrong kind or a reply with another id, ::timedOut, the
    // handshake's SessionError, or the agent's RemoteError (unavailable, "The
    // Mac refused the tunnel." when it gave none).
    static QCoro::Task<std::shared_ptr<TunnelSession>> open(std::shared_ptr<FramedConnection> connection,
                                                            DeviceIdentity identity, PublicIdentity mac,
                                                            std::optional<WorkspaceChain> chain, std::int64_t port,
                                                            double timeout = defaultTimeout,
                                                            Clock& clock = Clock::system());

    std::int64_t port() const { return port_; }

    // Sends the bytes as sealed chunks of at most 32768 bytes, each written
    // before the next is sealed; nothing for empty data. The first failure
    // ends the send and the rest is not sent.
    QCoro::Task<> send(Bytes data);
    // The next chunk's bytes; nothing once the Mac has finished its direction
    // (a sealed empty chunk). A connection that simply ends was cut rather
    // than finished, and fails with ConnectionError::closed, so that the
    // caller resets its local socket instead of closing it cleanly. A chunk
    // that does not open fails with the SessionError.
    QCoro::Task<std::optional<Bytes>> receive();
    // Ends this side's direction with a sealed empty chunk; never fails.
    QCoro::Task<> finish();
    // Closes the connection at once, also under a running call.
    void close();
    // Hands the connection's socket, with what was received but not yet
    // opened, and the channel over to a pump on another thread (a relay
    // connection gives the local end of its bridge thread's stream);
    // nothing when the transport cannot give one up. The session is spent
    // afterwards. Only while no call is running.
    std::optional<TunnelWire> releaseWire();

private:
    TunnelSession(std::int64_t port, std::shared_ptr<FramedConnection> connection, SecureChannel channel);

    std::int64_t port_;
    std::shared_ptr<FramedConnection> connection_;
    SecureChannel channel_;
};

}  // namespace vintrel
