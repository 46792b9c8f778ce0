#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "RemoteConsoleKit/Relay/RelayAccess.h"
#include "RemoteConsoleKit/Relay/WebSocketConnection.h"
#include "VintrelLive/Clock.h"

namespace vintrel {

// A WebSocket client (RFC 6455) over a TCP or TLS socket, returned only once
// the server answered one ping. It keeps no cookies, sends no extensions and
// refuses incoming messages over 1 MiB. Opened on the main thread; it may
// then move to another thread with an event loop (moveToThread).
//
// Opening fails with the relay's refusal for an HTTP status that refused the
// upgrade (RelayError::from), ConnectionError::timedOut when the ping is not
// answered in time, or RelayError::unavailable describing any other failure.
// A failed open always closes what it had opened.
class WebSocketClient final : public WebSocketConnection {
public:
    static constexpr std::size_t maximumMessageSize = 1048576;
    using Headers = std::map<std::string, std::string>;

    // The relay socket for one Mac.
    static QCoro::Task<std::unique_ptr<WebSocketClient>> connect(PublicIdentity mac, RelayAccess access, bool tunnel,
                                                                 double timeout, Clock& clock = Clock::system());
    // Any ws:// or wss:// URL, with the given request headers.
    static QCoro::Task<std::unique_ptr<WebSocketClient>> connect(std::string url, Headers headers, double timeout,
                                                                 Clock& clock = Clock::system());

    ~WebSocketClient() override;
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    // Returns once the socket has taken the whole frame. Fails with a
    // NetworkError once the socket has ended, and with ConnectionError::closed
    // after close().
    QCoro::Task<> send(WebSocketMessage message) override;
    // The next message; absent once the socket has ended or was closed here.
    QCoro::Task<std::optional<WebSocketMessage>> receive() override;
    // Closes with code 1000 and no reason.
    void close() override;
    // The peer's close code and reason (1005 when its close frame had no
    // code), or 1006 and the description of the failure that ended the socket;
    // absent while it is open, and when this side closed it first.
    std::optional<WebSocketClose> closedWith() const override;
    bool moveToThread(QThread* thread) override;

private:
    struct State;
    explicit WebSocketClient(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

}  // namespace vintrel
