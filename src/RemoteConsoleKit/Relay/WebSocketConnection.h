#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <qcoro/qcorotask.h>

#include "VintrelCore/Utilities/Base64.h"

class QThread;

namespace vintrel {

// One WebSocket message: text (UTF-8) or binary data.
struct WebSocketMessage {
    enum class Kind { text, data };

    Kind kind = Kind::data;
    Bytes bytes;

    static WebSocketMessage text(std::string_view text) { return {Kind::text, Bytes(text.begin(), text.end())}; }
    static WebSocketMessage data(Bytes bytes) { return {Kind::data, std::move(bytes)}; }
    std::string asText() const { return std::string(bytes.begin(), bytes.end()); }

    friend bool operator==(const WebSocketMessage&, const WebSocketMessage&) = default;
};

// How a socket ended: the peer's close code and reason, or 1006 and the
// description of the failure that ended it.
struct WebSocketClose {
    int code = 0;
    std::string reason;

    friend bool operator==(const WebSocketClose&, const WebSocketClose&) = default;
};

// An open WebSocket. Used on one thread at a time (the main thread until it
// is moved); at most one send and one receive outstanding at a time.
class WebSocketConnection {
public:
    virtual ~WebSocketConnection() = default;

    virtual QCoro::Task<> send(WebSocketMessage message) = 0;
    // The next message; absent once the socket has ended.
    virtual QCoro::Task<std::optional<WebSocketMessage>> receive() = 0;
    virtual void close() = 0;
    virtual std::optional<WebSocketClose> closedWith() const { return std::nullopt; }
    // Hands the socket over to `thread`, whose event loop drives it from now
    // on; every later call must come from that thread. Only while no call is
    // outstanding. False, and nothing moved, for a socket that cannot leave
    // the thread it is on or is no longer open.
    virtual bool moveToThread(QThread* /*thread*/) { return false; }
};

}  // namespace vintrel
