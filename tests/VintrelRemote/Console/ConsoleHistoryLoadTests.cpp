#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "ConsoleHarness.h"
#include "agent/EventLoopWait.h"
#include "RemoteConsoleKit/Storage/HistoryFileCoding.h"
#include "RemoteConsoleKit/Storage/HistoryStore.h"
#include "support/NoDataFile.h"

namespace vintrel {
namespace {

// Histories read off the main thread: what the console records before a
// Mac's file has been read, and what happens to a read that comes too late.

std::vector<HistoryPoint> hourOldPoints(Date now) {
    std::vector<HistoryPoint> points;
    for (int i = 0; i < 3; ++i) {
        points.push_back(HistoryPoint{.time = now.adding(-3600 + 30.0 * i), .onlineSeconds = 30, .isOnline = true, .cpu = 0.25});
    }
    return points;
}

bool hasOfflineTime(const std::vector<HistoryPoint>& points) {
    return std::any_of(points.begin(), points.end(), [](const HistoryPoint& p) { return p.offlineSeconds.value_or(0) > 0; });
}

// A history read held on its reading thread once the file has been read,
// until the test lets it go: the read is still under way as far as the
// console can tell. Let go at the latest when the harness goes, so no reader
// is left waiting.
class HeldRead {
public:
    // On the reading thread.
    void hold() {
        std::unique_lock lock(mutex_);
        reading_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_; });
    }
    // Waits (boundedly) until the reader has read the file.
    void awaitReader() {
        std::unique_lock lock(mutex_);
        ASSERT_TRUE(changed_.wait_for(lock, std::chrono::seconds(30), [&] { return reading_; })) << "nobody read the history file";
    }
    void release() {
        const std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reading_ = false;
    bool released_ = false;
};

std::string contentsOf(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

struct LoadHarness : ConsoleHarness {
    PairedMac mac;
    std::string historyPath;
    // Shared with the reading thread, which may still be on its way out of
    // hold() when the harness goes.
    std::shared_ptr<HeldRead> held;

    LoadHarness() {
        mac = addAgent("Studio");
        localPorts["Studio"] = 0;  // stays offline: every tick records offline time
        writePaired({mac});
        historyPath = HistoryStore(dataFolder() + "/History").path(mac.id());
    }
    ~LoadHarness() {
        if (held) held->release();
    }
    // The Mac's file holds an hour-old history, whose read is held.
    void holdHistory() {
        HistoryStore(dataFolder() + "/History").save(MacHistory(hourOldPoints(clock.now())), mac.id());
        held = std::make_shared<HeldRead>();
    }
    ConsoleModel& make() {
        ConsoleEnvironment holding = environment();
        holding.historyRead = [read = held](const Bytes&) {
            if (read) read->hold();
        };
        return ConsoleHarness::make(std::move(holding));
    }
    MacSession& session() { return *model->sessions().at(mac.id()); }
};

TEST(ConsoleHistoryLoad, ARecordingMadeBeforeTheFileIsReadIsKeptAndNothingIsSavedOverTheFileMeanwhile) {
    LoadHarness h;
    h.holdHistory();
    h.make();
    ASSERT_TRUE(h.start());
    ASSERT_FALSE(h.model->historyArrived(h.mac.id()));
    EXPECT_TRUE(h.session().history().allPoints().empty()) << "the window comes up before the history";

    const std::string unread = contentsOf(h.historyPath);
    h.runFor(70);  // offline time recorded, and the save at the minute due
    h.model->waitForSaves();
    EXPECT_EQ(contentsOf(h.historyPath), unread) << "a file not yet handed over is never saved over";
    EXPECT_FALSE(h.session().history().allPoints().empty());

    h.held->release();
    // Read and handed over by real work, not by timers: waiting in real
    // time, the virtual clock cannot run past it on a loaded machine.
    ASSERT_TRUE(testing::processUntil([&] { return h.model->historyArrived(h.mac.id()); }, 30000));
    const std::vector<HistoryPoint> merged = h.session().history().allPoints();
    ASSERT_GE(merged.size(), 4u);
    const auto loaded = hourOldPoints(Date{800'000'000});
    for (std::size_t i = 0; i < loaded.size(); ++i) EXPECT_EQ(merged[i].time, loaded[i].time);
    EXPECT_TRUE(hasOfflineTime(merged)) << "what was recorded before the file was read stays";

    // From now on it is saved, with both parts.
    h.model->saveAll();
    const auto stored = HistoryStore(h.dataFolder() + "/History").load(h.mac.id(), h.clock.now());
    ASSERT_FALSE(stored.unreadable);
    ASSERT_GE(stored.history.points().size(), 4u);
    EXPECT_EQ(stored.history.points().front().time, loaded.front().time);
    EXPECT_TRUE(hasOfflineTime(stored.history.allPoints()));
}

TEST(ConsoleHistoryLoad, QuittingWaitsForAHistoryStillBeingRead) {
    LoadHarness h;
    h.holdHistory();
    h.make();
    ASSERT_TRUE(h.start());
    h.model->tick();
    ASSERT_FALSE(h.model->historyArrived(h.mac.id()));
    std::thread releaser([&] {
        h.held->awaitReader();
        h.held->release();
    });
    h.model->saveAll();
    releaser.join();
    const auto stored = HistoryStore(h.dataFolder() + "/History").load(h.mac.id(), h.clock.now());
    ASSERT_GE(stored.history.points().size(), 3u);
    EXPECT_EQ(stored.history.points().front().time, hourOldPoints(Date{800'000'000}).front().time);
}

TEST(ConsoleHistoryLoad, ARemovedMacsLateHistoryIsDropped) {
    LoadHarness h;
    h.holdHistory();
    h.make();
    ASSERT_TRUE(h.start());
    ASSERT_FALSE(h.model->historyArrived(h.mac.id()));
    h.held->awaitReader();  // the file has been read, but not handed over, when the Mac goes
    h.model->remove(h.mac.id());
    // Paired again before the old read finishes: it starts afresh, since
    // removing it deleted what was stored.
    h.model->addJoinedMac(h.mac);
    EXPECT_TRUE(h.model->historyArrived(h.mac.id()));
    h.held->release();
    h.model->waitForHistoryLoads();
    h.runFor(1);
    EXPECT_TRUE(h.session().history().allPoints().empty() ||
                h.session().history().allPoints().front().time > hourOldPoints(h.clock.now()).back().time);
    h.model->waitForSaves();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(h.historyPath)));
}

bool holdsHourOldPoints(const MacHistory& history, Date now) {
    const auto points = history.allPoints();
    return std::any_of(points.begin(), points.end(),
                       [&](const HistoryPoint& p) { return p.time <= hourOldPoints(now).back().time; });
}

// While a window draws the fleet's first screen, the histories read from
// disk and the connection start-ups wait; they go on once it has drawn, or
// at the latest after the hold's most, whichever comes first.
TEST(ConsoleHistoryLoad, HeldStartWorkWaitsUntilReleasedOrItsMostHasPassed) {
    struct Case {
        const char* name;
        std::function<void(LoadHarness&)> end;
    };
    const std::vector<Case> cases{
        {"released", [](LoadHarness& h) { h.model->releaseSlicedWork(); }},
        {"its most passed", [](LoadHarness& h) { h.runFor(ConsoleModel::slicedWorkHeldAtMost + 0.5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadHarness h;
        HistoryStore(h.dataFolder() + "/History").save(MacHistory(hourOldPoints(h.clock.now())), h.mac.id());
        h.make();
        h.model->holdSlicedWork();
        ASSERT_TRUE(h.start());
        // Real time for the file to be read, and less than the hold's most
        // on the console's clock.
        testing::processUntil([] { return false; }, 300);
        h.runFor(ConsoleModel::slicedWorkHeldAtMost / 2);
        EXPECT_FALSE(h.model->historyArrived(h.mac.id()));
        EXPECT_TRUE(h.localAttempts.empty());

        c.end(h);
        EXPECT_TRUE(testing::processUntil([&] { return h.model->historyArrived(h.mac.id()); }, 30000));
        EXPECT_TRUE(holdsHourOldPoints(h.session().history(), h.clock.now()));
        EXPECT_TRUE(h.runUntil([&] { return !h.localAttempts.empty(); }, ConsoleModel::slicedWorkHeldAtMost / 4));
    }
}

TEST(ConsoleHistoryLoad, ClearingDropsAReadUnderWayAndNoQueuedSaveBringsTheFileBack) {
    LoadHarness h;
    h.holdHistory();
    h.make();
    ASSERT_TRUE(h.start());
    h.held->awaitReader();  // the file has been read, but not handed over, when the user clears
    h.model->clearHistory(h.mac.id());
    EXPECT_TRUE(h.model->historyArrived(h.mac.id()));
    h.held->release();
    h.model->waitForHistoryLoads();
    h.runFor(70);  // offline time recorded and saved
    h.model->waitForSaves();
    EXPECT_FALSE(holdsHourOldPoints(h.session().history(), h.clock.now()));
    const auto stored = HistoryStore(h.dataFolder() + "/History").load(h.mac.id(), h.clock.now());
    EXPECT_FALSE(holdsHourOldPoints(stored.history, h.clock.now())) << "the next readings start a new history";
}

TEST(ConsoleHistoryLoad, ClearingAfterASaveLeavesNoFile) {
    LoadHarness h;
    HistoryStore(h.dataFolder() + "/History").save(MacHistory(hourOldPoints(h.clock.now())), h.mac.id());
    h.make();
    ASSERT_TRUE(h.start());
    h.model->waitForHistoryLoads();
    ASSERT_TRUE(holdsHourOldPoints(h.session().history(), h.clock.now()));
    // Saved, then cleared: the file goes.
    h.model->saveAll();
    h.model->clearHistory(h.mac.id());
    h.model->waitForSaves();
    EXPECT_TRUE(h.session().history().allPoints().empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(h.historyPath)));
}

TEST(ConsoleHistoryLoad, AnUndecodableFileIsSetAsideAndTheMacStartsEmpty) {
    LoadHarness h;
    QDir().mkpath(QString::fromStdString(h.dataFolder() + "/History"));
    QFile file(QString::fromStdString(h.historyPath));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"points\": [");
    file.close();
    h.make();
    ASSERT_TRUE(h.start());
    // Read and handed over by real work, not by timers: waiting in real
    // time, the virtual clock cannot run past it on a loaded machine.
    ASSERT_TRUE(testing::processUntil([&] { return h.model->historyArrived(h.mac.id()); }, 30000));
    EXPECT_EQ(h.logCount("It was kept as"), 1u);
    QDir folder(QString::fromStdString(h.dataFolder() + "/History"));
    EXPECT_EQ(folder.entryList({"*.unreadable-*"}).size(), 1);
    h.runFor(70);
    h.model->waitForSaves();
    EXPECT_TRUE(QFile::exists(QString::fromStdString(h.historyPath))) << "saved afresh once set aside";
}

// Anything but a history file in its place is refused unread: a pipe holds
// up neither start-up nor quitting, and an endless device fills no memory.
// It is set aside, and the Mac's history starts afresh.
TEST(ConsoleHistoryLoad, WhatIsNoHistoryFileIsSetAsideUnreadAndTheMacStartsAfresh) {
    for (const testing::NoDataFile& c : testing::noDataFiles()) {
        SCOPED_TRACE(c.name);
        LoadHarness h;
        QDir().mkpath(QString::fromStdString(h.dataFolder() + "/History"));
        if (!c.make(h.historyPath)) {
            ASSERT_EQ(errno, EPERM) << "only a device is beyond a user who is not root";
            continue;
        }
        h.make();
        ASSERT_TRUE(h.start());
        ASSERT_TRUE(testing::processUntil([&] { return h.model->historyArrived(h.mac.id()); }, 30000));
        EXPECT_EQ(h.logCount(c.reason), 1u);
        EXPECT_EQ(h.logCount("It was kept as"), 1u);
        EXPECT_TRUE(h.session().history().allPoints().empty());
        QDir folder(QString::fromStdString(h.dataFolder() + "/History"));
        EXPECT_EQ(folder.entryList({"*.unreadable-*"}, QDir::AllEntries | QDir::System).size(), 1);
        h.runFor(70);
        h.model->saveAll();
        struct stat info{};
        ASSERT_EQ(::lstat(h.historyPath.c_str(), &info), 0) << "saved afresh once set aside";
        EXPECT_TRUE(S_ISREG(info.st_mode));
    }
}

// An error on a reading thread stays there: the console goes on, the Mac
// starts afresh, and its file is neither set aside nor saved over.
TEST(ConsoleHistoryLoad, AReadThatFailsEndsNeitherItsThreadNorTheConsole) {
    LoadHarness h;
    HistoryStore(h.dataFolder() + "/History").save(MacHistory(hourOldPoints(h.clock.now())), h.mac.id());
    const std::string stored = contentsOf(h.historyPath);
    ConsoleEnvironment failing = h.environment();
    failing.historyRead = [](const Bytes&) { throw std::runtime_error("the disk went away"); };
    h.ConsoleHarness::make(std::move(failing));
    ASSERT_TRUE(h.start());
    ASSERT_TRUE(testing::processUntil([&] { return h.model->historyArrived(h.mac.id()); }, 30000));
    EXPECT_EQ(h.logCount("the disk went away"), 1u);
    EXPECT_TRUE(h.session().history().allPoints().empty());
    h.runFor(70);
    h.model->saveAll();
    EXPECT_EQ(contentsOf(h.historyPath), stored);
    EXPECT_EQ(QDir(QString::fromStdString(h.dataFolder() + "/History")).entryList(QDir::Files).size(), 1);
}

}  // namespace
}  // namespace vintrel
