/*
 * Holds the coroutines that ask a session for panel data, either in a polling loop or as a short
 * sequence on opening. Each takes the session as a QPointer and tests it again after a wait before
 * using it, since the session can be destroyed while the coroutine is suspended.
 */
#include "VintrelRemote/Views/PanelsView/PanelLoads.h"

#include "VintrelLive/Sleep.h"
#include "VintrelRemote/App/Sessions/MacSession.h"

namespace vintrel::panels {

// The clock is held by reference, so it must outlive the loop. A 2 s reply followed by the 3 s
// wait puts about 5 s between requests.
QCoro::Task<> pollModels(QPointer<MacSession> session, Clock& clock, CancelToken token) {
    while (session && !token.isCancelled()) {
        auto loading = session->loadModels();
        co_await std::move(loading);
        // Checked before the wait starts, so a panel that left during the load does not begin
        // another pause.
        if (!session || token.isCancelled()) co_return;
        auto waiting = cancellableSleep(clock, token, modelsPollSeconds);
        co_await std::move(waiting);
    }
}

QCoro::Task<> pollContainers(QPointer<MacSession> session, Clock& clock, CancelToken token,
                             std::function<bool()> showsImages) {
    while (session && !token.isCancelled()) {
        // Asked anew each round. While images are shown the loop only waits, and containers load
        // again on the first round after the pane changes.
        if (!showsImages()) {
            auto loading = session->loadContainers();
            co_await std::move(loading);
            if (!session || token.isCancelled()) co_return;
        }
        auto waiting = cancellableSleep(clock, token, containersPollSeconds);
        co_await std::move(waiting);
    }
}

QCoro::Task<> openNetwork(QPointer<MacSession> session, std::function<bool()> shown) {
    if (!session) co_return;
    auto snapshot = session->loadNetwork();
    co_await std::move(snapshot);
    if (!session || !shown()) co_return;
    auto extras = session->loadNetworkExtras();
    co_await std::move(extras);
}

QCoro::Task<> openDNS(QPointer<MacSession> session, std::function<bool()> shown) {
    if (!session) co_return;
    auto configuration = session->loadDNS();
    co_await std::move(configuration);
    if (!session || !shown()) co_return;
    auto overrides = session->loadDNSOverrides();
    co_await std::move(overrides);
}

QCoro::Task<> openGPU(QPointer<MacSession> session) {
    if (!session) co_return;
    session->clearGPUHistory();
    auto loading = session->loadGPU();
    co_await std::move(loading);
}

void testAllServers(QPointer<MacSession> session, const std::vector<std::string>& servers, const std::string& name) {
    if (!session) return;
    // Each probe records its own outcome in the session; nothing waits for them here.
    for (const auto& server : servers) session->probeDNS(server, name);
}

}  // namespace vintrel::panels
