/*
 * Holds the timing rules of a session: the wait between connection attempts, the choice of
 * readings for a poll round and the refresh interval. The cadence remembers when each reading was
 * last found due, so asking it changes its answer. The refresh interval is cached and renewed when
 * its preference changes.
 */
#include "VintrelRemote/App/Sessions/SessionSchedule.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Platform/Preferences/Preferences.h"
#include "VintrelCore/Utilities/Numeric.h"

namespace vintrel {

double ConnectionBackoff::nextWait(std::optional<double> previous, AttemptOutcome outcome) {
    // Repeated backOff outcomes give waits of 3, 6, 12, 24 and then 30 s.
    if (!previous || outcome == AttemptOutcome::retrySoon) return shortest;
    return std::min(*previous * 2, longest);
}

bool ReadingCadence::due(const std::string& key, double interval, Date now) {
    auto found = lastDue_.find(key);
    // With an interval of 10 s and a last time of 100, 109.75 is due and 109.5 is not. A refusal
    // leaves the noted time alone.
    if (found != lastDue_.end() && now.since(found->second) < interval - slack) return false;
    lastDue_.insert_or_assign(key, now);
    return true;
}

RoundPlan ReadingCadence::plan(bool focused, bool supportsVolumeIO, bool supportsGPU, Date now) {
    RoundPlan plan;
    plan.processUsage = focused || due("processes", unfocusedInterval, now);
    plan.volumes = due("volumes", volumesInterval, now);
    plan.volumeIO = supportsVolumeIO && (focused || due("diskIO", unfocusedInterval, now));
    plan.gpu = supportsGPU && (focused || due("gpu", unfocusedInterval, now));
    // Both intervals share one key: ports read 10 s ago are due at once when the session gains
    // focus.
    plan.ports = due("ports", focused ? portsFocusedInterval : portsInterval, now);
    plan.capabilities = due("capabilities", capabilitiesInterval, now);
    return plan;
}

std::vector<double> appendingToTrail(double value, std::vector<double> trail) {
    trail.push_back(value);
    if (trail.size() > trailLength) {
        trail.erase(trail.begin(), trail.end() - static_cast<std::ptrdiff_t>(trailLength));
    }
    return trail;
}

double RefreshRate::interval(std::optional<double> stored) {
    const double value = stored.value_or(0);
    // Tested before the clamp, which would pass NaN on.
    if (!std::isfinite(value) || value <= 0) return 1;
    // 2.5 becomes 3, 0.4 becomes 1 and 1000 becomes 300.
    return std::clamp(roundHalfAwayFromZero(value), 1.0, 300.0);
}

std::function<double()> RefreshRate::following(Preferences& preferences) {
    const QString key = QString::fromUtf8(preferenceKey.data(), static_cast<qsizetype>(preferenceKey.size()));
    // Shared by the handler and the returned function, which can therefore still answer with the
    // last value after the preferences are gone.
    auto kept = std::make_shared<double>(interval(preferences.number(key)));
    QObject::connect(&preferences, &Preferences::changed, &preferences, [&preferences, key, kept](const QString& changed) {
        if (changed == key) *kept = interval(preferences.number(key));
    });
    return [kept] { return *kept; };
}

std::string RefreshRate::label(double seconds) {
    if (!(seconds > 1)) return "every second";
    // Only whole minutes are shown as minutes: 120 gives "every 2 min", 90 gives "every 90 s".
    if (seconds >= 60 && std::fmod(seconds, 60) == 0) {
        return "every " + decimalText(saturatingCast<std::int64_t>(seconds / 60)) + " min";
    }
    return "every " + decimalText(saturatingCast<std::int64_t>(seconds)) + " s";
}

}  // namespace vintrel
