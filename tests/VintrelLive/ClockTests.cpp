/*
 * Tests timed calls, cancellable sleeps and time-outs, first on a virtual clock and then on the
 * system clock. The virtual clock moves only when a test advances it and runs the due calls within
 * that step, so its results are exact. The system clock needs the Qt event loop to turn, so those
 * tests pump events until the work is done or five seconds have passed. Coroutines run at once up
 * to their first wait and are later resumed by a clock, a token or a gate.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <stdexcept>
#include <vector>

#include "VintrelLive/OneShotGate.h"
#include "VintrelLive/Sleep.h"
#include "VintrelLive/VirtualClock.h"

namespace vintrel {
namespace {

// Starting at 100, the calls run at 102, 103 and 105. The one at 103 doesn't exist until the call
// at 102 schedules it, and the two due at 105 keep the order in which they were scheduled. The
// clock then goes on to 110, the end of the advance.
TEST(VirtualClock, FiresInDeadlineOrderWithNowAtEachDeadline) {
    VirtualClock clock(Date{100});
    std::vector<std::pair<int, double>> fired;
    clock.schedule(5, [&] { fired.emplace_back(1, clock.now().secondsSince2001); });
    clock.schedule(2, [&] {
        fired.emplace_back(2, clock.now().secondsSince2001);
        // Scheduled while advancing: still due within the same advance.
        clock.schedule(1, [&] { fired.emplace_back(3, clock.now().secondsSince2001); });
    });
    // Only this handle is kept, for cancelling. The others are discarded and their calls still
    // fire, so a handle doesn't keep its call alive.
    auto cancelled = clock.schedule(4, [&] { fired.emplace_back(4, 0); });
    clock.schedule(5, [&] { fired.emplace_back(5, clock.now().secondsSince2001); });
    cancelled->cancel();
    clock.advance(10);
    EXPECT_EQ(fired, (std::vector<std::pair<int, double>>{{2, 102}, {3, 103}, {1, 105}, {5, 105}}));
    EXPECT_EQ(clock.now().secondsSince2001, 110);
    EXPECT_EQ(clock.pendingCount(), 0u);
    EXPECT_FALSE(clock.advanceToNext());
}

// The token is copied into the coroutine, but the clock and the log are references and must
// outlive the sleep. Callers drop the returned task, and the coroutine still runs to its end.
QCoro::Task<> sleepAndRecord(Clock& clock, CancelToken token, double seconds, std::vector<std::string>& log) {
    const bool slept = co_await cancellableSleep(clock, token, seconds);
    log.push_back((slept ? "slept at " : "cancelled at ") + std::to_string(static_cast<int>(clock.now().secondsSince2001)));
}

TEST(CancellableSleep, ResumesOnceOnTheTimerOrTheToken) {
    VirtualClock clock;
    std::vector<std::string> log;
    CancelToken first;
    CancelToken second;
    sleepAndRecord(clock, first, 30, log);
    sleepAndRecord(clock, second, 30, log);
    // Both sleeps are due at 30. The second is cancelled at 10, and the next advance runs from 10
    // to 35, passing the deadline of the first.
    clock.advance(10);
    second.cancel();
    second.cancel();  // a second cancel resumes nothing again
    clock.advance(25);
    EXPECT_EQ(log, (std::vector<std::string>{"cancelled at 10", "slept at 30"}));
    EXPECT_EQ(clock.pendingCount(), 0u) << "the cancelled sleep leaves no timer behind";
    first.cancel();  // after it slept: nothing to resume
    EXPECT_EQ(log.size(), 2u);
}

TEST(CancellableSleep, AlreadyCancelledReturnsAtOnce) {
    VirtualClock clock;
    std::vector<std::string> log;
    CancelToken token;
    token.cancel();
    // A cancelled token is noticed before anything is scheduled, so the log entry is there as soon
    // as this call returns.
    sleepAndRecord(clock, token, 5, log);
    EXPECT_EQ(log, (std::vector<std::string>{"cancelled at 0"}));
    EXPECT_EQ(clock.pendingCount(), 0u);
}

// The gate is passed by value, yet opening the test's own copy resumes this coroutine, since
// copies share one state.
QCoro::Task<int> answerWhenOpened(OneShotGate<int> gate) { co_return co_await gate; }

// The outer optional tells whether the wait has ended, and the inner one is empty when it ended by
// time-out.
QCoro::Task<> awaitWithTimeout(Clock& clock, double seconds, OneShotGate<int> source, std::optional<std::optional<int>>& out) {
    out = co_await withTimeout(clock, seconds, answerWhenOpened(source));
}

TEST(WithTimeout, TheFirstOfAnswerAndTimeOutWins) {
    VirtualClock clock;
    OneShotGate<int> late;
    std::optional<std::optional<int>> timedOut;
    awaitWithTimeout(clock, 30, late, timedOut);
    clock.advance(29.999);
    EXPECT_FALSE(timedOut.has_value());
    clock.advance(0.001);
    ASSERT_TRUE(timedOut.has_value());
    EXPECT_EQ(*timedOut, std::nullopt);
    // This still resumes the coroutine that waits on the gate, but its result must not replace the
    // time-out already delivered.
    late.open(7);  // the late answer is dropped
    EXPECT_EQ(*timedOut, std::nullopt);

    OneShotGate<int> early;
    std::optional<std::optional<int>> answered;
    awaitWithTimeout(clock, 30, early, answered);
    // The first opening wins and returns true; a second value is refused, so 42 stays. The waiting
    // coroutine gets its answer within this call, without the clock moving.
    EXPECT_TRUE(early.open(42));
    EXPECT_FALSE(early.open(43));
    ASSERT_TRUE(answered.has_value());
    EXPECT_EQ(*answered, 42);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

// The gate's value is ignored; opening it merely picks the moment of the failure.
QCoro::Task<int> failWhenOpened(OneShotGate<int> gate) {
    co_await gate;
    throw std::runtime_error("refused");
}

TEST(WithTimeout, TheTasksFailureIsPassedOnBeforeTheTimeOut) {
    VirtualClock clock;
    OneShotGate<int> source;
    std::optional<std::string> failure;
    bool answered = false;
    // The lambda captures nothing and takes its state as parameters. The lambda object is gone
    // after this statement while the coroutine is still suspended, so captures would dangle;
    // parameters live in the coroutine's own frame.
    [](Clock& c, OneShotGate<int> s, std::optional<std::string>& failed, bool& done) -> QCoro::Task<> {
        try {
            const std::optional<int> value = co_await withTimeout(c, 30, failWhenOpened(s));
            done = value.has_value();
        } catch (const std::runtime_error& error) {
            failed = error.what();
        }
    }(clock, source, failure, answered);
    // The failure comes at 10, well before the time-out at 30, so the exception must reach the
    // awaiting coroutine instead of an empty result.
    clock.advance(10);
    source.open(1);
    EXPECT_EQ(failure, "refused");
    EXPECT_FALSE(answered);
    EXPECT_EQ(clock.pendingCount(), 0u) << "the time-out's timer is cancelled";
}

TEST(SystemClock, SleepsOnTheEventLoop) {
    std::vector<std::string> log;
    CancelToken token;
    QElapsedTimer elapsed;
    elapsed.start();
    bool done = false;
    [](CancelToken t, bool& finished) -> QCoro::Task<> {
        co_await cancellableSleep(Clock::system(), t, 0.02);
        finished = true;
    }(token, done);
    while (!done && elapsed.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(done);
    // The timer counts whole milliseconds, so a sleep of 20 ms is checked against 19.
    EXPECT_GE(elapsed.elapsed(), 19);
}

// Pending calls share one queue: order, cancelling (also of the first due,
// and from inside another call) and calls made while firing must all hold.
TEST(SystemClock, FiresInDeadlineOrderAndNeverACancelledCall) {
    Clock& clock = Clock::system();
    // Started before the first call is scheduled: a thread preempted while
    // scheduling must not make the calls look early.
    QElapsedTimer elapsed;
    elapsed.start();
    std::vector<int> fired;
    // It is declared ahead of the call that uses it and filled in further down. That is early
    // enough, because no call runs before the event loop is pumped.
    std::shared_ptr<ScheduledCall> cancelledFromInside;
    clock.schedule(0.06, [&] { fired.push_back(3); });
    clock.schedule(0.02, [&] {
        fired.push_back(1);
        cancelledFromInside->cancel();
        // A delay of zero, added while firing at about 20 ms, must run ahead of the calls due at
        // 60 ms.
        clock.schedule(0, [&] { fired.push_back(2); });
    });
    cancelledFromInside = clock.schedule(0.04, [&] { fired.push_back(-1); });
    // This is the earliest call in the queue, so cancelling it removes the head. The second cancel
    // must have no effect.
    auto first = clock.schedule(0.001, [&] { fired.push_back(-2); });
    first->cancel();
    first->cancel();
    clock.schedule(0.06, [&] { fired.push_back(4); });
    auto fired5 = clock.schedule(0.08, [&] { fired.push_back(5); });
    while (fired.size() < 5 && elapsed.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    fired5->cancel();  // after it ran: nothing happens
    EXPECT_EQ(fired, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_GE(elapsed.elapsed(), 79);
}

// Cancelling leaves the event loop's timer set for the cancelled call: it
// wakes early, and what is still queued must fire on time all the same, also
// a call queued after everything before it was cancelled.
TEST(SystemClock, CallsBehindCancelledOnesStillFireOnTime) {
    Clock& clock = Clock::system();
    std::vector<int> fired;
    auto early = clock.schedule(0.01, [&] { fired.push_back(-1); });
    clock.schedule(0.03, [&] { fired.push_back(1); });
    early->cancel();
    auto lone = clock.schedule(0.005, [&] { fired.push_back(-2); });
    lone->cancel();
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < 15) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // This call is cancelled before the loop turns again, so the next one is queued behind nothing
    // but cancelled entries once the 30 ms call has run or is still waiting.
    clock.schedule(0.01, [&] { fired.push_back(-3); })->cancel();
    clock.schedule(0.04, [&] { fired.push_back(2); });
    while (fired.size() < 2 && elapsed.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
    // The last call is scheduled at least 15 ms after the timer started and waits another 40,
    // which makes 55, less one for whole-millisecond rounding.
    EXPECT_GE(elapsed.elapsed(), 54);
}

// Calls that fall due together and each take a while are spread over turns
// of the event loop, in their order, and none is lost on the way.
TEST(SystemClock, SpreadsALongRunOfDueCallsOverTurns) {
    Clock& clock = Clock::system();
    constexpr int count = 40;
    std::vector<int> fired;
    for (int i = 0; i < count; ++i) {
        // The index is captured by value because the loop has moved on by the time the call runs.
        // Each call spins for 2 ms, so all 40 together take about 80 ms.
        clock.schedule(0, [&fired, i] {
            QElapsedTimer busy;
            busy.start();
            while (busy.elapsed() < 2) {
            }
            fired.push_back(i);
        });
    }
    QElapsedTimer elapsed;
    elapsed.start();
    std::size_t firstTurn = 0;
    while (fired.size() < count && elapsed.elapsed() < 5000) {
        QCoreApplication::processEvents();
        // Notes how many calls the first productive turn ran. Turns in which nothing ran leave it
        // at zero and are passed over.
        if (firstTurn == 0) firstTurn = fired.size();
    }
    EXPECT_GT(firstTurn, 0u);
    EXPECT_LT(firstTurn, std::size_t(count)) << "every call ran in one turn";
    std::vector<int> inOrder(count);
    for (int i = 0; i < count; ++i) inOrder[std::size_t(i)] = i;
    EXPECT_EQ(fired, inOrder);
}

}  // namespace
}  // namespace vintrel
