/*
 * Checks when the model's files reach the disk: how writes of the paired list are held back and
 * joined, and what a forced save writes. Each test changes the model, moves time on with runFor
 * and reads the files back through their own stores. Steps are measured against
 * pairedWriteInterval, so the order of renames and waits is part of what is tested.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "ConsoleHarness.h"
#include "RemoteConsoleKit/Storage/HistoryStore.h"

namespace vintrel {
namespace {

// Reads the nickname of the first Mac in the file, after pending saves are done. The model may
// already be gone, in which case there is nothing to wait for. An empty list makes at(0) throw,
// which fails the test.
std::optional<std::string> storedNickname(const ConsoleHarness& h) {
    if (h.model) h.model->waitForSaves();
    return FilePairedMacStore(h.dataFolder()).load().at(0).nickname;
}

// Every connection marks the paired list; a thousand reconnecting Macs must
// not mean a thousand rewrites of the file.
TEST(ConsoleFiles, PairedListWritesComeAtMostOnceASecondAndAtQuit) {
    ConsoleHarness h;
    const PairedMac studio = h.addAgent("Studio");
    const PairedMac attic = h.addAgent("Attic");
    h.writePaired({studio, attic});
    h.make();
    ASSERT_TRUE(h.start());
    ASSERT_TRUE(h.runUntil([&] { return h.model->paired().mac(attic.id())->lastConnected.has_value(); }));
    // Two intervals let the write held back by the connections happen and then leave a quiet one,
    // so that the next rename is written at once.
    h.runFor(ConsoleModel::pairedWriteInterval * 2);
    h.model->waitForSaves();
    EXPECT_TRUE(FilePairedMacStore(h.dataFolder()).load().at(1).lastConnected.has_value())
        << "a connection marked within a second is written at its end";

    h.model->rename(studio.id(), "One");
    EXPECT_EQ(storedNickname(h), "One") << "the first change after a quiet second is written at once";
    for (int i = 0; i < 100; ++i) h.model->rename(studio.id(), "Burst " + std::to_string(i));
    EXPECT_EQ(storedNickname(h), "One");
    // 0.9 and then 0.1 of the interval bring the time to exactly one interval after "One" was
    // written: the file is still old just before the end and new at it.
    h.runFor(ConsoleModel::pairedWriteInterval * 0.9);
    EXPECT_EQ(storedNickname(h), "One");
    h.runFor(ConsoleModel::pairedWriteInterval * 0.1);
    EXPECT_EQ(storedNickname(h), "Burst 99") << "one write carries the whole burst";

    h.model->rename(studio.id(), "Quit");
    EXPECT_EQ(storedNickname(h), "Burst 99");
    h.model->saveAll();
    EXPECT_EQ(storedNickname(h), "Quit") << "quitting writes what waits";

    h.model->rename(studio.id(), "Gone");
    // Destroying the model has to write the waiting rename itself, as no saveAll comes before it.
    h.model.reset();
    EXPECT_EQ(storedNickname(h), "Gone") << "nothing waiting is lost with the model";
}

// A session manager asks programs to save before a logout it may still cancel.
TEST(ConsoleFiles, SavingWhileRunningWritesEverythingAndKeepsAlertsOpen) {
    ConsoleHarness h;
    PairedMac gone = h.addAgent("Gone");
    h.localPorts["Gone"] = 0;  // never answers
    h.writePaired({gone});
    h.make();
    AlertRules rules = h.model->rules();
    // One minute offline raises the alert, so the 90 seconds run below are enough for it.
    rules.offlineMinutes = 1;
    h.model->setRules(rules);
    ASSERT_TRUE(h.start());
    h.runFor(90);
    ASSERT_EQ(h.model->alerts().size(), 1u);
    // What the minute's save wrote goes, so that only this save can bring it back.
    h.model->waitForSaves();
    const QString historyFile = QString::fromStdString(HistoryStore(h.dataFolder() + "/History").path(gone.id()));
    ASSERT_TRUE(QFile::remove(historyFile));
    // Two renames are needed: the first may be written at once, while the second has to wait.
    // Finding "Den" on disk therefore shows that saveWhileRunning wrote it.
    h.model->rename(gone.id(), "Attic");
    h.model->rename(gone.id(), "Den");

    h.model->saveWhileRunning();
    EXPECT_TRUE(QFile::exists(historyFile));
    EXPECT_EQ(storedNickname(h), "Den");
    const auto stored = DataFile<AlertHistory>(h.dataFolder(), "alert-history.json").load(h.clock.now());
    ASSERT_TRUE(stored.value);
    ASSERT_EQ(stored.value->records().size(), 1u);
    // The alert must still be active both on disk and in memory, as a save while running must not
    // end it.
    EXPECT_TRUE(stored.value->records()[0].isActive());
    EXPECT_TRUE(h.model->alertHistory().records()[0].isActive());
    EXPECT_EQ(h.model->alerts().size(), 1u);
    h.runFor(10);
    EXPECT_FALSE(h.model->session(gone).history().allPoints().empty()) << "watching goes on";
}

}  // namespace
}  // namespace vintrel
