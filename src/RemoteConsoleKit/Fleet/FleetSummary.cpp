#include "RemoteConsoleKit/Fleet/FleetSummary.h"

#include <set>

namespace vintrel {

std::vector<FleetMember> FleetSummary::membersOf(const std::vector<AlertEvaluator::Observation>& observations) {
    std::vector<FleetMember> members;
    members.reserve(observations.size());
    for (const auto& o : observations) {
        members.push_back(FleetMember{.macID = &o.macID,
                                      .macName = o.macName,
                                      .isOnline = o.isOnline,
                                      .vitals = o.vitals ? &*o.vitals : nullptr});
    }
    return members;
}

FleetSummary::FleetSummary(const std::vector<AlertEvaluator::Observation>& observations, const std::vector<FleetAlert>& alerts)
    : FleetSummary(membersOf(observations), alerts) {}

FleetSummary::FleetSummary(const std::vector<FleetMember>& members, const std::vector<FleetAlert>& alerts) {
    std::set<Bytes> attention;
    for (const auto& alert : alerts) attention.insert(alert.macID);

    double cpuSum = 0;
    std::int64_t cpuCount = 0;
    double memorySum = 0;
    std::int64_t memoryCount = 0;
    total = static_cast<std::int64_t>(members.size());
    for (const auto& m : members) {
        if (!m.isOnline) continue;
        ++online;
        if (!m.vitals) continue;
        if (m.vitals->issue()) attention.insert(*m.macID);
        if (m.vitals->cpu) {
            cpuSum += m.vitals->cpu->total;
            ++cpuCount;
        }
        if (m.vitals->memory) {
            memorySum += m.vitals->memory->fraction;
            ++memoryCount;
        }
    }
    needAttention = static_cast<std::int64_t>(attention.size());
    if (cpuCount > 0) averageCPU = cpuSum / static_cast<double>(cpuCount);
    if (memoryCount > 0) averageMemory = memorySum / static_cast<double>(memoryCount);
}

std::vector<EarlyIssue> FleetSummary::earlyIssues(const std::vector<AlertEvaluator::Observation>& observations,
                                                  const std::vector<FleetAlert>& alerts) {
    return earlyIssues(membersOf(observations), alerts);
}

std::vector<EarlyIssue> FleetSummary::earlyIssues(const std::vector<FleetMember>& members,
                                                  const std::vector<FleetAlert>& alerts) {
    std::set<Bytes> alerted;
    for (const auto& alert : alerts) alerted.insert(alert.macID);
    std::vector<EarlyIssue> rows;
    for (const auto& m : members) {
        if (!m.isOnline || alerted.contains(*m.macID) || !m.vitals) continue;
        if (auto issue = m.vitals->issue()) rows.push_back(EarlyIssue{*m.macID, std::string(m.macName), std::move(*issue)});
    }
    return rows;
}

}  // namespace vintrel
