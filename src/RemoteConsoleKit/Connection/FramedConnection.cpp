#include "RemoteConsoleKit/Connection/FramedConnection.h"

#include <algorithm>
#include <utility>

#include "RemoteConsoleKit/Connection/ConnectionError.h"

namespace vintrel {

namespace {

// Room offered to each read in place: small for a quiet request connection,
// doubled whenever a read fills it, up to a size where a busy tunnel costs
// few system calls per byte.
constexpr std::size_t firstReadRoom = 16 * 1024;
constexpr std::size_t largestReadRoom = 256 * 1024;

}  // namespace

FramedConnection::FramedConnection(std::shared_ptr<ConsoleTransport> transport)
    : transport_(std::move(transport)), readRoom_(firstReadRoom) {}

QCoro::Task<> FramedConnection::send(WireMessage message) {
    const Bytes body = message.encoded();
    co_await transport_->send(Framing::frame(body));
}

QCoro::Task<WireMessage> FramedConnection::next() {
    const Bytes body = co_await nextFrame();
    WireMessage message = WireMessage::decoded(body);
    if (const auto* refusal = message.get<WireMessage::Refused>()) throw ConnectionError::refused(refusal->reason);
    co_return message;
}

QCoro::Task<Bytes> FramedConnection::nextFrame() {
    const std::span<const std::uint8_t> body = co_await nextFrameInPlace();
    co_return Bytes(body.begin(), body.end());
}

QCoro::Task<std::span<const std::uint8_t>> FramedConnection::nextFrameInPlace() {
    while (true) {
        if (const auto body = reader_.next()) co_return *body;
        co_await receiveMore();
    }
}

QCoro::Task<> FramedConnection::receiveMore() {
    if (transport_->receivesInPlace()) {
        const std::span<std::uint8_t> room = reader_.space(std::max(reader_.missing(), readRoom_));
        const std::optional<std::size_t> count = co_await transport_->receiveInto(room);
        if (!count) throw ConnectionError::closed();
        if (*count == room.size()) readRoom_ = std::min(readRoom_ * 2, largestReadRoom);
        reader_.received(*count);
    } else {
        const std::optional<Bytes> chunk = co_await transport_->receive();
        if (!chunk) throw ConnectionError::closed();
        reader_.add(*chunk);
    }
}

QCoro::Task<> FramedConnection::sendFrame(Bytes body) { co_await transport_->send(Framing::frame(body)); }

QCoro::Task<> FramedConnection::sendSealed(std::vector<Bytes> sealed) {
    Bytes all;
    for (Bytes& bytes : sealed) {
        const Bytes frame = Framing::frame(WireMessage::sealed(std::move(bytes)).encoded());
        all.insert(all.end(), frame.begin(), frame.end());
    }
    co_await transport_->send(std::move(all));
}

std::optional<ReleasedSocket> FramedConnection::releaseSocket() {
    std::optional<ReleasedSocket> released = transport_->releaseSocket();
    if (!released) return std::nullopt;
    const std::span<const std::uint8_t> held = reader_.buffer();
    released->unread.insert(released->unread.begin(), held.begin(), held.end());
    return released;
}

void FramedConnection::close() { transport_->close(); }

}  // namespace vintrel
