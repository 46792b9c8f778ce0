/*
 * Exercises how the console model treats Macs that belong to an account's workspace next to one
 * that is paired only locally. The fixture pairs one agent of each kind, and each test hands the
 * model something the account side would send: credentials, revocation lists, joined Macs or
 * synced settings. The loop is then turned with runFor or runUntil, and sessions, stored files and
 * connection attempts are compared. The settingsChanges counter runs through most tests, because a
 * change that came from the account must not be reported as one to sync again.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "ConsoleHarness.h"
#include "RemoteConsoleKit/Storage/HistoryStore.h"
#include "RemoteCrypto/WorkspaceStatus.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {
namespace {

// Pending saves are waited for first, so the answer describes the finished state of the disk and
// not a write still under way.
bool historyFileExists(ConsoleHarness& h, const PairedMac& mac) {
    h.model->waitForSaves();
    return QFile::exists(QString::fromStdString(HistoryStore(h.dataFolder() + "/History").path(mac.id())));
}

struct AccountHarness : ConsoleHarness {
    PairedMac local;
    PairedMac claimed;
    int settingsChanges = 0;

    // The paired list is written before make(), so the model finds both Macs when it is built. The
    // callback can only be set afterwards, so nothing that happens during construction is counted.
    // The order of the two addAgent calls matters too: a later test reaches the claimed Mac as
    // agents[1].
    AccountHarness() {
        local = addAgent("Local");
        claimed = addAgent("Claimed", "ws-1");
        writePaired({local, claimed});
        make();
        model->onSettingsChanged = [this] { ++settingsChanges; };
    }
    // Attempts add up over a whole test, so callers take a count before a step and compare it with
    // the count after.
    std::size_t attemptsOf(const std::string& name) const {
        return static_cast<std::size_t>(std::count(localAttempts.begin(), localAttempts.end(), name));
    }
};

TEST(ConsoleAccount, ANewWorkspaceReconnectsOnlyTheAccountsMacs) {
    AccountHarness h;
    ASSERT_TRUE(h.start());
    ASSERT_TRUE(h.runUntil([&] { return h.model->session(h.local).status().isOnline(); }));
    // Only the local Mac is known to be online here, and the claimed one may have tried already,
    // so both counts are taken as baselines.
    const std::size_t local = h.attemptsOf("Local");
    const std::size_t claimed = h.attemptsOf("Claimed");
    h.model->setWorkspace(h.credentials("ws-1"), std::nullopt);
    // The loop must turn before the counts are compared; without it, "no new attempt" would hold
    // even if a reconnect were waiting.
    h.runFor(3);
    EXPECT_EQ(h.attemptsOf("Local"), local);
    EXPECT_GT(h.attemptsOf("Claimed"), claimed);
    ASSERT_TRUE(h.model->session(h.claimed).workspace());
    EXPECT_EQ(h.model->session(h.claimed).workspace()->workspaceID, "ws-1");

    // The same workspace again reconnects nothing.
    const std::size_t again = h.attemptsOf("Claimed");
    h.model->setWorkspace(h.credentials("ws-1"), std::nullopt);
    h.runFor(3);
    EXPECT_EQ(h.attemptsOf("Claimed"), again);
    EXPECT_EQ(h.settingsChanges, 0);
}

TEST(ConsoleAccount, RevocationListsAreTakenOnlyWhenNewer) {
    AccountHarness h;
    const auto credentials = h.credentials("ws-1");
    RevocationList five = credentials.revocations(std::nullopt, {Bytes(32, 1)});
    // The sequence is set by hand, so the steps below do not depend on the number a first list
    // would get.
    five.sequence = 5;
    h.model->deliver(five);
    ASSERT_TRUE(h.model->revocations());
    RevocationList same = five;
    // The second key makes the lists distinguishable: had the repeated sequence 5 been taken, the
    // count below would be 2 instead of 1.
    same.revokedKeys.push_back(Bytes(32, 2));
    h.model->deliver(same);
    EXPECT_EQ(h.model->revocations()->revokedKeys.size(), 1u) << "sequence 5 again is ignored";
    // Built on the list numbered 5, this one gets sequence 6 and is therefore newer.
    RevocationList six = credentials.revocations(five, {Bytes(32, 3)});
    h.model->deliver(six);
    EXPECT_EQ(h.model->revocations()->sequence, 6);

    // A model that holds no list yet still refuses sequence 0, so the rule is more than a
    // comparison with the current list.
    ConsoleHarness fresh;
    fresh.make();
    RevocationList zero = five;
    zero.sequence = 0;
    fresh.model->deliver(zero);
    EXPECT_FALSE(fresh.model->revocations());

    // Forgetting the account clears the list.
    h.model->setWorkspace(credentials, std::nullopt);
    EXPECT_EQ(h.model->revocations()->sequence, 6) << "credentials without a list keep it";
    h.model->setWorkspace(std::nullopt, std::nullopt);
    EXPECT_FALSE(h.model->revocations());
}

TEST(ConsoleAccount, DroppingTheAccountsMacsRemovesThemAndOptionallyTheirHistories) {
    for (const bool keepingHistories : {false, true}) {
        AccountHarness h;
        ASSERT_TRUE(h.start());
        // The page shown is that of a Mac about to be dropped, so the model has to leave it for
        // the list of Macs.
        h.model->setRoute(Route::mac(h.claimed.id()));
        // Every history has had its turn to be saved.
        h.runFor(ConsoleModel::historySaveInterval * ConsoleModel::historyWriteRounds + 10);
        // Without this check the case that deletes histories could pass merely because no file had
        // ever been written.
        ASSERT_TRUE(historyFileExists(h, h.claimed));
        h.model->dropAccountMacs(std::nullopt, keepingHistories);
        // The expected value is the model's own copy of the local Mac, because connecting updates
        // fields such as lastConnected that the harness's copy lacks.
        EXPECT_EQ(h.model->paired().macs(), std::vector<PairedMac>{*h.model->paired().mac(h.local.id())});
        EXPECT_EQ(h.model->sessions().size(), 1u);
        EXPECT_EQ(h.model->route(), Route::of(Route::Kind::macs));
        EXPECT_EQ(historyFileExists(h, h.claimed), keepingHistories);
        EXPECT_TRUE(historyFileExists(h, h.local));
        EXPECT_EQ(FilePairedMacStore(h.dataFolder()).load().size(), 1u);
        EXPECT_EQ(h.settingsChanges, 0);
    }
}

TEST(ConsoleAccount, AJoinedMacIsAddedAndConnectedOnce) {
    AccountHarness h;
    ASSERT_TRUE(h.start());
    h.model->setWorkspace(h.credentials("ws-1"), std::nullopt);
    // This agent is added after the model has started, so the model learns of it only through
    // addJoinedMac.
    PairedMac joined = h.addAgent("Joined", "ws-1");
    h.model->addJoinedMac(joined);
    EXPECT_EQ(h.settingsChanges, 1);
    ASSERT_TRUE(h.runUntil([&] { return h.model->session(joined).status().isOnline(); }));
    h.model->addJoinedMac(joined);
    EXPECT_EQ(h.settingsChanges, 1) << "already paired with the same workspace: nothing happens";

    // The same Mac id now comes with a workspace: the existing pairing is updated in place, in the
    // list and in its session, and that counts as a second change.
    PairedMac claimedNow = h.local;
    claimedNow.workspaceID = "ws-1";
    h.model->addJoinedMac(claimedNow);
    EXPECT_EQ(h.model->paired().mac(h.local.id())->workspaceID, "ws-1");
    EXPECT_EQ(h.model->session(h.local).mac().workspaceID, "ws-1");
    EXPECT_EQ(h.settingsChanges, 2);
}

TEST(ConsoleAccount, ClaimsReachTheHookWithTheReportingMac) {
    AccountHarness h;
    std::vector<std::pair<Bytes, MacClaim>> claims;
    h.model->onClaim = [&](const Bytes& macID, const MacClaim& claim) { claims.emplace_back(macID, claim); };
    // The Mac reports a claim naming another Mac's key: the hook gets the id
    // of the Mac that reported it, so the account side can tell them apart.
    const MacClaim foreign = MacClaim::sign(DeviceIdentity("Elsewhere"), "ws-1", 1700000000);
    // The status is planted in the claimed Mac's agent before start(), so it is in place when the
    // model first connects.
    h.agents[1]->fixtures().set("workspace.status", Json::parse(encodeJson(WorkspaceStatus{
                                                        .workspaceID = "ws-1", .claim = foreign, .viaWorkspace = true})));
    h.model->setWorkspace(h.credentials("ws-1"), std::nullopt);
    ASSERT_TRUE(h.start());
    ASSERT_TRUE(h.runUntil([&] { return !claims.empty(); }, 120));
    EXPECT_EQ(claims[0].first, h.claimed.id());
    EXPECT_EQ(claims[0].second, foreign);
}

TEST(ConsoleAccount, SyncedSettingsApplyWithoutSchedulingAnotherSync) {
    AccountHarness h;
    ASSERT_TRUE(h.start());
    h.model->setWorkspace(h.credentials("ws-1"), std::nullopt);
    // The snapshot starts from the model's own state and is then edited, so whatever is not edited
    // below stays as it was.
    ConsoleSyncSnapshot snapshot = h.model->syncSnapshot();
    EXPECT_EQ(snapshot.macs.size(), 2u);
    EXPECT_EQ(snapshot.preferences, ConsolePreferences{}) << "unset preferences stay absent";
    EXPECT_EQ(snapshot.workspaceID, "ws-1");

    PairedMac added = h.addAgent("Added", "ws-1");
    snapshot.macs.erase(snapshot.macs.begin());  // drops the local Mac
    // With the local Mac erased, index 0 is now the claimed one.
    snapshot.macs[0].nickname = "Den";
    snapshot.macs.push_back(added);
    snapshot.rules.cpuMinutes = 9;
    MacGroups groups;
    ASSERT_TRUE(std::holds_alternative<MacGroup>(groups.create("Home", "group-1")));
    snapshot.groups = groups;
    // Each value tests its own rule: "Dark" is refused for its capital letter, "ocean" is taken as
    // it is, and 2.5 is stored as the whole number 3.
    snapshot.preferences = {.appearance = "Dark", .colorTheme = "ocean", .refreshInterval = 2.5};
    h.model->applySynced(snapshot);
    EXPECT_FALSE(h.model->paired().mac(h.local.id()));
    EXPECT_EQ(h.model->paired().mac(h.claimed.id())->nickname, "Den");
    EXPECT_EQ(h.model->session(h.claimed).mac().name(), "Den");
    EXPECT_TRUE(h.model->paired().mac(added.id()));
    EXPECT_EQ(h.model->rules().cpuMinutes, 9);
    EXPECT_EQ(h.model->groups(), groups);
    EXPECT_FALSE(h.preferences->text("appearance")) << "only lower-case appearances are taken";
    EXPECT_EQ(h.preferences->text("colorTheme"), "ocean");
    EXPECT_EQ(h.preferences->number("refreshInterval"), 3.0);
    // Turning the loop gives a delayed notification the chance to show up before the count is
    // checked.
    h.runFor(0.1);
    EXPECT_EQ(h.settingsChanges, 0);
    ASSERT_TRUE(h.runUntil([&] { return h.model->session(added).status().isOnline(); }));

    struct Interval {
        double synced;
        std::optional<double> stored;
    };
    // The order of the rows matters. 0.4 is raised to the minimum of 1 and 1000 is lowered to the
    // maximum of 300; 0 and -2 are not taken at all, so the 300 of the row before stays. Had they
    // been brought into range instead, they would have given 1.
    for (const Interval& c : {Interval{0.4, 1.0}, Interval{1000, 300.0}, Interval{0, 300.0}, Interval{-2, 300.0}}) {
        snapshot = h.model->syncSnapshot();
        snapshot.preferences.refreshInterval = c.synced;
        h.model->applySynced(snapshot);
        EXPECT_EQ(h.preferences->number("refreshInterval"), c.stored) << c.synced;
    }
    h.runFor(0.1);
    EXPECT_EQ(h.settingsChanges, 0);

    h.preferences->setValue("macsLayout", QStringLiteral("grid"));  // unrelated
    h.runFor(0.1);
    EXPECT_EQ(h.settingsChanges, 0);
    // A synced preference set directly in the store does count as a change, unlike the same store
    // being written by applySynced above.
    h.preferences->setValue("appearance", QStringLiteral("light"));
    h.runFor(0.1);
    EXPECT_EQ(h.settingsChanges, 1);
}

}  // namespace
}  // namespace vintrel
