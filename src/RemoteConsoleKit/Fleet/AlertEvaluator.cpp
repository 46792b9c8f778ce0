#include "RemoteConsoleKit/Fleet/AlertEvaluator.h"

#include <algorithm>

#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel {

namespace {

// NFC, with no work for the usual ASCII name.
std::string composed(const std::string& name) {
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii ? name : text::nfc(name);
}

}  // namespace

// A threshold may be any number, hence the saturation.
std::string AlertEvaluator::percent(double fraction) {
    return decimalText(saturatingCast<std::int64_t>(roundHalfAwayFromZero(fraction * 100)));
}

void AlertEvaluator::sort(std::vector<FleetAlert>& alerts) {
    // Names are composed once per alert, not once per comparison.
    struct Keyed {
        bool critical;
        std::string name;
        std::string_view kind;
        std::size_t index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(alerts.size());
    for (std::size_t i = 0; i < alerts.size(); ++i) {
        keyed.push_back({alerts[i].isCritical(), composed(alerts[i].macName), rawValue(alerts[i].kind), i});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.critical != b.critical) return a.critical;
        if (const int order = text::compareScalars(a.name, b.name); order != 0) return order < 0;
        return a.kind < b.kind;
    });
    std::vector<FleetAlert> sorted;
    sorted.reserve(alerts.size());
    for (const auto& k : keyed) sorted.push_back(std::move(alerts[k.index]));
    alerts = std::move(sorted);
}

std::vector<FleetAlert> AlertEvaluator::evaluate(const std::vector<Observation>& observations, const AlertRules& rules, Date now) {
    std::vector<FleetMember> members;
    members.reserve(observations.size());
    for (const Observation& o : observations) {
        members.push_back(FleetMember{.macID = &o.macID, .macName = o.macName, .isOnline = o.isOnline,
                                      .vitals = o.vitals ? &*o.vitals : nullptr});
    }
    return evaluateMembers(members, rules, now);
}

std::vector<FleetAlert> AlertEvaluator::evaluateMembers(const std::vector<FleetMember>& observations, const AlertRules& rules, Date now) {
    using Kind = FleetAlert::Kind;
    // Thresholds from a file or a sync may lie outside 0...1 and are compared
    // as they are: above 1 never holds, below 0 always does. Only the whole
    // percent of a message saturates (see percent()).
    const double cpuThreshold = rules.cpuThreshold;
    const double diskThreshold = rules.diskThreshold;
    const std::uint64_t evaluation = ++evaluations_;

    // Runs on every tick over every Mac, so a lookup builds its key in one
    // reused buffer and only a condition seen for the first time allocates.
    // An evaluation that raises the same alerts, in the same order, as the
    // one before leaves the active list as it is, unsorted and uncopied:
    // with a thousand Macs offline, building and sorting it again was most
    // of a tick.
    std::string key;
    std::string text;
    bool changed = false;
    if (!rules_ || *rules_ != rules) {
        rules_ = rules;
        ++rulesStamp_;
    }
    raisedNow_.clear();
    places_.resize(observations.size());
    std::size_t seen = 0;
    std::size_t at = 0;
    // A message that only the rules word is the same as when last raised
    // while the rules are: only the Mac's name can have changed it.
    auto step = [&](const FleetMember& observation, Kind kind, bool holds, std::int64_t holdMinutes, bool wordedByRules,
                    const auto& message) {
        if (!holds) return;
        Held*& placed = places_[at].held[static_cast<std::size_t>(kind)];
        if (!placed) {
            key.assign(observation.macID->begin(), observation.macID->end());
            key += '/';
            key += rawValue(kind);
            auto found = held_.find(key);
            if (found == held_.end()) found = held_.emplace(key, Held{.since = now}).first;
            placed = &found->second;
        }
        Held& held = *placed;
        if (held.evaluation != evaluation) {
            held.wasActive = held.active;
            held.active = false;
            held.evaluation = evaluation;
            ++seen;
        }
        if (now.since(held.since) >= static_cast<double>(holdMinutes) * 60) {
            held.active = true;
            const bool sameText = wordedByRules && held.alert && held.rulesStamp == rulesStamp_;
            if (!sameText) message(text);
            const bool same = held.alert && held.raisedIn + 1 == evaluation && held.raisedAt == raisedNow_.size() &&
                              held.alert->macName == observation.macName && (sameText || held.alert->message == text);
            held.rulesStamp = rulesStamp_;
            if (!same) {
                if (sameText) message(text);
                held.alert = FleetAlert{.macID = *observation.macID, .macName = std::string(observation.macName), .kind = kind,
                                        .message = text, .since = held.since};
                changed = true;
            }
            held.raisedIn = evaluation;
            held.raisedAt = raisedNow_.size();
            raisedNow_.emplace_back(&held, !held.wasActive);
        }
    };

    for (; at < observations.size(); ++at) {
        const FleetMember& o = observations[at];
        // The same serial is the same Mac: comparing ids reached into two
        // more places in memory for every Mac of a large fleet.
        if (o.serial == 0 || places_[at].serial != o.serial) {
            if (places_[at].macID != *o.macID) places_[at] = Place{.macID = *o.macID};
            places_[at].serial = o.serial;
        }
        if (rules.offlineEnabled && !o.isOnline) {
            step(o, Kind::offline, true, rules.offlineMinutes, true,
                 [&](std::string& out) {
                     out.assign("Offline for more than ");
                     out += decimalText(rules.offlineMinutes);
                     out += " min";
                 });
        }
        if (!o.isOnline || !o.vitals) continue;
        const MacVitals& vitals = *o.vitals;
        if (rules.cpuEnabled) {
            const double load = vitals.cpu ? vitals.cpu->total : 0;
            step(o, Kind::cpu, load >= cpuThreshold, rules.cpuMinutes, true, [&](std::string& out) {
                out.assign("CPU above ");
                out += percent(cpuThreshold);
                out += "% for ";
                out += decimalText(rules.cpuMinutes);
                out += " min";
            });
        }
        if (rules.memoryEnabled) {
            step(o, Kind::memory, vitals.memoryPressure == MemoryPressure::critical, 0, true,
                 [](std::string& out) { out.assign("Memory pressure is critical"); });
        }
        if (rules.diskEnabled && vitals.disk) {
            const double used = vitals.disk->usedFraction();
            step(o, Kind::disk, used >= diskThreshold, 0, false,
                 [&](std::string& out) {
                     out.assign(vitals.disk->name);
                     out += " is ";
                     out += percent(used);
                     out += "% full";
                 });
        }
    }

    // A condition raised last time and not now changes the list too.
    if (raisedNow_.size() != active_.size()) changed = true;
    // A condition that did not hold this time starts its hold time afresh;
    // the places that pointed at it find their conditions again.
    if (seen != held_.size()) {
        std::erase_if(held_, [&](const auto& entry) { return entry.second.evaluation != evaluation; });
        for (Place& place : places_) place.held = {};
    }
    if (!changed) return {};

    // The sort is stable, so the new ones sorted alone keep the order they
    // have among all active ones.
    std::vector<FleetAlert> raised;
    std::vector<FleetAlert> newlyActive;
    raised.reserve(raisedNow_.size());
    for (const auto& [held, isNew] : raisedNow_) {
        raised.push_back(*held->alert);
        if (isNew) newlyActive.push_back(*held->alert);
    }
    sort(raised);
    sort(newlyActive);
    active_ = std::move(raised);
    ++activeChanges_;
    return newlyActive;
}

}  // namespace vintrel
