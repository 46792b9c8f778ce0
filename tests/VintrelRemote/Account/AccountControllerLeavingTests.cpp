/*
 * Drives an account controller through the ways an account ends on a console: a sign-out, a
 * session the service refuses, and the removal of this Mac. Most tests prepare a signed-in console
 * with one Mac of its own and one of the account, act, wait until the harness has settled, and
 * then check what was forgotten. What differs between the endings is the claimed Mac's history,
 * the saved user state and the flag for unsent settings. The later tests overlap an ending with
 * slow or late answers, where the order of the waits is what makes the overlap happen.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include "ControllerHarness.h"
#include "RemoteConsoleKit/Storage/HistoryStore.h"
#include "agent/EventLoopWait.h"

namespace vintrel {
namespace {

// The harness's secret store, slow to remove an item: the time between a
// device's revocation and the end of the account that removes it.
class SlowRemoval final : public SecretStore {
public:
    // The wrapped store is held by reference and must outlive this object.
    explicit SlowRemoval(SecretStore& inner) : inner_(inner) {}
    QCoro::Task<std::optional<crypto::SecretBytes>> read(std::string service, std::string account) override {
        return inner_.read(std::move(service), std::move(account));
    }
    QCoro::Task<> write(std::string service, std::string account, crypto::SecretBytes data) override {
        return inner_.write(std::move(service), std::move(account), std::move(data));
    }
    // The strings are taken by value, so they live in the coroutine's frame across the wait and
    // can still be moved into the inner call afterwards. The delay is 1000 ms of real time on a Qt
    // timer, so advancing the harness's clock does not shorten it.
    QCoro::Task<> remove(std::string service, std::string account) override {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(1000);
        co_await timer;
        co_await inner_.remove(std::move(service), std::move(account));
    }

private:
    SecretStore& inner_;
};

class AccountLeaving : public AnnasAccount {
protected:
    // A console with a Mac of its own and one of the account, whose
    // histories are on disk, signed in and ready.
    void prepare(ControllerHarness& h) { prepare(h, anna); }
    // Returns void because the ASSERT macros need it. It ends only once the claimed Mac's history
    // is on disk, so a file missing later in a test was removed rather than never saved.
    void prepare(ControllerHarness& h, const TestAccountService::User& user) {
        local = h.addAgent("Local");
        claimed = h.addAgent("Claimed", user.workspaceID);
        h.writePaired({local, claimed});
        ASSERT_TRUE(h.startBoth());
        ASSERT_TRUE(h.signInReady(user.id));
        // The route points at the Mac that leaving the account takes away, so each ending also has
        // to cope with losing the Mac it shows.
        h.model->setRoute(Route::mac(claimed.id()));
        // Every history has had its turn to be saved.
        h.runFor(ConsoleModel::historySaveInterval * ConsoleModel::historyWriteRounds + 10);
        ASSERT_TRUE(historyExists(h, claimed));
        ASSERT_TRUE(h.settled());
    }

    // Waits for the pending saves first; otherwise a write still under way could change the answer
    // just after it was given.
    static bool historyExists(ControllerHarness& h, const PairedMac& mac) {
        h.model->waitForSaves();
        return QFile::exists(QString::fromStdString(HistoryStore(h.dataFolder() + "/History").path(mac.id())));
    }

    // A key that was never written gives an invalid QVariant, which reads as false.
    static bool settingsNotSent(ControllerHarness& h) {
        return h.preferences->value(AccountController::settingsNotSentKey).toBool();
    }

    // Holds what is common to the endings: no profile, workspace or relay is left, and the
    // console's own Mac stays with its history. The claimed Mac's history and the saved user state
    // are left to the tests, because they depend on how the account ended.
    void expectForgotten(ControllerHarness& h) {
        EXPECT_EQ(h.controller->phase(), AccountPhase::signedOut());
        EXPECT_FALSE(h.controller->signedIn());
        EXPECT_FALSE(h.controller->email());
        EXPECT_FALSE(h.controller->name());
        EXPECT_TRUE(h.controller->devices().empty());
        EXPECT_FALSE(h.controller->lastSync());
        EXPECT_FALSE(h.controller->store().workspaceID);
        EXPECT_FALSE(h.model->workspace());
        EXPECT_FALSE(h.model->relay());
        // Compares the whole list with the model's own record of the local Mac, so an extra Mac
        // left behind fails as well.
        EXPECT_EQ(h.model->paired().macs(), std::vector<PairedMac>{*h.model->paired().mac(local.id())});
        EXPECT_TRUE(historyExists(h, local));
    }

    PairedMac local;
    PairedMac claimed;
};

TEST_F(AccountLeaving, SigningOutForgetsTheAccountAndItsMacsButKeepsTheUsersDevice) {
    ControllerHarness h(service);
    prepare(h);
    const std::string deviceID = h.controller->account()->state.deviceID;
    // From here the request counts cover the sign-out alone, not the passes made while preparing.
    service.clearRequests();

    h.controller->signOut();
    // The call returns while the sign-out is still running, so the results are read only after
    // settling.
    EXPECT_TRUE(h.controller->busy());
    ASSERT_TRUE(h.settled());
    EXPECT_FALSE(h.controller->problem());
    expectForgotten(h);
    EXPECT_FALSE(historyExists(h, claimed)) << "a deliberate sign-out removes the account Macs' histories";
    EXPECT_EQ(h.requestCount(recordsRoute), 1u) << "the last settings went first";
    EXPECT_EQ(h.requestCount("POST /auth/sign-out"), 1u);
    EXPECT_FALSE(settingsNotSent(h));
    // The next start does not sign back in; the user's own state stays.
    EXPECT_FALSE(h.hasCurrentState());
    EXPECT_EQ(h.savedUserIDs(), std::vector<std::string>{anna.id});

    // The state saved under the user's id outlives the sign-out. It is what lets this sign-in
    // reach ready directly, with no recovery or approval.
    ASSERT_TRUE(h.signIn(anna.id));
    EXPECT_EQ(h.controller->account()->state.deviceID, deviceID) << "the same device is bound again";
    EXPECT_EQ(h.controller->phase(), AccountPhase::ready()) << "and keeps its vault key";
}

TEST_F(AccountLeaving, SigningOutWithoutTheServiceStillSignsOutAndRemembersTheUnsentSettings) {
    ControllerHarness h(service);
    prepare(h);
    // Neither the last settings nor the sign-out request can get through now. The console must
    // still forget the account locally, report no problem, and leave the flag behind as the only
    // trace of the unsent settings.
    service.refuseConnections(true);
    h.controller->signOut();
    ASSERT_TRUE(h.settled());
    EXPECT_FALSE(h.controller->problem());
    EXPECT_TRUE(settingsNotSent(h));
    expectForgotten(h);
    EXPECT_FALSE(h.hasCurrentState());
    service.refuseConnections(false);
}

TEST_F(AccountLeaving, ARefusedSessionSignsOutKeepingHistoriesAndFlagsOnlyUnsentRulesOrPreferences) {
    // Both turns meet the same 401 and differ only in what was left unsent: alert rules in the
    // first, a Mac's name in the second.
    for (const bool rulesChanged : {true, false}) {
        // A user of its own each turn: a new console of a user with a vault
        // would wait for approval.
        const auto user = rulesChanged ? anna : service.addUser("bea@example.com");
        ControllerHarness h(service);
        prepare(h, user);
        if (rulesChanged) {
            AlertRules rules = h.model->rules();
            rules.cpuThreshold = 0.5;
            h.model->setRules(rules);
        } else {
            // A new name is an unsent change as well, but neither a rule nor a preference, so the
            // flag must stay false in this turn.
            h.model->rename(claimed.id(), "Renamed");
        }
        service.setFault(recordsRoute, TestAccountService::Fault{.status = 401});
        h.controller->syncNow();
        ASSERT_TRUE(h.settled());
        EXPECT_EQ(h.controller->problem(), AccountController::sessionEndedText);
        expectForgotten(h);
        EXPECT_TRUE(historyExists(h, claimed)) << "only refused: the histories stay for the next sign-in";
        EXPECT_EQ(settingsNotSent(h), rulesChanged);
        EXPECT_FALSE(h.controller->busy());
        service.clearFaults();
        h.preferences->remove(AccountController::settingsNotSentKey);
    }
}

TEST_F(AccountLeaving, RemovingThisMacRevokesItsDeviceAndForgetsItsState) {
    ControllerHarness h(service);
    prepare(h);
    // Copied before the removal, because the device id is still needed to ask the service about
    // the device once the controller has dropped the account.
    const AccountState state = h.controller->account()->state;

    // A refusal leaves the console signed in.
    service.setFault("POST /v1/devices/{}/revoke", TestAccountService::Fault{.status = 500});
    h.controller->removeThisMac();
    ASSERT_TRUE(h.settled());
    EXPECT_EQ(h.controller->problem(), "Vintrel refused that (forced).");
    EXPECT_EQ(h.controller->phase(), AccountPhase::ready());
    service.clearFaults();

    h.controller->removeThisMac();
    ASSERT_TRUE(h.settled());
    EXPECT_FALSE(h.controller->problem());
    EXPECT_EQ(service.deviceStatus(state.deviceID), "revoked");
    expectForgotten(h);
    // Unlike a sign-out, the removal deletes the state saved for the user too, so no device is
    // left to bind again.
    EXPECT_TRUE(h.savedUserIDs().empty());
    EXPECT_FALSE(h.hasCurrentState());
}

TEST_F(AccountLeaving, RemovingThisMacEndsTheAccountItselfWhateverRunsMeanwhile) {
    ControllerHarness h(service);
    // The controller is rebuilt with the slow store before prepare starts anything, so the removal
    // later in the test goes through the delay.
    SlowRemoval slow(h.accountSecrets);
    AccountEnvironment environment = h.accountEnvironment();
    environment.secrets = &slow;
    h.makeController(std::move(environment));
    prepare(h);
    const AccountState state = h.controller->account()->state;

    h.controller->removeThisMac();
    // Waits for the revocation only, not for settling: the 1000 ms secret removal has to be still
    // running when the pass is asked for. The 100 ms after it let the console handle the answer
    // and leave most of the delay.
    ASSERT_TRUE(h.waitUntil([&] { return service.deviceStatus(state.deviceID) == "revoked"; }));
    testing::processFor(100);
    // A pass asked for while the account's state is being removed: the
    // service now refuses this device.
    const std::size_t passes = h.requestCount(recordsRoute);
    h.controller->syncSoon();
    // Goes just past the debounce, so a pass that was still allowed would have fallen due and
    // raised the count taken above.
    h.clock.advance(AccountController::syncDebounce + 0.1);
    ASSERT_TRUE(h.settled());
    EXPECT_EQ(h.requestCount(recordsRoute), passes);
    EXPECT_FALSE(h.controller->problem()) << "leaving is not a refused session";
    expectForgotten(h);
    EXPECT_FALSE(historyExists(h, claimed)) << "the removal's own end, not a refused session's";
    EXPECT_TRUE(h.savedUserIDs().empty());
    EXPECT_FALSE(h.hasCurrentState());
}

TEST_F(AccountLeaving, AnOperationFinishingAfterTheAccountWasForgottenDoesNotBringItBack) {
    ControllerHarness h(service);
    prepare(h);
    // The pass waits on its last request while the user removes this Mac.
    service.setFault("GET /v1/devices", TestAccountService::Fault{.delayMilliseconds = 4000});
    // The count is taken before the pass starts, and the wait for it to rise proves the request
    // has reached the service. Without that, the removal could come before the pass was in flight.
    const std::size_t before = h.requestCount("GET /v1/devices");
    h.controller->syncNow();
    ASSERT_TRUE(h.waitUntil([&] { return h.requestCount("GET /v1/devices") > before; }));
    h.controller->removeThisMac();
    // Waits for the sign-out state instead of settling, since settling would also wait for the
    // delayed pass and lose the moment in which both exist.
    ASSERT_TRUE(h.waitUntil([&] { return !h.controller->signedIn(); }));
    EXPECT_TRUE(h.controller->busy()) << "the pass still runs";
    ASSERT_TRUE(h.settled());
    expectForgotten(h);
    EXPECT_FALSE(h.hasCurrentState()) << "the old account was not saved again";
    EXPECT_TRUE(h.savedUserIDs().empty());
}

TEST_F(AccountLeaving, ARefusalThatOutlivesItsSessionEndsNeitherTheSignOutNorTheNextSession) {
    ControllerHarness h(service);
    prepare(h);
    // A profile refresh whose 401 is held back past what the user does next.
    const auto refreshRefusedLate = [&] {
        const std::size_t asked = h.requestCount("GET /v1/me");
        service.setFault("GET /v1/me", TestAccountService::Fault{.status = 401, .delayMilliseconds = 3000});
        // One past the limit makes the profile stale, so the refresh really asks the service.
        h.clock.advance(AccountController::staleProfileAfter + 1);
        h.controller->refreshIfStale();
        EXPECT_TRUE(h.waitUntil([&] { return h.requestCount("GET /v1/me") > asked; }));
        service.clearFaults();
        // The periodic passes the clock's jump started end first.
        EXPECT_TRUE(h.settled());
    };

    refreshRefusedLate();
    h.controller->signOut();
    ASSERT_TRUE(h.settled());
    // The 401 is held back for 3000 ms, so 3500 ms of real time lets it arrive before the checks.
    testing::processFor(3500);
    EXPECT_FALSE(h.controller->problem()) << "a deliberate sign-out is not a refused session";
    EXPECT_FALSE(h.controller->signedIn());

    ASSERT_TRUE(h.signIn(anna.id));
    refreshRefusedLate();
    h.controller->signOut();
    ASSERT_TRUE(h.settled());
    // This time the same user is signed in again before the old 401 arrives. The refusal must be
    // tied to the session that asked, because the user alone does not tell the two sessions apart.
    ASSERT_TRUE(h.signIn(anna.id));
    testing::processFor(3500);
    EXPECT_TRUE(h.controller->signedIn()) << "the new session stays";
    EXPECT_EQ(h.controller->phase(), AccountPhase::ready());
    EXPECT_FALSE(h.controller->problem());
}

TEST_F(AccountLeaving, SettingsNotSentBeforeSigningOutWinOverTheAccountsAtTheNextPass) {
    ControllerHarness first(service);
    ASSERT_TRUE(first.startBoth());
    ASSERT_TRUE(first.signInReady(anna.id));
    ControllerHarness second(service, "second.");
    ASSERT_TRUE(second.startBoth());
    ASSERT_TRUE(second.signIn(anna.id));
    // The first console has already created the vault, so the second needs the recovery key to
    // become ready.
    second.controller->recover(QString::fromStdString(first.recoveryKeyText));
    ASSERT_TRUE(second.settled());
    ASSERT_EQ(second.controller->phase(), AccountPhase::ready());

    // The account now holds the second console's rules.
    AlertRules accounts = second.model->rules();
    // The two consoles use different values, 11 here and 22 on the first, so the rules found at
    // the end show which side won.
    accounts.cpuMinutes = 11;
    second.model->setRules(accounts);
    second.controller->syncNow();
    ASSERT_TRUE(second.settled());

    // The first console's own rules were never sent.
    AlertRules own = first.model->rules();
    own.cpuMinutes = 22;
    first.model->setRules(own);
    // Set by hand to put the console in the state that a sign-out without the service leaves
    // behind.
    first.preferences->setValue(AccountController::settingsNotSentKey, true);

    // A pass that fails keeps the flag.
    service.setFault("PUT /v1/workspaces/{}/records/{}", TestAccountService::Fault{.status = 500});
    first.controller->syncNow();
    ASSERT_TRUE(first.settled());
    EXPECT_TRUE(first.controller->problem());
    EXPECT_TRUE(settingsNotSent(first));
    service.clearFaults();

    first.controller->syncNow();
    ASSERT_TRUE(first.settled());
    EXPECT_FALSE(first.controller->problem());
    // Still 22: with the flag set, the pass sends the console's own rules instead of taking the
    // account's 11. The flag goes only after such a pass succeeds, so the failed one above lost
    // nothing.
    EXPECT_EQ(first.model->rules(), own);
    EXPECT_FALSE(settingsNotSent(first));

    second.controller->syncNow();
    ASSERT_TRUE(second.settled());
    EXPECT_EQ(second.model->rules(), own) << "and they were sent";
}

}  // namespace
}  // namespace vintrel
