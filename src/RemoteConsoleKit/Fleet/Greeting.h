#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "VintrelCore/Utilities/Date.h"

namespace vintrel {

// The overview's time-of-day character: the period of the day with its
// greeting line. Pure functions; the caller passes the local time zone's
// offset from UTC at the instant (the calendar's zone decides the hour).
namespace Greeting {

enum class Period { morning, afternoon, evening, lateNight };

// The hour 0...23 of `at` in a zone `utcOffsetSeconds` ahead of UTC.
int hourOf(Date at, int utcOffsetSeconds);
Period period(int hour);
Period period(Date at, int utcOffsetSeconds);
// The first whitespace-separated word of the name, unchanged; none for no
// name or one of whitespace only.
std::optional<std::string> firstName(const std::optional<std::string>& name);
std::string_view phrase(Period period);
// "Good evening, Dana", or the phrase alone without a first name.
std::string text(Date at, const std::optional<std::string>& name, int utcOffsetSeconds);

}  // namespace Greeting

// The fleet's health as the backdrop's wash and the health pill show it.
enum class FleetHealth { none, healthy, attention };

// No Mac online is `none` whatever needs attention; else any Mac needing
// attention makes the fleet `attention`.
FleetHealth fleetHealth(std::int64_t online, std::int64_t needAttention);

// The three colour stops of the sky, top first, for a period of the day.
namespace SkyPalette {

enum class Role { accent, violet, teal, amber };

struct Stop {
    Role role = Role::accent;
    double opacity = 0;
    friend bool operator==(const Stop&, const Stop&) = default;
};

std::array<Stop, 3> stops(Greeting::Period period, bool dark);

}  // namespace SkyPalette

}  // namespace vintrel
