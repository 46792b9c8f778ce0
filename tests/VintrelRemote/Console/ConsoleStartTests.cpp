/*
 * Starts a console against prepared keys, paired lists and files, then checks what it loads,
 * connects, raises and writes back. What goes into the data folder or the environment has to be
 * there before make(), and start() comes after it. Saves run in the background, so a test calls
 * waitForSaves() or saveAll() before it reads a file. Results on disk are read through newly made
 * stores, so they show what was written and not what the model holds in memory.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "ConsoleHarness.h"
#include "RemoteConsoleKit/Storage/HistoryStore.h"
#include "agent/EventLoopWait.h"

namespace vintrel {
namespace {

const std::string consoleService = "com.vintrel.remote.console";
const std::string consoleAccount = "console-identity";

// Waits for the store's answer and copies the secret into plain bytes, so it compares by value
// with keyOf(). An absent entry gives nullopt, which equals no key and so fails the comparison.
std::optional<Bytes> storedKey(SecretStore& store) {
    const auto secret = testing::wait(store.read(consoleService, consoleAccount));
    if (!secret) return std::nullopt;
    return Bytes(secret->bytes().begin(), secret->bytes().end());
}

Bytes keyOf(const DeviceIdentity& identity) {
    return Bytes(identity.privateKeyData().bytes().begin(), identity.privateKeyData().bytes().end());
}

TEST(ConsoleStart, MakesTheIdentityOnceAndThenKeepsIt) {
    ConsoleHarness h;
    // With the entry gone, start-up has nothing to load and must create an identity and store it.
    testing::wait(h.secrets.remove(consoleService, consoleAccount));
    h.make();
    ASSERT_TRUE(h.start());
    ASSERT_TRUE(h.model->identity());
    EXPECT_EQ(h.model->identity()->name(), "Test console");
    EXPECT_EQ(storedKey(h.secrets), keyOf(*h.model->identity()));
    const Bytes first = keyOf(*h.model->identity());

    ConsoleHarness again;
    again.make();
    // The removal is not repeated here, so start-up finds a key and has to take it over unchanged.
    ASSERT_TRUE(again.start());
    EXPECT_EQ(keyOf(*again.model->identity()), first) << "a stored identity is used as it is";
    EXPECT_FALSE(again.model->startupError());
}

TEST(ConsoleStart, AStoreThatCannotBeReachedStopsStartUp) {
    ConsoleHarness h;
    const PairedMac studio = h.addAgent("Studio");
    h.writePaired({studio});
    ConsoleEnvironment environment = h.environment();
    environment.secrets = nullptr;
    h.make(std::move(environment));
    // Start-up itself still reports true; the failure shows in startupError() and in the empty
    // lists below.
    ASSERT_TRUE(h.start());
    EXPECT_EQ(h.model->startupError(), "Could not load this console's key from the desktop's keyring.");
    EXPECT_FALSE(h.model->identity());
    EXPECT_TRUE(h.model->sessions().empty());
    EXPECT_TRUE(h.model->paired().macs().empty());
    h.runFor(30);
    EXPECT_EQ(h.clock.pendingCount(), 0u) << "no tick runs";
    // The list was never read: quitting keeps the file as it is.
    h.model->saveAll();
    // The model's own list is empty at this point, so saving it would wipe Studio from the file.
    // Loading the file anew shows that the entry survived.
    EXPECT_EQ(FilePairedMacStore(h.dataFolder()).load(), std::vector<PairedMac>{studio});
}

TEST(ConsoleStart, ConnectsEachPairedMacUnlessTheUserDisconnectedIt) {
    ConsoleHarness h;
    const PairedMac studio = h.addAgent("Studio");
    const PairedMac attic = h.addAgent("Attic");
    h.writePaired({studio, attic});
    h.make();
    ASSERT_TRUE(h.start());
    h.model->start();  // a second call starts nothing more
    ASSERT_EQ(h.model->sessions().size(), 2u);
    MacSession& first = h.model->session(studio);
    MacSession& second = h.model->session(attic);
    // The same Mac gives the same session object, which is why the tests can hold on to the
    // reference.
    EXPECT_EQ(&h.model->session(studio), &first);
    ASSERT_TRUE(h.runUntil([&] { return first.status().isOnline() && second.status().isOnline(); }));
    // The connected callback stores the time and saves the list.
    ASSERT_TRUE(h.runUntil([&] { return h.model->paired().mac(studio.id())->lastConnected.has_value(); }));
    // The time reaches the model before it reaches the disk, so the file is read after pending
    // saves finish.
    h.model->waitForSaves();
    EXPECT_TRUE(FilePairedMacStore(h.dataFolder()).load()[0].lastConnected.has_value());

    second.disconnect(true);
    // Neither this access update nor the 20 s that follow may undo the user's disconnection.
    h.model->updateAccess(h.clock.now(), true);
    h.runFor(20);
    EXPECT_FALSE(second.status().isOnline()) << "a Mac the user disconnected stays disconnected";
    EXPECT_TRUE(second.isPaused());
    const auto observed = h.model->fleetMembers();
    // The paused Mac is left out of the fleet, so one of the two remains.
    ASSERT_EQ(observed.size(), 1u);
    EXPECT_EQ(*observed[0].macID, studio.id());
}

TEST(ConsoleStart, TicksRecordOfflineTimeRaiseOneNotificationAndSaveHistories) {
    ConsoleHarness h;
    const PairedMac studio = h.addAgent("Studio");
    PairedMac gone = h.addAgent("Gone");
    h.localPorts["Gone"] = 0;  // never answers
    h.writePaired({studio, gone});
    h.make();
    ASSERT_TRUE(h.start());
    MacSession& offline = h.model->session(gone);
    const std::string historyFile = HistoryStore(h.dataFolder() + "/History").path(gone.id());

    h.runFor(50);
    h.model->waitForSaves();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(historyFile))) << "no save before a minute has passed";
    // Saved in its turn: at one of the minutes' saves, a tenth of the fleet each.
    h.runFor(15 + ConsoleModel::historySaveInterval * (ConsoleModel::historyWriteRounds - 1));
    h.model->waitForSaves();
    EXPECT_TRUE(QFile::exists(QString::fromStdString(historyFile))) << "saved in its turn";
    EXPECT_FALSE(offline.history().allPoints().empty());
    EXPECT_GT(offline.history().allPoints().back().offlineSeconds.value_or(0), 0.0) << "offline time is recorded";

    // The offline alert holds after ten minutes and notifies once.
    h.runFor(11 * 60);
    ASSERT_EQ(h.model->alerts().size(), 1u);
    EXPECT_EQ(h.model->alerts()[0].kind, FleetAlert::Kind::offline);
    ASSERT_EQ(h.notified.size(), 1u);
    EXPECT_EQ(alertNotification(h.notified[0]).identifier, base64::encode(gone.id()) + "/offline");
    EXPECT_TRUE(alertNotification(h.notified[0]).withSound);
    h.runFor(60);
    EXPECT_EQ(h.notified.size(), 1u) << "an alert that stays active notifies once";
    ASSERT_EQ(h.model->alertHistory().records().size(), 1u);
    EXPECT_TRUE(h.model->alertHistory().records()[0].isActive());

    // Disconnected by the user: the alert clears and no offline time is kept.
    offline.disconnect(true);
    h.runFor(10);
    EXPECT_TRUE(h.model->alerts().empty());
    // The record stays in the history and is closed, not removed.
    EXPECT_FALSE(h.model->alertHistory().records()[0].isActive());

    // Quitting closes what is open and writes everything.
    h.localPorts["Gone"] = h.agents[1]->port();
    offline.connect();
    h.runFor(11 * 60);
    h.model->saveAll();
    const auto stored = HistoryStore(h.dataFolder() + "/History").load(studio.id(), h.clock.now());
    EXPECT_FALSE(stored.history.allPoints().empty());
    const auto history = DataFile<AlertHistory>(h.dataFolder(), "alert-history.json").load(h.clock.now());
    ASSERT_TRUE(history.value);
    for (const auto& record : history.value->records()) EXPECT_FALSE(record.isActive());
}

TEST(ConsoleStart, RulesWithoutNotifyStillRaiseAlerts) {
    ConsoleHarness h;
    PairedMac gone = h.addAgent("Gone");
    h.localPorts["Gone"] = 0;
    h.writePaired({gone});
    h.make();
    AlertRules rules = h.model->rules();
    rules.notify = false;
    rules.offlineMinutes = 1;
    // The rules are set before start-up, so the one-minute limit holds from the first tick, and 90
    // s are enough to pass it.
    h.model->setRules(rules);
    ASSERT_TRUE(h.start());
    h.runFor(90);
    EXPECT_EQ(h.model->alerts().size(), 1u);
    EXPECT_TRUE(h.notified.empty());
    h.model->clearAlertHistory();
    ASSERT_EQ(h.model->alertHistory().records().size(), 1u);
    // Clearing the history keeps a record whose alert is still active.
    EXPECT_TRUE(h.model->alertHistory().records()[0].isActive());
}

TEST(ConsoleStart, AFileThatDoesNotDecodeIsSetAsideAndNotSavedOver) {
    ConsoleHarness h;
    QFile groups(QString::fromStdString(h.dataFolder() + "/mac-groups.json"));
    ASSERT_TRUE(groups.open(QIODevice::WriteOnly));
    // The JSON breaks off inside the array, so decoding fails. It is written before make(), which
    // is when the groups are read.
    groups.write("{\"groups\": [");
    groups.close();
    h.make();
    EXPECT_TRUE(h.model->groups().isEmpty());
    EXPECT_EQ(h.logCount("It was kept as"), 1u);
    ASSERT_FALSE(h.model->createGroup("Home", {}));
    QDir folder(QString::fromStdString(h.dataFolder()));
    // The suffix of the kept copy varies, so a wildcard finds it. Creating a group must neither
    // remove the copy nor add a second one.
    EXPECT_EQ(folder.entryList({"mac-groups.json.unreadable-*"}).size(), 1);
}

}  // namespace
}  // namespace vintrel
