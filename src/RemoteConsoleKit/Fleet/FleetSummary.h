#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "RemoteConsoleKit/Fleet/AlertEvaluator.h"

namespace vintrel {

// A Mac whose vitals already show a problem but that has no active alert yet.
struct EarlyIssue {
    Bytes macID;
    std::string macName;
    std::string issue;
    friend bool operator==(const EarlyIssue&, const EarlyIssue&) = default;
};

// The fleet at a glance, from the same observations the alert evaluator uses,
// or from the live sessions themselves (FleetMember).
struct FleetSummary {
    std::int64_t total = 0;
    std::int64_t online = 0;
    std::int64_t needAttention = 0;  // distinct Macs with an alert or, online, with an issue
    std::optional<double> averageCPU;
    std::optional<double> averageMemory;

    FleetSummary() = default;
    FleetSummary(const std::vector<AlertEvaluator::Observation>& observations, const std::vector<FleetAlert>& alerts);
    FleetSummary(const std::vector<FleetMember>& members, const std::vector<FleetAlert>& alerts);

    std::int64_t offline() const { return total - online; }

    static std::vector<EarlyIssue> earlyIssues(const std::vector<AlertEvaluator::Observation>& observations,
                                               const std::vector<FleetAlert>& alerts);
    static std::vector<EarlyIssue> earlyIssues(const std::vector<FleetMember>& members,
                                               const std::vector<FleetAlert>& alerts);
    // The members standing for the observations, which must outlive them.
    static std::vector<FleetMember> membersOf(const std::vector<AlertEvaluator::Observation>& observations);

    friend bool operator==(const FleetSummary&, const FleetSummary&) = default;
};

}  // namespace vintrel
