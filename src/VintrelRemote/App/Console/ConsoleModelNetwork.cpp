/*
 * Reacts to changes in this computer's network and moves Macs from the relay to the local network.
 * Path reports pass through networkChangedSoon, which restarts a cancellable delay, and settleLoop
 * then calls networkChanged once to reconnect sessions. Separately, probeLocalNetwork opens a test
 * connection to relayed Macs that are listed nearby, and an answer makes the session reconnect.
 */
#include "VintrelLive/Sleep.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"

namespace vintrel {

void ConsoleModel::pathReported(const NetworkPath& path) {
    const std::string summary = NetworkPath::summary(path);
    const std::string signature = NetworkPath::signature(path);
    const bool same = signature == previousPathSignature_;
    // The first report only tells where start-up stands: it is no change.
    if (pathSeen_ && path.status == NetworkPath::Status::satisfied) {
        // A satisfied path with an unchanged signature still goes on, with changed false: it
        // retries the Macs that are offline and leaves the online ones connected.
        networkChangedSoon(summary, !same);
    } else if (pathSeen_ && !same) {
        log(LogLevel::warning, "Network", "This computer's network is down (" + summary + ").");
    }
    pathSeen_ = true;
    previousPathSignature_ = signature;
}

void ConsoleModel::networkChangedSoon(const std::string& summary, bool changed) {
    if (changed) log(LogLevel::info, "Network", "This computer's network changed: " + summary + ".");
    // Kept until the delay ends: a real change followed by an unchanged report gives true, then
    // true || false, so the sessions still do the full reconnect.
    networkChangePending_ = networkChangePending_ || changed;
    if (networkSettle_) networkSettle_->cancel();
    CancelToken token;
    networkSettle_ = token;
    settleLoop(this, token);
}

// A burst of path reports within the delay settles into one reconnect.
QCoro::Task<> ConsoleModel::settleLoop(QPointer<ConsoleModel> self, CancelToken token) {
    Clock& clock = *self->environment_.clock;
    const bool slept = co_await cancellableSleep(clock, token, networkSettleDelay);
    // The sleep may end by cancellation, or outlast the model, so both are checked before self is
    // used again.
    if (!slept || token.isCancelled() || !self) co_return;
    const bool changed = std::exchange(self->networkChangePending_, false);
    self->networkChanged(changed);
}

void ConsoleModel::networkChanged(bool changed) {
    if (changed && browser_) browser_->restart();
    // Taken as guarded pointers before any reconnect, because disconnecting can set off work that
    // alters sessions_ or deletes a session while this loop runs.
    std::vector<QPointer<MacSession>> current;
    for (const auto& [id, watched] : sessions_) current.emplace_back(watched.get());
    for (const QPointer<MacSession>& watched : current) {
        if (!watched || watched->isPaused()) continue;
        if (!changed && watched->status().isOnline()) continue;
        log(LogLevel::info, watched->mac().name(),
            changed ? "Reconnecting: this computer's network changed."
                    : "Reconnecting: the system reported the network again; retrying now.");
        watched->disconnect(false);
        if (watched) watched->connect();
    }
}

std::vector<MacSession*> ConsoleModel::relayedNearby() {
    std::set<std::string> nearbyNames;
    for (const auto& mac : nearby_) nearbyNames.insert(mac.serviceName);
    std::vector<MacSession*> list;
    for (const auto& [id, watched] : sessions_) {
        if (watched->route() != ConnectionRoute::relay || !watched->status().isOnline() || watched->isPaused()) continue;
        if (nearbyNames.contains(watched->mac().serviceName)) list.push_back(watched.get());
    }
    return list;
}

void ConsoleModel::probeLocalNetwork(Date at) {
    if (nearby_.empty()) return;
    for (MacSession* relayed : relayedNearby()) {
        const auto tried = localNetworkTried_.find(relayed->id());
        // A Mac tried less than probeInterval ago is passed over. The same times are read and set
        // by nearbyChangedFrom, so a move made there also postpones the next probe.
        if (tried != localNetworkTried_.end() && at.since(tried->second) < probeInterval) continue;
        // Recorded before trying, so a failed try waits its turn too.
        localNetworkTried_[relayed->id()] = at;
        probe(this, relayed, relayed->mac().serviceName);
    }
}

// The arguments are taken by value or as guarded pointers because the coroutine goes on after its
// caller has returned, and model or session may be gone by then.
QCoro::Task<> ConsoleModel::probe(QPointer<ConsoleModel> self, QPointer<MacSession> session, std::string serviceName) {
    MacConnector::LocalOpener open = self->environment_.connector.local;
    if (!open) co_return;
    std::shared_ptr<ConsoleTransport> transport;
    try {
        transport = co_await open(std::move(serviceName), probeTimeout);
    } catch (const std::exception&) {
        co_return;  // the Mac stays on the relay, with no log line
    }
    // Only whether the Mac answers matters; the test connection is never reused.
    if (transport) transport->close();
    // The session may have been removed, or have left the relay, while the probe waited;
    // reconnecting it then would break a connection for nothing.
    if (!transport || !session || session->route() != ConnectionRoute::relay) co_return;
    session->reconnect("it answers on the local network now, moving it off the relay");
}

}  // namespace vintrel
