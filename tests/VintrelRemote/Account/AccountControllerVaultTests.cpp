/*
 * Takes consoles through the stages of an account: turning sync on, recovering with the key,
 * approval and revocation by another console, and restarting with a saved account. A second
 * harness on the same service stands for another computer of the same user, so what one console
 * does reaches the other through the service when that one asks. Actions are started on the
 * controller and run on; settled() has to come before their results are checked, except where a
 * test means to see what changes at once.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "ControllerHarness.h"
#include "agent/EventLoopWait.h"

namespace vintrel {
namespace {

// The fixture holds no console of its own, because the tests need one, two or a rebuilt one and
// make their harnesses themselves.
class AccountVault : public AnnasAccount {};

TEST_F(AccountVault, TurningSyncOnShowsTheKeyOnceThenTheAccountIsReadyAndSyncs) {
    ControllerHarness h(service);
    ASSERT_TRUE(h.startBoth());
    ASSERT_TRUE(h.signIn(anna.id));
    EXPECT_EQ(h.controller->phase(), AccountPhase::setupWith({CloudAccount::Setup::Kind::createVault, {}}));
    EXPECT_FALSE(h.model->workspace()) << "a console without the vault key presents no workspace";

    // The steps are strict: turnOnSync makes the vault and shows the key, savedRecoveryKey
    // confirms it, and syncing starts with that confirmation.
    h.controller->turnOnSync();
    ASSERT_TRUE(h.settled());
    ASSERT_EQ(h.controller->phase().kind, AccountPhase::Kind::showRecoveryKey);
    const QString key = h.controller->recoveryKey();
    // Seven groups of four characters with a dash after each, then an eighth without one.
    EXPECT_TRUE(QRegularExpression("^([0-9A-Z]{4}-){7}[0-9A-Z]{4}$").match(key).hasMatch()) << key.toStdString();
    EXPECT_EQ(h.requestCount(recordsRoute), 0u) << "no sync before the key was confirmed";

    h.controller->savedRecoveryKey();
    // Checked before the event loop turns again, so the phase must change inside savedRecoveryKey
    // itself; the pass it starts is awaited further down.
    EXPECT_EQ(h.controller->phase(), AccountPhase::ready()) << "ready at once, before the pass";
    EXPECT_TRUE(h.controller->recoveryKey().isEmpty()) << "the key is not kept";
    ASSERT_TRUE(h.settled());
    EXPECT_FALSE(h.controller->problem());
    EXPECT_TRUE(h.controller->lastSync());
    EXPECT_EQ(h.requestCount(recordsRoute), 1u);
    ASSERT_TRUE(h.model->workspace());
    EXPECT_EQ(h.model->workspace()->workspaceID, anna.workspaceID);
    ASSERT_TRUE(h.model->relay());
    EXPECT_EQ(h.model->relay()->apiBaseURL, service.baseURL());
    ASSERT_EQ(h.controller->devices().size(), 1u);
    EXPECT_TRUE(h.controller->devices().front().device.isActive());
}

TEST_F(AccountVault, AnotherConsoleRecoversWithTheKeyAsTheUserTypesIt) {
    ControllerHarness first(service);
    ASSERT_TRUE(first.startBoth());
    ASSERT_TRUE(first.signInReady(anna.id));
    const std::string key = first.recoveryKeyText;

    ControllerHarness second(service, "second.");
    ASSERT_TRUE(second.startBoth());
    ASSERT_TRUE(second.signIn(anna.id));
    ASSERT_EQ(second.controller->phase().kind, AccountPhase::Kind::setup);
    EXPECT_EQ(second.controller->phase().setup.kind, CloudAccount::Setup::Kind::approveOrRecover);
    EXPECT_FALSE(second.controller->phase().setup.words.empty());
    EXPECT_NE(second.controller->account()->state.deviceID, first.controller->account()->state.deviceID);

    // Not a key: no request is made.
    service.clearRequests();
    // This text has seven groups, one short of eight, so it is turned down by its form alone and
    // the service hears nothing.
    second.controller->recover("ABCD-EFGH-JKMN-PQRS-TVWX-YZ01-2345");
    ASSERT_TRUE(second.settled());
    EXPECT_EQ(second.controller->problem(),
              "That is not a recovery key. It has eight groups of four letters and digits.");
    EXPECT_TRUE(service.requests().empty());

    // A newly made key has the right form, so it gets past the form check and is found wrong only
    // against this account.
    second.controller->recover(QString::fromStdString(RecoveryKey().text()));
    ASSERT_TRUE(second.settled());
    EXPECT_EQ(second.controller->problem(), "That recovery key does not open this account.");
    EXPECT_EQ(second.controller->phase().kind, AccountPhase::Kind::setup);

    // Lower case, blanks for dashes, and O for 0 and L for 1 read the same.
    QString typed = QString::fromStdString(key).toLower().replace('-', ' ');
    typed.replace('0', 'o').replace('1', 'l');
    second.controller->recover(typed);
    ASSERT_TRUE(second.settled());
    EXPECT_FALSE(second.controller->problem());
    EXPECT_EQ(second.controller->phase(), AccountPhase::ready());
    EXPECT_TRUE(second.controller->lastSync());
    EXPECT_TRUE(second.controller->account()->state.isReady());
}

TEST_F(AccountVault, AConsoleApprovedByAnotherIsReadyAndCanBeRevoked) {
    ControllerHarness first(service);
    ASSERT_TRUE(first.startBoth());
    ASSERT_TRUE(first.signInReady(anna.id));
    ControllerHarness second(service, "second.");
    ASSERT_TRUE(second.startBoth());
    ASSERT_TRUE(second.signIn(anna.id));
    const std::string secondDevice = second.controller->account()->state.deviceID;

    // Asked too early on purpose: the answer is a message, and the console stays in its setup
    // phase and can ask again.
    second.controller->checkApproval();
    ASSERT_TRUE(second.settled());
    EXPECT_EQ(second.controller->problem(),
              "Not approved yet. On a computer that already syncs, open Settings \u25B8 Account and approve this one.");
    EXPECT_EQ(second.controller->phase().kind, AccountPhase::Kind::setup);

    // The first console's device list dates from its last load. This pass brings in the device
    // that has signed in since.
    first.controller->syncNow();
    ASSERT_TRUE(first.settled());
    // Gives an empty text for a device that is not listed, which matches none of the states
    // checked for.
    const auto deviceStatus = [&](const std::string& id) {
        for (const auto& entry : first.controller->devices()) {
            if (entry.device.id == id) return entry.device.status;
        }
        return std::string();
    };
    // This also proves that the device is listed, so the comparison of the words inside the loop
    // below does take place.
    ASSERT_EQ(deviceStatus(secondDevice), "pending");
    // The words the waiting console shows are the ones the approving one lists.
    for (const auto& entry : first.controller->devices()) {
        if (entry.device.id == secondDevice) {
            EXPECT_EQ(entry.words, second.controller->phase().setup.words);
        }
    }
    first.controller->approveDevice(QString::fromStdString(secondDevice));
    ASSERT_TRUE(first.settled());
    EXPECT_FALSE(first.controller->problem());
    EXPECT_EQ(deviceStatus(secondDevice), "active");

    // The approval reaches the waiting console when it asks for it, not by itself, so it has to
    // check again.
    second.controller->checkApproval();
    ASSERT_TRUE(second.settled());
    EXPECT_FALSE(second.controller->problem());
    EXPECT_EQ(second.controller->phase(), AccountPhase::ready());

    // Revoking an active device publishes a revocation list that the
    // sessions are given, and reloads the devices.
    first.controller->revokeDevice(QString::fromStdString(secondDevice));
    ASSERT_TRUE(first.settled());
    EXPECT_FALSE(first.controller->problem());
    EXPECT_EQ(deviceStatus(secondDevice), "revoked");
    ASSERT_TRUE(first.model->revocations());
    EXPECT_EQ(first.model->revocations()->revokedKeys.size(), 1u);

    // The revoked console learns it at its next pass: its session is over,
    // and signing in again registers a new device that waits for approval.
    second.controller->syncNow();
    ASSERT_TRUE(second.settled());
    EXPECT_EQ(second.controller->problem(), AccountController::sessionEndedText);
    EXPECT_FALSE(second.controller->signedIn());
    ASSERT_TRUE(second.signIn(anna.id));
    EXPECT_NE(second.controller->account()->state.deviceID, secondDevice);
    EXPECT_EQ(second.controller->phase().kind, AccountPhase::Kind::setup);
}

TEST_F(AccountVault, DeviceActionsWhileSignedOutDoNothing) {
    ControllerHarness h(service);
    ASSERT_TRUE(h.startBoth());
    // The arguments are useless on purpose. Signed out, the actions end before looking at them:
    // recover("x") does not even complain about the form of the key.
    h.controller->approve(CloudDevice{});
    h.controller->revoke(CloudDevice{});
    h.controller->turnOnSync();
    h.controller->recover("x");
    h.controller->checkApproval();
    EXPECT_FALSE(h.controller->busy());
    EXPECT_FALSE(h.controller->problem());
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(AccountVault, StartingWithASavedAccountRestoresItsPhaseAtOnce) {
    // The first turn restarts a ready account, the second one that still waits in setup.
    for (const bool ready : {true, false}) {
        // A user of its own: the first turn gives its user a vault.
        const auto user = ready ? anna : service.addUser("bea@example.com", "Bea");
        ControllerHarness h(service);
        ASSERT_TRUE(h.startBoth());
        ASSERT_TRUE(ready ? h.signInReady(user.id) : h.signIn(user.id));
        const std::string deviceID = h.controller->account()->state.deviceID;

        // The next run of the app.
        h.controller.reset();
        h.model.reset();
        h.make();
        ASSERT_TRUE(h.start());
        h.makeController();
        service.clearRequests();
        std::vector<AccountPhase> phases;
        bool presentedAtOnce = false;
        // The controller outlives these locals; the connection goes with them.
        QObject listening;
        QObject::connect(h.controller.get(), &AccountController::phaseChanged, &listening, [&] {
            phases.push_back(h.controller->phase());
            // Taken inside the first signal, because by the time the console has settled requests
            // have been made and the order could no longer be seen.
            if (phases.size() == 1) presentedAtOnce = h.model->workspace() && h.model->relay() && service.requests().empty();
        });
        h.controller->start(*h.model);
        ASSERT_TRUE(h.waitUntil([&] { return !phases.empty(); }));
        ASSERT_TRUE(h.settled());
        EXPECT_EQ(h.controller->account()->state.deviceID, deviceID);
        EXPECT_EQ(h.controller->email(), user.email);
        if (ready) {
            EXPECT_EQ(phases, std::vector<AccountPhase>{AccountPhase::ready()});
            EXPECT_TRUE(presentedAtOnce) << "the workspace and relay come before any answer";
            EXPECT_EQ(h.requestCount(recordsRoute), 1u) << "the setup refresh still syncs";
        } else {
            // The saved state alone does not tell whether the user has a vault, so the first phase
            // is approveOrRecover without words. The answer from the service then corrects it to
            // createVault.
            const std::vector<AccountPhase> expected{
                AccountPhase::setupWith({CloudAccount::Setup::Kind::approveOrRecover, {}}),
                AccountPhase::setupWith({CloudAccount::Setup::Kind::createVault, {}})};
            EXPECT_EQ(phases, expected);
            EXPECT_FALSE(h.model->workspace());
        }
    }
}

TEST_F(AccountVault, TheProfileIsRefreshedOnlyWhenStale) {
    ControllerHarness h(service);
    ASSERT_TRUE(h.startBoth());
    ASSERT_TRUE(h.signInReady(anna.id));
    const std::size_t signedIn = h.requestCount("GET /v1/me");
    h.controller->refreshIfStale();  // never refreshed since sign-in
    ASSERT_TRUE(h.waitUntil([&] { return h.requestCount("GET /v1/me") == signedIn + 1; }));
    // Lets the answer come in, so the calls that follow are measured against a finished refresh.
    testing::processFor(50);
    h.controller->refreshIfStale();
    h.clock.advance(30);
    h.controller->refreshIfStale();
    testing::processFor(100);
    EXPECT_EQ(h.requestCount("GET /v1/me"), signedIn + 1) << "activations within a minute refresh once";
    // 30 s and 31 s make 61 s since the refresh, just past the minute.
    h.clock.advance(31);
    h.controller->refreshIfStale();
    EXPECT_TRUE(h.waitUntil([&] { return h.requestCount("GET /v1/me") == signedIn + 2; }));
    EXPECT_EQ(h.controller->name(), "Anna");
}

}  // namespace
}  // namespace vintrel
