#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "RemoteConsoleKit/Fleet/MacHistory.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {
namespace {

// 2024-05-01 10:00:00 UTC.
const Date ten = Date::fromUnix(1714557600);

Date afterTen(double secondsAfterTen) { return ten.adding(secondsAfterTen); }

HistorySample sample(double secondsAfterTen, std::optional<double> cpu = std::nullopt) {
    return HistorySample{.time = afterTen(secondsAfterTen), .cpu = cpu};
}

HistoryPoint point(double secondsAfterTen, std::optional<double> cpu = std::nullopt) {
    return HistoryPoint{.time = afterTen(secondsAfterTen), .isOnline = true, .cpu = cpu};
}

// Readings every second from `from` to `to` (inclusive), each due a second later.
void readEverySecond(MacHistory& history, double from, double to) {
    for (double t = from; t <= to; t += 1) history.record(sample(t, 0.5), afterTen(t + 1));
}

TEST(MacHistory, SamplesOfOneBucketAverage) {
    MacHistory history;
    history.record(sample(5, 0.2), std::nullopt);
    history.record(sample(25, 0.4), std::nullopt);
    EXPECT_TRUE(history.points().empty());
    ASSERT_EQ(history.allPoints().size(), 1u);
    EXPECT_DOUBLE_EQ(*history.allPoints()[0].cpu, 0.3);
    EXPECT_EQ(history.allPoints()[0].cpuPeak, 0.4);

    history.record(sample(31, 0.9), std::nullopt);
    ASSERT_EQ(history.points().size(), 1u);
    EXPECT_EQ(history.points()[0].time, afterTen(0));
    EXPECT_EQ(history.allPoints().back().time, afterTen(30));
}

TEST(MacHistory, NonFiniteValuesAddNothing) {
    MacHistory history;
    history.record(sample(1, 0.2), std::nullopt);
    history.record(sample(2, NAN), std::nullopt);
    history.record(sample(3, INFINITY), std::nullopt);
    HistorySample huge{.time = afterTen(4), .networkIn = 1e308};
    history.record(huge, std::nullopt);
    history.record(huge, std::nullopt);  // the sum overflows
    const HistoryPoint p = history.allPoints()[0];
    EXPECT_EQ(p.cpu, 0.2);
    EXPECT_EQ(p.cpuPeak, 0.2);
    EXPECT_FALSE(p.networkIn);
    EXPECT_NO_THROW(encodeJson(history));
}

TEST(MacHistory, CoverageEnd) {
    struct Case {
        double from;
        std::optional<double> due;
        double end;
    };
    const Case cases[] = {
        {10, 11, 16},        // every second: due + 5
        {10, 70, 82},        // once a minute: due + 12
        {10, 1210, 610},     // 20 minutes away: only 600 s
        {10, 610, 730},      // exactly 600 s away: due + 120
        {10, std::nullopt, 30},
        {10, 10, 30},        // due not after the reading: end of its bucket
        {10, 5, 30},
    };
    for (const auto& c : cases) {
        const auto due = c.due ? std::optional<Date>(afterTen(*c.due)) : std::nullopt;
        EXPECT_EQ(MacHistory::coverageEnd(afterTen(c.from), due), afterTen(c.end)) << c.from << " " << c.due.value_or(-1);
    }
}

TEST(MacHistory, FullyWatchedBucketsBookExactlyThirtySeconds) {
    MacHistory history;
    readEverySecond(history, 0, 65);
    ASSERT_EQ(history.points().size(), 2u);
    for (const auto& p : history.points()) {
        EXPECT_EQ(p.onlineSeconds, 30) << p.time.secondsSince2001;
        EXPECT_EQ(p.offlineSeconds, 0);
    }
}

TEST(MacHistory, ALateReadingLeavesTheGapUnknown) {
    MacHistory history;
    history.record(sample(0), afterTen(1));  // covered until 6
    history.record(sample(8), afterTen(9));
    history.stopWatching(afterTen(10));
    const HistoryPoint p = history.allPoints()[0];
    EXPECT_EQ(p.onlineSeconds, 8);  // 0...6 and 8...10; 6...8 unknown
    EXPECT_EQ(p.offlineSeconds, 0);
}

TEST(MacHistory, OfflineTicksBookFiveSecondsEach) {
    MacHistory history;
    for (double t = 0; t <= 30; t += 5) history.recordOffline(afterTen(t), afterTen(t + 5));
    ASSERT_EQ(history.points().size(), 1u);
    EXPECT_EQ(history.points()[0].offlineSeconds, 30);
    EXPECT_EQ(history.points()[0].onlineSeconds, 0);
    EXPECT_FALSE(history.points()[0].isOnline);
}

TEST(MacHistory, SettlingCrossesBuckets) {
    MacHistory history;
    history.record(sample(20), afterTen(100));  // covered until 116
    history.advance(afterTen(70));
    ASSERT_EQ(history.points().size(), 2u);
    EXPECT_EQ(history.points()[0].onlineSeconds, 10);
    EXPECT_EQ(history.points()[1].time, afterTen(30));
    EXPECT_EQ(history.points()[1].onlineSeconds, 30);
    EXPECT_TRUE(history.points()[1].isOnline);
    EXPECT_FALSE(history.points()[1].cpu);
    EXPECT_EQ(history.allPoints()[2].onlineSeconds, 10);

    // Rescheduling moves the end of the running coverage, but not before
    // the change and its slack: 70...75 was watched.
    history.rescheduleNextReading(afterTen(21), afterTen(70));
    history.advance(afterTen(200));
    EXPECT_EQ(history.allPoints()[2].onlineSeconds, 15);
}

// A due time that moves while the poll waits: the coverage follows it, but
// the seconds watched until the change stay watched, and 5 s beyond it. A
// coverage that ran out before the change (the computer slept) stays as it
// was: nobody watched after its end.
TEST(MacHistory, RescheduledCoverage) {
    struct Case {
        const char* name;
        double due;     // of the reading at 0
        double change;  // when the due time changes
        double newDue;
        double next;     // the next reading
        double watched;  // online seconds booked before it
    };
    const Case cases[] = {
        // A relayed Mac read on the minute, its page opened half a minute on:
        // due 2 s after the reading, long past, so the next round starts at once.
        {"due moved into the past", 60, 30, 2, 31, 31},
        {"due moved earlier, still ahead", 60, 10, 20, 20, 20},
        {"due moved later", 2, 1, 60, 60, 60},
        {"ran out, then due moved earlier", 20, 40, 2, 41, 25},
        {"ran out, then due moved later", 20, 40, 60, 60, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MacHistory history;
        history.record(sample(0), afterTen(c.due));
        history.rescheduleNextReading(afterTen(c.newDue), afterTen(c.change));
        history.record(sample(c.next), afterTen(c.next + 1));
        double watched = 0;
        for (const HistoryPoint& p : history.allPoints()) watched += p.onlineSeconds.value_or(0);
        EXPECT_EQ(watched, c.watched);
    }

    // An offline coverage is the console's own checks: left alone.
    MacHistory offline;
    offline.recordOffline(afterTen(0), afterTen(5));
    offline.rescheduleNextReading(afterTen(60), afterTen(1));
    offline.advance(afterTen(30));
    EXPECT_EQ(offline.allPoints()[0].offlineSeconds, 10);
}

TEST(MacHistory, LiveSamplesKeepTheLastTenMinutes) {
    MacHistory history;
    for (double t : {0.0, 100.0, 599.0, 700.0}) history.record(sample(t), std::nullopt);
    ASSERT_EQ(history.live().size(), 3u);
    EXPECT_EQ(history.live()[0].time, afterTen(100));  // exactly 600 s old stays
}

// Readers keep what they derive from the live samples until this changes.
TEST(MacHistory, LiveStampChangesWithTheLiveSamplesOnly) {
    MacHistory history;
    EXPECT_NE(history.liveStamp(), MacHistory{}.liveStamp());
    const auto empty = history.liveStamp();
    history.record(sample(0, 0.5), std::nullopt);
    const auto one = history.liveStamp();
    EXPECT_NE(one, empty);

    history.recordOffline(afterTen(40), std::nullopt);
    EXPECT_EQ(history.liveStamp(), one);

    MacHistory copy = history;
    EXPECT_EQ(copy.liveStamp(), one);
    copy.record(sample(41, 0.6), std::nullopt);
    EXPECT_NE(copy.liveStamp(), one);
    EXPECT_EQ(history.liveStamp(), one);

    // A sample that pushes the oldest out keeps the count but not the stamp.
    MacHistory full;
    for (double t : {0.0, 600.0}) full.record(sample(t), std::nullopt);
    const auto before = full.liveStamp();
    full.record(sample(601), std::nullopt);
    EXPECT_EQ(full.live().size(), 2u);
    EXPECT_NE(full.liveStamp(), before);

    history.clear();
    EXPECT_NE(history.liveStamp(), one);
}

TEST(MacHistory, CompactionMergesOlderThanADay) {
    // now is 12:03:10; the cut-off is 12:00:00 of the day before.
    const double day = 86400;
    const Date now = afterTen(2 * 3600 + 190);
    const double base = 2 * 3600 - day;  // 12:00:00 the day before, relative to ten
    MacHistory history({point(base - 120, 0.2), point(base - 30, 0.4), point(base, 0.9), point(base + 30, 0.8)});
    history.prune(now);
    const auto& p = history.points();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].time, afterTen(base - 300));
    EXPECT_EQ(p[0].span, 300);
    EXPECT_DOUBLE_EQ(*p[0].cpu, 0.3);
    EXPECT_EQ(p[0].onlineSeconds, 60);  // points without accounts count whole
    EXPECT_EQ(p[0].offlineSeconds, 0);
    EXPECT_FALSE(p[1].span);
    EXPECT_EQ(p[1].time, afterTen(base));
}

TEST(MacHistory, PruningDropsPointsOlderThanThirtyDays) {
    const Date now = afterTen(0);
    MacHistory history({point(-MacHistory::retention - 30), point(-MacHistory::retention), point(-60)});
    history.prune(now);
    ASSERT_EQ(history.points().size(), 2u);
    EXPECT_EQ(history.points()[0].time, afterTen(-MacHistory::retention));
    EXPECT_EQ(history.points()[0].span, 300);
}

// Points leave one by one over many prunes, and whether or not they are
// erased yet, only the kept ones are seen, compared and saved.
TEST(MacHistory, PointsExpiringOneByOneLeaveNoTrace) {
    std::vector<HistoryPoint> all;
    for (int i = 0; i < 8; ++i) {
        all.push_back(point(i * 300.0, 0.1 * i));
        all.back().span = 300;  // already compacted: pruning leaves them as they are
    }
    MacHistory history(all);
    for (std::size_t gone = 1; gone <= all.size(); ++gone) {
        history.prune(all[gone - 1].time.adding(MacHistory::retention + 1));
        const std::vector<HistoryPoint> kept(all.begin() + static_cast<std::ptrdiff_t>(gone), all.end());
        EXPECT_EQ(history.allPoints(), kept) << gone << " gone";
        EXPECT_EQ(history, MacHistory(kept)) << gone << " gone";
        EXPECT_EQ(history.earliest(), kept.empty() ? std::nullopt : std::optional<Date>(kept.front().time));
        EXPECT_EQ(decodeJson<MacHistory>(encodeJson(history)), MacHistory(kept)) << gone << " gone";
    }
    EXPECT_TRUE(history.points().empty());
}

TEST(MacHistory, MergeWeightsByDuration) {
    std::vector<HistoryPoint> watched;
    for (int i = 0; i < 10; ++i) {
        HistoryPoint p = point(i * 30.0, 0.1 * i);
        p.onlineSeconds = 30;
        p.offlineSeconds = 0;
        p.cpuPeak = 0.1 * i + 0.05;
        watched.push_back(p);
    }
    const HistoryPoint merged = MacHistory::merge(watched, afterTen(0), 300.0);
    EXPECT_EQ(merged.onlineSeconds, 300);
    EXPECT_EQ(merged.offlineSeconds, 0);
    EXPECT_NEAR(*merged.cpu, 0.45, 1e-12);
    EXPECT_NEAR(*merged.cpuPeak, 0.95, 1e-12);

    HistoryPoint longOne = point(0, 1.0);
    longOne.span = 300;
    const HistoryPoint chart = MacHistory::merge({longOne, point(300, 0.0), point(330)}, std::nullopt, std::nullopt);
    EXPECT_EQ(chart.time, afterTen(0));
    EXPECT_FALSE(chart.span);
    EXPECT_FALSE(chart.onlineSeconds);
    EXPECT_NEAR(*chart.cpu, 300.0 / 330.0, 1e-12);
    EXPECT_FALSE(chart.gpu);
}

TEST(MacHistory, SavingTurnsTheOpenPointIntoAClosedOne) {
    MacHistory history;
    history.record(sample(5, 0.2), afterTen(6));
    history.record(sample(35, 0.4), afterTen(36));
    const MacHistory reloaded = decodeJson<MacHistory>(encodeJson(history));
    ASSERT_EQ(reloaded.points().size(), 2u);
    EXPECT_EQ(reloaded.allPoints(), history.allPoints());
    EXPECT_TRUE(reloaded.live().empty());
    EXPECT_EQ(reloaded, MacHistory(history.allPoints()));
}

TEST(MacHistory, EarliestAndClear) {
    MacHistory history;
    EXPECT_FALSE(history.earliest());
    history.recordOffline(afterTen(45), std::nullopt);
    EXPECT_EQ(history.earliest(), afterTen(30));
    history.record(sample(70), std::nullopt);
    EXPECT_EQ(history.earliest(), afterTen(30));
    history.clear();
    EXPECT_FALSE(history.earliest());
    EXPECT_EQ(history, MacHistory{});
}

TEST(MacHistory, AClockThatSteppedBackKeepsPointsInOrder) {
    MacHistory history;
    history.record(sample(100), std::nullopt);
    history.record(sample(10), std::nullopt);
    history.record(sample(200), std::nullopt);
    const auto all = history.allPoints();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.time < b.time; }));
}

// A deferred close sets its point aside, a few at most, and a fleet files
// those points a share of the Macs at a time. Whenever it is filed, and whatever the history
// is asked or made to do before, it must answer as a history whose closes
// filed at once: over readings, offline checks, a clock stepping back,
// expiry, compaction, adoption and clearing, each read taken alone (a read
// files the point, so the next read would not see it aside).
TEST(MacHistory, PointsSetAsideReadAsIfFiledAtOnce) {
    constexpr auto deferred = MacHistory::Upkeep::deferred;
    constexpr auto immediate = MacHistory::Upkeep::immediate;
    int readsWhileAside = 0;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        auto chance = [&](unsigned percent) { return random() % 100 < percent; };
        auto below = [&](unsigned n) { return static_cast<double>(random() % n); };
        auto upkeep = [&] { return chance(50) ? deferred : immediate; };

        // Five-minute points about to expire, then a day of half-minute
        // points about to be compacted.
        std::vector<HistoryPoint> stored;
        for (double t = -MacHistory::retention + 60; t < -MacHistory::retention + 3600; t += 300) {
            stored.push_back(HistoryPoint{.time = afterTen(t), .span = 300.0, .onlineSeconds = 300, .offlineSeconds = 0, .isOnline = true});
        }
        for (double t = -MacHistory::detailedRetention - 1200; t < 0; t += 30) {
            if (chance(5)) continue;
            stored.push_back(HistoryPoint{.time = afterTen(t), .onlineSeconds = below(31), .offlineSeconds = 0, .isOnline = true,
                                          .cpu = below(100) / 100});
        }
        const MacHistory earlier(std::vector<HistoryPoint>(stored.begin(), stored.begin() + 200));
        MacHistory subject(stored);
        MacHistory twin = subject;

        double t = 0;
        for (int step = 0; step < 700; ++step) {
            t += chance(3) ? below(900) : 1 + below(12);
            if (chance(2)) t -= below(120);  // a clock stepped back
            const Date now = afterTen(t);
            const Date due = afterTen(t + 1 + below(40));
            const auto change = [&](const std::function<void(MacHistory&)>& apply) {
                apply(subject);
                apply(twin);
            };
            const unsigned pick = static_cast<unsigned>(below(100));
            if (pick < 40) {
                const HistorySample reading{.time = now, .cpu = below(100) / 100, .memory = 0.5};
                const auto mode = upkeep();
                change([&](MacHistory& h) { h.record(reading, due, mode); });
            } else if (pick < 75) {
                const auto mode = upkeep();
                change([&](MacHistory& h) { h.recordOffline(now, now.adding(5), mode); });
            } else if (pick < 82) {
                const auto mode = upkeep();
                change([&](MacHistory& h) { h.advance(now, mode); });
            } else if (pick < 85) {
                change([&](MacHistory& h) { h.rescheduleNextReading(due, now); });
            } else if (pick < 88) {
                change([&](MacHistory& h) { h.stopWatching(now); });
            } else if (pick < 94) {
                change([](MacHistory& h) { h.tidy(); });
            } else if (pick < 97) {
                change([&](MacHistory& h) { h.prune(now); });
            } else if (pick < 99) {
                change([&](MacHistory& h) { h.adoptEarlier(earlier, now); });
            } else {
                change([](MacHistory& h) { h.clear(); });
            }
            twin.fileClosedPoint();
            ASSERT_EQ(twin.pointsAside(), 0u);
            ASSERT_LE(subject.pointsAside(), MacHistory::asideLimit);
            if (chance(15)) subject.fileClosedPoint();
            if (!chance(30)) continue;

            SCOPED_TRACE(step);
            if (subject.pointsAside() > 0) ++readsWhileAside;
            const Date since = now.adding(-below(100'000));
            switch (random() % 9) {
            case 0: EXPECT_TRUE(subject.points() == twin.points()); break;
            case 1: EXPECT_EQ(subject.allPoints(), twin.allPoints()); break;
            case 2: EXPECT_EQ(subject.earliest(), twin.earliest()); break;
            case 3: {
                const std::optional<Date> until = chance(50) ? std::optional(now.adding(-below(3600))) : std::nullopt;
                const std::int64_t most = chance(50) ? 0 : 40;
                EXPECT_EQ(subject.points(since, until, most), twin.points(since, until, most));
                break;
            }
            case 4: EXPECT_EQ(subject.csv(since, std::nullopt, {HistoryMetric::cpu}), twin.csv(since, std::nullopt, {HistoryMetric::cpu})); break;
            case 5: EXPECT_EQ(subject.connectivity(since, now), twin.connectivity(since, now)); break;
            case 6: {
                MacHistory saved = subject.snapshot();
                MacHistory savedTwin = twin.snapshot();
                EXPECT_EQ(encodeJson(saved), encodeJson(savedTwin));
                saved.tidy();
                savedTwin.tidy();
                EXPECT_EQ(encodeJson(saved), encodeJson(savedTwin));
                break;
            }
            case 7: EXPECT_TRUE(subject == twin); break;
            default: EXPECT_EQ(encodeJson(subject), encodeJson(twin)); break;
            }
        }
        subject.tidy();
        twin.tidy();
        EXPECT_EQ(encodeJson(subject), encodeJson(twin));
        EXPECT_TRUE(subject.points() == twin.points());
    }
    // The table is no use unless the reads find points aside.
    EXPECT_GT(readsWhileAside, 100);
}

// Deferred closes in a row keep their points aside up to the limit; the
// close after that files them all first. Nothing is lost or reordered.
TEST(MacHistory, ACloseFindingAsManyAsideAsKeptFilesThemFirst) {
    MacHistory subject;
    MacHistory twin;
    for (std::size_t close = 0; close <= MacHistory::asideLimit + 1; ++close) {
        const Date at = afterTen(30.0 * static_cast<double>(close));
        subject.recordOffline(at, at.adding(30), MacHistory::Upkeep::deferred);
        twin.recordOffline(at, at.adding(30));
        EXPECT_EQ(subject.pointsAside(), close <= MacHistory::asideLimit ? close : 1) << close;
    }
    EXPECT_EQ(subject.allPoints(), twin.allPoints());
    EXPECT_EQ(subject.pointsAside(), 0u);
    EXPECT_EQ(subject.points().size(), MacHistory::asideLimit + 1);
}

TEST(HistoryPoint, FileKeys) {
    HistoryPoint p{.time = Date{1.5}, .span = 300, .onlineSeconds = 12, .offlineSeconds = 3, .isOnline = true, .cpu = 0.25,
                   .cpuPeak = 0.5, .gpu = 0.1, .memory = 0.6, .swapBytes = 1024, .disk = 0.7, .networkIn = 1, .networkOut = 2,
                   .diskRead = 3, .diskWrite = 4};
    EXPECT_EQ(Json::parse(encodeJson(p)),
              Json::parse(R"({"t":1.5,"sp":300,"os":12,"fs":3,"on":true,"c":0.25,"cp":0.5,"g":0.1,"m":0.6,"s":1024,"d":0.7,)"
                          R"("ni":1,"no":2,"dr":3,"dw":4})"));
    EXPECT_EQ(decodeJson<HistoryPoint>(encodeJson(p)), p);
    EXPECT_EQ(encodeJson(HistoryPoint{.time = Date{2}}), R"({"on":false,"t":2.0})");
    EXPECT_THROW(decodeJson<HistoryPoint>(R"({"t":1})"), DecodingError);
    EXPECT_THROW(decodeJson<HistoryPoint>(R"({"on":true})"), DecodingError);
    EXPECT_THROW(decodeJson<HistoryPoint>(R"({"t":1,"on":1})"), DecodingError);
    EXPECT_EQ(decodeJson<HistoryPoint>(R"({"t":1,"on":true,"c":null,"x":"y"})"), (HistoryPoint{.time = Date{1}, .isOnline = true}));
}

TEST(HistoryPoint, KnownSeconds) {
    struct Case {
        std::optional<double> online, offline;
        bool isOnline;
        double knownOnline, knownOffline;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, true, 30, 0}, {std::nullopt, std::nullopt, false, 0, 30},
        {10, 5, true, 10, 5},                      {10, std::nullopt, false, 10, 0},
        {std::nullopt, 7, true, 0, 7},
    };
    for (const auto& c : cases) {
        const HistoryPoint p{.onlineSeconds = c.online, .offlineSeconds = c.offline, .isOnline = c.isOnline};
        EXPECT_EQ(p.knownOnlineSeconds(), c.knownOnline);
        EXPECT_EQ(p.knownOfflineSeconds(), c.knownOffline);
    }
}

}  // namespace
}  // namespace vintrel
