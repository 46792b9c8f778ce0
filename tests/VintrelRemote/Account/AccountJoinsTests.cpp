/*
 * Tests the joining of Macs to an account in two layers: first the plain functions that choose the
 * poll pace, filter the joins and build the sheet's values, then the AccountJoins object that
 * polls, prompts, approves, declines and adds joined Macs to the console. A test plays the Mac by
 * changing a join on the service, runs a check and compares the prompt, the list, the notices, the
 * log and the request counts. AccountJoins sees the account, the live state and the console
 * through hooks that read the fixture's members, so a test signs out or switches accounts by
 * assigning to them. Poll delays run on a virtual clock.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CloudServiceFixture.h"
#include "RemoteConsoleKit/Account/CloudAccount.h"
#include "RemoteConsoleKit/Account/CloudError.h"
#include "RemoteCrypto/MacClaim.h"
#include "RemoteCrypto/WorkspaceGrant.h"
#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelLive/VirtualClock.h"
#include "VintrelRemote/App/Account/AccountJoins.h"
#include "VintrelRemote/App/Console/ConsoleLog.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"

// The join prompts against the test account service on loopback, with a
// console model (not started, its Macs unreachable) that takes joined Macs.

namespace vintrel {
namespace {

using testing::processUntil;
using testing::wait;

const std::string pollRoute = "GET /v1/workspaces/{}/mac-joins";
const std::string approveRoute = "POST /v1/workspaces/{}/mac-joins/{}/approve";
const std::string declineRoute = "POST /v1/workspaces/{}/mac-joins/{}/decline";

// The creation time also gives the name and the expiry, 600000 ms later: 1700000000000 expires at
// 1700000600000. The key is 32 equal bytes, enough for a fingerprint but not a real Mac's key.
CloudMacJoin joinOf(std::string id, std::string status, std::int64_t createdAt) {
    return CloudMacJoin{std::move(id), base64::encode(Bytes(32, 5)), "Mac " + std::to_string(createdAt),
                        std::move(status), createdAt, createdAt + 600000, std::nullopt};
}

std::vector<std::string> idsOf(const std::vector<CloudMacJoin>& joins) {
    std::vector<std::string> ids;
    for (const CloudMacJoin& join : joins) ids.push_back(join.id);
    return ids;
}

QCoro::Task<std::shared_ptr<ConsoleTransport>> unreachableMac() {
    throw std::runtime_error("no Mac is reachable in these tests");
    // Not reached, but it makes this function a coroutine. The exception is then kept in the task
    // and thrown where the task is awaited, not at the call.
    co_return std::shared_ptr<ConsoleTransport>();
}

TEST(AccountJoinsValues, PollPaceFollowsApprovalsThenTheLiveSocket) {
    const struct {
        bool approvalWaiting;
        bool live;
        double delay;
    } table[] = {{true, true, 3}, {true, false, 3}, {false, true, 60}, {false, false, 15}};
    for (const auto& row : table) {
        EXPECT_EQ(joinPollDelay(row.approvalWaiting, row.live), row.delay) << row.approvalWaiting << row.live;
    }
}

TEST(AccountJoinsValues, WaitingJoinsAreAttachedUnsettledAndNewestFirst) {
    const std::vector<CloudMacJoin> answer{
        joinOf("a", "attached", 100), joinOf("b", "attached", 300), joinOf("c", "attached", 100),
        joinOf("d", "joined", 900),   joinOf("e", "Attached", 800), joinOf("f", "attached", 200),
        joinOf("g", "declined", 950), joinOf("h", "attached", 999), joinOf("i", "approved", 990),
    };
    // Newest first gives h (999), b (300) and f (200). a and c share 100 and keep the order of the
    // answer. e falls out because "Attached" with a capital is not the status looked for.
    EXPECT_EQ(idsOf(waitingJoins(answer, {})), (std::vector<std::string>{"h", "b", "f", "a", "c"}));
    // The second argument holds the ids already settled here. h and a go although they are
    // attached; d was out anyway, being joined.
    EXPECT_EQ(idsOf(waitingJoins(answer, {"h", "a", "d"})), (std::vector<std::string>{"b", "f", "c"}));
    EXPECT_TRUE(waitingJoins({}, {}).empty());
}

TEST(AccountJoinsValues, SheetValuesCarryWhatTheSheetShows) {
    CloudMacJoin join = joinOf("j1", "attached", 1700000000000);
    // The name has to reach the sheet's values unchanged, markup included; showing it as plain
    // text is left to whoever displays it.
    join.name = "<b>Studio</b>";
    const QVariantMap map = joinMap(join);
    EXPECT_EQ(map["id"].toString(), "j1");
    EXPECT_EQ(map["name"].toString(), "<b>Studio</b>");
    EXPECT_EQ(map["createdAt"].toLongLong(), 1700000000000);
    EXPECT_EQ(map["expiresAt"].toLongLong(), 1700000600000);
    EXPECT_EQ(map["fingerprint"].toString().toStdString(), *join.fingerprint());
    // A key that cannot be read has no fingerprint, and the sheet then gets an empty text instead
    // of a missing value.
    join.macKey = "not a key";
    EXPECT_EQ(joinMap(join)["fingerprint"].toString(), "");
}

class AccountJoinsTest : public testing::CloudServiceFixture {
protected:
    void SetUp() override {
        CloudServiceFixture::SetUp();
        current = readyAccount(user);
        workspaceID = current->state.workspaceID;
        ConsoleEnvironment environment;
        environment.folder = folder.path().toStdString();
        environment.clock = &clock;
        environment.log = &log;
        // Attempts to reach a Mac that was added fail at once, so the tests depend on pairing
        // alone and not on a connection.
        environment.connector.local = [](std::string, double) { return unreachableMac(); };
        environment.connector.relay = [](PublicIdentity, RelayAccess, bool, double) { return unreachableMac(); };
        environment.connector.requestClock = &clock;
        console = std::make_unique<ConsoleModel>(std::move(environment));
        joins = std::make_unique<AccountJoins>(clock, log, hooks());
        // Making the account sent requests of its own, and the tests count polls and approvals
        // from zero.
        service.clearRequests();
    }

    void TearDown() override {
        // The joins go before the console they reach through a hook. The events are processed
        // last, so that work still queued can end while the clock and the log exist.
        joins.reset();
        console.reset();
        testing::processFor(20);
    }

    // A signed-in account whose console made the vault, so it holds its
    // workspace keys.
    CloudAccount readyAccount(const TestAccountService::User& owner) {
        CloudAccount made = wait(CloudAccount::signIn(transport, service.signIn(owner.id), "Studio", std::nullopt));
        wait(made.setup());
        wait(made.createVault());
        return made;
    }

    AccountJoins::Hooks hooks() {
        // The lambdas read the members when called and return the account by value. A change to
        // current or live is therefore seen at the next call, while an account fetched earlier
        // stays as it was.
        return AccountJoins::Hooks{
            .account = [this] { return current; },
            .liveConnected = [this] { return live; },
            .setNotice = [this](QString text) { notices.push_back(text.toStdString()); },
            .console = [this] { return console.get(); },
            .deviceName = [] { return std::string("Studio"); },
        };
    }

    // A Mac asking to join, made `createdAt` ms after 1970.
    std::string ask(const std::string& name, std::int64_t createdAt) {
        // The asking Mac is the same identity for each join made here, so joins of one test differ
        // in id, name and time but not in key.
        const std::string id = service.addJoin(workspaceID, base64::encode(mac.publicIdentity().signingKey), name, "attached");
        service.setJoinCreatedAt(id, createdAt);
        return id;
    }

    // The Mac takes the grant and reports its claim, signed for `claimedFor`.
    void complete(const std::string& id, const std::optional<std::string>& claimedFor = std::nullopt) {
        const MacClaim claim = MacClaim::sign(mac, claimedFor.value_or(workspaceID), 1700000000);
        const Json json{{"macKey", base64::encode(claim.macKey)},
                        {"time", claim.time},
                        {"signature", base64::encode(claim.signature)}};
        service.completeJoin(id, json.dump());
    }

    bool checked() {
        // True means that the check ended in time, not that the poll succeeded: a poll the service
        // refuses ends normally too.
        auto outcome = testing::start(joins->check());
        return processUntil([&] { return outcome->done; }, 20000);
    }

    // The outcome of an approval or decline.
    std::shared_ptr<testing::TaskOutcome<void>> finish(QCoro::Task<> task) {
        auto outcome = testing::start(std::move(task));
        // The outcome is returned even when the time runs out or the task throws. Callers look at
        // done or error, and get() throws the stored error again.
        processUntil([&] { return outcome->done; }, 20000);
        return outcome;
    }

    std::size_t requestsTo(const std::string& route) const {
        std::size_t count = 0;
        for (const auto& request : service.requests()) count += request.route == route ? 1 : 0;
        return count;
    }

    // Waits until the poll loop sleeps for `seconds`: the pace it chose.
    bool sleepsFor(double seconds) {
        return processUntil([&] {
            // Compares the nearest deadline with the present time exactly. This works because the
            // clock does not move while waiting: a 15 s sleep no longer matches after the clock
            // has advanced by 1 s.
            const auto next = clock.nextDeadline();
            return next && next->since(clock.now()) == seconds;
        });
    }

    std::size_t logged(const std::string& text) const {
        std::size_t count = 0;
        // Matches the whole message and the source, so a line with other words or from another
        // part of the console is not counted.
        for (const auto& entry : log.entries()) count += entry.message == text && entry.source == "Account" ? 1 : 0;
        return count;
    }

    std::optional<std::string> promptID() const {
        const auto prompt = joins->joinPrompt();
        return prompt ? std::optional(prompt->id) : std::nullopt;
    }

    std::vector<std::string> pendingIDs() const { return idsOf(joins->pendingJoins()); }

    bool paired() const { return console->paired().mac(mac.publicIdentity().signingKey).has_value(); }

    // The clock and the log are declared before the joins and the console that use them, so they
    // are destroyed after them.
    VirtualClock clock{Date{800'000'000}};
    ConsoleLog log{clock, [](LogLevel, const std::string&, const std::string&) {}};
    QTemporaryDir folder;
    std::unique_ptr<ConsoleModel> console;
    // Empty stands for signed out.
    std::optional<CloudAccount> current;
    std::string workspaceID;
    bool live = false;
    std::vector<std::string> notices;
    std::unique_ptr<AccountJoins> joins;
    DeviceIdentity mac{"Mac mini"};
};

TEST_F(AccountJoinsTest, TheFirstJoinIsPromptedAndTheNewestListedFirst) {
    const std::string older = ask("Older", 1000);
    const std::string newer = ask("Newer", 2000);
    int promptChanges = 0;
    int listChanges = 0;
    // The fixture's objects outlive a test's counters; the connections go with them.
    QObject listening;
    QObject::connect(joins.get(), &AccountJoins::joinPromptChanged, &listening, [&] { ++promptChanges; });
    QObject::connect(joins.get(), &AccountJoins::pendingJoinsChanged, &listening, [&] { ++listChanges; });
    ASSERT_TRUE(checked());
    // Both joins arrive with the same poll, and the two orders differ: the prompt takes the older
    // one (1000), while the list starts with the newer one (2000).
    EXPECT_EQ(promptID(), older);
    EXPECT_EQ(pendingIDs(), (std::vector<std::string>{newer, older}));
    EXPECT_EQ(joins->joinPromptValue().toMap()["name"].toString(), "Older");
    ASSERT_EQ(joins->pendingJoinsValue().size(), 2);
    EXPECT_EQ(joins->pendingJoinsValue()[0].toMap()["id"].toString().toStdString(), newer);
    EXPECT_EQ(logged("Newer asked to join your account."), 1u);
    EXPECT_EQ(logged("Older asked to join your account."), 1u);
    EXPECT_TRUE(notices.empty());

    // A later poll with the same answer logs and announces nothing new.
    ASSERT_TRUE(checked());
    EXPECT_EQ(log.entries().size(), 2u);
    // The second poll brought the same joins, so neither signal is sent again and an open sheet is
    // not disturbed.
    EXPECT_EQ(promptChanges, 1);
    EXPECT_EQ(listChanges, 1);
    EXPECT_EQ(requestsTo(pollRoute), 2u);
}

TEST_F(AccountJoinsTest, ADismissedJoinStaysListedAndIsNeverPromptedAgain) {
    const std::string first = ask("First", 1000);
    ASSERT_TRUE(checked());
    joins->dismiss();
    EXPECT_EQ(promptID(), std::nullopt);
    EXPECT_EQ(pendingIDs(), std::vector<std::string>{first});
    ASSERT_TRUE(checked());
    EXPECT_EQ(promptID(), std::nullopt);

    const std::string second = ask("Second", 2000);
    ASSERT_TRUE(checked());
    // The dismissal holds for that one join: a new one still gets its prompt, while the list keeps
    // both.
    EXPECT_EQ(promptID(), second);
    EXPECT_EQ(pendingIDs(), (std::vector<std::string>{second, first}));
    joins->dismiss();
    joins->dismiss();  // nothing left to dismiss
    ASSERT_TRUE(checked());
    EXPECT_EQ(promptID(), std::nullopt);
    EXPECT_EQ(pendingIDs().size(), 2u);
}

TEST_F(AccountJoinsTest, AnApprovedMacJoinsAndIsAdded) {
    const std::string id = ask("Mac mini", 1000);
    ASSERT_TRUE(checked());
    ASSERT_TRUE(joins->canApprove());
    const auto approval = finish(joins->approve(*joins->joinPrompt()));
    ASSERT_TRUE(approval->done);
    EXPECT_FALSE(approval->error);
    EXPECT_EQ(requestsTo(approveRoute), 1u);
    // The Mac is let in by what the approval uploaded, so the grant must be valid and name this
    // workspace.
    const auto grant = decodeJson<WorkspaceGrant>(*service.grantOf(id));
    EXPECT_EQ(grant.workspaceID, workspaceID);
    EXPECT_TRUE(grant.isValid());
    // The join leaves the prompt and the list as soon as the approval succeeds, without waiting
    // for the Mac to finish.
    EXPECT_EQ(promptID(), std::nullopt);
    EXPECT_TRUE(pendingIDs().empty());
    EXPECT_EQ(notices, std::vector<std::string>{"Mac mini is joining your account."});
    EXPECT_EQ(logged("You approved Mac mini; waiting for it to join."), 1u);
    // The loop restarts with a check at once, then waits 3 s for the Mac.
    EXPECT_TRUE(sleepsFor(3));
    // One poll was the check above, the other came from the loop that the approval started.
    EXPECT_EQ(requestsTo(pollRoute), 2u);

    complete(id);
    // The loop wakes after its 3 s, sees the join completed and adds the Mac; the test starts no
    // check for it.
    clock.advance(3);
    ASSERT_TRUE(processUntil([&] { return paired(); }));
    EXPECT_EQ(console->paired().macs().front().workspaceID, workspaceID);
    EXPECT_EQ(notices.back(), "Mac mini joined your account. It is reachable from anywhere.");
    EXPECT_EQ(logged("Mac mini joined your account."), 1u);

    // Handled once: later polls that still report it change nothing.
    ASSERT_TRUE(checked());
    EXPECT_EQ(notices.size(), 2u);
    EXPECT_EQ(logged("Mac mini joined your account."), 1u);
}

TEST_F(AccountJoinsTest, AMacApprovedElsewhereIsAddedOnceAndItsPromptCloses) {
    const std::string id = ask("Mac mini", 1000);
    ASSERT_TRUE(checked());
    ASSERT_EQ(promptID(), id);
    // Completed with no approval from this console, as when another one approved it. The Mac is
    // added all the same, and the open prompt has to close.
    complete(id);
    ASSERT_TRUE(checked());
    EXPECT_TRUE(paired());
    EXPECT_EQ(promptID(), std::nullopt);
    EXPECT_TRUE(pendingIDs().empty());
    EXPECT_EQ(notices, std::vector<std::string>{"Mac mini joined your account. It is reachable from anywhere."});
    ASSERT_TRUE(checked());
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(logged("Mac mini joined your account."), 1u);
}

TEST_F(AccountJoinsTest, AfterARestartAJoinedMacIsHandledAgainWithoutChangingIt) {
    const std::string id = ask("Mac mini", 1000);
    // Completed before the first check, so this console never sees the join waiting and still has
    // to add the Mac.
    complete(id);
    ASSERT_TRUE(checked());
    ASSERT_TRUE(paired());
    int pairedChanges = 0;
    QObject listening;
    QObject::connect(console.get(), &ConsoleModel::pairedChanged, &listening, [&] { ++pairedChanges; });

    // What was decided lives in memory only: a new start handles the join again.
    joins = std::make_unique<AccountJoins>(clock, log, hooks());
    ASSERT_TRUE(checked());
    // One notice from before the restart and one after. The repeat touches only notices and log:
    // the console keeps one Mac and reports no change.
    EXPECT_EQ(notices.size(), 2u);
    EXPECT_EQ(logged("Mac mini joined your account."), 2u);
    EXPECT_EQ(console->paired().macs().size(), 1u);
    EXPECT_EQ(pairedChanges, 0) << "already paired with this workspace";
}

TEST_F(AccountJoinsTest, AClaimThatDoesNotHoldAddsNoMac) {
    const struct {
        const char* name;
        std::function<void(const std::string&)> report;
    } cases[] = {
        {"claim for another workspace", [this](const std::string& id) { complete(id, "ws-other"); }},
        {"claim by another Mac",
         [this](const std::string& id) {
             // The claim is correctly signed and names the right workspace, but its key is not the
             // one the join was made with.
             const DeviceIdentity other("Other");
             const MacClaim claim = MacClaim::sign(other, workspaceID, 1700000000);
             service.completeJoin(id, Json{{"macKey", base64::encode(claim.macKey)},
                                             {"time", claim.time},
                                             {"signature", base64::encode(claim.signature)}}
                                            .dump());
         }},
        {"joined without a claim", [this](const std::string& id) { service.setJoinStatus(id, "joined"); }},
    };
    for (const auto& c : cases) {
        const std::string id = ask(c.name, 1000);
        ASSERT_TRUE(checked());
        ASSERT_EQ(promptID(), id) << c.name;
        c.report(id);
        ASSERT_TRUE(checked());
        EXPECT_FALSE(paired()) << c.name;
        EXPECT_TRUE(notices.empty()) << c.name;
        EXPECT_EQ(logged(std::string(c.name) + " joined your account."), 0u) << c.name;
        // A join reported as joined waits for nobody any more, so the prompt closes even though
        // its claim is refused and no Mac is added.
        EXPECT_EQ(promptID(), std::nullopt) << c.name;
        EXPECT_TRUE(pendingIDs().empty()) << c.name;
        // Removed so that the next case starts with its own join alone and that one is prompted.
        service.removeJoin(id);
    }
}

TEST_F(AccountJoinsTest, ADeclineOnTheMacIsAnnouncedOnlyAfterAnApprovalHere) {
    for (const bool approvedHere : {true, false}) {
        const std::string id = ask("Mac mini", 1000);
        ASSERT_TRUE(checked());
        ASSERT_EQ(promptID(), id);
        if (approvedHere) {
            ASSERT_FALSE(finish(joins->approve(*joins->joinPrompt()))->error);
            ASSERT_TRUE(sleepsFor(3));  // the check the approval started is done
        }
        // Drops the notice that the approval itself gave, leaving only what the decline brings.
        notices.clear();
        service.setJoinStatus(id, "declined");
        ASSERT_TRUE(checked());
        if (approvedHere) {
            EXPECT_EQ(notices, std::vector<std::string>{"Mac mini was not added: the request was cancelled on the Mac."});
        } else {
            EXPECT_TRUE(notices.empty());
        }
        EXPECT_EQ(promptID(), std::nullopt);
        EXPECT_TRUE(pendingIDs().empty());
        // Back to "attached" on the service: settled here, so never shown again.
        service.setJoinStatus(id, "attached");
        ASSERT_TRUE(checked());
        EXPECT_EQ(promptID(), std::nullopt) << approvedHere;
        EXPECT_TRUE(pendingIDs().empty()) << approvedHere;
        service.removeJoin(id);
        // The approval of the first turn started the loop. Stopped here, it cannot poll in between
        // the checks of the second turn.
        joins->stop();
    }
}

TEST_F(AccountJoinsTest, AJoinThatGoesAwayClosesItsPrompt) {
    for (const bool removed : {true, false}) {
        const std::string id = ask("Mac mini", 1000);
        ASSERT_TRUE(checked());
        ASSERT_EQ(promptID(), id);
        // Two ways for a join to go: missing from the answer altogether, or still there with a
        // status other than "attached".
        if (removed) {
            service.removeJoin(id);
        } else {
            service.setJoinStatus(id, "expired");
        }
        ASSERT_TRUE(checked());
        EXPECT_EQ(promptID(), std::nullopt) << removed;
        EXPECT_TRUE(pendingIDs().empty()) << removed;
        service.removeJoin(id);
    }
}

TEST_F(AccountJoinsTest, ForgettingTheAccountEmptiesTheListButKeepsDecisions) {
    const std::string dismissed = ask("Dismissed", 1000);
    ASSERT_TRUE(checked());
    joins->dismiss();
    const std::string approved = ask("Approved", 2000);
    ASSERT_TRUE(checked());
    ASSERT_FALSE(finish(joins->approve(*joins->joinPrompt()))->error);
    ASSERT_TRUE(sleepsFor(3));

    joins->forgetAccount();
    EXPECT_EQ(promptID(), std::nullopt);
    EXPECT_TRUE(pendingIDs().empty());
    EXPECT_EQ(clock.pendingCount(), 0u) << "the loop stopped";

    // Signed in again: the dismissed join is listed and logged anew, still
    // without a prompt; the approved one stays settled.
    service.setJoinStatus(approved, "attached");
    ASSERT_TRUE(checked());
    EXPECT_EQ(pendingIDs(), std::vector<std::string>{dismissed});
    EXPECT_EQ(promptID(), std::nullopt);
    // Once before the account was forgotten and once after: the list starts anew, and with it the
    // log line for a join that appears in it.
    EXPECT_EQ(logged("Dismissed asked to join your account."), 2u);
}

TEST_F(AccountJoinsTest, PollingPaceIsChosenAfterEachCheck) {
    const std::string id = ask("Mac mini", 1000);
    joins->startLoop();
    ASSERT_TRUE(sleepsFor(15));
    EXPECT_EQ(requestsTo(pollRoute), 1u);

    // A sleep that has begun is not shortened or stretched. The loop still wakes after its 15 s,
    // and the pace of 60 s is picked after that check.
    live = true;
    clock.advance(15);
    ASSERT_TRUE(sleepsFor(60));
    EXPECT_EQ(requestsTo(pollRoute), 2u);

    // An approval waits: every 3 s, even with the socket connected.
    ASSERT_FALSE(finish(joins->approve(*joins->joinPrompt()))->error);
    ASSERT_TRUE(sleepsFor(3));
    EXPECT_EQ(requestsTo(pollRoute), 3u);
    clock.advance(3);
    ASSERT_TRUE(processUntil([&] { return requestsTo(pollRoute) == 4; }));
    ASSERT_TRUE(sleepsFor(3));

    // The Mac cancels: the check that sees it already picks the slow pace.
    service.setJoinStatus(id, "declined");
    clock.advance(3);
    ASSERT_TRUE(sleepsFor(60));
    EXPECT_EQ(requestsTo(pollRoute), 5u);

    // The socket ends and restarts the loop: a check at once, then 15 s.
    live = false;
    joins->startLoop();
    ASSERT_TRUE(sleepsFor(15));
    EXPECT_EQ(requestsTo(pollRoute), 6u);
    EXPECT_EQ(clock.pendingCount(), 1u) << "the replaced loop sleeps no more";
    // 14.5 s of the new 15 s pass without a poll; the last 0.5 s brings the seventh.
    clock.advance(14.5);
    testing::processFor(30);
    EXPECT_EQ(requestsTo(pollRoute), 6u);
    clock.advance(0.5);
    EXPECT_TRUE(processUntil([&] { return requestsTo(pollRoute) == 7; }));
}

TEST_F(AccountJoinsTest, AFailedPollChangesNothing) {
    const std::string id = ask("Mac mini", 1000);
    ASSERT_TRUE(checked());
    for (const int status : {500, 401}) {
        service.setFault(pollRoute, {.status = status});
        // The join is gone on the service, so a refused answer taken for an empty list would close
        // the prompt here.
        service.removeJoin(id);
        ASSERT_TRUE(checked());
        EXPECT_EQ(promptID(), id) << status;
        EXPECT_EQ(pendingIDs(), std::vector<std::string>{id}) << status;
    }
    // Nothing is asked without an account or a console.
    service.clearFaults();
    service.clearRequests();
    // Kept aside so that the console can be taken away on its own afterwards, with the account
    // back in place.
    const auto account = current;
    current.reset();
    ASSERT_TRUE(checked());
    current = account;
    console.reset();
    ASSERT_TRUE(checked());
    EXPECT_EQ(requestsTo(pollRoute), 0u);
}

TEST_F(AccountJoinsTest, AFailedApprovalLeavesTheJoinAsItWas) {
    const std::string id = ask("Mac mini", 1000);
    ASSERT_TRUE(checked());
    // The request has to succeed before anything changes here. Settling the join first would hide
    // a Mac that never got its grant.
    service.setFault(approveRoute, {.status = 500});
    const auto approval = finish(joins->approve(*joins->joinPrompt()));
    ASSERT_TRUE(approval->error);
    EXPECT_THROW(approval->get(), CloudError);
    EXPECT_EQ(promptID(), id);
    EXPECT_EQ(pendingIDs(), std::vector<std::string>{id});
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(logged("You approved Mac mini; waiting for it to join."), 0u);
    // Not settled: the next poll still lists it.
    service.clearFaults();
    ASSERT_TRUE(checked());
    EXPECT_EQ(pendingIDs(), std::vector<std::string>{id});
}

TEST_F(AccountJoinsTest, AFailedDeclineIsReportedAndTheJoinStays) {
    const std::string id = ask("Mac mini", 1000);
    ASSERT_TRUE(checked());
    service.setFault(declineRoute, {.status = 500});
    const auto refused = finish(joins->decline(*joins->joinPrompt()));
    ASSERT_TRUE(refused->error);
    EXPECT_THROW(refused->get(), CloudError);
    EXPECT_EQ(promptID(), id);
    EXPECT_EQ(pendingIDs(), std::vector<std::string>{id});
    EXPECT_EQ(logged("You declined Mac mini."), 0u);
    // The fault covers the decline route alone, so this poll succeeds and would drop the join if
    // the refused decline had settled it.
    ASSERT_TRUE(checked());
    EXPECT_EQ(pendingIDs(), std::vector<std::string>{id}) << "not settled";

    service.clearFaults();
    const auto declined = finish(joins->decline(*joins->joinPrompt()));
    ASSERT_FALSE(declined->error);
    EXPECT_EQ(service.joinStatus(id), "declined");
    EXPECT_EQ(promptID(), std::nullopt);
    EXPECT_TRUE(pendingIDs().empty());
    EXPECT_EQ(logged("You declined Mac mini."), 1u);
    EXPECT_TRUE(notices.empty());
}

// The account changes while a request is under way: its late answer must not
// reach the console that no longer belongs to that account.
class AccountJoinsLateAnswer : public AccountJoinsTest {
protected:
    enum class Change { signedOut, forgotten, otherWorkspace };

    // After forgotten the same account is still in place, so comparing accounts is not enough to
    // notice it. After otherWorkspace there is an account, so asking merely whether someone is
    // signed in is not enough either.
    void change(Change how) {
        switch (how) {
        case Change::signedOut: current.reset(); break;
        case Change::forgotten: joins->forgetAccount(); break;  // then the same account signs in again
        case Change::otherWorkspace: current = other; break;
        }
    }

    void SetUp() override {
        AccountJoinsTest::SetUp();
        // Made while the first account stays current, and its requests are cleared again so that
        // the tests still count from zero.
        other = readyAccount(service.addUser("bea@example.com", "Bea"));
        service.clearRequests();
    }

    std::optional<CloudAccount> other;
    static constexpr Change changes[] = {Change::signedOut, Change::forgotten, Change::otherWorkspace};
};

TEST_F(AccountJoinsLateAnswer, APollAddsNoMacPromptOrNotice) {
    for (const Change how : changes) {
        const auto account = current;
        const std::string asking = ask("Asking", 1000);
        const std::string joined = ask("Joined", 2000);
        complete(joined);
        const std::size_t logLines = log.entries().size();
        service.setFault(pollRoute, {.delayMilliseconds = 600});
        auto poll = testing::start(joins->check());
        // The change must come after the service has received the request and before it answers;
        // the 600 ms delay leaves room for that.
        ASSERT_TRUE(processUntil([&] { return requestsTo(pollRoute) == 1; }));
        change(how);
        ASSERT_TRUE(processUntil([&] { return poll->done; }));
        EXPECT_EQ(promptID(), std::nullopt) << int(how);
        EXPECT_TRUE(pendingIDs().empty()) << int(how);
        EXPECT_FALSE(paired()) << int(how);
        EXPECT_TRUE(notices.empty()) << int(how);
        EXPECT_EQ(log.entries().size(), logLines) << int(how);

        // Back on the account, the next poll shows both.
        current = account;
        service.clearFaults();
        ASSERT_TRUE(checked());
        EXPECT_EQ(promptID(), asking) << int(how);
        EXPECT_TRUE(paired()) << int(how);
        // The next turn expects an unpaired Mac, no joins, no notices and a first poll counted as
        // 1, so each of these is put back.
        console->remove(mac.publicIdentity().signingKey);
        service.removeJoin(asking);
        service.removeJoin(joined);
        joins->forgetAccount();
        notices.clear();
        service.clearRequests();
    }
}

TEST_F(AccountJoinsLateAnswer, AnApprovalShowsNothing) {
    for (const Change how : changes) {
        const auto account = current;
        const std::string id = ask("Mac mini", 1000);
        ASSERT_TRUE(checked());
        service.setFault(approveRoute, {.delayMilliseconds = 600});
        auto approval = testing::start(joins->approve(*joins->joinPrompt()));
        ASSERT_TRUE(processUntil([&] { return requestsTo(approveRoute) == 1; }));
        change(how);
        ASSERT_TRUE(processUntil([&] { return approval->done; }));
        // The service did accept the approval, so the task ends without an error; it just leaves
        // no trace on the console that has moved on.
        EXPECT_FALSE(approval->error) << int(how);
        EXPECT_TRUE(notices.empty()) << int(how);
        EXPECT_EQ(logged("You approved Mac mini; waiting for it to join."), 0u) << int(how);
        // The check above runs without the loop, so a sleep on the clock could only come from a
        // loop that this approval started.
        EXPECT_EQ(clock.pendingCount(), 0u) << "no poll loop restarted " << int(how);

        current = account;
        service.clearFaults();
        service.removeJoin(id);
        joins->forgetAccount();
        service.clearRequests();
    }
}

}  // namespace
}  // namespace vintrel
