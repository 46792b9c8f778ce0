/*
 * Asks the account service at intervals which Macs want to join, and turns the answers into a
 * pending list, one prompt, log lines and notices. poll() drives check(), which passes an answer
 * to apply(); approve() and decline() send a decision and record it through settle(). Three id
 * sets steer this: approvals_ holds approvals still awaiting an outcome, settled_ the joins not to
 * be offered again, dismissed_ those whose prompt was closed undecided. Since the object or
 * account may go during a wait, the coroutines test a QPointer, and stillFor() for service
 * answers, before using members.
 */
#include "VintrelRemote/App/Account/AccountJoins.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "RemoteConsoleKit/Account/MacJoinApproval.h"
#include "RemoteConsoleKit/Account/WorkspaceCredentials.h"
#include "VintrelLive/Sleep.h"
#include "VintrelRemote/App/Console/ConsoleLog.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"

namespace vintrel {

namespace {

const std::string joinsLogSource = "Account";

bool showsJoin(const std::optional<CloudMacJoin>& prompt, const std::string& id) { return prompt && prompt->id == id; }

}  // namespace

double joinPollDelay(bool approvalWaiting, bool liveConnected) {
    // An awaited approval wins: with a live connection as well, the delay is still 3 seconds, not
    // 60.
    if (approvalWaiting) return AccountJoins::approvalPace;
    return liveConnected ? AccountJoins::livePace : AccountJoins::idlePace;
}

std::vector<CloudMacJoin> waitingJoins(const std::vector<CloudMacJoin>& answer, const std::set<std::string>& settled) {
    std::vector<CloudMacJoin> waiting;
    for (const CloudMacJoin& join : answer) {
        if (join.status == "attached" && !settled.contains(join.id)) waiting.push_back(join);
    }
    std::stable_sort(waiting.begin(), waiting.end(),
                     [](const CloudMacJoin& a, const CloudMacJoin& b) { return a.createdAt > b.createdAt; });
    return waiting;
}

QVariantMap joinMap(const CloudMacJoin& join) {
    return QVariantMap{
        {"id", QString::fromStdString(join.id)},
        {"name", QString::fromStdString(join.name)},
        {"fingerprint", QString::fromStdString(join.fingerprint().value_or(""))},
        {"createdAt", QVariant::fromValue<qint64>(join.createdAt)},
        {"expiresAt", QVariant::fromValue<qint64>(join.expiresAt)},
    };
}

AccountJoins::AccountJoins(Clock& clock, ConsoleLog& log, Hooks hooks, QObject* parent)
    : QObject(parent), clock_(clock), log_(log), hooks_(std::move(hooks)) {}

AccountJoins::~AccountJoins() { token_.cancel(); }

QVariant AccountJoins::joinPromptValue() const { return prompt_ ? QVariant(joinMap(*prompt_)) : QVariant(); }

QVariantList AccountJoins::pendingJoinsValue() const {
    QVariantList list;
    for (const CloudMacJoin& join : pending_) list.append(joinMap(join));
    return list;
}

void AccountJoins::startLoop() {
    token_.cancel();
    // A cancelled token would end the new loop at its first test, so it gets a fresh one; the old
    // loop keeps its cancelled copy.
    token_ = CancelToken();
    poll(token_);
}

void AccountJoins::stop() { token_.cancel(); }

QCoro::Task<> AccountJoins::poll(CancelToken token) {
    QPointer<AccountJoins> self(this);
    Clock& clock = clock_;
    for (;;) {
        if (!self || token.isCancelled()) co_return;
        co_await self->check();
        if (!self || token.isCancelled()) co_return;
        // Chosen after the check, which may have ended the last approval's wait.
        const bool live = self->hooks_.liveConnected && self->hooks_.liveConnected();
        co_await cancellableSleep(clock, token, joinPollDelay(!self->approvals_.empty(), live));
    }
}

std::optional<CloudAccount> AccountJoins::account() const {
    return hooks_.account ? hooks_.account() : std::nullopt;
}

std::optional<WorkspaceCredentials> AccountJoins::credentials(const CloudAccount& account) const {
    const std::string device = hooks_.deviceName ? hooks_.deviceName() : std::string();
    // Rounded down to whole milliseconds: 12.3456 seconds become 12345.
    const auto milliseconds = static_cast<std::int64_t>(std::floor(clock_.now().unixTime() * 1000));
    return account.state.workspaceCredentials(device.empty() ? "Vintrel Remote" : device, milliseconds);
}

// Compares what was noted before a wait with the present. If the epoch was 4 and forgetAccount()
// has since made it 5, the answer is dropped; a changed workspace under the same epoch fails on
// its id.
bool AccountJoins::stillFor(const Asked& asked) const {
    if (epoch_ != asked.epoch) return false;
    const auto current = account();
    return current && current->state.workspaceID == asked.workspaceID;
}

bool AccountJoins::canApprove() const {
    const auto current = account();
    return current && credentials(*current);
}

QCoro::Task<> AccountJoins::check() {
    QPointer<AccountJoins> self(this);
    try {
        const auto current = account();
        // Nothing is asked while an approval could not be sent; the prompt and the pending list
        // then stay as they are.
        if (!current || !hooks_.console || hooks_.console() == nullptr || !credentials(*current)) co_return;
        const Asked asked{current->state.workspaceID, epoch_};
        const CloudClient client = current->client();
        std::vector<CloudMacJoin> answer = co_await client.macJoins(asked.workspaceID);
        if (!self || !self->stillFor(asked)) co_return;
        ConsoleModel* console = self->hooks_.console();
        if (console == nullptr) co_return;
        self->apply(answer, asked.workspaceID, *console);
    } catch (...) {
        // A failed poll changes nothing; the next one tries again.
    }
}

void AccountJoins::apply(const std::vector<CloudMacJoin>& answer, const std::string& workspaceID,
                         ConsoleModel& console) {
    for (const CloudMacJoin& join : answer) {
        if (join.status == "joined") {
            joined(join, workspaceID, console);
        } else if (join.status == "declined") {
            // The id is found only for a join approved here, and only once, so later answers that
            // repeat the decline give no second notice.
            if (approvals_.erase(join.id) > 0) notice(join.name + " was not added: the request was cancelled on the Mac.");
            closePromptFor(join.id);
            settled_.insert(join.id);
        } else if (join.status == "attached") {
            // The first eligible join is offered; a shown prompt is never replaced.
            if (!prompt_ && !settled_.contains(join.id) && !dismissed_.contains(join.id)) setPrompt(join);
        }
    }

    // Taken from the old list before it is replaced: with a pending before and a and b waiting
    // now, only b is logged.
    std::set<std::string> listed;
    for (const CloudMacJoin& join : pending_) listed.insert(join.id);
    std::vector<CloudMacJoin> waiting = waitingJoins(answer, settled_);
    for (const CloudMacJoin& join : waiting) {
        if (!listed.contains(join.id)) note(join.name + " asked to join your account.");
    }
    setPending(std::move(waiting));

    // Also closes a prompt whose join the answer no longer lists. Another waiting join is then
    // offered by a later answer, since the loop above has already run.
    if (prompt_) {
        const bool stillWaiting = std::any_of(answer.begin(), answer.end(), [&](const CloudMacJoin& join) {
            return join.id == prompt_->id && join.status == "attached";
        });
        if (!stillWaiting) setPrompt(std::nullopt);
    }
}

// A join approved here is settled already but still in approvals_, so it passes once; one approved
// elsewhere passes because settled_ lacks it. When the next answer lists it again, neither holds
// and it returns.
void AccountJoins::joined(const CloudMacJoin& join, const std::string& workspaceID, ConsoleModel& console) {
    const bool approvedHere = approvals_.erase(join.id) > 0;
    if (!approvedHere && settled_.contains(join.id)) return;
    // Marked before the claim is examined, so a claim that yields no Mac is not tried again at the
    // next poll.
    settled_.insert(join.id);
    // Only a claim signed by the join's own key for this workspace adds the Mac.
    const auto mac = MacJoinApproval::joinedMac(join, workspaceID, clock_.now());
    if (!mac) return;
    note(join.name + " joined your account.");
    console.addJoinedMac(*mac);
    closePromptFor(join.id);
    notice(join.name + " joined your account. It is reachable from anywhere.");
}

QCoro::Task<> AccountJoins::approve(CloudMacJoin join) {
    QPointer<AccountJoins> self(this);
    const auto current = account();
    if (!current) co_return;
    const auto workspace = credentials(*current);
    if (!workspace) co_return;
    const std::string grant = MacJoinApproval::grant(*workspace);
    const Asked asked{current->state.workspaceID, epoch_};
    const CloudClient client = current->client();
    co_await client.approveJoin(asked.workspaceID, join.id, grant);
    // The service took it; a console that has meanwhile left this account
    // shows nothing of it.
    if (!self || !self->stillFor(asked)) co_return;
    // Recorded before startLoop(), so that the new loop finds an approval waiting and polls every
    // 3 seconds. It also lets joined() accept the Mac later, although settle() marks the id as
    // settled.
    self->approvals_.insert(join.id);
    self->settle(join.id);
    self->notice(join.name + " is joining your account.");
    self->note("You approved " + join.name + "; waiting for it to join.");
    self->startLoop();
}

QCoro::Task<> AccountJoins::decline(CloudMacJoin join) {
    QPointer<AccountJoins> self(this);
    const auto current = account();
    if (!current) co_return;
    const Asked asked{current->state.workspaceID, epoch_};
    // Settled only once the service agreed, so a failed decline leaves the
    // join on screen to be tried again.
    const CloudClient client = current->client();
    co_await client.declineJoin(asked.workspaceID, join.id);
    if (!self || !self->stillFor(asked)) co_return;
    // Once the approval is withdrawn, apply() does not announce this decline as a cancellation on
    // the Mac.
    self->approvals_.erase(join.id);
    self->settle(join.id);
    self->note("You declined " + join.name + ".");
}

void AccountJoins::dismiss() {
    if (!prompt_) return;
    dismissed_.insert(prompt_->id);
    setPrompt(std::nullopt);
}

void AccountJoins::forgetAccount() {
    stop();
    // Cancelling the token ends only the loop. Requests already sent may still return, and the
    // raised epoch makes stillFor() refuse their answers.
    ++epoch_;
    approvals_.clear();
    setPending({});
    setPrompt(std::nullopt);
}

void AccountJoins::settle(const std::string& id) {
    settled_.insert(id);
    // Edited as a copy: setPending() compares it with pending_, and a change made in place would
    // look like none and emit no signal.
    std::vector<CloudMacJoin> kept = pending_;
    std::erase_if(kept, [&](const CloudMacJoin& join) { return join.id == id; });
    setPending(std::move(kept));
    closePromptFor(id);
}

void AccountJoins::closePromptFor(const std::string& id) {
    if (showsJoin(prompt_, id)) setPrompt(std::nullopt);
}

void AccountJoins::setPrompt(std::optional<CloudMacJoin> prompt) {
    if (prompt_ == prompt) return;
    prompt_ = std::move(prompt);
    emit joinPromptChanged();
}

void AccountJoins::setPending(std::vector<CloudMacJoin> pending) {
    // A poll that brings the same joins emits nothing. A changed list is stored before the signal,
    // so a slot that reads the property sees the new value.
    if (pending_ == pending) return;
    pending_ = std::move(pending);
    emit pendingJoinsChanged();
}

void AccountJoins::note(const std::string& text) { log_.add(LogLevel::info, joinsLogSource, text); }

void AccountJoins::notice(const std::string& text) {
    if (hooks_.setNotice) hooks_.setNotice(QString::fromStdString(text));
}

}  // namespace vintrel
