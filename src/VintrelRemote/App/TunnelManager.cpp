#include "VintrelRemote/App/TunnelManager.h"

#include <algorithm>
#include <system_error>

#include "RemoteConsoleKit/Connection/ConnectionError.h"
#include "RemoteConsoleKit/ErrorText/ErrorText.h"
#include "RemoteConsoleKit/Tunnel/TunnelPorts.h"
#include "RemoteConsoleKit/Tunnel/TunnelSession.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelLive/OneShotGate.h"
#include "VintrelLive/Sleep.h"
#include "VintrelRemote/App/LoopbackListener.h"
#include "VintrelRemote/App/MacSession.h"
#include "VintrelRemote/App/ReleaseLater.h"

namespace vintrel {

namespace {

std::string routeLabel(const std::optional<ConnectionRoute>& route) {
    return route ? std::string(label(*route)) : std::string();
}

template <class T>
void removeByIdentity(std::vector<std::shared_ptr<T>>& list, const std::shared_ptr<T>& item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// How one direction of a bridge ended.
enum class PumpEnd {
    finished,  // the local client ended its sending side; the Mac may still answer
    broken,    // the bridge must end
};

}  // namespace

TunnelManager::TunnelManager(ConnectionLogSink log, Clock& clock, QObject* parent)
    : QObject(parent), log_(std::move(log)), clock_(clock) {}

TunnelManager::~TunnelManager() {
    std::vector<Uuid> ids;
    for (const Tunnel& tunnel : tunnels_) ids.push_back(tunnel.id);
    for (const Uuid& id : ids) close(id);
}

void TunnelManager::log(LogLevel level, const std::string& source, const std::string& message) const {
    if (log_) log_(level, source, message);
}

bool TunnelManager::isListed(const Uuid& id) const {
    return std::any_of(tunnels_.begin(), tunnels_.end(), [&](const Tunnel& tunnel) { return tunnel.id == id; });
}

void TunnelManager::update(const Uuid& id, const std::function<void(Tunnel&)>& change) {
    for (Tunnel& tunnel : tunnels_) {
        if (tunnel.id != id) continue;
        const Tunnel before = tunnel;
        change(tunnel);
        if (tunnel != before) emit tunnelsChanged();
        return;
    }
}

QCoro::Task<Tunnel> TunnelManager::open(MacSession* session, std::int64_t remotePort) {
    for (const Tunnel& tunnel : tunnels_) {
        if (tunnel.macID == session->id() && tunnel.remotePort == remotePort) co_return tunnel;
    }
    QPointer<TunnelManager> self(this);
    QPointer<MacSession> owner(session);

    // The probe: a refused port fails here, before anything listens.
    auto [probe, route] = co_await session->openTunnel(remotePort);
    auto finishing = probe->finish();
    co_await std::move(finishing);
    probe->close();
    releaseLater(std::move(probe));
    if (!self || !owner) throw ConnectionError::closed();

    const PairedMac mac = owner->mac();
    const Uuid id = Uuid::random();
    auto handler = [self, owner, id](std::shared_ptr<LoopbackSocket> socket) {
        if (!self || !owner) {
            socket->shutdown();
            return;
        }
        self->accept(std::move(socket), id, owner);
    };
    std::unique_ptr<LoopbackListener> listener;
    if (const auto preferred = TunnelPorts::preferred(remotePort, mac.identity)) {
        try {
            listener = std::make_unique<LoopbackListener>(static_cast<int>(*preferred), handler);
        } catch (const std::system_error&) {
            // Taken: the system picks another port below, without notice.
        }
    }
    if (!listener) listener = std::make_unique<LoopbackListener>(0, handler);

    Tunnel tunnel{
        .id = id,
        .macID = owner->id(),
        .macName = mac.name(),
        .remotePort = remotePort,
        .localPort = listener->port(),
        .route = route,
        .openedAt = self->clock_.now(),
    };
    self->listeners_.emplace(id, std::move(listener));
    self->tunnels_.push_back(tunnel);
    emit self->tunnelsChanged();
    const std::string local = decimalText(tunnel.localPort);
    const std::string remote = decimalText(remotePort);
    self->log(LogLevel::info, mac.name(),
              "Tunnel open: localhost:" + local + " \u2192 port " + remote + " (" + routeLabel(route) + ").");
    owner->recordAction("Opened tunnel to port " + remote, "localhost:" + local + ", " + routeLabel(route));
    co_return tunnel;
}

void TunnelManager::close(const Uuid& id) {
    if (auto listener = listeners_.extract(id)) listener.mapped()->cancel();
    if (auto sockets = locals_.extract(id)) {
        // Cut off, not ended: a transfer stopped halfway must not look whole.
        for (const auto& socket : sockets.mapped()) socket->reset();
    }
    if (auto streams = remotes_.extract(id)) {
        for (const auto& stream : streams.mapped()) {
            stream->close();
            releaseLater(stream);
        }
    }
    const auto found = std::find_if(tunnels_.begin(), tunnels_.end(), [&](const Tunnel& tunnel) { return tunnel.id == id; });
    if (found == tunnels_.end()) return;
    log(LogLevel::info, found->macName,
        "Tunnel closed: localhost:" + decimalText(found->localPort) + " \u2192 port " + decimalText(found->remotePort) +
            ".");
    tunnels_.erase(std::remove_if(tunnels_.begin(), tunnels_.end(), [&](const Tunnel& tunnel) { return tunnel.id == id; }),
                   tunnels_.end());
    emit tunnelsChanged();
}

void TunnelManager::accept(std::shared_ptr<LoopbackSocket> socket, const Uuid& id, QPointer<MacSession> session) {
    const auto found = std::find_if(tunnels_.begin(), tunnels_.end(), [&](const Tunnel& tunnel) { return tunnel.id == id; });
    if (found == tunnels_.end()) {
        socket->shutdown();
        return;
    }
    const std::int64_t remotePort = found->remotePort;
    locals_[id].push_back(socket);
    bridge(QPointer<TunnelManager>(this), std::move(session), id, std::move(socket), remotePort);
}

namespace {

// A client that has ended its sending side waits for the rest of the Mac's
// answer; a Mac that sends nothing more for this long ends the bridge.
constexpr double halfClosedIdleLimit = 120;

// Local client to the Mac. The orderly end of the client's stream is passed
// on as the end of this direction only: the Mac's answer keeps flowing back.
// A client that reset its connection, or a send that failed, is no end of
// the stream: the Mac must see the connection cut, so nothing is finished.
QCoro::Task<> pumpToMac(QPointer<TunnelManager> manager, std::function<void(std::int64_t)> counted,
                        std::shared_ptr<LoopbackSocket> socket, std::shared_ptr<TunnelSession> stream,
                        OneShotGate<PumpEnd> ended) {
    for (;;) {
        std::optional<Bytes> bytes = co_await socket->read();
        if (!bytes) {
            if (!socket->failed()) {
                auto finishing = stream->finish();
                co_await std::move(finishing);
            }
            releaseLater(std::move(stream));
            ended.open(socket->failed() ? PumpEnd::broken : PumpEnd::finished);
            co_return;
        }
        const auto count = static_cast<std::int64_t>(bytes->size());
        bool sent = true;
        try {
            auto sending = stream->send(std::move(*bytes));
            co_await std::move(sending);
        } catch (...) {
            sent = false;
        }
        if (!sent) {
            releaseLater(std::move(stream));
            ended.open(PumpEnd::broken);
            co_return;
        }
        if (manager) counted(count);
    }
}

// The Mac to the local client; its end always ends the bridge. Only the
// Mac's sealed end of the stream ends the client's connection in order:
// anything else (the Mac's connection cut, a chunk that does not open, the
// tunnel closed) resets it, so that a truncated transfer never looks whole.
QCoro::Task<> pumpToClient(QPointer<TunnelManager> manager, std::function<void(std::int64_t)> counted,
                           std::shared_ptr<LoopbackSocket> socket, std::shared_ptr<TunnelSession> stream,
                           OneShotGate<PumpEnd> ended) {
    bool finishedByTheMac = false;
    for (;;) {
        std::optional<Bytes> bytes;
        bool failed = false;
        try {
            bytes = co_await stream->receive();
        } catch (...) {
            failed = true;
        }
        if (failed) break;
        if (!bytes) {
            finishedByTheMac = true;
            break;
        }
        const auto count = static_cast<std::int64_t>(bytes->size());
        auto writing = socket->write(std::move(*bytes));
        if (!co_await std::move(writing)) break;
        if (manager) counted(count);
    }
    if (finishedByTheMac) {
        socket->shutdown();
    } else {
        socket->reset();
    }
    releaseLater(std::move(stream));
    ended.open(PumpEnd::broken);
}

// Closes the stream of a half-closed client once the Mac has sent nothing
// for halfClosedIdleLimit seconds; stops when `done` is cancelled.
QCoro::Task<> closeWhenIdle(Clock& clock, CancelToken done, std::shared_ptr<Date> lastFromMac,
                            std::shared_ptr<TunnelSession> stream) {
    for (;;) {
        const double idle = clock.now().since(*lastFromMac);
        if (idle >= halfClosedIdleLimit) {
            stream->close();
            co_return;
        }
        auto sleeping = cancellableSleep(clock, done, halfClosedIdleLimit - idle);
        if (!co_await std::move(sleeping)) co_return;
    }
}

}  // namespace

QCoro::Task<> TunnelManager::bridge(QPointer<TunnelManager> manager, QPointer<MacSession> session, Uuid id,
                                    std::shared_ptr<LoopbackSocket> socket, std::int64_t remotePort) {
    manager->update(id, [](Tunnel& tunnel) { tunnel.open = saturatingAdd<std::int64_t>(tunnel.open, 1); });

    std::shared_ptr<TunnelSession> stream;
    std::optional<ConnectionRoute> route;
    std::exception_ptr failure;
    try {
        if (!session) throw ConnectionError::closed();
        auto opened = co_await session->openTunnel(remotePort);
        stream = std::move(opened.first);
        route = opened.second;
    } catch (...) {
        failure = std::current_exception();
    }

    if (failure) {
        socket->reset();
        if (manager) {
            const std::string sentence = ErrorText::describe(failure);
            manager->update(id, [&](Tunnel& tunnel) { tunnel.problem = sentence; });
            const std::string source = session ? session->mac().name() : std::string("Mac");
            manager->log(LogLevel::warning, source,
                         "Tunnel to port " + decimalText(remotePort) + " could not connect: " + sentence);
        }
    } else if (!manager || !manager->listeners_.contains(id)) {
        // Closed while this client was connecting.
        stream->close();
        socket->reset();
        releaseLater(stream);
    } else {
        manager->remotes_[id].push_back(stream);
        manager->update(id, [&](Tunnel& tunnel) {
            tunnel.route = route;
            tunnel.problem.reset();
        });
        const auto countOut = [manager, id](std::int64_t count) {
            manager->update(id, [count](Tunnel& tunnel) { tunnel.bytesOut = saturatingAdd(tunnel.bytesOut, count); });
        };
        Clock& clock = manager->clock_;
        const auto lastFromMac = std::make_shared<Date>(clock.now());
        const auto countIn = [manager, id, lastFromMac, &clock](std::int64_t count) {
            *lastFromMac = clock.now();
            manager->update(id, [count](Tunnel& tunnel) { tunnel.bytesIn = saturatingAdd(tunnel.bytesIn, count); });
        };
        OneShotGate<PumpEnd> upstreamEnded;
        OneShotGate<PumpEnd> downstreamEnded;
        pumpToMac(manager, countOut, socket, stream, upstreamEnded);
        pumpToClient(manager, countIn, socket, stream, downstreamEnded);
        // A client that only ended its sending side still gets the Mac's
        // answer, until the Mac ends, the tunnel closes or the Mac goes quiet.
        CancelToken bridgeEnded;
        if (co_await upstreamEnded == PumpEnd::broken) {
            stream->close();
            socket->reset();
        } else {
            *lastFromMac = clock.now();
            closeWhenIdle(clock, bridgeEnded, lastFromMac, stream);
        }
        co_await downstreamEnded;
        bridgeEnded.cancel();
        stream->close();
        releaseLater(stream);
        if (manager) {
            if (auto found = manager->remotes_.find(id); found != manager->remotes_.end()) {
                removeByIdentity(found->second, stream);
            }
        }
    }

    if (!manager) co_return;
    manager->update(id, [](Tunnel& tunnel) { tunnel.open = saturatingSubtract<std::int64_t>(tunnel.open, 1); });
    if (auto found = manager->locals_.find(id); found != manager->locals_.end()) removeByIdentity(found->second, socket);
}

}  // namespace vintrel
