#include "VintrelRemote/App/Account/AccountController.h"

#include "VintrelRemote/App/Account/IssueReport.h"
#include "VintrelRemote/App/Account/LiveUpdates.h"

namespace vintrel {

void AccountController::startLive() { live_->start(); }

// ---- Mac joins
// Seam: the join prompts are built beside this controller (AccountJoins);
// until they are wired in, these do nothing.

void AccountController::startJoinLoop() {}

QCoro::Task<> AccountController::checkJoins() { co_return; }

void AccountController::stopJoins() {}

std::optional<CloudMacJoin> AccountController::joinPrompt() const { return std::nullopt; }

QVariant AccountController::joinPromptValue() const { return {}; }

std::vector<CloudMacJoin> AccountController::pendingJoins() const { return {}; }

QVariantList AccountController::pendingJoinList() const { return {}; }

void AccountController::approveJoin(std::optional<CloudMacJoin>) {}

void AccountController::declineJoin(std::optional<CloudMacJoin>) {}

void AccountController::approveJoinWithID(const QString&) {}

void AccountController::declineJoinWithID(const QString&) {}

void AccountController::dismissJoin() {}

// ---- Issue reports

QCoro::Task<> AccountController::reportIssue(std::string category, std::string message,
                                             std::optional<std::string> email, bool includeLog) {
    const CloudClient client = account_ ? clientOf(*account_) : CloudClient(transport_);
    co_await sendIssueReport(client, std::move(category), std::move(message), std::move(email), includeLog, log_);
}

}  // namespace vintrel
