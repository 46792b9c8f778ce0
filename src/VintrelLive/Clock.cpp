#include "VintrelLive/Clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

namespace vintrel {

namespace {

using Deadline = std::chrono::steady_clock::time_point;

Deadline deadlineAfter(double seconds) {
    const auto now = std::chrono::steady_clock::now();
    if (!(seconds > 0)) return now;
    // About 24 days, the longest wait a timer of the event loop can take.
    constexpr double longest = std::numeric_limits<int>::max() / 1000.0;
    return now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                     std::chrono::duration<double>(std::min(seconds, longest)));
}

// Every pending call of a thread in one ordered queue behind one event-loop
// timer. A console watching thousands of Macs keeps thousands of calls
// pending (a time-out per request, a pause per poll round), and the event
// loop keeps its own timers in a list that each start and stop walks: with
// one timer of its own per call, keeping time took a third of the main
// thread's polling work.
class TimerQueue {
public:
    using Calls = std::multimap<Deadline, std::function<void()>>;

    ~TimerQueue() {
        // A thread's queue ends with the thread, after its event loop.
        if (timer_ && !timer_->parent()) delete timer_.data();
    }

    Calls::iterator add(Deadline deadline, std::function<void()> fire) {
        // Calls of the same deadline keep their order, as timers do.
        const auto added = calls_.emplace_hint(calls_.upper_bound(deadline), deadline, std::move(fire));
        if (added == calls_.begin() && !(armedFor_ && timer_ && timer_->isActive() && *armedFor_ <= deadline)) arm();
        return added;
    }

    // The timer is left as it is, even when the call was the first: it then
    // fires early, finds nothing due and is set for the rest. A request and
    // its time-out come and go many thousand times a second on a busy
    // connection, and moving the event loop's timer for each costs more than
    // the rare early wake-up.
    void remove(Calls::iterator call) { calls_.erase(call); }

private:
    void arm() {
        if (!timer_) {
            // Owned by the application where there is one, so that it goes
            // with the event loop it was registered with.
            QCoreApplication* application = QCoreApplication::instance();
            const bool onItsThread = application && application->thread() == QThread::currentThread();
            timer_ = new QTimer(onItsThread ? application : nullptr);
            timer_->setSingleShot(true);
            timer_->setTimerType(Qt::PreciseTimer);
            QObject::connect(timer_, &QTimer::timeout, [this] { fireDue(); });
        }
        if (calls_.empty()) {
            timer_->stop();
            armedFor_.reset();
            return;
        }
        armedFor_ = calls_.begin()->first;
        const auto wait = calls_.begin()->first - std::chrono::steady_clock::now();
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
        timer_->start(static_cast<int>(std::clamp<decltype(wait.count())>(ms, 0, std::numeric_limits<int>::max())));
    }

    void fireDue() {
        armedFor_.reset();
        const Deadline now = std::chrono::steady_clock::now();
        // A call may add or cancel others, or run an event loop of its own,
        // so each is taken out and the timer set for the rest before it runs.
        // Thousands of sessions fall due together (their pauses began in the
        // same turn, or a slow turn let them pile up): what is left after a
        // few milliseconds waits for the next turn, its timer already set at
        // once, so the window keeps drawing in between.
        while (!calls_.empty() && calls_.begin()->first <= now &&
               std::chrono::steady_clock::now() - now < firingSlice) {
            auto fire = std::move(calls_.begin()->second);
            calls_.erase(calls_.begin());
            arm();
            if (fire) fire();
        }
        // Woken early (the call it was set for was cancelled), or the calls
        // left over after the slice: set for what remains.
        if (!armedFor_ || !timer_ || !timer_->isActive()) arm();
    }

    static constexpr auto firingSlice = std::chrono::milliseconds(8);

    Calls calls_;
    QPointer<QTimer> timer_;
    // When the timer runs: the deadline it was set for, which may be earlier
    // than the first call's.
    std::optional<Deadline> armedFor_;
};

TimerQueue& threadQueue() {
    thread_local TimerQueue queue;
    return queue;
}

// The call stays queued until it fires or is cancelled, whether or not anyone
// keeps the handle.
class QueuedCall final : public ScheduledCall, public std::enable_shared_from_this<QueuedCall> {
public:
    void start(double seconds, std::function<void()> fire) {
        queue_ = &threadQueue();
        call_ = queue_->add(deadlineAfter(seconds), [self = shared_from_this(), fire = std::move(fire)] {
            self->queue_ = nullptr;
            if (fire) fire();
        });
    }
    void cancel() override {
        if (!queue_) return;
        // Taken out of the queue, the call's state (and this handle with it)
        // may go, so nothing of it is touched after.
        std::exchange(queue_, nullptr)->remove(call_);
    }

private:
    TimerQueue* queue_ = nullptr;
    TimerQueue::Calls::iterator call_;
};

class SystemClock final : public Clock {
public:
    Date now() const override {
        return Date::fromUnix(static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
    }
    std::shared_ptr<ScheduledCall> schedule(double seconds, std::function<void()> fire) override {
        auto call = std::make_shared<QueuedCall>();
        call->start(seconds, std::move(fire));
        return call;
    }
};

}  // namespace

Clock& Clock::system() {
    static SystemClock clock;
    return clock;
}

}  // namespace vintrel
