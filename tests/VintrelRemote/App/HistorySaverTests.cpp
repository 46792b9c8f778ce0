#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <future>
#include <mutex>
#include <stdexcept>
#include <sstream>

#include "RemoteConsoleKit/Storage/HistoryFileCoding.h"
#include "VintrelRemote/App/Console/HistorySaver.h"

namespace vintrel {
namespace {

const Date noon = Date::fromUnix(1714564800);

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Thirty days of points, 5-minute ones then a day of 30-second ones.
MacHistory monthOfHistory() {
    std::vector<HistoryPoint> points;
    for (Date t = noon.adding(-MacHistory::retention + 300); t < noon; t = t.adding(t < noon.adding(-86400) ? 300 : 30)) {
        const bool compact = t < noon.adding(-86400);
        points.push_back(HistoryPoint{.time = t,
                                      .span = compact ? std::optional<double>(300) : std::nullopt,
                                      .onlineSeconds = compact ? 300 : 30,
                                      .offlineSeconds = 0,
                                      .isOnline = true,
                                      .cpu = 0.25});
    }
    return MacHistory(std::move(points));
}

// Each snapshot is written as it was when handed in, while the history it
// came from goes on recording, closing buckets, compacting and expiring
// points on this thread as the saver writes on its own.
TEST(HistorySaver, WritesEachSnapshotAsItWasHandedIn) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const HistoryStore store(folder.path().toStdString());
    HistorySaver saver(store);
    MacHistory history = monthOfHistory();
    std::vector<std::pair<Bytes, std::string>> expected;
    Date t = noon;
    for (std::uint8_t round = 0; round < 40; ++round) {
        const Bytes mac(32, round);
        expected.emplace_back(mac, historyFile::encode(history));
        saver.save(mac, history.snapshot());
        for (const Date end = t.adding(330); t < end; t = t.adding(3)) {
            history.record(HistorySample{.time = t, .cpu = round / 40.0}, t.adding(3));
        }
    }
    saver.waitUntilIdle();
    for (const auto& [mac, text] : expected) EXPECT_EQ(fileText(store.path(mac)), text);
    EXPECT_NE(expected.front().second, expected.back().second);
}

// With nothing left to write, the saver readies the room the window's
// histories begin and unpack their next blocks in.
TEST(HistorySaver, ReadiesSpareRoomWhenItHasNothingToWrite) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    HistorySaver saver(HistoryStore(folder.path().toStdString()));
    MacHistory history = monthOfHistory();
    std::vector<HistoryPoint> points(history.points().begin(), history.points().end());
    HistoryPointList list(points);
    for (std::size_t at = 0; at < 3 * HistoryPointList::blockSize; at += HistoryPointList::blockSize) {
        list.update(at, [](HistoryPoint& p) { p.cpuPeak = 1; });
    }
    ASSERT_LT(HistoryPointList::spareRoom(), HistoryPointList::spareBlocks);
    saver.save(Bytes(32, 1), history.snapshot());
    saver.waitUntilIdle();
    EXPECT_EQ(HistoryPointList::spareRoom(), HistoryPointList::spareBlocks);
}

// A disk slower than the saves handed in never lets the queue grow: each
// Mac keeps one save waiting, its newest, and that is what ends up written.
TEST(HistorySaver, KeepsOneWaitingSaveAMacTheNewest) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const HistoryStore store(folder.path().toStdString());
    HistorySaver saver(store);
    MacHistory history = monthOfHistory();
    const std::vector<Bytes> macs = {Bytes(32, 1), Bytes(32, 2), Bytes(32, 3)};
    std::size_t mostWaiting = 0;
    Date t = noon;
    for (int round = 0; round < 60; ++round) {
        history.record(HistorySample{.time = t, .cpu = round / 60.0}, t.adding(30));
        t = t.adding(30);
        for (const Bytes& mac : macs) saver.save(mac, history.snapshot());
        mostWaiting = std::max(mostWaiting, saver.waiting());
    }
    EXPECT_LE(mostWaiting, macs.size());
    saver.waitUntilIdle();
    for (const Bytes& mac : macs) EXPECT_EQ(fileText(store.path(mac)), historyFile::encode(history));

    // Forgetting drops the waiting save; a save handed in after goes after
    // the deletion.
    saver.save(macs[0], history.snapshot());
    saver.forget(macs[0]);
    saver.save(macs[1], history.snapshot());
    saver.waitUntilIdle();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(store.path(macs[0]))));
    saver.save(macs[0], history.snapshot());
    saver.waitUntilIdle();
    EXPECT_EQ(fileText(store.path(macs[0])), historyFile::encode(history));
}

// The console's other files are written in turn with the histories: a file's
// newer write takes the place of one still waiting, and a write that fails
// stops nothing after it.
TEST(HistorySaver, WritesOtherFilesInTurnTheNewestOfEach) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const HistoryStore store(folder.path().toStdString());
    HistorySaver saver(store);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::mutex mutex;
    std::vector<std::string> ran;
    const auto noting = [&](std::string what) {
        return [&, what] {
            std::lock_guard lock(mutex);
            ran.push_back(what + (QFile::exists(QString::fromStdString(store.path(Bytes(32, 1)))) ? " after" : " before"));
        };
    };
    saver.write("held", [released] { released.wait(); });
    saver.write("rules", noting("rules 1"));
    saver.write("broken", [] { throw std::runtime_error("disk full"); });
    saver.save(Bytes(32, 1), monthOfHistory());
    saver.write("rules", noting("rules 2"));
    saver.write("alerts", noting("alerts"));
    release.set_value();
    saver.waitUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"rules 2 before", "alerts after"}));
}

}  // namespace
}  // namespace vintrel
