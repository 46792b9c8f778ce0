#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VintrelCore/Utilities/Date.h"

namespace vintrel {

class Preferences;

// What one connection attempt came to; it decides the wait before the next.
enum class AttemptOutcome { backOff, retrySoon, stop };

// The waits of a session's connection loop: 3 s after the first attempt;
// after a later one 3 s when it had gone online, else twice the last wait,
// at most 30 s.
namespace ConnectionBackoff {
inline constexpr double shortest = 3;
inline constexpr double longest = 30;

// `previous` is the wait before the attempt that just ended (absent after the
// first attempt).
double nextWait(std::optional<double> previous, AttemptOutcome outcome);
}  // namespace ConnectionBackoff

// Which optional readings one poll round asks for.
struct RoundPlan {
    bool processUsage = false;
    bool volumes = false;
    bool volumeIO = false;
    bool gpu = false;
    bool ports = false;
    bool capabilities = false;

    friend bool operator==(const RoundPlan&, const RoundPlan&) = default;
};

// The cadence of the readings of one connection. A reading is due when its
// interval has passed since it was last found due, less a quarter second so
// that rounds starting a little early still take it. The time is noted when
// the test answers, so a failed request waits a full interval too.
class ReadingCadence {
public:
    static constexpr double slack = 0.25;
    static constexpr double unfocusedInterval = 10;  // process usage, volume I/O, GPU off screen
    static constexpr double volumesInterval = 30;
    static constexpr double portsFocusedInterval = 6;
    static constexpr double portsInterval = 30;
    static constexpr double capabilitiesInterval = 60;

    bool due(const std::string& key, double interval, Date now);

    // Consults the keys in a fixed order, each only where it applies: a
    // reading taken every round on screen keeps its off-screen time.
    RoundPlan plan(bool focused, bool supportsVolumeIO, bool supportsGPU, Date now);

private:
    std::map<std::string, Date, std::less<>> lastDue_;
};

// Trails (GPU, Neural Engine) keep the newest 120 values, oldest first.
inline constexpr std::size_t trailLength = 120;
std::vector<double> appendingToTrail(double value, std::vector<double> trail);

// The refresh-interval preference "refreshInterval".
namespace RefreshRate {
inline constexpr std::string_view preferenceKey = "refreshInterval";
inline constexpr std::array<double, 6> presets{1, 2, 5, 10, 30, 60};

// The interval in force for a stored value: rounded, 1 to 300 s; 1 when
// absent, not positive or not a number.
double interval(std::optional<double> stored);
// The interval in force, read from the preferences when they change rather
// than at each of the many calls (every poll of every Mac).
std::function<double()> following(Preferences& preferences);
// "every second", "every 5 s", "every 2 min".
std::string label(double seconds);
}  // namespace RefreshRate

}  // namespace vintrel
