#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "RemoteConsoleKit/Fleet/AlertRules.h"
#include "RemoteConsoleKit/Fleet/FleetAlert.h"
#include "RemoteConsoleKit/Fleet/MacVitals.h"

namespace vintrel {

// One Mac as the alerts and the fleet summary read it: what they need of a
// live session, pointing at the session's own id, name and vitals instead of
// copying them.
struct FleetMember {
    const Bytes* macID = nullptr;
    // Never the same for two Macs, nor for a Mac removed and added again;
    // none (0) when the source cannot say.
    std::uint64_t serial = 0;
    std::string_view macName;
    bool isOnline = false;
    const MacVitals* vitals = nullptr;  // none before the first reading
};

// Decides which alerts hold for the watched Macs. It remembers since when each
// condition has held, raises an alert once its condition held long enough and
// keeps the sorted list of active alerts. Nothing of it is stored: after a
// start every hold time counts from the first evaluation.
class AlertEvaluator {
public:
    struct Observation {
        Bytes macID;
        std::string macName;
        bool isOnline = false;
        std::optional<MacVitals> vitals;
        friend bool operator==(const Observation&, const Observation&) = default;
    };

    const std::vector<FleetAlert>& active() const { return active_; }
    // Counts the evaluations that changed `active()`: most leave it as it was.
    std::uint64_t activeChanges() const { return activeChanges_; }

    // Returns the alerts that became active in this evaluation, in the order
    // of `active()`.
    std::vector<FleetAlert> evaluate(const std::vector<Observation>& observations, const AlertRules& rules, Date now);
    // The same over views of the live Macs, which copies none of their vitals.
    std::vector<FleetAlert> evaluateMembers(const std::vector<FleetMember>& members, const AlertRules& rules, Date now);

    // Critical first, then by Mac name (scalar order), then by kind text;
    // stable for equal alerts.
    static void sort(std::vector<FleetAlert>& alerts);

    // A fraction as the whole percent an alert names: halves away from zero,
    // the sign kept, saturating at the ends of a 64-bit integer ("58" for 0.58).
    static std::string percent(double fraction);

private:
    // A condition that held at the last evaluation.
    struct Held {
        Date since;                    // since when it has held without a break
        std::uint64_t evaluation = 0;  // the last evaluation that saw it hold
        bool active = false;           // raised by that evaluation
        bool wasActive = false;        // raised by the one before
        // The alert as last raised, the evaluation that raised it and its
        // place among that evaluation's raised alerts, before sorting.
        std::optional<FleetAlert> alert;
        std::uint64_t raisedIn = 0;
        std::size_t raisedAt = 0;
        // The rules its message was last worded or checked under.
        std::uint64_t rulesStamp = 0;
    };

    // Keyed by the Mac's id bytes, a slash and the kind. A node stays where
    // it is until erased, so the places below can point at it.
    std::unordered_map<std::string, Held> held_;
    // What the last evaluations found at each place of the list, by kind:
    // the Macs mostly come in the same order every time, so a condition is
    // found again without building its key and hashing it.
    struct Place {
        Bytes macID;
        std::uint64_t serial = 0;
        std::array<Held*, 4> held{};
    };
    std::vector<Place> places_;
    std::uint64_t evaluations_ = 0;
    // The rules of the last evaluation, and a count of their changes.
    std::optional<AlertRules> rules_;
    std::uint64_t rulesStamp_ = 0;
    std::vector<FleetAlert> active_;
    std::uint64_t activeChanges_ = 0;
    // This evaluation's raised conditions in the order raised, and whether
    // each became active in it; kept for the room.
    std::vector<std::pair<const Held*, bool>> raisedNow_;
};

}  // namespace vintrel
