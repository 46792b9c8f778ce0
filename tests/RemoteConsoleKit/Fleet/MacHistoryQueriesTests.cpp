/*
 * Builds histories from points at known offsets and checks what can be asked of them: reduced
 * chart points, the connectivity strip, the online share and CSV text. Small cases have answers
 * worked out by hand. For long histories, randomMonth makes a seeded month and plainStrip walks
 * its points one by one, and connectivity must give the same strip. Points still open or coverage
 * still running must count in the answers without the query changing the history.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <random>

#include "RemoteConsoleKit/Fleet/MacHistory.h"

namespace vintrel {
namespace {

using State = ConnectivitySegment::State;

// 2024-05-01 12:34:30 UTC.
const Date base = Date::fromUnix(1714566870);

// The base lies on a 30 s boundary, so offsets that are multiples of 30 are bucket starts, and a
// reading at 95 belongs to the bucket at 90.
Date at(double seconds) { return base.adding(seconds); }

// The online flag follows the seconds: a point with no online seconds is offline, even if it has
// no offline seconds either.
HistoryPoint accounted(double seconds, double online, double offline, std::optional<double> cpu = std::nullopt) {
    return HistoryPoint{.time = at(seconds), .onlineSeconds = online, .offlineSeconds = offline, .isOnline = online > 0, .cpu = cpu};
}

std::vector<HistoryPoint> everyThirtySeconds(int count) {
    std::vector<HistoryPoint> out;
    for (int i = 0; i < count; ++i) out.push_back(accounted(i * 30.0, 30, 0, i % 4 * 0.1));
    return out;
}

TEST(HistoryQueries, ChartPoints) {
    const MacHistory hour(everyThirtySeconds(120));
    // 120 points are under the limit of 720, so they come back unreduced.
    EXPECT_EQ(hour.points(at(0), std::nullopt, 720), hour.allPoints());

    const MacHistory day(everyThirtySeconds(2880));
    const auto reduced = day.points(at(0), at(86400), 720);
    ASSERT_EQ(reduced.size(), 720u);  // cells of 120 s, four points each
    EXPECT_EQ(reduced[1].time, at(120));
    EXPECT_NEAR(*reduced[1].cpu, 0.15, 1e-12);
    EXPECT_FALSE(reduced[1].onlineSeconds);

    // A limit of zero or less turns reduction off.
    EXPECT_EQ(day.points(at(0), std::nullopt, 0).size(), 2880u);
    EXPECT_EQ(day.points(at(0), std::nullopt, -1).size(), 2880u);
    EXPECT_EQ(day.points(at(60), at(119), 720).size(), 2u);

    // (E - S) / M below 30 s: cells stay 30 s wide.
    std::vector<HistoryPoint> dense;
    // Ten points from 0 to 90 s with a limit of 5 would give cells of 18 s. Held at 30 s, the
    // cells start at 0, 30, 60 and 90, so four points come back.
    for (int i = 0; i < 10; ++i) dense.push_back(accounted(i * 10.0, 10, 0));
    EXPECT_EQ(MacHistory(dense).points(at(0), std::nullopt, 5).size(), 4u);
    // A point exactly at the end starts a cell of its own.
    EXPECT_EQ(hour.points(at(0), at(3570), 119).size(), 120u);
}

// The reading at 95 opens a bucket at 90 that isn't stored yet. With a limit of 2, the cells are
// (90 - 0) / 2 = 45 s wide: 0 and 30 share the first, 60 has the second and 90 the third. A
// reduced point takes the time of the first point in its cell, hence 60 and not 45. The result can
// be one longer than the limit.
TEST(HistoryQueries, ChartPointsIncludeTheOpenPoint) {
    MacHistory history(everyThirtySeconds(3));
    history.record(HistorySample{.time = at(95), .cpu = 0.7}, std::nullopt);
    const auto all = history.points(at(0), std::nullopt, 0);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all.back().cpu, 0.7);
    // Reduced without an end, the cells run to the open point, which starts
    // the last cell on its own.
    const auto reduced = history.points(at(0), std::nullopt, 2);
    ASSERT_EQ(reduced.size(), 3u);
    EXPECT_EQ(reduced[1].time, at(60));
    EXPECT_EQ(reduced.back().time, at(90));
    EXPECT_EQ(reduced.back().cpu, 0.7);
}

struct Segment {
    double start, end;
    State state;
};

// Times are compared as seconds after the base. The size check ends this function before a shorter
// list could be read past its end, but the caller goes on to its next case.
void expectSegments(const std::vector<ConnectivitySegment>& got, const std::vector<Segment>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].start.since(base), want[i].start, 1e-9) << i;
        EXPECT_NEAR(got[i].end.since(base), want[i].end, 1e-9) << i;
        EXPECT_EQ(got[i].state, want[i].state) << i;
    }
}

TEST(HistoryQueries, Connectivity) {
    struct Case {
        const char* name;
        std::vector<HistoryPoint> points;
        double since, now;
        std::vector<Segment> segments;
    };
    // Within a point the online seconds are laid down first, then the offline ones, and what
    // remains is unknown. When the range starts inside a point, both are scaled by the part left:
    // 15 and 15 seconds cut at 10 leave 20 of 30 s, so 10 online and 10 offline.
    const Case cases[] = {
        {"no points", {}, 0, 100, {{0, 100, State::unknown}}},
        {"empty range", {}, 100, 100, {}},
        {"two watched points join", {accounted(0, 30, 0), accounted(30, 30, 0)}, 0, 60, {{0, 60, State::online}}},
        {"online, offline, unknown",
         {accounted(0, 10, 5)},
         0,
         30,
         {{0, 10, State::online}, {10, 15, State::offline}, {15, 30, State::unknown}}},
        {"a point before the range is scaled", {accounted(0, 30, 0)}, 10, 30, {{10, 30, State::online}}},
        {"scaled partly", {accounted(0, 15, 15)}, 10, 30, {{10, 20, State::online}, {20, 30, State::offline}}},
        {"gaps are unknown and join",
         {accounted(0, 20, 0), accounted(60, 30, 0)},
         0,
         120,
         {{0, 20, State::online}, {20, 60, State::unknown}, {60, 90, State::online}, {90, 120, State::unknown}}},
        {"no accounts: whole point", {HistoryPoint{.time = at(0), .isOnline = false}}, 0, 30, {{0, 30, State::offline}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectSegments(MacHistory(c.points).connectivity(at(c.since), at(c.now)), c.segments);
    }
}

// The strip worked out the plain way: the whole history settled on a copy and
// every point clipped to the window.
std::vector<ConnectivitySegment> plainStrip(const MacHistory& history, Date since, Date now) {
    // Advancing settles the coverage still running up to now. It changes the history, so it is
    // done on a copy.
    MacHistory settled = history;
    settled.advance(now, MacHistory::Upkeep::deferred);
    std::vector<ConnectivitySegment> out;
    auto add = [&](Date from, Date to, State state) {
        // Empty and backward pieces are dropped here, so the calls below needn't check whether a
        // gap or a state has any length.
        if (!(to > from)) return;
        // Pieces of one state less than a second apart become one segment, which keeps rounding at
        // point borders from splitting the strip.
        if (!out.empty() && out.back().state == state && std::abs(out.back().end.since(from)) < 1) {
            out.back().end = to;
            return;
        }
        out.push_back({from, to, state});
    };
    // Marks how far the strip has been covered; whatever lies between it and the next point is
    // unknown.
    Date cursor = since;
    for (const HistoryPoint& p : settled.allPoints()) {
        const Date pointEnd = p.time.adding(p.duration());
        if (!(pointEnd > since) || !(p.time < now)) continue;
        const Date a = std::max(since, p.time);
        const Date b = std::min(now, pointEnd);
        add(cursor, a, State::unknown);
        // The share applies when the window cuts off the start of the point. A cut at the end
        // needs no scaling, since the online seconds come first and the limits below stop them at
        // b.
        const double f = a > p.time ? b.since(a) / p.duration() : 1;
        const Date m = std::min(a.adding(p.knownOnlineSeconds() * f), b);
        const Date q = std::min(m.adding(p.knownOfflineSeconds() * f), b);
        add(a, m, State::online);
        add(m, q, State::offline);
        add(q, b, State::unknown);
        // Points can overlap, and one that ends early must not pull the mark back over time a
        // longer one has covered.
        cursor = std::max(cursor, b);
    }
    add(cursor, now, State::unknown);
    return out;
}

// A month read from a file, packed but for its last block: compacted points,
// some spanning far past the ones after them, then detailed ones; then
// readings and offline checks recorded since, with gaps. Seeded, so a failure
// repeats.
MacHistory randomMonth(std::uint32_t seed, Date& last) {
    std::mt19937 random(seed);
    // Remainders of the raw engine output are used because the standard distributions may give
    // different numbers in different libraries.
    auto chance = [&](unsigned percent) { return random() % 100 < percent; };
    auto below = [&](unsigned n) { return static_cast<double>(random() % n); };
    std::vector<HistoryPoint> stored;
    double t = -30 * 86400.0;
    for (; t < -86400; t += 300) {
        if (chance(10)) continue;
        HistoryPoint p = accounted(t, below(200), below(100));
        // Three in a hundred span up to 400 times 300 s, over 33 hours, so a window can be reached
        // by a point that starts long before it and before many shorter ones.
        p.span = chance(3) ? 300 * (1 + below(400)) : 300.0;
        stored.push_back(p);
    }
    for (; t < -7200; t += 30) {
        if (chance(10)) continue;
        // Some points carry no accounts and count whole by their flag. The others may hold up to
        // 30 online and 9 offline seconds, more than their 30 s, so the walk has to stop at the
        // end of the point.
        stored.push_back(chance(5) ? HistoryPoint{.time = at(t), .isOnline = chance(50)} : accounted(t, below(31), below(10)));
    }
    MacHistory history(stored);
    for (t = -7200; t < 0; t += 1 + below(20)) {
        if (chance(3)) t += below(900);
        // Due 1 to 60 s ahead while the usual step is 1 to 20 s, so the next reading comes
        // sometimes before and sometimes after it was due.
        const Date due = at(t + 1 + below(60));
        if (chance(20)) {
            history.recordOffline(at(t), due);
        } else {
            // Both kinds of upkeep are mixed at random; the strip must come out right with either.
            history.record(HistorySample{.time = at(t)}, due, chance(50) ? MacHistory::Upkeep::deferred : MacHistory::Upkeep::immediate);
        }
    }
    // Later than the last reading by at least a second, though that reading's coverage may reach
    // beyond it.
    last = at(t);
    return history;
}

TEST(HistoryQueries, ConnectivityOfAMonthMatchesThePlainWalk) {
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        Date last;
        MacHistory history = randomMonth(seed, last);
        // Seeds 3 and 6 step the clock back, 1 and 4 stop watching, and 2 and 5 leave the coverage
        // running.
        if (seed % 3 == 0) history.record(HistorySample{.time = last.adding(-200)}, last.adding(-190));  // a clock stepped back
        if (seed % 3 == 1) history.stopWatching(last);
        const auto points = history.allPoints();
        // Makes sure the history fills several blocks; a short one would not test the walk across
        // them.
        ASSERT_GT(history.points().blockCount(), 4u);
        // A third of the way in lies among the five-minute points, far from the recorded end.
        const Date somePoint = points[points.size() / 3].time;
        struct Window {
            const char* name;
            Date since, now;
        };
        const Window windows[] = {
            {"the last hour", last.adding(-3600), last},
            {"the last day, a second on", last.adding(-86400), last.adding(1)},
            {"within the coverage", last.adding(-600), last.adding(15)},
            {"past the coverage", last.adding(-3600), last.adding(700)},
            {"the whole month and before", last.adding(-40 * 86400.0), last},
            {"from a point's start", somePoint, last},
            {"from inside a point", somePoint.adding(0.5), last},
            {"just before a point", somePoint.adding(-1e-3), somePoint.adding(7200)},
            {"an old week", last.adding(-20 * 86400.0), last.adding(-13 * 86400.0)},
            {"ending before the first point", last.adding(-50 * 86400.0), last.adding(-45 * 86400.0)},
            {"empty", last, last},
            {"after everything", last.adding(3600), last.adding(7200)},
        };
        for (const auto& w : windows) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << ", " << w.name);
            EXPECT_EQ(history.connectivity(w.since, w.now), plainStrip(history, w.since, w.now));
        }
    }
}

TEST(HistoryQueries, RunningCoverageCountsUpToNow) {
    MacHistory history;
    // The last reading, at 100, is due again at 101. Asked at 103, the strip still runs online to
    // now, so being two seconds late makes no gap.
    for (double t = 0; t <= 100; t += 1) history.record(HistorySample{.time = at(t)}, at(t + 1));
    const MacHistory before = history;
    const auto segments = history.connectivity(at(0), at(103));
    EXPECT_EQ(history, before);  // queries work on a copy
    ASSERT_FALSE(segments.empty());
    EXPECT_EQ(segments.back().end, at(103));
    EXPECT_EQ(segments.back().state, State::online);
    EXPECT_EQ(history.onlineFraction(at(0), at(103)), 1.0);
}

TEST(HistoryQueries, OnlineFraction) {
    const MacHistory mixed({accounted(0, 30, 0), accounted(30, 15, 15)});
    // 45 online seconds out of 60 known ones.
    EXPECT_EQ(mixed.onlineFraction(at(0), at(60)), 0.75);
    // With nothing known there is no share at all, rather than 0, which would read as offline
    // throughout. A point with zero seconds of both kinds counts as nothing known.
    EXPECT_FALSE(MacHistory().onlineFraction(at(0), at(60)));
    EXPECT_FALSE(MacHistory({accounted(0, 0, 0)}).onlineFraction(at(0), at(60)));
}

const std::vector<HistoryMetric> everyMetric(historyMetric::allCases.begin(), historyMetric::allCases.end());

// The figures test rounding to four decimals, as 0.123456 becomes 0.1235 and 0.00005 becomes
// 0.0001, and leave gaps in different columns.
MacHistory csvFixture() {
    HistoryPoint first{.time = at(0), .isOnline = true, .cpu = 0.123456, .memory = 0.25, .swapBytes = 1073741824, .networkIn = 1.5};
    HistoryPoint second{.time = at(30), .isOnline = false};
    HistoryPoint third{.time = at(60), .isOnline = true, .disk = 1, .diskWrite = 0.00005};
    return MacHistory({first, second, third});
}

// Absent figures are empty fields, not zeros, so each row keeps its eleven columns. The end is
// inclusive: asked up to 30, the point at 30 is there and the one at 60 is not.
const char* const expectedCSV =
    "time,online,cpu,gpu,memory,swapBytes,disk,networkIn,networkOut,diskRead,diskWrite\n"
    "2024-05-01T12:34:30Z,1,0.1235,,0.2500,1073741824.0000,,1.5000,,,\n"
    "2024-05-01T12:35:00Z,0,,,,,,,,,\n";

TEST(HistoryQueries, CSV) {
    const MacHistory history = csvFixture();
    EXPECT_EQ(history.csv(at(0), at(30), everyMetric), expectedCSV);
    EXPECT_EQ(history.csv(at(0), std::nullopt, {}), "time,online\n2024-05-01T12:34:30Z,1\n2024-05-01T12:35:00Z,0\n2024-05-01T12:35:30Z,1\n");
    // A range without points still gives the header.
    EXPECT_EQ(history.csv(at(61), std::nullopt, {HistoryMetric::cpu}), "time,online,cpu\n");
    // Columns follow the order asked for, not the order of the metrics.
    EXPECT_EQ(history.csv(at(60), std::nullopt, {HistoryMetric::diskWrite, HistoryMetric::disk}),
              "time,online,diskWrite,disk\n2024-05-01T12:35:30Z,1,0.0001,1.0000\n");
}

TEST(HistoryQueries, CSVIgnoresTheProcessLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string it returned.
    const std::string saved = previous ? previous : "C";
    // German writes decimals with a comma, which in a CSV would split one figure into two fields.
    // A failed call leaves the locale as it was, so skipping here needs no restoring.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale on this machine";
    const std::string text = csvFixture().csv(at(0), at(30), everyMetric);
    // Put back before the check, so the tests that follow don't run under the German locale.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(text, expectedCSV);
}

TEST(HistoryQueries, CSVTimesBeforeTheEpochAndFractions) {
    // Fractions go down to the whole second, also before 1970: -0.5 is 23:59:59 of the day before,
    // and .75 doesn't round up to noon. The second date is a leap day in a century year, and a
    // time far beyond the calendar stops at the end of year 9999.
    const MacHistory history({HistoryPoint{.time = Date::fromUnix(-0.5), .isOnline = true},
                              HistoryPoint{.time = Date::fromUnix(951825599.75), .isOnline = true},
                              HistoryPoint{.time = Date{1e300}, .isOnline = true}});
    EXPECT_EQ(history.csv(Date{-1e301}, std::nullopt, {}),
              "time,online\n1969-12-31T23:59:59Z,1\n2000-02-29T11:59:59Z,1\n9999-12-31T23:59:59Z,1\n");
}

TEST(HistoryMetric, TitlesAndUnits) {
    EXPECT_EQ(historyMetric::title(HistoryMetric::disk), "Disk used");
    EXPECT_EQ(historyMetric::title(HistoryMetric::networkIn), "Download");
    int fractions = 0;
    // Adding the flags counts the metrics that are fractions, so a new metric of that kind changes
    // the total here.
    for (const auto metric : historyMetric::allCases) fractions += historyMetric::isFraction(metric);
    EXPECT_EQ(fractions, 4);
    // The same word heads the metric's column in the CSV.
    EXPECT_EQ(rawValue(HistoryMetric::swapBytes), "swapBytes");
}

}  // namespace
}  // namespace vintrel
