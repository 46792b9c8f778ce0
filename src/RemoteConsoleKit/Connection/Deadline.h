#pragma once

#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

#include "RemoteConsoleKit/Connection/ConnectionError.h"
#include "VintrelLive/Clock.h"
#include "VintrelLive/Sleep.h"

namespace vintrel {

// Waits for `task` for at most `seconds` of `clock`: its value, its own
// failure passed on, or ConnectionError::timedOut once the time is up (see
// withTimeout).
template <class T>
QCoro::Task<T> boundedWait(Clock& clock, double seconds, QCoro::Task<T> task) {
    std::optional<T> value = co_await withTimeout(clock, seconds, std::move(task));
    if (!value) throw ConnectionError::timedOut();
    co_return std::move(*value);
}

}  // namespace vintrel
