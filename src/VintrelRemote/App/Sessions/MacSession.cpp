#include "VintrelRemote/App/Sessions/MacSession.h"

#include <QTimer>

#include <cmath>

#include "RemoteConsoleKit/Connection/ConnectionError.h"
#include "RemoteConsoleKit/Connection/FramedConnection.h"
#include "RemoteConsoleKit/ErrorText/ErrorText.h"
#include "RemoteConsoleKit/Relay/RelayError.h"
#include "RemoteConsoleKit/RemoteClient/RemoteClient.h"
#include "RemoteConsoleKit/Tunnel/TunnelSession.h"
#include "RemoteProtocol/Messages/RemoteError.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/RunStamp.h"
#include "VintrelLive/Sleep.h"
#include "VintrelRemote/App/Sessions/ReleaseLater.h"
#include "VintrelRemote/App/Sessions/SessionTexts.h"

namespace vintrel {

namespace {

// Every task below is made into a named variable before it is awaited:
// temporaries inside a co_await expression are not safe with g++ 12.

// Thrown inside an attempt when its loop was cancelled or its session is gone.
struct AttemptCancelled {};

constexpr double requestTimeout = 30;
constexpr double localTimeoutBeforeRelay = 5;
constexpr double localTimeout = 10;
constexpr double relayTimeout = 15;

// The bracketed part of a failure line: which error, with its values.
std::string technicalDescription(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ConnectionError& failure) {
        static constexpr const char* kinds[] = {"refused", "closed", "unexpectedMessage", "timedOut"};
        std::string text = std::string("ConnectionError.") + kinds[static_cast<int>(failure.kind())];
        if (failure.kind() == ConnectionError::Kind::refused) text += "(\"" + failure.reason() + "\")";
        return text;
    } catch (const RelayError& failure) {
        return "RelayError(" + decimalText(static_cast<std::int64_t>(failure.kind())) + ", code " +
               decimalText(static_cast<std::int64_t>(failure.code())) + "): " + failure.what();
    } catch (const RemoteError& failure) {
        return std::string("RemoteError: ") + failure.what();
    } catch (const NetworkError& failure) {
        return std::string("NetworkError: ") + failure.what();
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "unknown error";
    }
}

// A refusal that stops the loop for good.
bool refusesForGood(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ConnectionError& failure) {
        if (failure.kind() != ConnectionError::Kind::refused) return false;
        const std::string& reason = failure.reason();
        return reason.find("revoked") != std::string::npos || reason.find("not paired") != std::string::npos;
    } catch (...) {
    }
    return false;
}

QCoro::Task<std::shared_ptr<FramedConnection>> openRelay(MacConnector connector, PublicIdentity mac, RelayAccess access,
                                                        bool tunnel) {
    auto opening = connector.relay(std::move(mac), std::move(access), tunnel, relayTimeout);
    std::shared_ptr<ConsoleTransport> transport = co_await std::move(opening);
    co_return std::make_shared<FramedConnection>(std::move(transport));
}

}  // namespace

struct MacSession::Opened {
    std::shared_ptr<FramedConnection> connection;
    ConnectionRoute route = ConnectionRoute::localNetwork;
};

MacSession::MacSession(PairedMac mac, std::optional<DeviceIdentity> identity, MacHistory history,
                       OnConnected onConnected, OnClaim onClaim, OnAction onAction, SessionEnvironment environment,
                       QObject* parent)
    : QObject(parent),
      id_(mac.id()),
      serial_(nextRunStamp()),
      mac_(std::move(mac)),
      history_(std::move(history)),
      identity_(std::move(identity)),
      onConnected_(std::move(onConnected)),
      onClaim_(std::move(onClaim)),
      onAction_(std::move(onAction)),
      environment_(std::move(environment)) {}

MacSession::~MacSession() {
    if (work_) std::exchange(work_, std::nullopt)->cancel();
    if (auto client = std::exchange(client_, nullptr)) client->close();
}

void MacSession::setMac(PairedMac mac) { publish(&MacSession::mac_, std::move(mac), &MacSession::macChanged); }

void MacSession::setActionMessage(OptionalActionMessage message) {
    publish(&MacSession::actionMessage_, std::move(message), &MacSession::actionMessageChanged);
}

void MacSession::prefetchForTick() const {
    __builtin_prefetch(this);
    __builtin_prefetch(&status_);
    __builtin_prefetch(&isPaused_);
    history_.prefetchForRecording();
}

void MacSession::log(LogLevel level, const std::string& message) const {
    if (environment_.log) environment_.log(level, mac_.name(), message);
}

// ---- Derived

std::string MacSession::subtitle(Date now) const {
    if (!capabilities_) return "Paired " + SessionTexts::relative(mac_.pairedAt, now);
    std::string text;
    if (auto model = ModelName::friendly(capabilities_->device.modelIdentifier)) text = *model + " \u00B7 ";
    return text + "macOS " + capabilities_->device.macOSVersion;
}

namespace {
void fillTrail(std::vector<double>& trail, const std::deque<HistorySample>& live,
               std::optional<double> HistorySample::*field) {
    trail.clear();
    const std::size_t from = live.size() > trailLength ? live.size() - trailLength : 0;
    for (std::size_t i = from; i < live.size(); ++i) {
        if (const auto& value = live[i].*field) trail.push_back(*value);
    }
}
}  // namespace

const MacSession::LiveTrails& MacSession::trails() const {
    if (trails_.stamp != history_.liveStamp()) {
        fillTrail(trails_.cpu, history_.live(), &HistorySample::cpu);
        fillTrail(trails_.memory, history_.live(), &HistorySample::memory);
        trails_.stamp = history_.liveStamp();
    }
    return trails_;
}

const std::vector<double>& MacSession::cpuTrail() const { return trails().cpu; }
const std::vector<double>& MacSession::memoryTrail() const { return trails().memory; }

FleetQuery::Subject MacSession::querySubject(std::optional<std::string> group) const {
    FleetQuery::Subject subject{.name = mac_.name(), .isOnline = status_.isOnline(), .group = std::move(group)};
    if (vitals_) {
        if (vitals_->cpu) subject.cpu = vitals_->cpu->total;
        if (vitals_->memory) subject.memory = vitals_->memory->fraction;
        if (vitals_->disk) subject.disk = vitals_->disk->usedFraction();
        // Only a Mac that is there can have a problem now; its last figures
        // still filter and sort.
        subject.hasIssue = subject.isOnline && vitals_->issue().has_value();
    }
    subject.ports.reserve(ports_.size());
    for (const PortInfo& port : ports_) subject.ports.push_back(static_cast<int>(port.port));
    return subject;
}

bool MacSession::actionsAllowed() const {
    return status_.isOnline() && capabilities_ && capabilities_->actionsAllowed;
}

bool MacSession::supports(const Operation& operation) const {
    if (!capabilities_) return false;
    const auto& operations = capabilities_->operations;
    return std::find(operations.begin(), operations.end(), operation) != operations.end();
}

std::optional<TunnelPolicy> MacSession::tunnelPolicy() const {
    if (!supports(Operation::tunnelOpen)) return std::nullopt;
    return capabilities_->tunnels;
}

bool MacSession::lastActionNeedsForce() const {
    return actionMessage_ && actionMessage_->text.find("force quit") != std::string::npos;
}

// ---- Connection

void MacSession::connect(std::shared_ptr<FramedConnection> reusing) {
    if (work_) return;
    if (!identity_) return;
    if (mac_.workspaceID && (!workspace_ || workspace_->workspaceID != *mac_.workspaceID)) {
        setStatus(SessionStatus::offline(std::string(SessionTexts::signInToConnect)));
        return;
    }
    isPaused_ = false;
    ++generation_;
    CancelToken token;
    work_ = token;
    connectionLoop(QPointer<MacSession>(this), *identity_, std::move(reusing), generation_, token);
}

QCoro::Task<> MacSession::connectionLoop(QPointer<MacSession> self, DeviceIdentity consoleIdentity,
                                         std::shared_ptr<FramedConnection> reusing, int generation, CancelToken token) {
    Clock& clock = *self->environment_.clock;
    std::optional<double> wait;
    while (self && !token.isCancelled()) {
        auto attempt = run(self, consoleIdentity, std::exchange(reusing, nullptr), token);
        const AttemptOutcome outcome = co_await std::move(attempt);
        if (outcome == AttemptOutcome::stop || !self || token.isCancelled()) break;
        wait = ConnectionBackoff::nextWait(wait, outcome);
        auto sleeping = cancellableSleep(clock, token, *wait);
        co_await std::move(sleeping);
    }
    if (self && self->generation_ == generation) self->work_.reset();
}

QCoro::Task<MacSession::Opened> MacSession::open(QPointer<MacSession> self, bool viaAccount, CancelToken token) {
    const std::optional<RelayAccess> relay = viaAccount ? self->relay_ : std::nullopt;
    const PairedMac mac = self->mac_;
    const MacConnector connector = self->environment_.connector;
    // Through the relay at once when the Mac is not seen nearby, even after
    // waiting for the local network's view of it.
    bool tryLocal = true;
    if (relay && !self->isNearby_()) {
        if (self->awaitNearby_) {
            auto waiting = self->awaitNearby_();
            co_await std::move(waiting);
        }
        if (!self || token.isCancelled()) throw AttemptCancelled{};
        tryLocal = self->isNearby_();
    }
    if (tryLocal) {
        std::exception_ptr localFailure;
        try {
            auto opening = connector.local(mac.serviceName, relay ? localTimeoutBeforeRelay : localTimeout);
            std::shared_ptr<ConsoleTransport> transport = co_await std::move(opening);
            co_return Opened{std::make_shared<FramedConnection>(std::move(transport)), ConnectionRoute::localNetwork};
        } catch (...) {
            localFailure = std::current_exception();
        }
        if (!relay) std::rethrow_exception(localFailure);
        if (!self || token.isCancelled()) throw AttemptCancelled{};
        self->log(LogLevel::info, "Local network failed (" + ErrorText::describe(localFailure) + "); trying the relay.");
    }
    auto opening = openRelay(connector, mac.identity, *relay, false);
    // Awaited into a name: g++ 12 destroys a value awaited inside a braced initialiser.
    std::shared_ptr<FramedConnection> connection = co_await std::move(opening);
    co_return Opened{std::move(connection), ConnectionRoute::relay};
}

QCoro::Task<AttemptOutcome> MacSession::run(QPointer<MacSession> self, DeviceIdentity consoleIdentity,
                                            std::shared_ptr<FramedConnection> reusing, CancelToken token) {
    self->setStatus(SessionStatus::connecting());
    std::optional<SessionWorkspace> credentials;
    if (self->mac_.workspaceID && self->workspace_ && self->workspace_->workspaceID == *self->mac_.workspaceID) {
        credentials = self->workspace_;
    }
    const DeviceIdentity identity = credentials ? credentials->identity : consoleIdentity;
    const PublicIdentity macIdentity = self->mac_.identity;
    Clock& clock = *self->environment_.clock;
    Clock& requestClock = *self->environment_.connector.requestClock;

    std::shared_ptr<FramedConnection> connection;
    std::shared_ptr<RemoteClient> client;
    std::optional<ConnectionRoute> route;
    std::optional<Date> onlineSince;
    bool polling = false;
    bool cancelled = false;
    std::exception_ptr failure;
    CancelToken::Registration closeOnCancel = 0;
    const auto check = [&] {
        if (!self || token.isCancelled()) throw AttemptCancelled{};
    };

    try {
        if (reusing) {
            connection = std::move(reusing);
            route = ConnectionRoute::localNetwork;
        } else {
            auto opening = open(self, credentials.has_value(), token);
            Opened opened = co_await std::move(opening);
            connection = std::move(opened.connection);
            route = opened.route;
        }
        // A disconnect closes whatever the attempt is waiting on.
        closeOnCancel = token.onCancel([connection] { connection->close(); });
        check();
        std::optional<WorkspaceChain> chain;
        if (credentials) chain = credentials->chain;
        auto connecting = RemoteClient::connect(connection, identity, macIdentity, std::move(chain), requestTimeout,
                                                requestClock);
        client = co_await std::move(connecting);
        check();
        self->client_ = client;
        const Date askedAt = clock.now();
        auto asked = client->capabilities();
        Capabilities capabilities = co_await std::move(asked);
        check();
        self->publish(&MacSession::capabilities_, OptionalCapabilities(std::move(capabilities)),
                      &MacSession::capabilitiesChanged);
        self->setLatency(clock.now().since(askedAt));
        self->setRoute(route);
        self->viaWorkspace_ = credentials.has_value();

        if (credentials && self->supports(Operation::workspaceStatus)) {
            std::optional<WorkspaceStatus> status;
            try {
                auto asking = client->workspaceStatus();
                status = co_await std::move(asking);
            } catch (...) {
            }
            check();
            if (status) {
                self->macRevocationSequence_ = status->revocationSequence;
                if (status->claim && self->onClaim_) self->onClaim_(*status->claim);
                if (self) self->deliverRevocations();
            }
        }
        if (!self->topology_) {
            std::optional<CPUTopology> topology;
            try {
                auto asking = client->cpuTopology();
                topology = co_await std::move(asking);
            } catch (...) {
            }
            check();
            self->publish(&MacSession::topology_, std::move(topology), &MacSession::topologyChanged);
        }
        check();

        self->sampler_ = VitalsSampler();
        self->setStatus(SessionStatus::online());
        onlineSince = clock.now();
        self->publish(&MacSession::lastSeen_, OptionalDate(onlineSince), &MacSession::lastSeenChanged);
        const auto milliseconds = saturatingCast<std::int64_t>(std::floor(self->latency_.value_or(0) * 1000));
        self->log(LogLevel::info, "Connected " + std::string(SessionTexts::routeText(*route)) + " (first answer in " +
                                      decimalText(milliseconds) + " ms).");
        if (self->onConnected_) self->onConnected_(self->id_);
        check();
        polling = true;
        auto polling = poll(self, client, token);
        co_await std::move(polling);
        cancelled = true;  // a poll that returns was stopped
    } catch (const AttemptCancelled&) {
        cancelled = true;
    } catch (...) {
        failure = std::current_exception();
    }

    if (closeOnCancel) token.removeCallback(closeOnCancel);
    if (client) {
        client->close();
        if (self && self->client_ == client) self->client_.reset();
    } else if (connection) {
        connection->close();
    }
    releaseLater(std::move(client));
    releaseLater(std::move(connection));
    if (!self) co_return AttemptOutcome::stop;
    self->setRoute(std::nullopt);
    self->setLatency(std::nullopt);
    if (cancelled || token.isCancelled()) co_return AttemptOutcome::stop;

    const std::string sentence = ErrorText::describe(failure);
    self->setStatus(SessionStatus::offline(sentence));
    // The route is known once a connection was opened; a failure to open one names none.
    const std::string routePart = route ? " " + std::string(SessionTexts::routeText(*route)) : std::string();
    const std::string detail = " [" + SessionTexts::clippedDescription(technicalDescription(failure)) + "]";
    if (onlineSince) {
        self->log(LogLevel::warning, "Connection" + routePart + " ended after " +
                                         SessionTexts::duration(clock.now().since(*onlineSince)) + ": " + sentence +
                                         detail);
    } else {
        self->log(LogLevel::warning, "Could not connect" + routePart + ": " + sentence + detail);
    }
    if (refusesForGood(failure)) co_return AttemptOutcome::stop;
    co_return polling ? AttemptOutcome::retrySoon : AttemptOutcome::backOff;
}

void MacSession::disconnect(bool byUser) {
    if (work_) {
        CancelToken token = *std::exchange(work_, std::nullopt);
        ++generation_;
        token.cancel();
    } else {
        ++generation_;
    }
    if (auto client = std::exchange(client_, nullptr)) {
        client->close();
        releaseLater(std::move(client));
    }
    setRoute(std::nullopt);
    setLatency(std::nullopt);
    isPaused_ = byUser;
    const Date at = now();
    updateHistory([at](MacHistory& history) { history.stopWatching(at); });
    setStatus(byUser ? SessionStatus::offline(std::string(SessionTexts::disconnected)) : SessionStatus::offline());
    if (byUser) log(LogLevel::info, "Disconnected by you.");
}

void MacSession::reconnect(std::optional<std::string> reason) {
    if (reason) log(LogLevel::info, "Reconnecting: " + *reason + ".");
    disconnect(false);
    connect(nullptr);
}

void MacSession::deliverRevocations() {
    if (!viaWorkspace_ || !revocations_ || macRevocationSequence_ >= revocations_->sequence || !client_) return;
    [](QPointer<MacSession> self, std::shared_ptr<RemoteClient> client, RevocationList list) -> QCoro::Task<> {
        std::optional<std::int64_t> sequence;
        try {
            auto delivering = client->deliver(std::move(list));
            const WorkspaceStatus status = co_await std::move(delivering);
            sequence = status.revocationSequence;
        } catch (...) {
        }
        if (self && sequence) self->macRevocationSequence_ = *sequence;
    }(QPointer<MacSession>(this), client_, *revocations_);
}

QCoro::Task<> MacSession::refreshCapabilities() {
    if (!client_) co_return;
    QPointer<MacSession> self(this);
    const std::shared_ptr<RemoteClient> client = client_;
    std::optional<Capabilities> answer;
    try {
        auto asking = client->capabilities();
        answer = co_await std::move(asking);
    } catch (...) {
    }
    if (self && answer) self->publish(&MacSession::capabilities_, std::move(answer), &MacSession::capabilitiesChanged);
}

// ---- Tunnels

QCoro::Task<std::pair<std::shared_ptr<TunnelSession>, ConnectionRoute>> MacSession::openTunnel(std::int64_t port) {
    if (!identity_) throw ConnectionError::closed();
    const PairedMac mac = mac_;
    std::optional<SessionWorkspace> credentials;
    if (mac.workspaceID && workspace_ && workspace_->workspaceID == *mac.workspaceID) credentials = workspace_;
    const std::optional<RelayAccess> relay = credentials ? relay_ : std::nullopt;
    const bool nearby = isNearby_();
    const DeviceIdentity identity = credentials ? credentials->identity : *identity_;
    const std::optional<WorkspaceChain> chain = credentials ? std::optional(credentials->chain) : std::nullopt;
    const MacConnector connector = environment_.connector;

    std::shared_ptr<FramedConnection> connection;
    ConnectionRoute route = ConnectionRoute::localNetwork;
    if (relay && !nearby) {
        auto opening = openRelay(connector, mac.identity, *relay, true);
        connection = co_await std::move(opening);
        route = ConnectionRoute::relay;
    } else {
        std::exception_ptr localFailure;
        try {
            auto opening = connector.local(mac.serviceName, relay ? localTimeoutBeforeRelay : localTimeout);
            std::shared_ptr<ConsoleTransport> transport = co_await std::move(opening);
            connection = std::make_shared<FramedConnection>(std::move(transport));
        } catch (...) {
            localFailure = std::current_exception();
        }
        if (localFailure) {
            if (!relay) std::rethrow_exception(localFailure);
            auto opening = openRelay(connector, mac.identity, *relay, true);
            connection = co_await std::move(opening);
            route = ConnectionRoute::relay;
        }
    }
    auto opening = TunnelSession::open(connection, identity, mac.identity, chain, port, requestTimeout,
                                       *connector.requestClock);
    std::shared_ptr<TunnelSession> stream = co_await std::move(opening);
    co_return std::pair{std::move(stream), route};
}

}  // namespace vintrel
