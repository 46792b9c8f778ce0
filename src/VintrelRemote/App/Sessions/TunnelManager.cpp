#include "VintrelRemote/App/Sessions/TunnelManager.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "RemoteConsoleKit/Connection/ConnectionError.h"
#include "RemoteConsoleKit/ErrorText/ErrorText.h"
#include "RemoteConsoleKit/Tunnel/TunnelPorts.h"
#include "RemoteConsoleKit/Tunnel/TunnelSession.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelLive/OneShotGate.h"
#include "VintrelLive/Sleep.h"
#include "VintrelRemote/App/Sessions/LoopbackListener.h"
#include "VintrelRemote/App/Sessions/MacSession.h"
#include "VintrelRemote/App/Sessions/ReleaseLater.h"

namespace vintrel {

namespace {

std::string routeLabel(const std::optional<ConnectionRoute>& route) {
    return route ? std::string(label(*route)) : std::string();
}

template <class T>
void removeByIdentity(std::vector<std::shared_ptr<T>>& list, const std::shared_ptr<T>& item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// How often the counts of bytes carried by worker threads reach the screens.
constexpr std::chrono::milliseconds countsInterval{250};

// How one direction of a bridge ended.
enum class PumpEnd {
    finished,  // the local client ended its sending side; the Mac may still answer
    broken,    // the bridge must end
};

}  // namespace

// What the manager knows of one bridge whose bytes a worker thread carries.
struct TunnelManager::PumpWatch {
    Uuid id;
    std::shared_ptr<TunnelPump> pump;
    // What has been added to the tunnel's counts so far.
    std::int64_t countedIn = 0;
    std::int64_t countedOut = 0;
    // Opened with true when the local client ended its side in order, with
    // false when the pump ended first.
    OneShotGate<bool> halfClosed;
    OneShotGate<bool> ended;
};

TunnelManager::TunnelManager(ConnectionLogSink log, Clock& clock, QObject* parent)
    : QObject(parent), publishTimer_(new QTimer(this)), log_(std::move(log)), clock_(clock) {
    publishTimer_->setInterval(countsInterval);
    connect(publishTimer_, &QTimer::timeout, this, [this] {
        publishCounts();
        if (pumps_.empty()) publishTimer_->stop();
    });
}

TunnelManager::~TunnelManager() {
    std::vector<Uuid> ids;
    for (const Tunnel& tunnel : tunnels_) ids.push_back(tunnel.id);
    for (const Uuid& id : ids) close(id);
    pumpEvents_.reset();
    if (pumpPool_) {
        pumpPool_->stop();
        pumpPool_->takeEvents();
    }
    // Bridges still waiting on a pump find out on the next turn, with the
    // manager gone.
    for (const auto& [raw, watch] : pumps_) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [halfClosed = watch->halfClosed, ended = watch->ended] {
                halfClosed.open(false);
                ended.open(true);
            },
            Qt::QueuedConnection);
    }
}

TunnelPumpPool& TunnelManager::pumpPool() {
    if (!pumpPool_) {
        pumpPool_ = std::make_unique<TunnelPumpPool>();
        pumpEvents_ = std::make_unique<QSocketNotifier>(pumpPool_->eventDescriptor(), QSocketNotifier::Read);
        connect(pumpEvents_.get(), &QSocketNotifier::activated, this, [this] { takePumpEvents(); });
    }
    return *pumpPool_;
}

void TunnelManager::takePumpEvents() {
    for (auto& [pump, event] : pumpPool_->takeEvents()) {
        const auto found = pumps_.find(pump.get());
        if (found == pumps_.end()) continue;
        if (event == TunnelPump::Event::plainFinished) {
            found->second->halfClosed.open(true);
            continue;
        }
        std::map<Uuid, std::pair<std::int64_t, std::int64_t>> added;
        countFrom(*found->second, added);
        for (const auto& [id, counts] : added) {
            update(id, [&](Tunnel& tunnel) {
                tunnel.bytesIn = saturatingAdd(tunnel.bytesIn, counts.first);
                tunnel.bytesOut = saturatingAdd(tunnel.bytesOut, counts.second);
            });
        }
        const std::unique_ptr<PumpWatch> watch = std::move(found->second);
        pumps_.erase(found);
        watch->halfClosed.open(false);
        watch->ended.open(true);
    }
}

void TunnelManager::countFrom(PumpWatch& watch, std::map<Uuid, std::pair<std::int64_t, std::int64_t>>& added) {
    const std::int64_t in = watch.pump->bytesToPlain();
    const std::int64_t out = watch.pump->bytesFromPlain();
    if (in == watch.countedIn && out == watch.countedOut) return;
    auto& sums = added[watch.id];
    sums.first = saturatingAdd(sums.first, in - watch.countedIn);
    sums.second = saturatingAdd(sums.second, out - watch.countedOut);
    watch.countedIn = in;
    watch.countedOut = out;
}

void TunnelManager::publishCounts() {
    std::map<Uuid, std::pair<std::int64_t, std::int64_t>> added;
    for (auto& [raw, watch] : pumps_) countFrom(*watch, added);
    bool changed = false;
    for (Tunnel& tunnel : tunnels_) {
        const auto found = added.find(tunnel.id);
        if (found == added.end()) continue;
        tunnel.bytesIn = saturatingAdd(tunnel.bytesIn, found->second.first);
        tunnel.bytesOut = saturatingAdd(tunnel.bytesOut, found->second.second);
        changed = true;
    }
    // One notice for all the tunnels, however many chunks went through.
    if (changed) emit tunnelsChanged();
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
    owner->recordAction("Opened tunnel to port " + remote, "localhost:" + local + ", " + routeLabel(route), false);
    co_return tunnel;
}

void TunnelManager::close(const Uuid& id) {
    if (auto listener = listeners_.extract(id)) listener.mapped()->cancel();
    for (const auto& [raw, watch] : pumps_) {
        if (watch->id == id) watch->pump->cut();
    }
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

// The same for a bridge on a worker thread, once its client has ended its
// side; the Mac's activity is what the pump wrote to the client.
QCoro::Task<> letGoWhenQuiet(Clock& clock, CancelToken done, std::shared_ptr<TunnelPump> pump,
                             OneShotGate<bool> halfClosed) {
    if (!co_await halfClosed) co_return;
    Date lastFromMac = clock.now();
    std::int64_t seen = pump->bytesToPlain();
    for (;;) {
        if (const std::int64_t now = pump->bytesToPlain(); now != seen) {
            seen = now;
            lastFromMac = clock.now();
        }
        const double idle = clock.now().since(lastFromMac);
        if (idle >= halfClosedIdleLimit) {
            pump->cut();
            co_return;
        }
        // The pump's progress is looked at about once a second.
        auto sleeping = cancellableSleep(clock, done, std::min(halfClosedIdleLimit - idle, 1.0));
        if (!co_await std::move(sleeping)) co_return;
    }
}

}  // namespace

QCoro::Task<> TunnelManager::pumpOnWorker(QPointer<TunnelManager> manager, Uuid id, std::shared_ptr<LoopbackSocket> socket,
                                          std::shared_ptr<TunnelSession> stream, TunnelWire wire) {
    std::shared_ptr<TunnelPump> pump = manager->pumpPool().start(ReleasedSocket{socket->release(), {}}, std::move(wire), TunnelPump::Role::console);
    releaseLater(std::move(stream));
    auto watch = std::make_unique<PumpWatch>();
    watch->id = id;
    watch->pump = pump;
    const OneShotGate<bool> ended = watch->ended;
    CancelToken done;
    letGoWhenQuiet(manager->clock_, done, pump, watch->halfClosed);
    manager->pumps_.emplace(pump.get(), std::move(watch));
    if (!manager->publishTimer_->isActive()) manager->publishTimer_->start();
    co_await ended;
    done.cancel();
}

QCoro::Task<> TunnelManager::pumpHere(QPointer<TunnelManager> manager, Uuid id, std::shared_ptr<LoopbackSocket> socket,
                                      std::shared_ptr<TunnelSession> stream) {
    manager->remotes_[id].push_back(stream);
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
        manager->update(id, [&](Tunnel& tunnel) {
            tunnel.route = route;
            tunnel.problem.reset();
        });
        if (std::optional<TunnelWire> wire = stream->releaseWire()) {
            co_await pumpOnWorker(manager, id, socket, stream, std::move(*wire));
        } else {
            co_await pumpHere(manager, id, socket, stream);
        }
    }

    if (!manager) co_return;
    manager->update(id, [](Tunnel& tunnel) { tunnel.open = saturatingSubtract<std::int64_t>(tunnel.open, 1); });
    if (auto found = manager->locals_.find(id); found != manager->locals_.end()) removeByIdentity(found->second, socket);
}

}  // namespace vintrel
