/*
 * Drives the account controller of a signed-in console against a test account service, and judges
 * it by the requests the service recorded, the state the controller shows and what reaches the
 * console model. The fixture signs in until the account is ready and then clears the recorded
 * requests, so a test counts from zero. Delays of the controller run on the harness clock, which a
 * test moves by hand, while answers need the Qt event loop to turn: a test advances, then waits or
 * processes events, then checks. A fault set on a route slows or fails it until it is replaced or
 * cleared.
 */
#include <gtest/gtest.h>

#include <QFile>

#include <nlohmann/json.hpp>

#include "ControllerHarness.h"
#include "RemoteCrypto/Identity.h"
#include "VintrelRemote/App/Account/LiveUpdates.h"
#include "VintrelCore/Utilities/Base64.h"
#include "agent/EventLoopWait.h"

namespace vintrel {
namespace {

// Requests are counted by method and path pattern, with {} in place of an id, so the count covers
// uploads for whatever workspace.
const std::string claimRoute = "POST /v1/workspaces/{}/macs";

class AccountSync : public AnnasAccount {
protected:
    void SetUp() override {
        AnnasAccount::SetUp();
        // A failed ASSERT in the base only returns from the base's SetUp. Without this check the
        // sign-in below would run on a fixture that was never finished.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(h.startBoth());
        ASSERT_TRUE(h.signInReady(anna.id));
        // Signing in has already made requests, a sync pass among them. Dropping them here lets
        // passes() and the request counts start at zero.
        service.clearRequests();
        // Connected after the sign-in, so its own busy periods are not counted. One whole busy
        // period adds two: one change to busy and one back.
        QObject::connect(h.controller.get(), &AccountController::busyChanged, [this] { ++busyChanges; });
    }

    // A pass is recognised by its request for the records; the tests rely on one such request per
    // pass.
    std::size_t passes() const { return h.requestCount(recordsRoute); }

    // A Mac added to the console, of the workspace when it is given.
    PairedMac addMac(const std::string& name, std::optional<std::string> workspaceID) {
        PairedMac mac;
        // Just the public half is kept. A test that has to sign as the Mac, as the claim test
        // does, makes its own DeviceIdentity and holds on to it.
        mac.identity = DeviceIdentity(name).publicIdentity();
        mac.serviceName = name;
        mac.workspaceID = std::move(workspaceID);
        h.model->addJoinedMac(mac);
        return mac;
    }

    ControllerHarness h{service};
    int busyChanges = 0;
};

// Requests made while a pass runs are folded into one follow-up: three calls give the running pass
// plus one more, so two. When the running pass fails, the follow-up is dropped.
TEST_F(AccountSync, PassesNeverOverlapAndRequestsDuringAPassGiveOneMore) {
    // The delay keeps the first pass open while the other two calls arrive and while busy() is
    // checked 50 ms later.
    service.setFault(recordsRoute, TestAccountService::Fault{.delayMilliseconds = 300});
    h.controller->syncNow();
    h.controller->syncNow();
    h.controller->syncNow();
    // The later two actions ended at once; the first still runs.
    testing::processFor(50);
    EXPECT_TRUE(h.controller->busy());
    ASSERT_TRUE(h.settled());
    EXPECT_EQ(passes(), 2u);
    EXPECT_EQ(busyChanges, 2) << "busy from the first start to the last end";
    EXPECT_FALSE(h.controller->problem());

    // A failed pass runs no pass for the requests made during it.
    service.setFault(recordsRoute, TestAccountService::Fault{.status = 500, .delayMilliseconds = 300});
    h.controller->syncNow();
    h.controller->syncNow();
    ASSERT_TRUE(h.settled());
    // The count goes on from 2. It would be 4 if the second call had still been given its
    // follow-up after the failure.
    EXPECT_EQ(passes(), 3u);
    EXPECT_EQ(h.controller->problem(), "Vintrel refused that (forced).");
}

TEST_F(AccountSync, AFailedRevocationReadStillHandsTheConsoleItsWorkspace) {
    // Emptied first, so the workspace and relay found after the pass must have been handed over by
    // this very pass and not by the sign-in.
    h.model->setWorkspace(std::nullopt, std::nullopt);
    service.setFault("GET /v1/workspaces/{}/revocations", TestAccountService::Fault{.status = 500});
    h.controller->syncNow();
    ASSERT_TRUE(h.settled());
    ASSERT_TRUE(h.model->workspace());
    EXPECT_EQ(h.model->workspace()->workspaceID, anna.workspaceID);
    EXPECT_FALSE(h.model->revocations());
    ASSERT_TRUE(h.model->relay());
    // The pull checks the records' signers without the list as well: the
    // pass goes on.
    EXPECT_FALSE(h.controller->problem());
    EXPECT_TRUE(h.controller->lastSync());
}

// The pull in the second round can bring back the first edit (22 minutes, "First") while the
// console already holds the second (33 minutes, "Second"). The newer local edit has to win, in the
// model and in the controller's store alike.
TEST_F(AccountSync, ASecondEditBeforeTheNextPullIsNotUndoneWhenTheFirstComesBack) {
    const PairedMac mac = addMac("Mac", std::nullopt);
    // Reads the controller's stored copy of a record. at() throws for an unknown id and the
    // payload is dereferenced unchecked, so it is used after a settled pass has stored the record.
    const auto storedPayload = [&](const std::string& id) { return *h.controller->store().entries.at(id).payload; };
    const std::string macRecord = ConsoleSync::macRecordID(mac.id());

    for (const auto& [minutes, nickname] : {std::pair{22, "First"}, std::pair{33, "Second"}}) {
        SCOPED_TRACE(nickname);
        AlertRules rules = h.model->rules();
        rules.cpuMinutes = minutes;
        h.model->setRules(rules);
        h.model->rename(mac.id(), nickname);
        h.controller->syncNow();
        ASSERT_TRUE(h.settled());
        EXPECT_FALSE(h.controller->problem());
        // This console's write of the first edit came back with this pull.
        EXPECT_EQ(h.model->rules().cpuMinutes, minutes);
        EXPECT_EQ(h.model->paired().mac(mac.id())->nickname, nickname);
        // The store is compared as well as the model: if it still held 22 after the second round,
        // the model's 33 would not have been recorded as the synced value.
        EXPECT_EQ(ConsoleSync::alertRules(storedPayload(std::string(ConsoleSync::alertRulesID))).cpuMinutes, minutes);
        EXPECT_EQ(ConsoleSync::macSettings(storedPayload(macRecord)).nickname, nickname);
    }
}

// Puts a Mac, a group and a rule into the account, shows with a second console that the account
// really holds them, then spoils the first console's files. The danger is that the first console
// takes its empty defaults for edits and writes them over the account's copy.
TEST_F(AccountSync, SyncedFilesThatDidNotLoadTakeTheAccountsCopyBackBeforeAnyWrite) {
    const PairedMac mac = addMac("Claimed", anna.workspaceID);
    // createGroup answers with a value when it refuses, so an empty answer means the group was
    // made.
    ASSERT_FALSE(h.model->createGroup("Desk", {mac.id()}));
    AlertRules rules = h.model->rules();
    rules.cpuMinutes = 9;
    h.model->setRules(rules);
    h.controller->syncNow();
    ASSERT_TRUE(h.settled());
    // Checks one value of each of the three synced kinds. ASSERT macros need a function that
    // returns void, and one that fails here ends this lambda and not the whole test.
    const auto expectAccountsCopy = [&](ControllerHarness& console) {
        ASSERT_TRUE(console.model->paired().mac(mac.id()));
        EXPECT_EQ(console.model->paired().mac(mac.id())->workspaceID, anna.workspaceID);
        ASSERT_EQ(console.model->groups().groups().size(), 1u);
        EXPECT_EQ(console.model->groups().groups()[0].name, "Desk");
        EXPECT_TRUE(console.model->groups().groups()[0].contains(mac.id()));
        EXPECT_EQ(console.model->rules().cpuMinutes, 9);
    };

    ControllerHarness second(service, "second.");
    ASSERT_TRUE(second.startBoth());
    ASSERT_TRUE(second.signIn(anna.id));
    second.controller->recover(QString::fromStdString(h.recoveryKeyText));
    ASSERT_TRUE(second.settled());
    expectAccountsCopy(second);

    // Pending keychain work must end before the controller goes, or the next start could miss what
    // it was saving. The controller is destroyed before the model because it was started on that
    // model and refers to it.
    const auto restart = [&] {
        ASSERT_TRUE(h.waitUntil([&] { return h.controller->keychainIdle(); }));
        h.controller.reset();
        h.model.reset();
        ASSERT_TRUE(h.startBoth());
    };
    // The first console restarts with its three synced files spoilt, and
    // cannot reach the records at first.
    for (const char* name : {"paired-macs.json", "mac-groups.json", "alert-rules.json"}) {
        // The QFile is local to the loop body, so each file is flushed and closed before the
        // restart reads it.
        QFile file(QString::fromStdString(h.dataFolder() + "/" + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{not json");
    }
    // Keeps the start from repairing the files straight away, so the held-back state can be seen
    // and carried over a second restart.
    service.setFault(recordsRoute, TestAccountService::Fault{.status = 500});
    restart();
    // One kind for each spoilt file: Macs, groups and rules.
    EXPECT_EQ(h.model->syncedKindsToTakeBack().size(), 3u);
    // Restarted again before any pass got through: the files set aside are
    // simply missing now, and still held back.
    restart();
    service.clearFaults();
    // The count of record writes further down must cover the repairing pass alone, not the writes
    // that filled the account at the start.
    service.clearRequests();
    h.controller->syncNow();
    ASSERT_TRUE(h.settled());
    EXPECT_FALSE(h.controller->problem());
    expectAccountsCopy(h);
    EXPECT_TRUE(h.model->syncedKindsToTakeBack().empty()) << "the files were written again";
    EXPECT_EQ(h.requestCount("PUT /v1/workspaces/{}/records/{}"), 0u) << "nothing differed from the account";

    // Had the first console sent its defaults after all, this pass would bring them here and the
    // same checks would fail.
    second.controller->syncNow();
    ASSERT_TRUE(second.settled());
    expectAccountsCopy(second);
}

// A pass works for a while with the account state it began with. If it stored that state whole at
// its end, it would put back the old name over the one a profile refresh saved in between.
TEST_F(AccountSync, APassKeepsTheNameAProfileRefreshStoredMeanwhile) {
    service.setFault("GET /v1/devices", TestAccountService::Fault{.delayMilliseconds = 1500});
    const std::size_t listed = h.requestCount("GET /v1/devices");
    h.controller->syncNow();
    // The pass's last request waits; the profile says something new.
    ASSERT_TRUE(h.waitUntil([&] { return h.requestCount("GET /v1/devices") > listed + 1; }));
    service.setUserName(anna.id, "Anna Lind");
    // One second past the limit, so that refreshIfStale does ask for the profile.
    h.clock.advance(AccountController::staleProfileAfter + 1);
    h.controller->refreshIfStale();
    ASSERT_TRUE(h.waitUntil([&] { return h.controller->name() == "Anna Lind"; }));
    ASSERT_TRUE(h.settled());
    EXPECT_TRUE(h.controller->lastSync());
    EXPECT_EQ(h.controller->name(), "Anna Lind");
    // The name in the stored account state is checked besides the one shown, since the stored
    // state is what the finishing pass could overwrite.
    EXPECT_EQ(h.controller->account()->state.name, "Anna Lind");
}

TEST_F(AccountSync, ABurstOfChangesGivesOnePassSevenTenthsOfASecondAfterTheLast) {
    for (int change = 0; change < 3; ++change) {
        h.controller->syncSoon();
        // The calls come at 0, 0.2 and 0.4 s, and the clock stands at 0.6 s after the loop. Each
        // call has to replace the earlier schedule; otherwise a pass would already be due at 0.7
        // s.
        h.clock.advance(0.2);
        testing::processFor(20);
    }
    // The last call at 0.4 s makes the pass due at 1.1 s. This step reaches 1.09 s, just short of
    // it, and the next one of 0.02 s reaches 1.11 s.
    h.clock.advance(0.49);
    testing::processFor(100);
    EXPECT_EQ(passes(), 0u);
    h.clock.advance(0.02);
    ASSERT_TRUE(h.waitUntil([&] { return passes() == 1; }));
    ASSERT_TRUE(h.settled());
    // Gives a leftover schedule from the first two calls time to show itself as a second pass.
    testing::processFor(100);
    EXPECT_EQ(passes(), 1u);
    EXPECT_FALSE(h.controller->busy()) << "a scheduled pass is background work";
    EXPECT_EQ(busyChanges, 0);

    // A settings change reaches the schedule through the console's hook.
    AlertRules rules = h.model->rules();
    rules.cpuMinutes = 7;
    h.model->setRules(rules);
    h.clock.advance(0.71);
    EXPECT_TRUE(h.waitUntil([&] { return passes() == 2; }));
}

TEST_F(AccountSync, ThePeriodicPassComesEveryThirtySecondsUnlessAnActionRuns) {
    // The loop started with the sign-in; the key was confirmed at once after.
    h.runFor(29);
    EXPECT_EQ(passes(), 0u);
    h.runFor(1.5);
    ASSERT_TRUE(h.waitUntil([&] { return passes() == 1; }));
    ASSERT_TRUE(h.settled());

    // A turn while a user's action runs does nothing.
    service.setFault(recordsRoute, TestAccountService::Fault{.delayMilliseconds = 800});
    h.controller->syncNow();
    // The clock may jump only once the action's request has arrived, so the turn that falls due
    // surely meets a running action. The 800 ms delay keeps that action running meanwhile.
    ASSERT_TRUE(h.waitUntil([&] { return passes() == 2; }));
    h.clock.advance(30);
    ASSERT_TRUE(h.settled());
    testing::processFor(100);
    EXPECT_EQ(passes(), 2u);
    service.clearFaults();
    h.runFor(30.5);
    EXPECT_TRUE(h.waitUntil([&] { return passes() == 3; }));
}

// A user without a vault stays in the setup phase. There syncSoon must not start a timer, and
// syncNow ends with neither a problem nor a sync time.
TEST_F(AccountSync, NoPassIsScheduledBeforeTheAccountIsReady) {
    ControllerHarness other(service, "other.");
    const auto bea = service.addUser("bea@example.com");
    ASSERT_TRUE(other.startBoth());
    ASSERT_TRUE(other.signIn(bea.id));
    ASSERT_EQ(other.controller->phase().kind, AccountPhase::Kind::setup);
    // Compared with a baseline rather than with zero, because a signed-in controller may have
    // sleeps of its own on the clock.
    const std::size_t before = other.clock.pendingCount();
    other.controller->syncSoon();
    EXPECT_EQ(other.clock.pendingCount(), before);
    other.controller->syncNow();  // checks nothing itself: the pass does nothing
    ASSERT_TRUE(other.settled());
    EXPECT_FALSE(other.controller->problem());
    EXPECT_FALSE(other.controller->lastSync());
}

TEST_F(AccountSync, AClaimIsUploadedOnceOnlyWhenItVerifiesAndNamesTheReportingMac) {
    const DeviceIdentity mac("Mac");
    const DeviceIdentity other("Other Mac");
    // A claim is reported under the signing key of the Mac that sent it, and that key has to match
    // the one inside the claim.
    const Bytes macID = mac.publicIdentity().signingKey;
    const MacClaim claim = MacClaim::sign(mac, anna.workspaceID, 1700000000000);
    ASSERT_TRUE(h.model->onClaim);

    // Three claims that must go nowhere: a valid one reported by a different Mac, one with a
    // single bit of its signature flipped, and one properly signed by the reporting Mac but for
    // another workspace.
    h.model->onClaim(other.publicIdentity().signingKey, claim);
    MacClaim forged = claim;
    forged.signature[0] ^= 1;
    h.model->onClaim(macID, forged);
    h.model->onClaim(macID, MacClaim::sign(mac, "another-workspace", 1));
    testing::processFor(100);
    EXPECT_EQ(h.requestCount(claimRoute), 0u);

    // Reported twice while the first upload runs: one upload.
    h.model->onClaim(macID, claim);
    h.model->onClaim(macID, claim);
    ASSERT_TRUE(h.waitUntil([&] { return h.requestCount(claimRoute) == 1; }));
    // The wait above ends at the first upload, so this extra time is what would reveal a second
    // one.
    testing::processFor(100);
    EXPECT_EQ(h.requestCount(claimRoute), 1u);

    // A failed upload is tried again when the claim is reported again.
    const MacClaim second = MacClaim::sign(other, anna.workspaceID, 1700000000001);
    service.setFault(claimRoute, TestAccountService::Fault{.status = 500});
    h.model->onClaim(other.publicIdentity().signingKey, second);
    ASSERT_TRUE(h.waitUntil([&] { return h.requestCount(claimRoute) == 2; }));
    // The refusal has to arrive before the claim is reported again. Until then the upload counts
    // as running and the repeat would be ignored.
    testing::processFor(100);
    service.clearFaults();
    h.model->onClaim(other.publicIdentity().signingKey, second);
    EXPECT_TRUE(h.waitUntil([&] { return h.requestCount(claimRoute) == 3; }));
}

TEST_F(AccountSync, RemovingAnAccountMacRemovesItsClaim) {
    const PairedMac mac = addMac("Mac", anna.workspaceID);
    const PairedMac own = addMac("Own", std::nullopt);
    // This Mac belongs to no workspace, so removing it must send nothing. A wrong request for it
    // would raise the count of deletions to 2.
    h.model->remove(own.id());
    h.model->remove(mac.id());
    EXPECT_TRUE(h.waitUntil([&] { return h.requestCount("DELETE /v1/workspaces/{}/macs/{}") == 1; }));
    testing::processFor(100);
    EXPECT_EQ(h.requestCount("DELETE /v1/workspaces/{}/macs/{}"), 1u);
}

TEST_F(AccountSync, LiveEventsScheduleSyncsAndASessionEventProbesTheSession) {
    // The live task looks again 10 s after the sign-in found the account not ready yet.
    h.runFor(10.5);
    // Both ends are awaited: the service can deliver an event only once it holds the socket too.
    ASSERT_TRUE(h.waitUntil([&] { return h.controller->liveConnected() && service.liveSockets() == 1; }));
    ASSERT_TRUE(h.settled());
    const std::size_t before = passes();
    int received = 0;
    // The controller outlives this counter; the connection goes with it.
    QObject listening;
    QObject::connect(&h.controller->liveUpdates(), &LiveUpdates::eventReceived, &listening, [&] { ++received; });
    service.sendLiveEvent(anna.workspaceID, "records");
    service.sendLiveEvent(anna.workspaceID, "devices", "x");
    service.sendLiveEvent(anna.workspaceID, "unknown");
    ASSERT_TRUE(h.waitUntil([&] { return received == 3; }));
    // The three events together give one pass after the same 0.7 s delay: nothing at 0.5 s, one
    // pass at 0.8 s.
    h.clock.advance(0.5);
    testing::processFor(50);
    EXPECT_EQ(passes(), before);
    h.clock.advance(0.3);
    ASSERT_TRUE(h.waitUntil([&] { return passes() == before + 1; }));
    ASSERT_TRUE(h.settled());

    // The event does not end the session by itself. It makes the controller ask for the profile,
    // and the 401 to that request signs the console out.
    service.setFault("GET /v1/me", TestAccountService::Fault{.status = 401});
    service.sendLiveEvent(anna.workspaceID, "session");
    ASSERT_TRUE(h.waitUntil([&] { return !h.controller->signedIn(); }));
    EXPECT_EQ(h.controller->problem(), AccountController::sessionEndedText);
    EXPECT_FALSE(h.controller->liveConnected());
}

TEST_F(AccountSync, IssueReportsCarryTheMessageAsGivenAndTheAccountOnlyWhenSignedIn) {
    // Searches from the newest request back, so the second call finds the signed-out report and
    // not the first one.
    const auto lastReport = [&] {
        for (auto it = service.requests().rbegin(); it != service.requests().rend(); ++it) {
            if (it->route == "POST /support/report") return *it;
        }
        return TestAccountService::Request{};
    };
    h.log.add(LogLevel::info, "Account", "Something to report.");
    // The line break, the doubled blanks and the blank at the end would each expose trimming or
    // tidying of the text.
    const std::string message = "It stopped.\n  Twice, with  spaces. ";
    testing::wait(h.controller->reportIssue("bug", message, "anna@example.com", true));
    auto signedIn = lastReport();
    EXPECT_EQ(signedIn.headers.count("authorization"), 1u);
    EXPECT_EQ(signedIn.headers.count("x-device-id"), 1u);
    auto body = nlohmann::json::parse(signedIn.body);
    EXPECT_EQ(body["message"], message);
    EXPECT_EQ(body["category"], "bug");
    EXPECT_EQ(body["email"], "anna@example.com");
    EXPECT_EQ(body["diagnostics"], h.log.text());
    EXPECT_FALSE(body["appVersion"].get<std::string>().empty());
    EXPECT_FALSE(body["system"].get<std::string>().empty());

    h.controller->signOut();
    ASSERT_TRUE(h.settled());
    testing::wait(h.controller->reportIssue("idea", "Hello", std::nullopt, false));
    auto signedOut = lastReport();
    EXPECT_EQ(signedOut.headers.count("authorization"), 0u);
    EXPECT_EQ(signedOut.headers.count("x-device-id"), 0u);
    body = nlohmann::json::parse(signedOut.body);
    // Without an address or diagnostics the keys are left out altogether, not sent empty.
    EXPECT_FALSE(body.contains("email"));
    EXPECT_FALSE(body.contains("diagnostics"));
    EXPECT_FALSE(h.controller->busy());
}

TEST_F(AccountSync, JoinPromptsFollowLiveEventsAndAFailedDeclineIsReportedAndKept) {
    // The live task looks again 10 s after the sign-in found the account not ready yet.
    h.runFor(10.5);
    ASSERT_TRUE(h.waitUntil([&] { return h.controller->liveConnected() && service.liveSockets() == 1; }));
    ASSERT_TRUE(h.settled());
    const std::string macKey = base64::encode(DeviceIdentity("Joining").publicIdentity().signingKey);
    const std::string joinID = service.addJoin(anna.workspaceID, macKey, "Studio Mac", "attached");
    // The clock stands still from here on, so a further poll can come only from the live event and
    // not from the loop's own timer.
    const std::size_t polls = h.requestCount("GET /v1/workspaces/{}/mac-joins");
    service.sendLiveEvent(anna.workspaceID, "joins");
    ASSERT_TRUE(h.waitUntil([&] { return h.controller->joinPrompt().has_value(); }));
    EXPECT_GT(h.requestCount("GET /v1/workspaces/{}/mac-joins"), polls);
    EXPECT_EQ(h.controller->joinPrompt()->id, joinID);
    EXPECT_EQ(h.controller->pendingJoins().size(), 1u);
    EXPECT_EQ(h.controller->pendingJoinList().size(), 1);

    service.setFault("POST /v1/workspaces/{}/mac-joins/{}/decline", TestAccountService::Fault{.status = 500});
    h.controller->declineJoin();
    EXPECT_TRUE(h.controller->busy());
    ASSERT_TRUE(h.settled());
    EXPECT_EQ(h.controller->problem(), "Vintrel refused that (forced).");
    ASSERT_EQ(h.controller->pendingJoins().size(), 1u) << "the join can be declined again";
    EXPECT_EQ(service.joinStatus(joinID), "attached");
    service.clearFaults();

    // The refused decline settled nothing, so the same join can still be approved.
    h.controller->approveJoinWithID(QString::fromStdString(joinID));
    ASSERT_TRUE(h.settled());
    EXPECT_FALSE(h.controller->problem());
    EXPECT_EQ(h.controller->notice(), "Studio Mac is joining your account.");
    EXPECT_TRUE(h.controller->pendingJoins().empty());
    EXPECT_TRUE(service.grantOf(joinID));

    // Signing out drops what the account showed.
    const std::string other = service.addJoin(anna.workspaceID, macKey, "Other Mac", "attached");
    service.sendLiveEvent(anna.workspaceID, "joins");
    ASSERT_TRUE(h.waitUntil([&] { return h.controller->pendingJoins().size() == 1; }));
    h.controller->signOut();
    ASSERT_TRUE(h.settled());
    EXPECT_FALSE(h.controller->joinPrompt());
    EXPECT_TRUE(h.controller->pendingJoins().empty());
    // Signing out clears the list on this console but declines nothing: on the service the join
    // still waits.
    EXPECT_EQ(service.joinStatus(other), "attached");
}

}  // namespace
}  // namespace vintrel
