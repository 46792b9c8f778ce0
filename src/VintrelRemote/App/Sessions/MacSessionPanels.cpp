/*
 * Loads the data behind a session's panels over the current client and publishes each state as it
 * changes. The panel loads go through one coroutine, which checks the connection and the Mac's
 * support, publishes a loading state, awaits the request and then publishes its value or error.
 * Tickets kept per state decide which of several overlapping requests may still be shown. Loads
 * about one process also test that this process is still inspected, so inspect has to run before
 * loadOpenFiles. DNS probes skip the tickets and keep one state per server in a map.
 */
#include "RemoteConsoleKit/ErrorText/ErrorText.h"
#include "RemoteConsoleKit/RemoteClient/RemoteClient.h"
#include "VintrelRemote/App/Sessions/MacSession.h"
#include "VintrelRemote/App/Sessions/SessionTexts.h"

namespace vintrel {

namespace {
bool always() { return true; }

// A load whose caller only waits for its end.
QCoro::Task<> loadEnded(QCoro::Task<bool> loading) { co_await std::move(loading); }
}  // namespace

// Decides whether an outcome may replace what a state shows, and notes its ticket when it may. If
// requests 4 and 5 overlap and 5 succeeds first, shown becomes 5 and 4 is dropped whatever it
// brings. If 4 succeeds first, both appear in turn. A failure passes only for the ticket held in
// reporting. Since a true answer changes shown, ask once per outcome and publish right after it.
bool MacSession::mayShow(const void* state, std::uint64_t ticket, bool succeeded) {
    // Tickets are kept by the address of the state member, so each panel is judged apart from the
    // others; the first use of a state creates its entry.
    LoadTickets& tickets = loadTickets_[state];
    if (ticket <= tickets.shown || (!succeeded && ticket != tickets.reporting)) return false;
    tickets.shown = ticket;
    return true;
}

// Returns true only when this call published a loaded value. False covers offline, unsupported,
// failed and outdated requests alike; callers that need the reason find it in the state. The task
// runs at once up to its first real wait, so the loading state is out before the caller awaits
// anything.
template <class T, class Request>
QCoro::Task<bool> MacSession::load(PanelLoad<T> MacSession::*state, void (MacSession::*changed)(), Operation operation,
                                   std::function<bool()> isCurrent, Request request) {
    // Copied, not referenced: publishing the loading state replaces the member this value comes
    // from, and a failure still has to carry it.
    const std::optional<T> previous = (this->*state).value();
    const void* key = &(this->*state);
    const std::uint64_t ticket = takeTicket(key);
    // A failure known at once is the newest outcome too: a request still
    // under way must not replace it when it ends.
    if (!client_ || !status_.isOnline()) {
        if (mayShow(key, ticket, false)) publish(state, PanelLoad<T>::failed(std::string(SessionTexts::offline), previous), changed);
        co_return false;
    }
    if (!supports(operation)) {
        if (mayShow(key, ticket, false)) {
            publish(state, PanelLoad<T>::failed(std::string(SessionTexts::updateToSee), previous), changed);
        }
        co_return false;
    }
    publish(state, PanelLoad<T>::loading(previous), changed);

    // The session can be destroyed while the request is under way, so after the await members are
    // reached through self and not through this. The shared client pointer keeps the client alive
    // for the request even if the session lets go of it.
    QPointer<MacSession> self(this);
    const std::shared_ptr<RemoteClient> client = client_;
    Clock& clock = *environment_.clock;
    std::optional<T> value;
    std::exception_ptr failure;
    // The try block also covers a request that throws before it returns a task. The exception is
    // stored so that success and failure go through the same checks below.
    try {
        auto asked = request(client);
        value = co_await std::move(asked);
    } catch (...) {
        failure = std::current_exception();
    }
    // The order matters. The session must exist before its members are used, and isCurrent comes
    // before mayShow because mayShow records the ticket: an answer for a process no longer
    // inspected must not count as shown.
    if (!self || !isCurrent() || !self->mayShow(key, ticket, value.has_value())) co_return false;
    if (value) {
        self->publish(state, PanelLoad<T>::loaded(std::move(*value), clock.now()), changed);
        co_return true;
    }
    self->publish(state, PanelLoad<T>::failed(ErrorText::describe(failure), previous), changed);
    co_return false;
}

// This load and those below it pass always, because their data belongs to the whole Mac and no
// change of selection can outdate it.
QCoro::Task<> MacSession::loadProcesses() {
    return loadEnded(load(&MacSession::processes_, &MacSession::processesChanged, Operation::processes, always,
                [](std::shared_ptr<RemoteClient> client) { return client->processes(); }));
}

QCoro::Task<> MacSession::loadSleep() {
    return loadEnded(load(&MacSession::sleep_, &MacSession::sleepChanged, Operation::sleep, always,
                [](std::shared_ptr<RemoteClient> client) { return client->sleep(); }));
}

// Fills the panel's own snapshot. The poll's networkCounters reading goes to the sampler and
// leaves network_ alone.
QCoro::Task<> MacSession::loadNetwork() {
    return loadEnded(load(&MacSession::network_, &MacSession::networkChanged, Operation::networkSnapshot, always,
                [](std::shared_ptr<RemoteClient> client) { return client->networkSnapshot(); }));
}

QCoro::Task<> MacSession::loadDNS() {
    return loadEnded(load(&MacSession::dns_, &MacSession::dnsChanged, Operation::dnsConfiguration, always,
                [](std::shared_ptr<RemoteClient> client) { return client->dnsConfiguration(); }));
}

QCoro::Task<> MacSession::loadNetworkExtras() {
    return loadEnded(load(&MacSession::networkExtras_, &MacSession::networkExtrasChanged, Operation::networkExtras, always,
                [](std::shared_ptr<RemoteClient> client) { return client->networkExtras(); }));
}

QCoro::Task<> MacSession::loadDNSOverrides() {
    return loadEnded(load(&MacSession::dnsOverrides_, &MacSession::dnsOverridesChanged, Operation::dnsOverrides, always,
                [](std::shared_ptr<RemoteClient> client) { return client->dnsOverrides(); }));
}

QCoro::Task<> MacSession::loadBluetooth() {
    return loadEnded(load(&MacSession::bluetooth_, &MacSession::bluetoothChanged, Operation::bluetooth, always,
                [](std::shared_ptr<RemoteClient> client) { return client->bluetooth(); }));
}

QCoro::Task<> MacSession::loadContainers() {
    return loadEnded(load(&MacSession::containers_, &MacSession::containersChanged, Operation::containers, always,
                [](std::shared_ptr<RemoteClient> client) { return client->containers(); }));
}

QCoro::Task<> MacSession::loadImages() {
    return loadEnded(load(&MacSession::images_, &MacSession::imagesChanged, Operation::images, always,
                [](std::shared_ptr<RemoteClient> client) { return client->images(); }));
}

QCoro::Task<> MacSession::loadModels() {
    return loadEnded(load(&MacSession::models_, &MacSession::modelsChanged, Operation::models, always,
                [](std::shared_ptr<RemoteClient> client) { return client->models(); }));
}

// Empties the trails but leaves the GPU reading itself in place; the next reading starts them
// again with one value.
void MacSession::clearGPUHistory() {
    publish(&MacSession::gpuHistory_, Trails{}, &MacSession::gpuHistoryChanged);
    publish(&MacSession::neuralEngineHistory_, Trail{}, &MacSession::neuralEngineHistoryChanged);
}

QCoro::Task<> MacSession::loadGPU() {
    QPointer<MacSession> self(this);
    // Tasks are made before they are awaited: temporaries inside a co_await
    // expression are not safe with this compiler.
    auto loading = load(&MacSession::gpu_, &MacSession::gpuChanged, Operation::gpu, always,
                        [](std::shared_ptr<RemoteClient> client) { return client->gpu(); });
    // Only a reading this load published goes on the trails: a dropped one
    // would add the shown reading's sample a second time.
    if (!co_await std::move(loading) || !self) co_return;
    // A copy is needed: received replaces gpu_ first and reads the snapshot's GPUs afterwards, so
    // a reference into gpu_ would not hold.
    const GPUSnapshot snapshot = *self->gpu_.value();
    self->received(snapshot, *self->gpu_.at());
}

// The start time is compared as well because the system reuses process ids; a new process with the
// old pid does not match.
bool MacSession::isInspecting(const ProcessEntry& entry) const {
    return inspected_ && inspected_->pid == entry.pid && inspected_->start == entry.startTime;
}

QCoro::Task<> MacSession::inspect(ProcessEntry entry) {
    // Set before anything else, so that requests still under way for the process inspected before
    // fail their isCurrent test.
    inspected_ = Inspected{entry.pid, entry.startTime};
    // Back to idle, without a value: otherwise the next load would carry the former process's data
    // as its previous value and show it under the new one.
    publish(&MacSession::openFiles_, OpenFilesLoad::idle(), &MacSession::openFilesChanged);
    publish(&MacSession::processOrigin_, ProcessOriginLoad::idle(), &MacSession::processOriginChanged);
    QPointer<MacSession> self(this);
    auto loading = load(
        &MacSession::processOrigin_, &MacSession::processOriginChanged, Operation::processOrigin,
        [self, entry] { return self && self->isInspecting(entry); },
        [entry](std::shared_ptr<RemoteClient> client) { return client->processOrigin(entry); });
    co_await std::move(loading);
}

QCoro::Task<> MacSession::loadOpenFiles(ProcessEntry entry) {
    // A call for a process that is not inspected ends without touching the state.
    if (!isInspecting(entry)) co_return;
    QPointer<MacSession> self(this);
    auto loading = load(
        &MacSession::openFiles_, &MacSession::openFilesChanged, Operation::processOpenFiles,
        [self, entry] { return self && self->isInspecting(entry); },
        [entry](std::shared_ptr<RemoteClient> client) { return client->openFiles(entry); });
    co_await std::move(loading);
}

QCoro::Task<> MacSession::probeDNS(std::string server, std::string name) {
    // The map is copied, changed and published whole, so the change signal goes with each new
    // state.
    auto probes = dnsProbes_;
    if (!client_) {
        probes.insert_or_assign(server, DNSProbeState::failed(std::string(SessionTexts::offline)));
        publish(&MacSession::dnsProbes_, std::move(probes), &MacSession::dnsProbesChanged);
        co_return;
    }
    probes.insert_or_assign(server, DNSProbeState::running());
    publish(&MacSession::dnsProbes_, std::move(probes), &MacSession::dnsProbesChanged);
    QPointer<MacSession> self(this);
    const std::shared_ptr<RemoteClient> client = client_;
    DNSProbeState outcome;
    try {
        auto asked = client->dnsProbe(server, name);
        ServerProbe probe = co_await std::move(asked);
        outcome = DNSProbeState::done(std::move(probe));
    } catch (...) {
        outcome = DNSProbeState::failed(ErrorText::describe(std::current_exception()));
    }
    if (!self) co_return;
    // Read again after the wait, since probes of other servers may have started or ended
    // meanwhile. Publishing the copy made at the start would undo their states.
    auto finished = self->dnsProbes_;
    finished.insert_or_assign(server, std::move(outcome));
    self->publish(&MacSession::dnsProbes_, std::move(finished), &MacSession::dnsProbesChanged);
}

}  // namespace vintrel
