#pragma once

#include <cstdint>
#include <optional>

#include "VintrelCore/Utilities/Date.h"

namespace vintrel {

// A calendar date and time of day at a given offset from UTC (in seconds) as
// a Date; absent for a day or time that does not exist (February 30, 25:00).
std::optional<Date> dateFromCivil(int year, int month, int day, int hour, int minute, int second, int offsetSeconds = 0);

}  // namespace vintrel
