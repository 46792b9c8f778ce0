/*
 * Checks the display rules for alerts and console activity against exact expected output. Tables
 * of cases run through the rule functions, and a failure prints the case's input, so a new edge
 * case is one more row. Times hang off one fixed moment, and locale and zone are handed in through
 * LocalDates, so results do not depend on the machine's clock or region settings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "VintrelRemote/Views/ActivityView/ActivityModel.h"
#include "VintrelRemote/Views/AlertsView/AlertsRules.h"
#include "VintrelRemote/Views/Theme/FleetRows.h"

// Named, not anonymous: the tests build in one unit with the others.
namespace vintrel::alerts_activity_tests {

// 2026-12-17 09:40 in Berlin (08:40 UTC).
const Date now = Date::fromUnix(1797496800);
constexpr double hour = 3600;
// ICU's English short time puts a narrow no-break space before AM and PM.
const std::string nb = "\u202F";

// The offset is in hours, negative for the past. The result is a plain moment without a zone:
// berlin(-1.5) is 07:10 UTC and reads as 8:10 only through a LocalDates set to Berlin.
Date berlin(double hoursFromNow) { return now.adding(hoursFromNow * hour); }

// Kinds are matched as exact, case-sensitive text, so "Offline" is as foreign as "gpu" or an empty
// kind. All three fall back to the triangle, the warning tint and the dashboard instead of
// failing.
TEST(AlertRows, KindsShowTheirSymbolTintAndTab) {
    struct Case {
        const char* kind;
        const char* icon;
        bool critical;
        DetailTab cleared;
    };
    const Case cases[] = {
        {"cpu", "cpu", false, DetailTab::dashboard},
        {"memory", "memorychip", true, DetailTab::dashboard},
        {"disk", "internaldrive", false, DetailTab::dashboard},
        {"offline", "wifi.slash", true, DetailTab::history},
        {"gpu", "exclamationmark.triangle", false, DetailTab::dashboard},  // a kind this console does not know
        {"Offline", "exclamationmark.triangle", false, DetailTab::dashboard},
        {"", "exclamationmark.triangle", false, DetailTab::dashboard},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(alertKindLook(test.kind), (AlertKindLook{test.icon, test.critical})) << test.kind;
        EXPECT_EQ(clearedAlertTab(test.kind), test.cleared) << test.kind;
    }
    EXPECT_EQ(alertTint(true), "critical");
    EXPECT_EQ(alertTint(false), "warning");
    // Where an offline alert leads depends on its state: to management while it is active, to
    // history once it has cleared.
    EXPECT_EQ(activeAlertTab(FleetAlert::Kind::offline), DetailTab::management);
    for (auto kind : {FleetAlert::Kind::cpu, FleetAlert::Kind::memory, FleetAlert::Kind::disk})
        EXPECT_EQ(activeAlertTab(kind), DetailTab::dashboard);
}

// The day is judged in the zone of the LocalDates. When start and end share an earlier day the
// date is written once; when they straddle midnight both carry one, even if the end is today.
// Without an end only the start is shown.
TEST(AlertRows, SpansNameTheDayOnlyAwayFromToday) {
    const LocalDates dates("en_US", "Europe/Berlin");
    struct Case {
        double start;
        std::optional<double> end;
        std::string span;
    };
    const Case cases[] = {
        {-1.5, -0.5, "8:10" + nb + "AM \u2013 9:10" + nb + "AM"},                            // today: two times
        {-9.5, std::nullopt, "12:10" + nb + "AM"},                                               // still today in Berlin, not in UTC
        {-10, -9, "Dec 16, 2026, 11:40" + nb + "PM \u2013 Dec 17, 2026, 12:40" + nb + "AM"},  // yesterday to today: both dated
        {-7 * 24, -7 * 24 + 2, "Dec 10, 2026, 9:40" + nb + "AM \u2013 11:40" + nb + "AM"},     // an earlier day, dated once
        {-7 * 24, std::nullopt, "Dec 10, 2026, 9:40" + nb + "AM"},
    };
    for (const Case& test : cases) {
        const std::optional<Date> end = test.end ? std::optional(berlin(*test.end)) : std::nullopt;
        EXPECT_EQ(alertSpan(dates, berlin(test.start), end, now), test.span) << test.start;
    }
    EXPECT_EQ(dates.time(Date{std::numeric_limits<double>::infinity()}), "\u2013") << "no moment, no time";
}

// Fractions of a second are cut, not rounded, so 3599.9 does not turn into an hour. Units are then
// taken from the largest down: 90000 s is one day and 3600 s, hence 1d 1h. In 86460 s the second
// unit is zero hours, and the leftover minute does not move up into its place.
TEST(AlertRows, DurationsReadInAtMostTwoUnits) {
    const LocalDates dates("en_US", "UTC");
    struct Case {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "1s"},      {0.2, "1s"},  // under a second reads as one
        {-30, "1s"},                  // an end before the start too
        {59.9, "59s"},  {60, "1m"},      {3599, "59m 59s"},  {3599.9, "59m 59s"},
        {3600, "1h"},   {3660, "1h 1m"}, {7199, "1h 59m"},    // seconds are not shown from an hour on
        {90000, "1d 1h"},
        {86460, "1d"},  // the two largest units: the minute after an empty hour falls away
        {std::nan(""), "\u2013"},
        {std::numeric_limits<double>::infinity(), "\u2013"},
    };
    for (const Case& test : cases) EXPECT_EQ(dates.duration(test.seconds), test.text) << test.seconds;
}

TEST(AlertsRules, SummaryRoundsPercentagesAsTheAlertsDo) {
    EXPECT_EQ(AlertsRules::rulesSummary(AlertRules::defaultRules),
              (std::vector<AlertsRules::SummaryLine>{{"CPU is high", "Above 90% for 5 min"},
                                                     {"Memory pressure", "Critical"},
                                                     {"Startup disk", "Above 90% full"},
                                                     {"Mac offline", "For more than 10 min"},
                                                     {"Notifications", "On"}}));
    struct Case {
        double threshold;
        const char* percent;
    };
    const Case cases[] = {
        {0.58, "58"},  // 57.99999… to a double: rounded, not cut
        {0.85, "85"},   {0.125, "13"},  {-0.125, "-13"},  // halves away from zero, the sign kept
        {0, "0"},       {1.5, "150"},   {1e300, "9223372036854775807"}, {-1e300, "-9223372036854775808"},
    };
    // CPU and disk get the same threshold, so both texts must round alike: 0.125 is 12.5 %, shown
    // as 13. At 1e300 the percentage no longer fits a 64-bit integer and is held at that type's
    // limit, since converting it unchecked is undefined in C++.
    for (const Case& test : cases) {
        AlertRules rules;
        rules.cpuThreshold = test.threshold;
        rules.diskThreshold = test.threshold;
        const auto lines = AlertsRules::rulesSummary(rules);
        EXPECT_EQ(lines[0].value, "Above " + std::string(test.percent) + "% for 5 min") << test.threshold;
        EXPECT_EQ(lines[2].value, "Above " + std::string(test.percent) + "% full") << test.threshold;
    }

    // A figure must not leak into the text of a rule that is off: neither 0.2 nor the 99 minutes
    // may appear.
    AlertRules off{.cpuEnabled = false, .cpuThreshold = 0.2, .cpuMinutes = 99, .memoryEnabled = false,
                   .diskEnabled = false, .offlineEnabled = false, .offlineMinutes = 3, .notify = false};
    for (const auto& line : AlertsRules::rulesSummary(off)) EXPECT_EQ(line.value, "Off") << line.label;
}

// The limit bites from 21 on. At exactly 20 nothing is hidden, so there is no toggle even while
// showingAll is set. At 21 the toggle names the total, not the one hidden record.
TEST(AlertsRules, HistoryShowsTwentyUntilAskedForAll) {
    EXPECT_EQ(AlertsRules::historyNote(0), "Last 30 days");
    EXPECT_EQ(AlertsRules::historyNote(3), "3 in the last 30 days");
    struct Case {
        std::size_t cleared;
        bool showingAll;
        std::size_t shown;
        std::optional<std::string> toggle;
    };
    const Case cases[] = {
        {0, false, 0, std::nullopt},       {20, false, 20, std::nullopt}, {20, true, 20, std::nullopt},
        {21, false, 20, "Show all 21"},    {21, true, 21, "Show fewer"},  {500, false, 20, "Show all 500"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(AlertsRules::shownRecords(test.cleared, test.showingAll), test.shown) << test.cleared;
        EXPECT_EQ(AlertsRules::historyToggle(test.cleared, test.showingAll), test.toggle) << test.cleared;
    }
}

// The Mac is always Studio and the id is random, so tests tell entries apart by event. An empty
// isError means no result kind was recorded, which leaves the outcome's wording to decide.
ConsoleActivity entry(const char* event, const char* outcome, Date date, std::optional<bool> isError) {
    return ConsoleActivity{Uuid::random(), date, Bytes{1, 2}, "Studio", event, outcome, isError};
}

// Order comes from the position in the log, reversed, and not from the dates: from the top the
// rows read 7:40, 6:40, 8:40. Sorting by date would put Quit node first.
TEST(ActivityRows, NewestAppendedFirstAndJudgedByTheResultKind) {
    const LocalDates dates("en_US", "UTC");
    // Appended 10:00, 10:05, 10:10, though the clock that dated them jumped back.
    const std::vector<ConsoleActivity> log{
        entry("Quit node", "Nothing done: the process is still running", now, false),
        entry("Freed port 3000", "Run failed: permission denied", now.adding(-7200), true),
        entry("Stopped web", "Failed: timed out", now.adding(-3600), std::nullopt),
    };
    const std::vector<CardRow> rows = activityRows(log, dates);
    // ASSERT, because the code below indexes rows 1 to 3 and would read past the end of a shorter
    // list. The fourth row is the header.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].kind, "header");
    struct Expected {
        const char* event;
        bool succeeded;
        const char* icon;
        const char* tint;
    };
    const Expected expected[] = {
        {"Stopped web", false, "exclamationmark.circle.fill", "warning"},  // no kind: the words decide
        {"Freed port 3000", false, "exclamationmark.circle.fill", "warning"},
        {"Quit node", true, "checkmark.circle.fill", "good"},  // the kind decides over the words
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const QVariantMap shown = rows[i + 1].fields.value(QStringLiteral("entry")).toMap();
        EXPECT_EQ(shown.value("event").toString().toStdString(), expected[i].event);
        EXPECT_EQ(shown.value("succeeded").toBool(), expected[i].succeeded) << expected[i].event;
        EXPECT_EQ(shown.value("icon").toString().toStdString(), expected[i].icon);
        EXPECT_EQ(shown.value("tint").toString().toStdString(), expected[i].tint);
    }
    EXPECT_EQ(rows[1].card, "top");
    EXPECT_EQ(rows[2].card, "middle");
    EXPECT_EQ(rows[3].card, "bottom");
    EXPECT_EQ(rows[1].fields.value("entry").toMap().value("detail").toString(), QString::fromUtf8("Studio \u00B7 Failed: timed out"));
    EXPECT_EQ(rows[1].fields.value("entry").toMap().value("date").toString(), QString::fromUtf8("Dec 17, 2026, 7:40\u202FAM"));

    // An empty log still gives two rows, the header and a placeholder that forms a card alone.
    const std::vector<CardRow> empty = activityRows({}, dates);
    ASSERT_EQ(empty.size(), 2u);
    EXPECT_EQ(empty[1].kind, "empty");
    EXPECT_EQ(empty[1].card, "single");
}

TEST(ActivityRows, TheSecondLineNamesTheMacOnlyWhenAsked) {
    const ConsoleActivity action = entry("Quit node", "Quit.", now, false);
    EXPECT_EQ(activityDetail(action, true), "Studio \u00B7 Quit.");
    EXPECT_EQ(activityDetail(action, false), "Quit.");
    EXPECT_EQ(activityDetail(entry("Quit node", "", now, std::nullopt), false), "");
}

}  // namespace vintrel::alerts_activity_tests
