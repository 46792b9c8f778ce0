#include <gtest/gtest.h>

#include <QObject>

#include <string>
#include <vector>

#include "Platform/EventLoop/LoopTimers.h"

namespace vintrel {
namespace {

constexpr qint64 ms = 1'000'000;
constexpr qint64 s = 1'000 * ms;

struct Deadlines {
    std::string name;
    Qt::TimerType type;
    qint64 intervalMs;
    qint64 start;
    // Where the timer falls due, fired each time right on its deadline.
    std::vector<qint64> due;
};

class LoopTimerDeadlines : public ::testing::TestWithParam<Deadlines> {};

TEST_P(LoopTimerDeadlines, FallOnTheRightBoundaries) {
    const Deadlines& c = GetParam();
    QObject owner;
    LoopTimers timers;
    timers.add(1, c.intervalMs, c.type, &owner, c.start);
    qint64 now = c.start;
    for (qint64 expected : c.due) {
        now += *timers.untilFirst(now);
        EXPECT_EQ(now, expected);
        std::vector<LoopTimers::Due> due;
        timers.takeDue(now, due);
        ASSERT_EQ(due.size(), 1U);
        EXPECT_EQ(due[0].id, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, LoopTimerDeadlines,
    ::testing::Values(
        Deadlines{"PreciseKeepsTheExactInterval", Qt::PreciseTimer, 7, 1 * s + 3'000,
                  {1 * s + 7 * ms + 3'000, 1 * s + 14 * ms + 3'000, 1 * s + 21 * ms + 3'000}},
        Deadlines{"ShortCoarseIsPrecise", Qt::CoarseTimer, 15, 1 * s + 3'000,
                  {1 * s + 15 * ms + 3'000, 1 * s + 30 * ms + 3'000}},
        // 5 % of a second: the deadline falls on a tenth of a second, and the
        // rounding does not drift from one timeout to the next.
        Deadlines{"CoarseSecondOnTenths", Qt::CoarseTimer, 1000, 1 * s + 234 * ms + 567,
                  {2 * s + 200 * ms, 3 * s + 200 * ms, 4 * s + 200 * ms}},
        Deadlines{"CoarseRoundsUpWhenNearer", Qt::CoarseTimer, 1000, 1 * s + 260 * ms, {2 * s + 300 * ms}},
        Deadlines{"CoarseFiveSecondsOnHalves", Qt::CoarseTimer, 5000, 10 * s + 100 * ms, {15 * s, 20 * s}},
        Deadlines{"CoarseThirtyMsOnTwos", Qt::CoarseTimer, 30, 1 * s + 3 * ms, {1 * s + 34 * ms, 1 * s + 64 * ms}},
        Deadlines{"LongCoarseOnWholeSeconds", Qt::CoarseTimer, 25'000, 1 * s + 600 * ms, {27 * s, 52 * s}},
        Deadlines{"VeryCoarseOnWholeSeconds", Qt::VeryCoarseTimer, 1400, 10 * s + 200 * ms, {11 * s, 12 * s}},
        Deadlines{"VeryCoarseRoundsTheInterval", Qt::VeryCoarseTimer, 2600, 10 * s + 700 * ms, {14 * s, 17 * s}},
        Deadlines{"ShortVeryCoarseIsPrecise", Qt::VeryCoarseTimer, 300, 1 * s + 1, {1 * s + 300 * ms + 1}},
        Deadlines{"ZeroIntervalIsDueAtOnce", Qt::PreciseTimer, 0, 5 * s, {5 * s, 5 * s, 5 * s}}),
    [](const auto& info) { return info.param.name; });

TEST(LoopTimers, LateLoopSkipsMissedTimeoutsInsteadOfBursting) {
    QObject owner;
    LoopTimers timers;
    timers.add(1, 10, Qt::PreciseTimer, &owner, 0);
    std::vector<LoopTimers::Due> due;
    timers.takeDue(35 * ms, due);
    EXPECT_EQ(due.size(), 1U);
    EXPECT_EQ(*timers.untilFirst(35 * ms), 10 * ms);
}

TEST(LoopTimers, HandsOutDueTimersInDeadlineOrderAndOnlyThose) {
    QObject owner;
    LoopTimers timers;
    timers.add(1, 30, Qt::PreciseTimer, &owner, 0);
    timers.add(2, 10, Qt::PreciseTimer, &owner, 0);
    timers.add(3, 20, Qt::PreciseTimer, &owner, 0);
    timers.add(4, 0, Qt::PreciseTimer, &owner, 0);
    std::vector<LoopTimers::Due> due;
    timers.takeDue(25 * ms, due);
    ASSERT_EQ(due.size(), 3U);
    EXPECT_EQ(due[0].id, 4);
    EXPECT_FALSE(due[0].counts) << "a zero-interval timer is not an event of its own";
    EXPECT_EQ(due[1].id, 2);
    EXPECT_EQ(due[2].id, 3);
    EXPECT_TRUE(due[2].counts);
}

TEST(LoopTimers, RunningTimerIsNotHandedOutByANestedPass) {
    QObject owner;
    LoopTimers timers;
    timers.add(1, 0, Qt::PreciseTimer, &owner, 0);
    timers.add(2, 0, Qt::PreciseTimer, &owner, 0);
    std::vector<LoopTimers::Due> outer;
    timers.takeDue(1 * ms, outer);
    ASSERT_EQ(outer.size(), 2U);
    ASSERT_TRUE(timers.enter(outer[0]));

    std::vector<LoopTimers::Due> nested;
    timers.takeDue(2 * ms, nested);
    ASSERT_EQ(nested.size(), 1U) << "timer 1 runs its handler";
    EXPECT_EQ(nested[0].id, 2);
    ASSERT_TRUE(timers.enter(nested[0]));
    timers.leave(nested[0]);

    timers.leave(outer[0]);
    EXPECT_FALSE(timers.enter(outer[1])) << "the nested pass fired timer 2 already";
    std::vector<LoopTimers::Due> next;
    timers.takeDue(3 * ms, next);
    EXPECT_EQ(next.size(), 2U) << "both fire again once the handler has returned";
}

TEST(LoopTimers, RemovedOrReplacedTimerDoesNotFireFromAnEarlierPass) {
    QObject owner;
    LoopTimers timers;
    timers.add(1, 5, Qt::PreciseTimer, &owner, 0);
    timers.add(2, 5, Qt::PreciseTimer, &owner, 0);
    std::vector<LoopTimers::Due> due;
    timers.takeDue(5 * ms, due);
    ASSERT_EQ(due.size(), 2U);
    EXPECT_TRUE(timers.remove(1));
    EXPECT_FALSE(timers.enter(due[0]));
    // The id freed and taken again by a new timer within the same pass.
    EXPECT_TRUE(timers.remove(2));
    timers.add(2, 0, Qt::PreciseTimer, &owner, 5 * ms);
    EXPECT_FALSE(timers.enter(due[1]));
}

TEST(LoopTimers, ReportsAndRemovesAnObjectsTimers) {
    QObject first;
    QObject second;
    LoopTimers timers;
    timers.add(1, 100, Qt::CoarseTimer, &first, 0);
    timers.add(2, 250, Qt::PreciseTimer, &second, 0);
    timers.add(3, 60'000, Qt::VeryCoarseTimer, &first, 0);

    const auto listed = timers.timersOf(&first);
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].timerId, 1);
    EXPECT_EQ(listed[0].interval, 100);
    EXPECT_EQ(listed[0].timerType, Qt::CoarseTimer);
    EXPECT_EQ(listed[1].timerId, 3);
    EXPECT_EQ(listed[1].interval, 60'000);
    EXPECT_EQ(listed[1].timerType, Qt::VeryCoarseTimer);

    EXPECT_EQ(timers.remainingMs(2, 0), 250);
    EXPECT_EQ(timers.remainingMs(2, 100 * ms + 1), 149);
    EXPECT_EQ(timers.remainingMs(2, 300 * ms), 0);
    EXPECT_EQ(timers.remainingMs(9, 0), -1);

    EXPECT_TRUE(timers.removeAll(&first));
    EXPECT_FALSE(timers.removeAll(&first));
    EXPECT_TRUE(timers.timersOf(&first).isEmpty());
    EXPECT_EQ(timers.remainingMs(1, 0), -1);
    EXPECT_EQ(timers.timersOf(&second).size(), 1);
    EXPECT_FALSE(timers.remove(3));
    EXPECT_TRUE(timers.remove(2));
    EXPECT_TRUE(timers.empty());
    EXPECT_FALSE(timers.untilFirst(0));
}

}  // namespace
}  // namespace vintrel
