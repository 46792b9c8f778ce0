/*
 * Opens a tunnel to a port over an encrypted connection and then carries its bytes as sealed
 * frames. The handshake yields a channel, which seals the open request, opens the answer and then
 * moves into the session, so one channel serves the connection from the first request on. After
 * that, data goes out and comes in as chunks, with an empty chunk marking the end of a stream. The
 * socket and channel can also be handed over together, which ends the session's own use of them.
 */
#include "RemoteConsoleKit/Tunnel/TunnelSession.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <stdexcept>
#include <utility>

#include "RemoteConsoleKit/Connection/ConnectionError.h"
#include "RemoteConsoleKit/Connection/Deadline.h"
#include "RemoteConsoleKit/Connection/RunHandshake.h"
#include "RemoteCrypto/SealedEnvelope.h"
#include "RemoteCrypto/SecureSession.h"
#include "RemoteProtocol/Messages/EnvelopeBody.h"
#include "RemoteProtocol/Messages/TunnelMessages.h"
#include "VintrelCore/Utilities/Uuid.h"

namespace vintrel {

namespace {

constexpr const char* refusedTunnelText = "The Mac refused the tunnel.";

}  // namespace

TunnelSession::TunnelSession(std::int64_t port, std::shared_ptr<FramedConnection> connection, SecureChannel channel)
    : port_(port), connection_(std::move(connection)), channel_(std::move(channel)) {}

QCoro::Task<std::shared_ptr<TunnelSession>> TunnelSession::open(std::shared_ptr<FramedConnection> connection,
                                                                DeviceIdentity identity, PublicIdentity mac,
                                                                std::optional<WorkspaceChain> chain, std::int64_t port,
                                                                double timeout, Clock& clock) {
    std::exception_ptr failure;
    try {
        // Checked inside the try, so a NaN, infinite or negative time-out also closes the
        // connection before the exception reaches the caller.
        if (!std::isfinite(timeout) || timeout < 0) {
            throw std::invalid_argument("The time-out must be a finite, non-negative number of seconds.");
        }
        // The wait for the answer further down gets the full timeout again, not what the handshake
        // left of it.
        auto handshaking = runHandshake(connection, std::move(identity), std::move(mac), std::move(chain), timeout, clock);
        ConsoleHandshake::Finished finished = co_await std::move(handshaking);
        SecureChannel channel = std::move(finished.channel);
        const Envelope request = Envelope::request(Operation::tunnelOpen, TunnelOpenRequest{port}, Uuid::random().text());
        co_await connection->send(SealedEnvelope::seal(channel, request));

        // Past the handshake a refusal in the clear is as unexpected as any
        // other unsealed message, so the frame is read raw.
        const Bytes frame = co_await boundedWait(clock, timeout, connection->nextFrame());
        const WireMessage message = WireMessage::decoded(frame);
        const auto* sealed = message.get<WireMessage::Sealed>();
        if (sealed == nullptr) throw ConnectionError::unexpectedMessage();
        const Envelope response = SealedEnvelope::open(channel, sealed->bytes);
        if (response.id != request.id) throw ConnectionError::unexpectedMessage();
        if (response.kind == Envelope::Kind::error) {
            // Stands as the error thrown if decoding the body itself throws a RemoteError.
            RemoteError error(RemoteError::Code::unavailable, refusedTunnelText);
            try {
                error = response.body<RemoteError>();
            } catch (const RemoteError&) {
            }
            throw error;
        }
        response.body<TunnelOpenResponse>();
        co_return std::shared_ptr<TunnelSession>(new TunnelSession(port, connection, std::move(channel)));
    } catch (...) {
        failure = std::current_exception();
    }
    connection->close();
    std::rethrow_exception(failure);
}

// Empty data runs the loop zero times and sends nothing, so it can't be mistaken for the end mark.
// Data of two chunk sizes plus 5 bytes goes out as three frames, the last holding 5.
QCoro::Task<> TunnelSession::send(Bytes data) {
    // Keeps the session alive while the coroutine is suspended, even if the caller drops its
    // reference.
    auto self = shared_from_this();
    const std::span<const std::uint8_t> all(data);
    for (std::size_t offset = 0; offset < all.size(); offset += TunnelFraming::chunkSize) {
        const auto chunk = all.subspan(offset, std::min(TunnelFraming::chunkSize, all.size() - offset));
        co_await connection_->sendFrame(channel_.seal(chunk));
    }
}

QCoro::Task<std::optional<Bytes>> TunnelSession::receive() {
    auto self = shared_from_this();
    // Opened where it was received: the chunk is never copied on its own.
    const std::span<const std::uint8_t> frame = co_await connection_->nextFrameInPlace();
    Bytes plain = channel_.open(frame);
    // An empty chunk is the peer's end of stream, reported as nullopt.
    if (plain.empty()) co_return std::nullopt;
    co_return plain;
}

// Sends the empty chunk that ends this side's stream. A failure is swallowed, so the caller can't
// tell whether it went out.
QCoro::Task<> TunnelSession::finish() {
    auto self = shared_from_this();
    try {
        co_await connection_->sendFrame(channel_.seal({}));
    } catch (...) {
    }
}

void TunnelSession::close() { connection_->close(); }

// The channel is moved only once the socket is released; on nullopt the session keeps it. After
// success, send, receive and finish must not be called.
std::optional<TunnelWire> TunnelSession::releaseWire() {
    std::optional<ReleasedSocket> socket = connection_->releaseSocket();
    if (!socket) return std::nullopt;
    return TunnelWire{std::move(*socket), std::move(channel_)};
}

}  // namespace vintrel
