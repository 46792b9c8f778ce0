/*
 * Covers the rules behind a Mac's history screen: which window of time a range stands for, which
 * points fall out of the recorded data, and how axes, summaries and export names are worded.
 * Bounds come first, since chart data and time marks are both worked out for such a window. Nearly
 * all windows end at one fixed moment, and the tests that print local times set the locale and
 * zone before asking for marks. Many cases sit right on a limit, so a changed comparison or
 * rounding shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "VintrelCore/Utilities/ByteCountText.h"
#include "VintrelRemote/Views/MacDetailView/HistoryRules.h"
#include "VintrelRemote/Views/Theme/Format.h"
#include "../../support/LocalClockScope.h"

namespace vintrel {
namespace {

using namespace HistoryRules;

const Date now = Date::fromUnix(1'742'000'000);  // 2025-03-15 00:53:20 UTC

TEST(HistoryRange, UnknownStoredTextReadsAs24H) {
    // Stored text can be empty or name a range that does not exist, and both must lead to a usable
    // chart.
    EXPECT_EQ(rangeNamed("2H"), HistoryRange::day);
    EXPECT_EQ(rangeNamed(""), HistoryRange::day);
    EXPECT_EQ(rangeNamed("Live"), HistoryRange::live);
    EXPECT_EQ(rangeNamed("Custom"), HistoryRange::custom);
}

TEST(HistoryRange, BoundsOfFixedAndCustomRanges) {
    const double unixNow = now.unixTime();
    const double day = 86'400;
    struct Case {
        const char* name;
        HistoryRange range;
        double start, end;
        double since, until;  // seconds before now
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A custom window without usable ends is the last 3 days. Otherwise the start reaches back 30
    // days at most and the end stops at now. The window is also kept at least a minute long: equal
    // ends give the minute before the end. In the last case a start moved to 30 days back would
    // lie after the end 31 days back, so the result is again the minute before that end.
    const Case cases[] = {
        {"live", HistoryRange::live, 0, 0, 600, 0},
        {"a month", HistoryRange::month, 0, 0, 30 * day, 0},
        {"nothing stored", HistoryRange::custom, 0, 0, 3 * day, 0},
        {"not a number", HistoryRange::custom, nan, nan, 3 * day, 0},
        {"start 40 days back", HistoryRange::custom, unixNow - 40 * day, 0, 30 * day, 0},
        {"end in the future", HistoryRange::custom, unixNow - day, unixNow + 3600, day, 0},
        {"start equal to end", HistoryRange::custom, unixNow - day, unixNow - day, day + 60, day},
        {"end 31 days ago", HistoryRange::custom, unixNow - 32 * day, unixNow - 31 * day, 31 * day + 60, 31 * day},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The outer parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(bounds(c.range, c.start, c.end, now), (Bounds{now.adding(-c.since), now.adding(-c.until)}));
    }
}

TEST(HistoryExport, ProposedNameIsSafeAndDatedInUTC) {
    // Given to the fixed ranges too, whose names must carry the range's short label and none of
    // these dates.
    const Bounds week{now.adding(-604'800), now};
    // A slash would read as a folder in a path, so it becomes a hyphen, whereas control characters
    // vanish without a substitute. Letters outside ASCII stay as they are.
    EXPECT_EQ(proposedFileName("A/B", HistoryRange::week, week), "A-B history 1W.csv");
    EXPECT_EQ(proposedFileName("A/B", HistoryRange::live, week), "A-B history Live.csv");
    EXPECT_EQ(proposedFileName("Studio\n\tLab\x7F", HistoryRange::day, week), "StudioLab history 24H.csv")
        << "control characters from the Mac's name are dropped";
    EXPECT_EQ(proposedFileName("Caf\u00E9", HistoryRange::day, week), "Caf\u00E9 history 24H.csv");
    // Late on 14 March west of UTC is already 15 March in UTC.
    const Bounds custom{Date::fromUnix(1'740'787'200), Date::fromUnix(1'742'000'000)};
    // The start is midnight UTC on 1 March, still 28 February west of UTC, so a name built from
    // local dates would be wrong at both ends there.
    EXPECT_EQ(proposedFileName("Studio/Lab", HistoryRange::custom, custom),
              "Studio-Lab history 2025-03-01 to 2025-03-15.csv");
}

TEST(ChartData, LiveSamplesOrStoredPointsWithoutGapMarkers) {
    MacHistory history;
    // Five samples at 5, 4, 3, 2 and 1 seconds before now, each recorded one second after its own
    // time. The middle one has no GPU figure.
    for (int i = 0; i < 5; ++i) {
        HistorySample sample{.time = now.adding(-5.0 + i), .cpu = 0.1 * i};
        if (i != 2) sample.gpu = 0.5;
        history.record(sample, now.adding(-4.0 + i));
    }
    const Bounds window{now.adding(-600), now};
    const ChartData live(history, HistoryRange::live, window);
    EXPECT_EQ(live.points(HistoryMetric::cpu).size(), 5u);
    const auto gpu = live.points(HistoryMetric::gpu);
    ASSERT_EQ(gpu.size(), 4u) << "the sample without a figure gives no point";
    // With the sample at 3 seconds left out, the GPU times are 5, 4, 2 and 1 seconds back, so the
    // third point is at 2. A gap filled with a zero or a copy would shift this.
    EXPECT_EQ(gpu[2].time, now.adding(-2));
    // No sample carried a network figure, so the series is empty rather than a line of zeros.
    EXPECT_TRUE(live.points(HistoryMetric::networkIn).empty());

    HistoryPoint stored{.time = now.adding(-3600), .span = 300, .onlineSeconds = 300, .isOnline = true, .cpu = 0.2,
                        .cpuPeak = 0.9};
    // The day range reads the stored points handed to the constructor, not live samples, of which
    // this history has none.
    const ChartData day(MacHistory({stored}), HistoryRange::day, Bounds{now.adding(-86'400), now});
    ASSERT_EQ(day.points(HistoryMetric::cpu).size(), 1u);
    EXPECT_EQ(day.points(HistoryMetric::cpu)[0].value, 0.2) << "the average, never the peak";
}

TEST(MetricChart, ValuesDomainsSummaryAndNearest) {
    EXPECT_EQ(valueText(ChartUnit::fraction, 0.42), "42%");
    // A rate below zero is shown as zero, so an odd difference between counters never prints a
    // minus.
    EXPECT_EQ(valueText(ChartUnit::rate, -5), ByteCountText::binary(0) + "/s");

    auto points = [](std::vector<double> values) {
        std::vector<ChartPoint> list;
        // Each value's index serves as its time in seconds, which makes the distances in the
        // nearest-point checks easy to follow.
        for (std::size_t i = 0; i < values.size(); ++i) list.push_back({Date{double(i)}, values[i]});
        return list;
    };
    // A fraction's axis stays at 1 even for a value of 5. A rate's axis is 1.15 times the highest
    // value over all its series, so 10,000 gives 11,500, but never less than 1024: 500 would give
    // just 575.
    EXPECT_EQ(yMaximum(ChartUnit::fraction, {points({5})}), 1);
    EXPECT_EQ(yMaximum(ChartUnit::rate, {points({500})}), 1024);
    EXPECT_DOUBLE_EQ(yMaximum(ChartUnit::rate, {points({100}), points({10'000})}), 11'500);
    EXPECT_EQ(yMaximum(ChartUnit::rate, {}), 1024);

    EXPECT_EQ(summary(ChartUnit::fraction, points({0.2, 0.4})),
              (std::pair<std::string, std::string>{"avg 30%", "peak 40%"}));
    EXPECT_EQ(summary(ChartUnit::fraction, {}), std::nullopt);

    const auto list = points({1, 2, 3});
    EXPECT_EQ(nearest(list, Date{0.5})->value, 1) << "of two equally near points, the first";
    // The times run from 0 to 2, so a moment past the end picks the last point instead of none.
    EXPECT_EQ(nearest(list, Date{7})->value, 3);
    EXPECT_EQ(nearest({}, Date{1}), std::nullopt);
}

TEST(MetricChart, ValueMarksFallOnRoundFiguresOfTheTopsUnit) {
    struct Case {
        ChartUnit unit;
        double top;
        std::vector<std::string> labels;
    };
    // Steps are round in the unit of the axis top. 11,500 B/s is about 11.2 KB/s, so marks fall
    // 2.5 KB apart and end at 10. A top of 1.15 MB steps by a quarter megabyte, labelled 256 KB. A
    // top of 600 KB shows that a mark exactly on the top is kept. An axis without a number for its
    // top has just the zero mark.
    const Case cases[] = {
        {ChartUnit::fraction, 1, {"0%", "25%", "50%", "75%", "100%"}},
        // The smallest rate axis, and 1.15 times a peak of 10,000 B/s.
        {ChartUnit::rate, 1024, {"0 B/s", "256 B/s", "512 B/s", "768 B/s", "1.0 KB/s"}},
        {ChartUnit::rate, 11'500, {"0 B/s", "2.5 KB/s", "5.0 KB/s", "7.5 KB/s", "10.0 KB/s"}},
        {ChartUnit::rate, 1.15 * 1024 * 1024, {"0 B/s", "256 KB/s", "512 KB/s", "768 KB/s", "1.0 MB/s"}},
        {ChartUnit::rate, 3.2 * 1024 * 1024, {"0 B/s", "1.0 MB/s", "2.0 MB/s", "3.0 MB/s"}},
        {ChartUnit::rate, 115 * 1024 * 1024, {"0 B/s", "25.0 MB/s", "50.0 MB/s", "75.0 MB/s", "100 MB/s"}},
        {ChartUnit::rate, 600 * 1024, {"0 B/s", "200 KB/s", "400 KB/s", "600 KB/s"}},
        {ChartUnit::rate, std::numeric_limits<double>::quiet_NaN(), {"0 B/s"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        std::vector<std::string> labels;
        for (double mark : valueMarks(c.unit, c.top)) {
            // A comparison with NaN is false, so the limit can be checked only for a finite top.
            if (std::isfinite(c.top)) {
                EXPECT_LE(mark, c.top);
            }
            labels.push_back(valueText(c.unit, mark));
        }
        EXPECT_EQ(labels, c.labels);
    }
}

class TimeAxis : public ::testing::Test {
protected:
    static std::vector<std::string> labels(const std::vector<TimeMark>& marks) {
        std::vector<std::string> texts;
        for (const TimeMark& mark : marks) texts.push_back(mark.label);
        return texts;
    }
    // GoogleTest builds a new fixture for each test, so a zone switched through use in one test is
    // not the starting point of the next.
    testing::LocalClockScope clock_{"en_US", "GMT"};
};

TEST_F(TimeAxis, MarksFallOnRoundTimesOfTheLocalClock) {
    const double day = 86'400;
    struct Case {
        const char* name;
        const char* zone;
        double span;
        std::vector<std::string> labels;
    };
    // The window ends at 00:53:20 UTC on 15 March 2025.
    const Case cases[] = {
        {"Live: every two minutes", "GMT", 600,
         {"12:44\u202FAM", "12:46\u202FAM", "12:48\u202FAM", "12:50\u202FAM", "12:52\u202FAM"}},
        {"an hour: every ten minutes", "GMT", 3600,
         {"12:00\u202FAM", "12:10\u202FAM", "12:20\u202FAM", "12:30\u202FAM", "12:40\u202FAM", "12:50\u202FAM"}},
        {"a day: every four hours", "GMT", day,
         {"4:00\u202FAM", "8:00\u202FAM", "12:00\u202FPM", "4:00\u202FPM", "8:00\u202FPM", "12:00\u202FAM"}},
        {"a day half an hour off UTC", "Asia/Kolkata", day,
         {"8:00\u202FAM", "12:00\u202FPM", "4:00\u202FPM", "8:00\u202FPM", "12:00\u202FAM", "4:00\u202FAM"}},
        {"a week: midnights", "GMT", 7 * day, {"Mar 9", "Mar 10", "Mar 11", "Mar 12", "Mar 13", "Mar 14", "Mar 15"}},
        {"a month: Mondays", "GMT", 30 * day, {"Feb 17", "Feb 24", "Mar 3", "Mar 10"}},
        {"a minute: every ten seconds, with seconds", "GMT", 60,
         {"12:52:20\u202FAM", "12:52:30\u202FAM", "12:52:40\u202FAM", "12:52:50\u202FAM", "12:53:00\u202FAM", "12:53:10\u202FAM",
          "12:53:20\u202FAM"}},
        {"a day and a half: whole days, never a date twice", "GMT", 1.5 * day, {"Mar 14", "Mar 15"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to precede timeMarks, because the offset function passed to it reads the zone in
        // force at the time of the call.
        testing::LocalClockScope::use("en_US", c.zone);
        const auto marks = timeMarks({now.adding(-c.span), now}, &Format::utcOffset);
        EXPECT_EQ(labels(marks), c.labels);
        for (const TimeMark& mark : marks) {
            EXPECT_GE(mark.time.unixTime(), now.unixTime() - c.span);
            EXPECT_LE(mark.time.unixTime(), now.unixTime());
        }
    }
}

// Across the start of summer time the marks stay on local midnight.
TEST_F(TimeAxis, MarksKeepTheLocalHourAcrossAChangeOfClock) {
    testing::LocalClockScope::use("en_US", "Europe/Berlin");
    const Date end = Date::fromUnix(1'743'552'000);  // 2025-04-02 00:00 UTC
    const auto marks = timeMarks({end.adding(-14 * 86'400), end}, &Format::utcOffset);
    // The number of marks is left open within a range, since what matters here is where they fall.
    ASSERT_GE(marks.size(), 5u);
    ASSERT_LE(marks.size(), 7u);
    std::set<double> offsets;
    for (const TimeMark& mark : marks) {
        // Adding the offset valid at the mark gives local clock seconds, and a multiple of 86,400
        // is then local midnight. Marks stepped by plain 24-hour days in UTC would land on 1:00
        // after the clock change.
        const double local = mark.time.unixTime() + Format::utcOffset(mark.time);
        EXPECT_EQ(std::fmod(local, 86'400), 0) << mark.label;
        offsets.insert(Format::utcOffset(mark.time));
    }
    // Without marks at both offsets, the midnight check above would prove nothing about the
    // change.
    EXPECT_EQ(offsets, (std::set<double>{3600, 7200})) << "marks on both sides of the change";
    EXPECT_TRUE(timeMarks({end, end}, &Format::utcOffset).empty());
}

TEST(ConnectivityCard, PercentageColourAndLabels) {
    // The limits belong to the better level: 0.99 is good and 0.9 is still a warning. Two decimals
    // keep 0.8999 from reading as 90% while coloured critical. No data has its own words and a
    // neutral colour.
    const std::tuple<std::optional<double>, std::string, std::string> cases[] = {
        {0.99, "99.00%", "good"},       {0.9, "90.00%", "warning"}, {0.8999, "89.99%", "critical"},
        {1.0, "100.00%", "good"},       {0.9995, "99.95%", "good"}, {std::nullopt, "No data", "textTertiary"},
    };
    for (const auto& [fraction, text, role] : cases) {
        EXPECT_EQ(onlineText(fraction), text);
        EXPECT_EQ(onlineRole(fraction), role) << text;
    }
    EXPECT_EQ(segmentWord(ConnectivitySegment::State::unknown), "Not recorded");
    // The limit is a day and a minute: at 86,460 seconds clock times are enough, and one second
    // more adds the date.
    EXPECT_FALSE(labelsCarryDate(86'460));
    EXPECT_TRUE(labelsCarryDate(86'461));
}

}  // namespace
}  // namespace vintrel
