/*
 * Signs in against a test account service and checks what the account, join and report models show
 * after each step. Actions mostly go through the controller, while the models are read for phase,
 * busy state, cards and error sentences; the report model sends by itself. Since requests finish
 * asynchronously, each test starts an action, waits for it to end, then reads the outcome.
 * Failures are injected per route at the service, and the same action is then repeated without the
 * fault to show that nothing was lost.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ControllerHarness.h"
#include "RemoteCrypto/Identity.h"
#include "VintrelCore/Utilities/Base64.h"
#include "VintrelRemote/Views/AccountView/AccountModel.h"
#include "VintrelRemote/Views/AccountView/JoinsModel.h"
#include "VintrelRemote/Views/AccountView/ReportModel.h"

namespace vintrel {
namespace {

// The account page's, join strip's and report sheet's models over the real
// controller and the test account service.
class AccountScreens : public AnnasAccount {
protected:
    void SetUp() override {
        AnnasAccount::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the harness would start on a half-built account.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(h.startBoth());
        account.setAccount(h.controller.get());
        joins.setAccount(h.controller.get());
        joins.setConsole(h.model.get());
    }

    // Declared before the models, so it is destroyed after them and the controller they were given
    // outlives them.
    ControllerHarness h{service};
    AccountModel account;
    JoinsModel joins;
};

TEST_F(AccountScreens, PhasesAndBusyFollowTheController) {
    EXPECT_EQ(account.phaseView(), QStringLiteral("signedOut"));
    ASSERT_TRUE(h.signInReady(anna.id));
    EXPECT_EQ(account.phaseView(), QStringLiteral("ready"));
    EXPECT_EQ(account.subtitle(), QStringLiteral("Signed in as anna@example.com"));
    EXPECT_TRUE(account.syncStatus().startsWith(QStringLiteral("Last synced ")));
    EXPECT_FALSE(account.devices().isEmpty());

    // Every control of the section hangs on `busy`: it is on for the whole action.
    h.controller->syncNow();
    // Read before anything waits, so the flag has to be on by the time syncNow returns.
    EXPECT_TRUE(account.busy());
    ASSERT_TRUE(h.settled());
    EXPECT_FALSE(account.busy());
}

TEST_F(AccountScreens, ASecondConsoleRecoversWithTheKey) {
    ASSERT_TRUE(h.signInReady(anna.id));
    const std::string key = h.recoveryKeyText;
    ASSERT_FALSE(key.empty());

    // Both harnesses share one service, so this console meets an account that the first has
    // already set up and stops short of ready.
    ControllerHarness other(service, "other-");
    ASSERT_TRUE(other.startBoth());
    AccountModel second;
    second.setAccount(other.controller.get());
    ASSERT_TRUE(other.signIn(anna.id));
    EXPECT_EQ(second.phaseView(), QStringLiteral("approveOrRecover"));
    EXPECT_FALSE(second.setupWords().isEmpty());

    // Four spaces are not an empty string, yet they are refused like any wrong key, and the phase
    // stays put so that a real key can follow.
    other.controller->recover(QStringLiteral("    "));
    ASSERT_TRUE(other.settled());
    EXPECT_EQ(second.problem(), QStringLiteral("That is not a recovery key. It has eight groups of four letters and digits."));
    EXPECT_EQ(second.phaseView(), QStringLiteral("approveOrRecover"));

    other.controller->recover(QString::fromStdString(key));
    ASSERT_TRUE(other.settled());
    EXPECT_EQ(second.phaseView(), QStringLiteral("ready"));
    EXPECT_EQ(second.problem(), QString());
}

TEST_F(AccountScreens, AFailedDeclineIsReportedAndTheJoinStays) {
    ASSERT_TRUE(h.signInReady(anna.id));
    const std::string macKey = base64::encode(DeviceIdentity("Joining").publicIdentity().signingKey);
    const std::string join = service.addJoin(anna.workspaceID, macKey, "Studio Mac", "attached");
    // The join is added at the service, so its card appears only once the controller has learned
    // of it.
    ASSERT_TRUE(h.runUntil([&] { return joins.cards().size() == 1; }, 120));
    EXPECT_TRUE(joins.cards().front().toMap().value(QStringLiteral("detail")).toString().startsWith(QStringLiteral("Asked ")));
    EXPECT_FALSE(joins.prompt().isEmpty());

    service.setFault("POST /v1/workspaces/{}/mac-joins/{}/decline", TestAccountService::Fault{.status = 500});
    h.controller->declineJoinWithID(QString::fromStdString(join));
    ASSERT_TRUE(h.settled());
    EXPECT_FALSE(joins.problem().isEmpty());
    EXPECT_EQ(joins.cards().size(), 1) << "still waiting, to be declined again";
    EXPECT_EQ(service.joinStatus(join), "attached");

    // The same id can be declined again because the failed attempt left the join attached.
    service.clearFaults();
    h.controller->declineJoinWithID(QString::fromStdString(join));
    ASSERT_TRUE(h.settled());
    EXPECT_TRUE(joins.cards().isEmpty());
    EXPECT_TRUE(joins.prompt().isEmpty());
}

TEST_F(AccountScreens, ReportsRefusedAndSent) {
    ReportModel report;
    report.setAccount(h.controller.get());
    report.setMessage(QStringLiteral("The list of Macs stays empty."));
    report.setEmail(QStringLiteral("anna@example.com"));
    ASSERT_TRUE(report.canSend());

    const std::pair<int, QString> refusals[] = {
        {429, QStringLiteral("Too many reports just now. Try again in an hour, or email support@vintrel.app.")},
        {500, QStringLiteral("It could not be sent. Check your connection, or email support@vintrel.app.")},
    };
    // The second pass sends again without refilling the form, so the 500 case also relies on the
    // text surviving the 429.
    for (const auto& [status, sentence] : refusals) {
        service.setFault("POST /support/report", TestAccountService::Fault{.status = status});
        report.send();
        EXPECT_TRUE(report.sending());
        EXPECT_FALSE(report.canSend()) << "one send at a time";
        ASSERT_TRUE(h.waitUntil([&] { return !report.sending(); }));
        EXPECT_EQ(report.failure(), sentence);
        EXPECT_FALSE(report.sent());
        EXPECT_EQ(report.message(), QStringLiteral("The list of Macs stays empty.")) << "the form keeps what was typed";
    }

    service.clearFaults();
    report.send();
    // Checked before the wait, while the sentence from the 500 would otherwise still be there.
    EXPECT_TRUE(report.failure().isEmpty()) << "a new send clears the last failure";
    ASSERT_TRUE(h.waitUntil([&] { return !report.sending(); }));
    EXPECT_TRUE(report.sent());
    // Three sends were made, but the two refused ones leave no report, so the count is 1.
    ASSERT_EQ(service.reports().size(), 1u);
    const nlohmann::json sent = nlohmann::json::parse(service.reports().back());
    // The test sets no category, so this is the model's default.
    EXPECT_EQ(sent["category"], "bug");
    EXPECT_EQ(sent["email"], "anna@example.com");
}

}  // namespace
}  // namespace vintrel
