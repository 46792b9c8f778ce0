#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include <qcoro/qcorotask.h>

#include "VintrelLive/VirtualClock.h"

namespace vintrel::testing {

// What a started task came to: nothing yet, its value, or its failure.
template <class T>
struct TaskOutcome {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;

    T get() {
        if (!done) throw std::runtime_error("the task has not finished");
        if (error) std::rethrow_exception(error);
        return std::move(*value);
    }
};

template <>
struct TaskOutcome<void> {
    bool done = false;
    std::exception_ptr error;
    void get() {
        if (!done) throw std::runtime_error("the task has not finished");
        if (error) std::rethrow_exception(error);
    }
};

// Starts the task and records how it ends; the caller turns the event loop.
template <class T>
std::shared_ptr<TaskOutcome<T>> start(QCoro::Task<T> task) {
    auto outcome = std::make_shared<TaskOutcome<T>>();
    [](QCoro::Task<T> work, std::shared_ptr<TaskOutcome<T>> out) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(work);
            } else {
                out->value.emplace(co_await std::move(work));
            }
        } catch (...) {
            out->error = std::current_exception();
        }
        out->done = true;
    }(std::move(task), outcome);
    return outcome;
}

// Turns the event loop until the condition holds or the real time runs out.
inline bool processUntil(const std::function<bool()>& condition, int timeoutMilliseconds = 10000) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > timeoutMilliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// Turns the event loop for a while, letting sockets and queued calls run.
inline void processFor(int milliseconds) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Turns the event loop, moving the virtual clock to its next deadline
// whenever nothing else is due, until the condition holds, the virtual time
// passes `virtualSeconds`, or the real time runs out.
inline bool runVirtualUntil(VirtualClock& clock, const std::function<bool()>& condition, double virtualSeconds,
                            int realLimitMilliseconds) {
    const Date limit = clock.now().adding(virtualSeconds);
    QElapsedTimer real;
    real.start();
    while (!condition()) {
        if (real.elapsed() > realLimitMilliseconds) return false;
        // A moment of real time for replies under way, so that the virtual
        // clock never runs far ahead of the peers' real-time delays.
        QThread::usleep(500);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (condition()) return true;
        const auto next = clock.nextDeadline();
        if (!next) continue;
        if (*next > limit) return condition();
        clock.advanceToNext();
    }
    return true;
}

// Runs `seconds` of virtual time, letting real work under way settle before
// the clock moves past a quiet stretch.
inline void runVirtualFor(VirtualClock& clock, double seconds, int realLimitMilliseconds) {
    const Date until = clock.now().adding(seconds);
    QElapsedTimer real;
    real.start();
    while (real.elapsed() < realLimitMilliseconds) {
        QThread::usleep(500);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const auto next = clock.nextDeadline();
        if (next && *next <= until) {
            clock.advanceToNext();
            continue;
        }
        // Nothing falls due before `until`; let work under way in real time
        // settle, then move there.
        processFor(20);
        const auto settled = clock.nextDeadline();
        if (settled && *settled <= until) continue;
        break;
    }
    if (clock.now() < until) clock.advance(until.since(clock.now()));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Runs the task to its end and gives its value or throws its failure.
template <class T>
T wait(QCoro::Task<T> task, int timeoutMilliseconds = 10000) {
    auto outcome = start(std::move(task));
    if (!processUntil([&] { return outcome->done; }, timeoutMilliseconds)) {
        throw std::runtime_error("the task did not finish in time");
    }
    return outcome->get();
}

// The failure a finished task ended with, when it is an E.
template <class E, class Outcome>
std::optional<E> failureOf(Outcome& outcome) {
    try {
        outcome.get();
    } catch (const E& error) {
        return error;
    } catch (...) {
    }
    return std::nullopt;
}

// Whether a captured failure is an E equal to `expected`.
template <class E>
bool failureIs(std::exception_ptr failure, const E& expected) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const E& error) {
        return error == expected;
    } catch (...) {
    }
    return false;
}

}  // namespace vintrel::testing
