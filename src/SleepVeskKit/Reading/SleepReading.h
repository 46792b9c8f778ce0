#pragma once

#include <cstdint>
#include <stop_token>
#include <string>

#include "SleepVeskKit/Models/SleepHistory.h"
#include "SleepVeskKit/Models/SleepSnapshot.h"
#include "VintrelCore/Utilities/ToolFailure.h"

namespace vintrel {

// A sleep reading that could not be made.
using SleepError = CommandFailedError<struct SleepErrorTag>;

// What keeps the machine awake, and on request its recent sleeps and wakes.
// Reads only: nothing here changes a power setting or an assertion.
class SleepReading {
public:
    virtual ~SleepReading() = default;
    virtual SleepSnapshot snapshot(std::stop_token cancel = {}) const = 0;
    virtual SleepHistory history(std::int64_t limit, std::stop_token cancel = {}) const = 0;
};

}  // namespace vintrel
