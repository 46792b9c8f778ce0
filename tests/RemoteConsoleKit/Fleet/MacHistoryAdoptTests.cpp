#include <gtest/gtest.h>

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
        {"a reading in the file's last bucket", {0, 30, 60}, {65}, {0, 30, 60}, 60},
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

TEST(MacHistoryAdopt, PointsPastRetentionArePruned) {
    MacHistory history;
    const Date now = adoptBase.adding(MacHistory::retention + 300);
    history.adoptEarlier(MacHistory(filePoints({0, 600})), now);
    ASSERT_EQ(history.points().size(), 1u);
    EXPECT_EQ(history.points().front().time, adoptBase.adding(600));
}

}  // namespace
}  // namespace vintrel
