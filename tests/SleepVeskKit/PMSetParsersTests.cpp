#include <gtest/gtest.h>

#include "SleepVeskKit/Parsing/LogindParsers.h"
#include "SleepVeskKit/Parsing/PMSetParsers.h"
#include "support/ToolFixture.h"
#include "VintrelCore/Utilities/CivilTime.h"

namespace vintrel {
namespace {

using testing::toolFixture;

Date at(int day, int hour, int minute, int second, int offset) { return *dateFromCivil(2024, 5, day, hour, minute, second, offset); }

TEST(AssertionParser, SectionsOfTheListing) {
    const AssertionReport report = AssertionParser::parse(toolFixture("pmset/assertions.txt"));
    const std::vector<AssertionReport::StatusEntry> status{
        {"BackgroundTask", 0},     {"ApplePushServiceTask", 0}, {"UserIsActive", 1},
        {"PreventUserIdleDisplaySleep", 0}, {"PreventSystemSleep", 0}, {"ExternalMedia", 0},
        {"PreventUserIdleSystemSleep", 1},  {"NetworkClientActive", 0},
    };
    EXPECT_EQ(report.systemStatus, status);  // "UserIsActive x" is not a count

    ASSERT_EQ(report.assertions.size(), 3u);
    EXPECT_EQ(report.assertions[0], (SleepAssertion{"0x0000a1b2", 123, "coreaudiod", "PreventUserIdleSystemSleep", "audio",
                                                    "00:05:12", {"Created for PID: 456."}}));
    EXPECT_EQ(report.assertions[1].details,
              (std::vector<std::string>{"Timeout will fire in 120 secs Action=TimeoutActionRelease"}));
    EXPECT_EQ(report.assertions[2].processName, "Google Chrome Helper (Renderer)");
    EXPECT_EQ(report.assertions[2].name, "");
    EXPECT_TRUE(report.assertions[2].details.empty());

    EXPECT_EQ(report.kernelAssertions, (std::vector<KernelAssertion>{{500, "ExternalDevice14", "AppleUSBHostPort"}}));

    // An indented line before any assertion has nothing to belong to.
    const AssertionReport early = AssertionParser::parse(toolFixture("pmset/assertions-details-first.txt"));
    ASSERT_EQ(early.assertions.size(), 1u);
    EXPECT_TRUE(early.assertions[0].details.empty());
    EXPECT_EQ(AssertionParser::parse(""), AssertionReport{});
}

TEST(PowerSettingsParser, ValuesAndPreventers) {
    const PowerSettings settings = PowerSettingsParser::parse(toolFixture("pmset/settings.txt"));
    const std::map<std::string, std::int64_t> values{{"standby", 1}, {"Sleep On Power Button", 1}, {"powernap", 1},
                                                     {"sleep", 1},   {"displaysleep", 15},          {"womp", 1}};
    EXPECT_EQ(settings.values, values);
    const std::map<std::string, std::vector<std::string>> preventers{{"sleep", {"coreaudiod", "powerd"}},
                                                                      {"displaysleep", {"Amphetamine"}}};
    EXPECT_EQ(settings.preventedBy, preventers);
}

TEST(SleepLogParser, EventsAndWakeRequests) {
    const SleepHistory all = SleepLogParser::parse(toolFixture("pmset/log.txt"), 100);
    ASSERT_EQ(all.events.size(), 4u);
    EXPECT_EQ(all.events[0], SleepEvent::make(at(1, 8, 0, 0, 7200), SleepEventKind::sleep, "'Clamshell Sleep'", "Batt",
                                              "Entering Sleep state due to 'Clamshell Sleep' Using Batt (Charge:80%) 45 secs", 0));
    EXPECT_EQ(all.events[1].kind, SleepEventKind::wake);
    EXPECT_EQ(all.events[1].reason, "UserActivity Assertion");
    EXPECT_EQ(all.events[1].powerSource, "AC");
    EXPECT_EQ(all.events[2].kind, SleepEventKind::darkWake);
    EXPECT_EQ(all.events[2].powerSource, "Batt");  // printed BATT
    EXPECT_EQ(all.events[3].date, at(1, 10, 30, 0, 0));  // -0130
    EXPECT_EQ(all.events[3].reason, std::nullopt);
    EXPECT_EQ(all.events[3].powerSource, std::nullopt);

    // Only the later wake-requests entry counts.
    ASSERT_EQ(all.wakeRequests.size(), 2u);
    EXPECT_EQ(all.wakeRequests[0], WakeRequest::make("dasd", "Maintenance", at(1, 9, 35, 0, 7200), "com.apple.dasd:1", 0));
    EXPECT_EQ(all.wakeRequests[1], WakeRequest::make("powerd", "SleepService", at(1, 11, 30, 0, 7200), "", 1));
    EXPECT_EQ(all.wakeRequests[1].id, "1-powerd-SleepService");
    EXPECT_EQ(all.wakeRequestsRecordedAt, at(1, 9, 30, 0, 7200));

    const SleepHistory last = SleepLogParser::parse(toolFixture("pmset/log.txt"), 3);
    ASSERT_EQ(last.events.size(), 3u);
    EXPECT_EQ(last.events[0], all.events[1]);  // the newest three keep their indexes
    EXPECT_TRUE(last.events[2].id.ends_with("-Sleep-3"));

    const SleepHistory none = SleepLogParser::parse(toolFixture("pmset/log.txt"), 0);
    EXPECT_TRUE(none.events.empty());
    EXPECT_EQ(none.wakeRequests.size(), 2u);
    EXPECT_TRUE(SleepLogParser::parse(toolFixture("pmset/log.txt"), -5).events.empty());
    EXPECT_EQ(SleepLogParser::parse("", 10), SleepHistory{});
}

TEST(LogindParsers, InhibitorsAsAssertions) {
    const auto report = LogindParsers::inhibitors(toolFixture("logind/inhibitors.json"));
    ASSERT_TRUE(report);
    ASSERT_EQ(report->assertions.size(), 4u);  // the entry with a number for a name is skipped
    EXPECT_EQ(report->assertions[0], (SleepAssertion{"inhibitor-1", 2345, "GNOME Shell", "PreventSystemSleep", "Playing music",
                                                     "", {"Inhibits: sleep:idle", "Mode: block"}}));
    EXPECT_EQ(report->assertions[1].type, "PreventUserIdleSystemSleep");
    EXPECT_EQ(report->assertions[2].type, "sleep (delay)");  // delays sleep, never blocks it
    EXPECT_FALSE(report->assertions[2].blocksSleep());
    EXPECT_EQ(report->assertions[3].type, "handle-lid-switch (block)");
    EXPECT_EQ(report->count("PreventSystemSleep"), 1);
    EXPECT_EQ(report->count("PreventUserIdleSystemSleep"), 1);

    const auto empty = LogindParsers::inhibitors(R"js({"type":"a(ssssuu)","data":[[]]})js");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->assertions.empty());
    for (const char* bad : {"", "not json", R"js({"type":"as","data":[[]]})js", R"js({"type":"a(ssssuu)"})js", "[1,2]"}) {
        EXPECT_FALSE(LogindParsers::inhibitors(bad)) << bad;
    }
}

TEST(LogindParsers, IdleActionAsSleepSetting) {
    EXPECT_EQ(LogindParsers::idleSettings(toolFixture("logind/idle-suspend.json"))->values,
              (std::map<std::string, std::int64_t>{{"sleep", 30}}));
    EXPECT_EQ(LogindParsers::idleSettings(toolFixture("logind/idle-ignore.json"))->values,
              (std::map<std::string, std::int64_t>{{"sleep", 0}}));
    EXPECT_FALSE(LogindParsers::idleSettings(R"js({"type":"s","data":"suspend"})js"));
    EXPECT_FALSE(LogindParsers::idleSettings(""));
}

TEST(LogindParsers, JournalSleepLog) {
    const SleepHistory all = LogindParsers::journalSleepLog(toolFixture("logind/journal.json"), 10);
    ASSERT_EQ(all.events.size(), 4u);
    EXPECT_EQ(all.events[0], SleepEvent::make(Date::fromUnix(1714543200), SleepEventKind::sleep, "suspend", std::nullopt,
                                              "Entering sleep state 'suspend'...", 0));
    EXPECT_EQ(all.events[1].kind, SleepEventKind::wake);
    EXPECT_EQ(all.events[2].reason, "hibernate");
    EXPECT_EQ(all.events[3].kind, SleepEventKind::wake);
    EXPECT_TRUE(all.wakeRequests.empty());

    const SleepHistory last = LogindParsers::journalSleepLog(toolFixture("logind/journal.json"), 1);
    EXPECT_EQ(last.events, std::vector<SleepEvent>{all.events[3]});
    EXPECT_EQ(LogindParsers::journalSleepLog("", 5), SleepHistory{});
}

}  // namespace
}  // namespace vintrel
