#include "RemoteConsoleKit/Fleet/Greeting.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "VintrelCore/Utilities/Text.h"

namespace vintrel {

namespace Greeting {

int hourOf(Date at, int utcOffsetSeconds) {
    // Seconds since 2001-01-01 00:00 UTC, a midnight: the hour is the day's
    // remainder, taken with a floor so that dates before 2001 work too.
    const double local = at.secondsSince2001 + utcOffsetSeconds;
    if (!std::isfinite(local)) return 0;
    const double intoDay = local - 86'400 * std::floor(local / 86'400);
    return std::clamp(static_cast<int>(intoDay / 3'600), 0, 23);
}

Period period(int hour) {
    if (hour >= 5 && hour <= 11) return Period::morning;
    if (hour >= 12 && hour <= 16) return Period::afternoon;
    if (hour >= 17 && hour <= 21) return Period::evening;
    return Period::lateNight;
}

Period period(Date at, int utcOffsetSeconds) { return period(hourOf(at, utcOffsetSeconds)); }

std::optional<std::string> firstName(const std::optional<std::string>& name) {
    if (!name) return std::nullopt;
    std::vector<std::string> words = text::splitAtWhiteSpace(*name);
    if (words.empty()) return std::nullopt;
    return std::move(words.front());
}

std::string_view phrase(Period period) {
    switch (period) {
        case Period::morning: return "Good morning";
        case Period::afternoon: return "Good afternoon";
        case Period::evening: return "Good evening";
        case Period::lateNight: return "Working late";
    }
    return "Working late";
}

std::string text(Date at, const std::optional<std::string>& name, int utcOffsetSeconds) {
    std::string line(phrase(period(at, utcOffsetSeconds)));
    if (const auto first = firstName(name)) line += ", " + *first;
    return line;
}

}  // namespace Greeting

FleetHealth fleetHealth(std::int64_t online, std::int64_t needAttention) {
    if (online == 0) return FleetHealth::none;
    return needAttention != 0 ? FleetHealth::attention : FleetHealth::healthy;
}

namespace SkyPalette {

std::array<Stop, 3> stops(Greeting::Period period, bool dark) {
    using enum Role;
    std::array<Stop, 3> base;
    switch (period) {
        case Greeting::Period::morning: base = {Stop{amber, 0.30}, Stop{accent, 0.22}, Stop{teal, 0.10}}; break;
        case Greeting::Period::afternoon: base = {Stop{violet, 0.26}, Stop{accent, 0.20}, Stop{teal, 0.12}}; break;
        case Greeting::Period::evening: base = {Stop{amber, 0.28}, Stop{violet, 0.30}, Stop{accent, 0.18}}; break;
        case Greeting::Period::lateNight: base = {Stop{violet, 0.40}, Stop{accent, 0.16}, Stop{teal, 0.08}}; break;
    }
    // The dark sky is stronger at the top; the light one fades at the bottom.
    const std::array<double, 3> multiplier = dark ? std::array{1.2, 1.1, 1.0} : std::array{1.15, 1.1, 0.85};
    for (std::size_t i = 0; i < base.size(); ++i) base[i].opacity = std::min(1.0, base[i].opacity * multiplier[i]);
    return base;
}

}  // namespace SkyPalette

}  // namespace vintrel
