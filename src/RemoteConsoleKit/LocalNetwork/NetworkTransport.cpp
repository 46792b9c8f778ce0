#include "RemoteConsoleKit/LocalNetwork/NetworkTransport.h"

#include <QHostAddress>
#include <QNetworkInterface>

#include <algorithm>
#include <span>
#include <exception>
#include <variant>

#include "Platform/Discovery/AvahiResolver.h"
#include "RemoteConsoleKit/Connection/ConnectionError.h"
#include "RemoteConsoleKit/Connection/TcpTransport.h"
#include "VintrelLive/OneShotGate.h"

namespace vintrel {

namespace {

QCoro::Task<ResolvedService> resolve(std::string serviceName) {
    OneShotGate<AvahiResolver::Outcome> resolved;
    AvahiResolver resolver(std::move(serviceName), std::string(NetworkTransport::serviceType),
                           std::string(NetworkTransport::domain),
                           [resolved](const AvahiResolver::Outcome& outcome) { resolved.open(outcome); });
    const AvahiResolver::Outcome outcome = co_await resolved;
    if (!outcome.service) throw NetworkError(outcome.failure);
    co_return *outcome.service;
}

QString hostText(const ResolvedService& service) {
    QHostAddress address(QString::fromStdString(service.address));
    // A link-local IPv6 address means nothing without the interface it was seen on.
    if (address.protocol() == QAbstractSocket::IPv6Protocol && address.isLinkLocal()) {
        address.setScopeId(QNetworkInterface::interfaceNameFromIndex(service.interfaceIndex));
    }
    return address.toString();
}

}  // namespace

struct NetworkTransport::State {
    std::unique_ptr<TcpTransport> connection;
    // Bytes already read but beyond the 64 KiB handed out per receive.
    Bytes pending;
    std::size_t pendingOffset = 0;
    bool closed = false;

    std::size_t pendingCount() const { return pending.size() - pendingOffset; }
    // Moves up to into.size() pending bytes to the start of `into`.
    std::size_t takePending(std::span<std::uint8_t> into) {
        const std::size_t count = std::min(into.size(), pendingCount());
        const auto from = pending.begin() + static_cast<std::ptrdiff_t>(pendingOffset);
        std::copy(from, from + static_cast<std::ptrdiff_t>(count), into.begin());
        pendingOffset += count;
        return count;
    }
};

NetworkTransport::NetworkTransport(std::unique_ptr<TcpTransport> connection) : state_(std::make_shared<State>()) {
    state_->connection = std::move(connection);
}

NetworkTransport::~NetworkTransport() { close(); }

QCoro::Task<std::unique_ptr<NetworkTransport>> NetworkTransport::connect(std::string serviceName, double timeout,
                                                                         Clock& clock) {
    using Outcome = std::variant<std::unique_ptr<TcpTransport>, std::exception_ptr>;
    OneShotGate<std::shared_ptr<Outcome>> finished;
    const Date deadline{clock.now().secondsSince2001 + timeout};
    auto timer = clock.schedule(timeout, [finished] {
        finished.open(std::make_shared<Outcome>(std::make_exception_ptr(ConnectionError::timedOut())));
    });
    // Resolution and connection race the time-out; the loser's outcome is
    // dropped (a late connection closes itself on the way).
    [](std::string name, Date until, Clock& time, OneShotGate<std::shared_ptr<Outcome>> done) -> QCoro::Task<> {
        std::shared_ptr<Outcome> outcome;
        try {
            const ResolvedService service = co_await resolve(std::move(name));
            if (done.isOpen()) co_return;
            const double left = until.secondsSince2001 - time.now().secondsSince2001;
            outcome = std::make_shared<Outcome>(co_await TcpTransport::connect(hostText(service), service.port, time, left));
        } catch (...) {
            outcome = std::make_shared<Outcome>(std::current_exception());
        }
        done.open(std::move(outcome));
    }(std::move(serviceName), deadline, clock, finished);

    std::shared_ptr<Outcome> outcome = co_await finished;
    timer->cancel();
    if (auto* failure = std::get_if<std::exception_ptr>(outcome.get())) std::rethrow_exception(*failure);
    co_return std::make_unique<NetworkTransport>(std::move(std::get<0>(*outcome)));
}

QCoro::Task<> NetworkTransport::send(Bytes bytes) {
    const auto state = state_;
    if (state->closed) throw ConnectionError::closed();
    co_await state->connection->send(std::move(bytes));
}

QCoro::Task<std::optional<Bytes>> NetworkTransport::receive() {
    const auto state = state_;
    if (state->closed) co_return std::nullopt;
    if (state->pendingCount() == 0) {
        std::optional<Bytes> bytes = co_await state->connection->receive();
        if (!bytes || state->closed) co_return std::nullopt;
        state->pending = std::move(*bytes);
        state->pendingOffset = 0;
    }
    Bytes chunk(std::min(maximumRead, state->pendingCount()));
    state->takePending(chunk);
    co_return chunk;
}

QCoro::Task<std::optional<std::size_t>> NetworkTransport::receiveInto(std::span<std::uint8_t> space) {
    const auto state = state_;
    if (state->closed) co_return std::nullopt;
    if (state->pendingCount() > 0) co_return state->takePending(space);
    const std::optional<std::size_t> count = co_await state->connection->receiveInto(space);
    if (!count || state->closed) co_return std::nullopt;
    co_return count;
}

std::optional<ReleasedSocket> NetworkTransport::releaseSocket() {
    State& state = *state_;
    if (state.closed) return std::nullopt;
    std::optional<ReleasedSocket> released = state.connection->releaseSocket();
    if (!released) return std::nullopt;
    // What an earlier receive() left over came before anything still unread below.
    Bytes unread(state.pending.begin() + static_cast<std::ptrdiff_t>(state.pendingOffset), state.pending.end());
    unread.insert(unread.end(), released->unread.begin(), released->unread.end());
    released->unread = std::move(unread);
    state.closed = true;
    return released;
}

void NetworkTransport::close() {
    if (state_->closed) return;
    state_->closed = true;
    state_->connection->abort();
}

}  // namespace vintrel
