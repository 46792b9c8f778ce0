#include "RemoteConsoleKit/Relay/RelayTransport.h"

#include <algorithm>

#include "RemoteConsoleKit/Connection/ConnectionError.h"
#include "RemoteConsoleKit/Relay/RelayBridge.h"
#include "RemoteConsoleKit/Relay/RelayError.h"

namespace vintrel {

RelayTransport::RelayTransport(std::shared_ptr<WebSocketConnection> socket) : socket_(std::move(socket)) {}

QCoro::Task<> RelayTransport::send(Bytes bytes) {
    const auto socket = socket_;
    if (!socket) throw ConnectionError::closed();
    for (std::size_t offset = 0; offset < bytes.size(); offset += chunkSize) {
        const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(offset);
        const auto to = from + static_cast<std::ptrdiff_t>(std::min(chunkSize, bytes.size() - offset));
        co_await socket->send(WebSocketMessage::data(Bytes(from, to)));
    }
}

QCoro::Task<std::optional<Bytes>> RelayTransport::receive() {
    const auto socket = socket_;
    if (!socket) co_return std::nullopt;
    for (;;) {
        std::optional<WebSocketMessage> message = co_await socket->receive();
        if (!message) {
            if (const auto how = socket->closedWith()) throw RelayError::closed(how->code, how->reason);
            co_return std::nullopt;
        }
        if (message->kind == WebSocketMessage::Kind::data) co_return std::move(message->bytes);
    }
}

void RelayTransport::close() {
    if (socket_) socket_->close();
}

QCoro::Task<> RelayTransport::ping() {
    const auto socket = socket_;
    if (!socket) throw ConnectionError::closed();
    co_await socket->send(WebSocketMessage::text("ping"));
}

std::optional<ReleasedSocket> RelayTransport::releaseSocket() {
    std::optional<int> descriptor = RelayBridge::start(socket_);
    if (!descriptor) return std::nullopt;
    return ReleasedSocket{*descriptor, {}};
}

}  // namespace vintrel
