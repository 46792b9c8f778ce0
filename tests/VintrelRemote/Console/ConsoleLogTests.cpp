/*
 * Checks the console log on a virtual clock: how many entries it keeps, what reaches its mirror,
 * when it signals a change, and how it writes exported lines and durations. Each test that records
 * entries starts its own clock at the same fixed moment, so exported times can be compared as
 * exact text.
 */
#include <gtest/gtest.h>

#include "VintrelLive/VirtualClock.h"
#include "VintrelRemote/App/Console/ConsoleLog.h"

namespace vintrel {
namespace {

// 2026-03-01 13:05:09 UTC.
const Date logMoment = Date::fromUnix(1772370309);

TEST(ConsoleLog, KeepsTheNewestThousandEntriesAndMirrorsEach) {
    VirtualClock clock(logMoment);
    std::vector<std::pair<LogLevel, std::string>> mirrored;
    ConsoleLog log(clock, [&](LogLevel level, const std::string& source, const std::string& message) {
        mirrored.emplace_back(level, source + ": " + message);
    });
    int changes = 0;
    // Without a receiver object the lambda runs directly inside the signal, so the count is right
    // without an event loop.
    QObject::connect(&log, &ConsoleLog::entriesChanged, [&] { ++changes; });
    for (int i = 0; i < 1001; ++i) log.add(LogLevel::info, "Studio", "Line " + std::to_string(i) + ".");
    ASSERT_EQ(log.entries().size(), 1000u);
    EXPECT_EQ(log.entries().front().message, "Line 1.");
    EXPECT_EQ(log.entries().back().message, "Line 1000.");
    EXPECT_EQ(changes, 1001);
    EXPECT_EQ(mirrored.size(), 1001u);
    EXPECT_EQ(mirrored.back().second, "Studio: Line 1000.");
    EXPECT_NE(log.entries()[0].id, log.entries()[1].id);
}

TEST(ConsoleLog, ExportsOneLinePerEntryWithANumericOffset) {
    VirtualClock clock(logMoment);
    ConsoleLog log(clock, nullptr);
    EXPECT_EQ(log.text(QTimeZone(3600)), "");
    log.add(LogLevel::info, "Account", "Live updates connected.");
    EXPECT_EQ(log.text(QTimeZone(3600)), "2026-03-01 14:05:09 +0100 [info] Account: Live updates connected.");
    // 61 seconds carry 13:05:09 over the minute to 13:06:10, which both following entries share.
    clock.advance(61);
    log.add(LogLevel::warning, "Network", "This Mac's network is down (unsatisfied).");
    log.add(LogLevel::error, "Studio", "Failed.");
    EXPECT_EQ(log.text(QTimeZone(0)),
              "2026-03-01 13:05:09 +0000 [info] Account: Live updates connected.\n"
              "2026-03-01 13:06:10 +0000 [warning] Network: This Mac's network is down (unsatisfied).\n"
              "2026-03-01 13:06:10 +0000 [error] Studio: Failed.");
    // The offset is -12600 seconds: 13:05:09 less 3 h 30 min is 09:35:09, and the half hour shows
    // as minutes in -0330.
    EXPECT_EQ(ConsoleLog::timestamp(logMoment, QTimeZone(-(3 * 3600 + 1800))), "2026-03-01 09:35:09 -0330");
    EXPECT_EQ(rawValue(LogLevel::warning), "warning");
    EXPECT_FALSE(fromRawValue<LogLevel>("Warning"));
}

TEST(ConsoleLog, ClearEmptiesTheLogAndLaterEntriesStillArrive) {
    VirtualClock clock(logMoment);
    int mirrored = 0;
    ConsoleLog log(clock, [&](LogLevel, const std::string&, const std::string&) { ++mirrored; });
    int changes = 0;
    QObject::connect(&log, &ConsoleLog::entriesChanged, [&] { ++changes; });
    log.clear();
    // Clearing an empty log signals nothing; the 3 expected below are two adds and one real clear.
    EXPECT_EQ(changes, 0);
    log.add(LogLevel::error, "Studio", "Failed.");
    log.add(LogLevel::info, "Studio", "Connected.");
    log.clear();
    EXPECT_TRUE(log.entries().empty());
    EXPECT_EQ(log.text(QTimeZone(0)), "");
    EXPECT_EQ(changes, 3);
    log.add(LogLevel::info, "Account", "Signed in.");
    ASSERT_EQ(log.entries().size(), 1u);
    // Clearing does not touch the mirror's count: three adds, three calls.
    EXPECT_EQ(mirrored, 3);
}

// Rounding comes before the split into units, so 3599.5 becomes 3600 and reads "1h 0m", not "59m
// 60s". Hours are not turned into days. 1e300 gives the hours and minutes of 9.2e18 seconds, which
// still fits a signed 64-bit integer, and NaN counts as zero.
TEST(ConsoleLog, DurationsRoundHalvesAwayFromZero) {
    const std::pair<double, const char*> cases[] = {
        {59.4, "59s"},   {59.5, "1m 0s"},  {3599.4, "59m 59s"}, {3599.5, "1h 0m"}, {7385, "2h 3m"},
        {0, "0s"},       {245, "4m 5s"},   {-0.5, "-1s"},       {-3, "-3s"},       {176400, "49h 0m"},
        {1e300, "2555555555555555h 33m"},  {std::nan(""), "0s"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(ConsoleLog::duration(seconds), text) << seconds;
}

}  // namespace
}  // namespace vintrel
