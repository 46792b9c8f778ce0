#pragma once

#include <cstdint>
#include <memory>

#include <QString>

#include "RemoteConsoleKit/Connection/ConsoleTransport.h"
#include "VintrelLive/Clock.h"

class QTcpSocket;

namespace vintrel {

// A plain TCP byte stream to a known host and port. The test agent, the
// tunnel benchmark and direct connections use it, and the Bonjour-named
// transport of the local network wraps it.
//
// Failures: a send or receive after close() fails with ConnectionError::closed
// (send) or reports the end of the stream (receive); a socket error is a
// NetworkError with the platform's description. The peer closing or resetting
// its side is the end of the stream, not an error, and ends this side's
// sending too once what was taken has gone out.
class TcpTransport final : public ConsoleTransport {
public:
    // Opens a connection; fails with ConnectionError::timedOut when it is not
    // open within `timeout` seconds of `clock`, or with a NetworkError (refused,
    // unreachable, unknown host).
    static QCoro::Task<std::unique_ptr<TcpTransport>> connect(QString host, std::uint16_t port, Clock& clock,
                                                              double timeout);

    // Takes over a socket that is already connected (a listener's accepted
    // connection), with any bytes it has already read. From here on the
    // transport drives the connection itself and the socket object is gone.
    explicit TcpTransport(QTcpSocket* socket);
    ~TcpTransport() override;

    TcpTransport(const TcpTransport&) = delete;
    TcpTransport& operator=(const TcpTransport&) = delete;

    QCoro::Task<> send(Bytes bytes) override;
    QCoro::Task<std::optional<Bytes>> receive() override;
    bool receivesInPlace() const override { return true; }
    QCoro::Task<std::optional<std::size_t>> receiveInto(std::span<std::uint8_t> space) override;
    std::optional<ReleasedSocket> releaseSocket() override;
    // Orderly close: bytes already handed to send() still go out.
    void close() override;
    // Ends the stream with a reset, so the peer sees a broken stream rather
    // than a clean end; pending data is dropped.
    void abort();
    // Half-closes: once the bytes already taken have gone out, the peer reads
    // the end of the stream, while this side can still receive.
    QCoro::Task<> finishSending();

    // The local port of the connection (0 once closed).
    std::uint16_t localPort() const;

private:
    struct State;
    enum class ReadOutcome;
    // Reads what has arrived into `into` (setting `count`) without waiting.
    static ReadOutcome readSome(State& state, std::span<std::uint8_t> into, std::size_t& count);
    // Whether the last read emptied the socket, so that reading now would only
    // find nothing: the caller waits for it to be readable first.
    static bool mustWait(const State& state);
    // Waits until the socket has something to read (or has ended).
    static QCoro::Task<> readable(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
};

}  // namespace vintrel
