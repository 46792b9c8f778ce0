/*
 * Checks the timing rules of a session with fixed inputs: the wait before another connection
 * attempt, the readings a polling round asks for, the length of a trail, the refresh interval and
 * the equality of session states. Dates are passed in as plain numbers, so no test waits for real
 * time. Two helpers replay sequences: one hands each wait on to the next backoff step, the other
 * tallies the plans of consecutive rounds. A cadence remembers when it last asked for a reading,
 * so each scenario starts with a fresh one and runs its rounds in time order.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QVariant>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "Platform/Preferences/Preferences.h"
#include "VintrelRemote/App/Sessions/SessionSchedule.h"
#include "VintrelRemote/App/Sessions/SessionState.h"

namespace vintrel {
namespace {

// The next wait depends on the last wait as well as the outcome, so each result is fed back in;
// the first step has no previous wait.
std::vector<double> waitsFor(const std::vector<AttemptOutcome>& outcomes) {
    std::vector<double> waits;
    std::optional<double> previous;
    for (const AttemptOutcome outcome : outcomes) {
        previous = ConnectionBackoff::nextWait(previous, outcome);
        waits.push_back(*previous);
    }
    return waits;
}

TEST(ConnectionBackoff, WaitsBetweenAttempts) {
    using enum AttemptOutcome;
    struct Case {
        const char* name;
        std::vector<AttemptOutcome> outcomes;
        std::vector<double> waits;
    };
    // A backOff doubles the previous wait up to a ceiling of 30 s, so 24 is followed by 30 and not
    // 48. A retrySoon drops the wait to 3, and the next backOff doubles from there: 12, 3, 6.
    const std::vector<Case> cases{
        {"never online", {backOff, backOff, backOff, backOff, backOff, backOff, backOff}, {3, 6, 12, 24, 30, 30, 30}},
        {"online first, then failing", {retrySoon, backOff, backOff, backOff, backOff}, {3, 6, 12, 24, 30}},
        {"online twice", {retrySoon, retrySoon}, {3, 3}},
        {"online after failures resets", {backOff, backOff, backOff, retrySoon, backOff}, {3, 6, 12, 3, 6}},
        {"first attempt's wait is 3 whatever it was", {backOff}, {3}},
    };
    for (const Case& c : cases) EXPECT_EQ(waitsFor(c.outcomes), c.waits) << c.name;
}

// Counts how often each reading is asked for over `seconds` rounds one second apart.
struct Counts {
    int processUsage = 0, volumes = 0, volumeIO = 0, gpu = 0, ports = 0, capabilities = 0;
};
// The caller's cadence carries over from round to round, and a bool adds 1 when the round includes
// that reading. `supported` sets both support flags, so volumeIO and gpu can't be told apart here.
Counts countRounds(ReadingCadence& cadence, double from, int rounds, bool focused, bool supported = true) {
    Counts counts;
    for (int i = 0; i < rounds; ++i) {
        const RoundPlan plan = cadence.plan(focused, supported, supported, Date{from + i});
        counts.processUsage += plan.processUsage;
        counts.volumes += plan.volumes;
        counts.volumeIO += plan.volumeIO;
        counts.gpu += plan.gpu;
        counts.ports += plan.ports;
        counts.capabilities += plan.capabilities;
    }
    return counts;
}

TEST(ReadingCadence, FirstRoundAsksForEverythingSupported) {
    ReadingCadence cadence;
    // With no earlier round to measure from, every supported reading is due, even off screen.
    EXPECT_EQ(cadence.plan(false, true, true, Date{0}), (RoundPlan{true, true, true, true, true, true}));
    ReadingCadence withoutExtras;
    EXPECT_EQ(withoutExtras.plan(false, false, false, Date{0}), (RoundPlan{true, true, false, false, true, true}));
}

TEST(ReadingCadence, CountsOverAMinuteOfOneSecondRounds) {
    ReadingCadence focused;
    // The rounds fall at seconds 0 to 59, so a round at 60 never happens: a 30 s period counts 2,
    // and a 6 s period counts 10 (0, 6, up to 54).
    const Counts on = countRounds(focused, 0, 60, true);
    EXPECT_EQ(on.processUsage, 60);
    EXPECT_EQ(on.volumeIO, 60);
    EXPECT_EQ(on.gpu, 60);
    EXPECT_EQ(on.volumes, 2);        // 0, 30
    EXPECT_EQ(on.ports, 10);         // every 6 s
    EXPECT_EQ(on.capabilities, 1);   // 0

    ReadingCadence unfocused;
    const Counts off = countRounds(unfocused, 0, 60, false);
    EXPECT_EQ(off.processUsage, 6);  // every 10 s
    EXPECT_EQ(off.volumeIO, 6);
    EXPECT_EQ(off.gpu, 6);
    EXPECT_EQ(off.ports, 2);         // every 30 s

    ReadingCadence unsupported;
    // On screen these two readings would be taken in all 60 rounds, so the zeros come from the
    // support flags alone.
    const Counts none = countRounds(unsupported, 0, 60, true, false);
    EXPECT_EQ(none.volumeIO, 0);
    EXPECT_EQ(none.gpu, 0);
}

TEST(ReadingCadence, DueAQuarterSecondEarly) {
    struct Case {
        double after;
        bool due;
    };
    // The period is 30 s with 0.25 s of slack, which puts the limit at 29.75: that value is due,
    // 29.7 is not. Without the slack, a round arriving at 29.8 would leave the reading to the
    // round after it.
    for (const Case c : {Case{29.8, true}, Case{29.75, true}, Case{29.7, false}, Case{0, false}, Case{45, true}}) {
        ReadingCadence cadence;
        // An unknown key is due at once, and this call also records 100 as the time the next one
        // is measured from. That is why each case needs its own cadence.
        ASSERT_TRUE(cadence.due("volumes", 30, Date{100}));
        EXPECT_EQ(cadence.due("volumes", 30, Date{100 + c.after}), c.due) << c.after;
    }
}

TEST(ReadingCadence, LeavingThePageTakesOverdueReadingsAtOnce) {
    ReadingCadence cadence;
    // Starts the off-screen periods at 0.
    cadence.plan(false, true, true, Date{0});
    // On screen for 20 s: the off-screen keys are not consulted.
    for (int t = 1; t <= 20; ++t) cadence.plan(true, true, true, Date{double(t)});
    // The off-screen readings were last taken at 0, so at 21 they are well past their 10 s period.
    // Had the on-screen rounds counted for them, the last would be 1 s old and nothing would be
    // due.
    const RoundPlan off = cadence.plan(false, true, true, Date{21});
    EXPECT_TRUE(off.processUsage);
    EXPECT_TRUE(off.volumeIO);
    EXPECT_TRUE(off.gpu);
    // The round at 21 restarted the period, so only 1 s has passed.
    EXPECT_FALSE(cadence.plan(false, true, true, Date{22}).processUsage);
}

TEST(Trail, KeepsTheNewest120) {
    std::vector<double> trail;
    // The trail is moved in and handed back, so the result must be assigned again at each step.
    // The values 0 to 120 are one too many, and the oldest, 0, drops out.
    for (int i = 0; i < 121; ++i) trail = appendingToTrail(i, std::move(trail));
    ASSERT_EQ(trail.size(), 120u);
    EXPECT_EQ(trail.front(), 1);
    EXPECT_EQ(trail.back(), 120);
}

TEST(RefreshRate, IntervalFromTheStoredValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Missing, zero, negative and non-finite values give the default of 1, so infinity does not
    // become 300. Others are rounded to whole seconds and kept within 1 to 300: 2.5 gives 3, and
    // 0.4 gives 1 rather than 0.
    const std::vector<std::pair<std::optional<double>, double>> cases{
        {std::nullopt, 1}, {0, 1}, {-3, 1}, {nan, 1}, {inf, 1}, {-inf, 1},
        {0.4, 1},          {2.5, 3}, {2.4, 2}, {1000, 300}, {300.4, 300}, {60, 60},
    };
    for (const auto& [stored, expected] : cases) {
        EXPECT_EQ(RefreshRate::interval(stored), expected) << (stored ? *stored : -999);
    }
}

// The sessions read the interval through this on every poll; the settings
// page writes it through the same preferences.
TEST(RefreshRate, FollowsThePreferenceAsTheSettingsPageStoresIt) {
    // Declared before the preferences, so the folder is removed only after they are destroyed.
    const QTemporaryDir folder;
    Preferences preferences(folder.filePath(QStringLiteral("preferences.ini")));
    // Made before anything is stored and used for the whole loop, so the later results show that a
    // reader follows changes.
    const std::function<double()> interval = RefreshRate::following(preferences);
    EXPECT_EQ(interval(), 1);
    // Integers and doubles both count as numbers, but the text "10" does not and gives the
    // default, as does an empty value.
    const std::vector<std::pair<QVariant, double>> stored{
        {5, 5}, {30.0, 30}, {QStringLiteral("10"), 1}, {2.5, 3}, {1000, 300}, {QVariant(), 1}, {60, 60}};
    for (const auto& [value, expected] : stored) {
        preferences.setValue(QStringLiteral("refreshInterval"), value);
        EXPECT_EQ(interval(), expected) << value.toString().toStdString();
    }
    // The loop ends with 60 stored, which differs from the default, so a reader falling back to 1
    // would be noticed.
    preferences.setValue(QStringLiteral("appearance"), QStringLiteral("dark"));
    EXPECT_EQ(interval(), 60) << "another key leaves it";
    EXPECT_EQ(RefreshRate::following(preferences)(), 60) << "a new reader starts from what is stored";
}

TEST(RefreshRate, Labels) {
    // The label cuts fractions off where the interval rounds them: 2.7 reads as 2 s. Whole minutes
    // are shown as minutes, while 90 stays in seconds.
    const std::vector<std::pair<double, const char*>> cases{
        {1, "every second"}, {0.5, "every second"}, {2, "every 2 s"}, {2.7, "every 2 s"}, {5, "every 5 s"},
        {30, "every 30 s"},  {60, "every 1 min"},   {90, "every 90 s"}, {120, "every 2 min"}, {300, "every 5 min"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(RefreshRate::label(seconds), text) << seconds;
    std::vector<std::string> presetLabels;
    for (double preset : RefreshRate::presets) presetLabels.push_back(RefreshRate::label(preset));
    EXPECT_EQ(presetLabels, (std::vector<std::string>{"every second", "every 2 s", "every 5 s", "every 10 s",
                                                      "every 30 s", "every 1 min"}));
}

TEST(SessionState, StatusEquality) {
    EXPECT_EQ(SessionStatus::offline(), SessionStatus::offline());
    EXPECT_NE(SessionStatus::offline("Disconnected"), SessionStatus::offline());
    EXPECT_EQ(SessionStatus::offline("Disconnected"), SessionStatus::offline("Disconnected"));
    EXPECT_NE(SessionStatus::connecting(), SessionStatus::online());
}

TEST(SessionState, LoadsCarryTheirPreviousValue) {
    using Load = PanelLoad<int>;
    EXPECT_EQ(Load::idle().value(), std::nullopt);
    // A failed or loading panel still holds the value it had before, next to the error if there is
    // one.
    EXPECT_EQ(Load::failed("No.", 5).value(), 5);
    EXPECT_EQ(Load::failed("No.", 5).error(), "No.");
    EXPECT_EQ(Load::loading(4).value(), 4);
    EXPECT_EQ(Load::loading(4).error(), std::nullopt);
    EXPECT_EQ(Load::loaded(3, Date{7}).at(), Date{7});
    // The load time is part of equality, so loading the same value again still counts as a change.
    EXPECT_NE(Load::loaded(3, Date{7}), Load::loaded(3, Date{8}));
    EXPECT_NE(Load::failed("No.", 5), Load::failed("No.", std::nullopt));
}

}  // namespace
}  // namespace vintrel
