/*
 * Ties the account controller to its live connection and to the joins of Macs, and sends issue
 * reports. live_ and joins_ lean on each other: a lost connection restarts the join loop, and a
 * join hook reads whether live_ is connected, so both have to exist before either is started. News
 * of joins arrives through the connected hook or the joinsChanged signal and ends in checkJoins().
 * Answers travel the other way: a join or its ID is resolved to a copy, then approved or declined
 * inside run().
 */
#include "VintrelRemote/App/Account/AccountController.h"

#include <QSignalBlocker>

#include "VintrelRemote/App/Account/AccountJoins.h"
#include "VintrelRemote/App/Account/IssueReport.h"
#include "VintrelRemote/App/Account/LiveUpdates.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"

namespace vintrel {

void AccountController::makeLiveUpdates() {
    live_ = new LiveUpdates(
        clock_, log_,
        [this]() -> std::optional<LiveUpdates::Target> {
            // Read afresh at each call, so address and token follow the current account; while
            // signed out or not yet ready there is no target.
            if (!account_ || phase_.kind != AccountPhase::Kind::ready) return std::nullopt;
            const AccountState& state = account_->state;
            return LiveUpdates::Target{apiBaseURL(), state.workspaceID, state.token, state.deviceID};
        },
        this);
    live_->setConnectedHook([self = QPointer<AccountController>(this)]() -> QCoro::Task<> {
        if (self) co_await self->checkJoins();
    });
    connect(live_, &LiveUpdates::syncRequested, this, &AccountController::syncSoon);
    // Coroutine arguments are passed as names throughout: g++ 12 destroys a
    // by-value coroutine parameter made from a temporary twice.
    connect(live_, &LiveUpdates::joinsChanged, this, [this] {
        const QPointer<AccountController> self(this);
        [](QPointer<AccountController> weak) -> QCoro::Task<> {
            if (weak) co_await weak->checkJoins();
        }(self);
    });
    connect(live_, &LiveUpdates::sessionCheckRequested, this, [this] {
        // Only a refused session matters: the answer itself is not used.
        if (!account_) return;
        const QPointer<AccountController> self(this);
        // The probe holds its own client, so a sign-out during the request cannot change which
        // session is being asked about.
        const CloudClient client = clientOf(*account_);
        const Action probe = [client]() -> QCoro::Task<> { co_await client.me(); };
        quietly(self, probe);
    });
    connect(live_, &LiveUpdates::connectedChanged, this, [this] {
        // A socket that ended: joins are polled at once and then faster.
        if (!live_->connected() && account_) startJoinLoop();
    });

}

void AccountController::startLive() {
    // The join loop is started anew right after this.
    const QSignalBlocker quiet(live_);
    // The blocker lasts until this function returns, so only signals sent during start() itself
    // are swallowed; a connection that changes later still reaches the handlers.
    live_->start();
}

// ---- Mac joins

void AccountController::makeJoins() {
    AccountJoins::Hooks hooks;
    hooks.account = [this]() -> std::optional<CloudAccount> {
        if (!account_ || phase_.kind != AccountPhase::Kind::ready) return std::nullopt;
        return account_;
    };
    hooks.liveConnected = [this] { return live_->connected(); };
    hooks.setNotice = [this](const QString& text) { setNotice(text.toStdString()); };
    hooks.console = [this]() -> ConsoleModel* { return console_.data(); };
    hooks.deviceName = [this] { return deviceName(); };
    joins_ = new AccountJoins(clock_, log_, std::move(hooks), this);
    connect(joins_, &AccountJoins::joinPromptChanged, this, &AccountController::joinPromptChanged);
    connect(joins_, &AccountJoins::pendingJoinsChanged, this, &AccountController::pendingJoinsChanged);
}

void AccountController::startJoinLoop() { joins_->startLoop(); }

QCoro::Task<> AccountController::checkJoins() {
    const QPointer<AccountJoins> joins(joins_);
    if (joins) co_await joins->check();
}

void AccountController::stopJoins() { joins_->forgetAccount(); }

std::optional<CloudMacJoin> AccountController::joinPrompt() const { return joins_->joinPrompt(); }

QVariant AccountController::joinPromptValue() const { return joins_->joinPromptValue(); }

std::vector<CloudMacJoin> AccountController::pendingJoins() const { return joins_->pendingJoins(); }

QVariantList AccountController::pendingJoinList() const { return joins_->pendingJoinsValue(); }

void AccountController::approveJoin(std::optional<CloudMacJoin> join) {
    // Called without a join, this answers the one now being prompted for; with neither, nothing
    // happens.
    if (!join) join = joins_->joinPrompt();
    // canApprove() gates approval only; declineJoin() has no such test, so a join can be declined
    // while approving is not possible.
    if (!join || !account_ || !joins_->canApprove()) return;
    const QPointer<AccountJoins> joins(joins_);
    // The join is copied into the action, so the prompt may move on to another join without
    // changing which one is approved.
    run([joins, chosen = *join]() -> QCoro::Task<> {
        if (joins) co_await joins->approve(chosen);
    });
}

void AccountController::declineJoin(std::optional<CloudMacJoin> join) {
    if (!join) join = joins_->joinPrompt();
    if (!join || !account_) return;
    // Through run(), so that a decline the service did not take is reported;
    // the join then stays listed to be declined again.
    const QPointer<AccountJoins> joins(joins_);
    run([joins, chosen = *join]() -> QCoro::Task<> {
        if (joins) co_await joins->decline(chosen);
    });
}

namespace {

std::optional<CloudMacJoin> pendingJoinWithID(const std::vector<CloudMacJoin>& pending, const QString& joinID) {
    const std::string id = joinID.toStdString();
    for (const CloudMacJoin& join : pending) {
        // Returns a copy, because the callers search a list that pendingJoins() handed them by
        // value. With pending IDs a and b, asking for b yields the second and asking for c yields
        // nullopt.
        if (join.id == id) return join;
    }
    return std::nullopt;
}

}  // namespace

void AccountController::approveJoinWithID(const QString& joinID) {
    // An ID that is no longer pending does nothing, so a choice made on an outdated list has no
    // effect.
    if (const auto join = pendingJoinWithID(joins_->pendingJoins(), joinID)) approveJoin(*join);
}

void AccountController::declineJoinWithID(const QString& joinID) {
    if (const auto join = pendingJoinWithID(joins_->pendingJoins(), joinID)) declineJoin(*join);
}

void AccountController::dismissJoin() { joins_->dismiss(); }

// ---- Issue reports

QCoro::Task<> AccountController::reportIssue(std::string category, std::string message,
                                             std::optional<std::string> email, bool includeLog) {
    // Reports can also be sent while signed out; the client is then built from the transport
    // alone.
    const CloudClient client = account_ ? clientOf(*account_) : CloudClient(transport_);
    co_await sendIssueReport(client, std::move(category), std::move(message), std::move(email), includeLog, log_);
}

}  // namespace vintrel
