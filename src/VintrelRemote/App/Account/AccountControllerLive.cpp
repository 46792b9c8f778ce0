#include "VintrelRemote/App/Account/AccountController.h"

#include <QSignalBlocker>

#include "VintrelRemote/App/Account/AccountJoins.h"
#include "VintrelRemote/App/Account/IssueReport.h"
#include "VintrelRemote/App/Account/LiveUpdates.h"

namespace vintrel {

void AccountController::startLive() {
    // The join loop is started anew right after this.
    const QSignalBlocker quiet(live_);
    live_->start();
}

// ---- Mac joins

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
    if (!join) join = joins_->joinPrompt();
    if (!join || !account_ || !joins_->canApprove()) return;
    const QPointer<AccountJoins> joins(joins_);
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
        if (join.id == id) return join;
    }
    return std::nullopt;
}

}  // namespace

void AccountController::approveJoinWithID(const QString& joinID) {
    if (const auto join = pendingJoinWithID(joins_->pendingJoins(), joinID)) approveJoin(*join);
}

void AccountController::declineJoinWithID(const QString& joinID) {
    if (const auto join = pendingJoinWithID(joins_->pendingJoins(), joinID)) declineJoin(*join);
}

void AccountController::dismissJoin() { joins_->dismiss(); }

// ---- Issue reports

QCoro::Task<> AccountController::reportIssue(std::string category, std::string message,
                                             std::optional<std::string> email, bool includeLog) {
    const CloudClient client = account_ ? clientOf(*account_) : CloudClient(transport_);
    co_await sendIssueReport(client, std::move(category), std::move(message), std::move(email), includeLog, log_);
}

}  // namespace vintrel
