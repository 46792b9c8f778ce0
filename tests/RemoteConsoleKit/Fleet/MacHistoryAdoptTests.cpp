#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "RemoteConsoleKit/Fleet/MacHistory.h"

namespace vintrel {
namespace {

// A history file read after recording began: its points go before what was
// recorded since, and never over it.

const Date adoptBase = Date::fromUnix(1714557600);  // on a 30 s bucket

std::vector<HistoryPoint> filePoints(const std::vector<double>& offsets) {
    std::vector<HistoryPoint> points;
    for (const double offset : offsets) points.push_back(HistoryPoint{.time = adoptBase.adding(offset), .isOnline = true, .cpu = 0.1});
    return points;
}

TEST(MacHistoryAdopt, FilePointsGoBeforeTheRecordedOnes) {
    struct Case {
        const char* name;
        std::vector<double> file;      // seconds after the base
        std::vector<double> readings;  // recorded before the file arrived
        std::vector<double> expected;  // the times of allPoints() afterwards
        std::optional<double> recordedCpuAt;  // a point that must keep the recorded reading
    };
    const std::vector<Case> cases = {
        {"nothing recorded yet", {0, 30, 60}, {}, {0, 30, 60}, std::nullopt},
        {"a reading in the file's last bucket", {0, 30, 60}, {65}, {0, 30, 60}, std::nullopt},
        {"closed and open buckets recorded", {0, 30}, {60, 95}, {0, 30, 60, 90}, 90},
        {"an empty file", {}, {65}, {60}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MacHistory history;
        for (const double t : c.readings) {
            history.record(HistorySample{.time = adoptBase.adding(t), .cpu = 0.9}, adoptBase.adding(t + 1));
        }
        const Date now = adoptBase.adding(120);
        history.adoptEarlier(MacHistory(filePoints(c.file)), now);
        std::vector<double> times;
        for (const HistoryPoint& p : history.allPoints()) times.push_back(p.time.since(adoptBase));
        EXPECT_EQ(times, c.expected);
        if (c.recordedCpuAt) {
            const auto all = history.allPoints();
            const auto at = std::find_if(all.begin(), all.end(), [&](const HistoryPoint& p) {
                return p.time == adoptBase.adding(*c.recordedCpuAt);
            });
            ASSERT_NE(at, all.end());
            EXPECT_DOUBLE_EQ(at->cpu.value_or(0), 0.9) << "the file never replaces what was recorded";
        }
    }
}

// The console quit and started again within one bucket: the point the file
// saved for it and what is recorded now are one point, whether the reading
// comes after the file is read or before (its bucket still open, or closed
// already by the time the file arrives). The saved point counts as one more
// reading of the bucket, and its seconds add to the new ones up to 30.
TEST(MacHistoryAdopt, TheBucketInProgressContinuesTheSavedPoint) {
    enum class Order { fileFirst, readingFirst, bucketClosedFirst };
    struct Case {
        const char* name;
        Order order;
        double savedOnline;
        double expectedOnline;
    };
    const Case cases[] = {
        {"file read, then the reading", Order::fileFirst, 12, 22},
        {"reading, then the file", Order::readingFirst, 12, 22},
        {"bucket closed before the file came", Order::bucketClosedFirst, 12, 22},
        {"seconds stop at 30, file first", Order::fileFirst, 25, 30},
        {"seconds stop at 30, reading first", Order::readingFirst, 25, 30},
        {"seconds stop at 30, bucket closed first", Order::bucketClosedFirst, 25, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryPoint saved{.time = adoptBase.adding(60), .onlineSeconds = c.savedOnline, .offlineSeconds = 0, .isOnline = true,
                           .cpu = 0.2, .cpuPeak = 0.3, .memory = 0.4};
        const MacHistory file({HistoryPoint{.time = adoptBase.adding(30), .isOnline = true, .cpu = 0.1}, saved});
        // The first reading after the start, 20 s into the saved bucket, next
        // due half a minute later: its 10 s left in the bucket are online.
        const HistorySample first{.time = adoptBase.adding(80), .cpu = 0.8};
        const HistorySample next{.time = adoptBase.adding(110), .cpu = 0.6};
        const Date now = adoptBase.adding(120);

        MacHistory history;
        if (c.order == Order::fileFirst) history.adoptEarlier(file, now);
        history.record(first, next.time);
        if (c.order == Order::readingFirst) history.adoptEarlier(file, now);
        history.record(next, next.time.adding(30));
        if (c.order == Order::bucketClosedFirst) history.adoptEarlier(file, now);

        const std::vector<HistoryPoint> all = history.allPoints();
        std::vector<double> times;
        for (const HistoryPoint& p : all) times.push_back(p.time.since(adoptBase));
        EXPECT_EQ(times, (std::vector<double>{30, 60, 90}));
        if (all.size() != 3u) continue;
        const HistoryPoint& bucket = all[1];
        EXPECT_FALSE(bucket.span);
        EXPECT_EQ(bucket.onlineSeconds, c.expectedOnline);
        EXPECT_EQ(bucket.offlineSeconds, 0);
        EXPECT_TRUE(bucket.isOnline);
        EXPECT_DOUBLE_EQ(bucket.cpu.value_or(-1), 0.5);
        EXPECT_EQ(bucket.cpuPeak, 0.8);
        EXPECT_DOUBLE_EQ(bucket.memory.value_or(-1), 0.4) << "a figure only the saved point has stays";
    }
}

// A Mac offline across the restart: the console's checks go on counting
// offline seconds in the saved point.
TEST(MacHistoryAdopt, OfflineChecksContinueTheSavedPoint) {
    const MacHistory file({HistoryPoint{.time = adoptBase, .onlineSeconds = 3, .offlineSeconds = 10, .isOnline = true, .cpu = 0.2}});
    MacHistory history;
    history.adoptEarlier(file, adoptBase.adding(15));
    for (double t = 15; t <= 35; t += 5) history.recordOffline(adoptBase.adding(t), adoptBase.adding(t + 5));
    const std::vector<HistoryPoint> all = history.allPoints();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].time, adoptBase);
    EXPECT_EQ(all[0].onlineSeconds, 3);
    EXPECT_EQ(all[0].offlineSeconds, 25);  // 10 saved, and 15...30 checked
    EXPECT_TRUE(all[0].isOnline);
    EXPECT_EQ(all[0].cpu, 0.2);
}

TEST(MacHistoryAdopt, PointsPastRetentionArePruned) {
    MacHistory history;
    const Date now = adoptBase.adding(MacHistory::retention + 300);
    history.adoptEarlier(MacHistory(filePoints({0, 600})), now);
    ASSERT_EQ(history.points().size(), 1u);
    EXPECT_EQ(history.points().front().time, adoptBase.adding(600));
}

}  // namespace
}  // namespace vintrel
