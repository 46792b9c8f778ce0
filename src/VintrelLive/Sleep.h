#pragma once

#include <exception>
#include <optional>
#include <utility>
#include <variant>

#include <qcoro/qcorotask.h>

#include "VintrelLive/CancelToken.h"
#include "VintrelLive/Clock.h"
#include "VintrelLive/OneShotGate.h"

namespace vintrel {

// Sleeps `seconds` of the clock's time. Returns true when the full time passed,
// false when the token was (or already is) cancelled; it resumes exactly once.
QCoro::Task<bool> cancellableSleep(Clock& clock, CancelToken token, double seconds);

// Waits for `task` for at most `seconds` of `clock`: its value, or absent once
// the time is up. The task's own failure is passed on. The task cannot be
// stopped; it finishes on its own and its late outcome is dropped.
template <class T>
QCoro::Task<std::optional<T>> withTimeout(Clock& clock, double seconds, QCoro::Task<T> task) {
    using Outcome = std::variant<std::monostate, T, std::exception_ptr>;
    OneShotGate<Outcome> gate;
    auto timer = clock.schedule(seconds, [gate] { gate.open(Outcome()); });
    [](QCoro::Task<T> work, OneShotGate<Outcome> finished) -> QCoro::Task<> {
        std::exception_ptr failure;
        try {
            T value = co_await std::move(work);  // named: g++ 12 mishandles temporaries awaited in a call
            finished.open(Outcome(std::in_place_index<1>, std::move(value)));
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) finished.open(Outcome(std::in_place_index<2>, failure));
    }(std::move(task), gate);
    Outcome outcome = co_await gate;
    timer->cancel();
    if (outcome.index() == 2) std::rethrow_exception(std::get<2>(outcome));
    if (outcome.index() == 0) co_return std::nullopt;
    co_return std::optional<T>(std::get<1>(std::move(outcome)));
}

}  // namespace vintrel
