/*
 * Checks how observations of Macs and their alerts become fleet counts, averages and a list of
 * early issues. Small builders give observations and alerts matching IDs, so a case can tie both
 * to one Mac. The first test runs a table through the summary constructor and compares the results
 * with hand-filled summaries. The second calls the static issue list with and without an alert,
 * then checks that the summary's attention count agrees with it.
 */
#include <gtest/gtest.h>

#include "FleetFixtures.h"
#include "RemoteConsoleKit/Fleet/FleetSummary.h"

namespace vintrel {
namespace {

using Observation = AlertEvaluator::Observation;
using testing::VitalsBuilder;

// The ID is 32 copies of one byte, the same form alertFor uses, so equal id arguments mean the
// same Mac.
Observation observed(std::uint8_t id, bool online, std::optional<MacVitals> vitals = std::nullopt) {
    return Observation{.macID = Bytes(32, id), .macName = "Mac " + std::to_string(id), .isOnline = online, .vitals = std::move(vitals)};
}

FleetAlert alertFor(std::uint8_t id, FleetAlert::Kind kind = FleetAlert::Kind::offline) {
    return FleetAlert{.macID = Bytes(32, id), .macName = "x", .kind = kind};
}

TEST(FleetSummary, Counts) {
    struct Case {
        const char* name;
        std::vector<Observation> observations;
        std::vector<FleetAlert> alerts;
        FleetSummary expected;
    };
    FleetSummary none;
    FleetSummary alertsOnly;
    // Three alerts name two Macs, so the count is of distinct Macs, even ones with no observation.
    alertsOnly.needAttention = 2;
    FleetSummary allOffline;
    allOffline.total = 2;
    // Only Mac 1's alert counts; its CPU reading of 1 is ignored because it is offline.
    allOffline.needAttention = 1;
    FleetSummary averages;
    averages.total = 3;
    averages.online = 3;
    // (0.2 + 0.6) / 2: the third online Mac has no reading and must not enlarge the divisor.
    averages.averageCPU = 0.4;
    averages.averageMemory = 0.5;
    FleetSummary attention;
    attention.total = 3;
    attention.online = 2;
    // Mac 1 has a CPU issue and two alerts but counts once, and Mac 2 adds its memory pressure.
    // Mac 3 is offline without an alert, so it adds nothing.
    attention.needAttention = 2;
    attention.averageCPU = 0.95;
    const Case cases[] = {
        {"nothing", {}, {}, none},
        {"alerts without observations", {}, {alertFor(1), alertFor(2), alertFor(2, FleetAlert::Kind::cpu)}, alertsOnly},
        {"all offline, stale issues ignored",
         {observed(1, false, VitalsBuilder().cpu(1)), observed(2, false)},
         {alertFor(1)},
         allOffline},
        {"averages over online Macs with readings",
         {observed(1, true, VitalsBuilder().cpu(0.2)), observed(2, true, VitalsBuilder().cpu(0.6).memory(0.5)), observed(3, true)},
         {},
         averages},
        {"an issue and an alert count once",
         {observed(1, true, VitalsBuilder().cpu(0.95)), observed(2, true, VitalsBuilder().pressure(MemoryPressure::warning)), observed(3, false)},
         {alertFor(1, FleetAlert::Kind::cpu), alertFor(1, FleetAlert::Kind::disk)},
         attention},
    };
    for (const auto& c : cases) {
        const FleetSummary summary(c.observations, c.alerts);
        EXPECT_EQ(summary.total, c.expected.total) << c.name;
        EXPECT_EQ(summary.online, c.expected.online) << c.name;
        EXPECT_EQ(summary.offline(), c.expected.total - c.expected.online) << c.name;
        EXPECT_EQ(summary.needAttention, c.expected.needAttention) << c.name;
        // Stops the test on a mismatch, since the dereference below needs both optionals to hold a
        // value.
        ASSERT_EQ(summary.averageCPU.has_value(), c.expected.averageCPU.has_value()) << c.name;
        if (summary.averageCPU) {
            EXPECT_DOUBLE_EQ(*summary.averageCPU, *c.expected.averageCPU) << c.name;
        }
        EXPECT_EQ(summary.averageMemory, c.expected.averageMemory) << c.name;
    }
}

TEST(FleetSummary, EarlyIssues) {
    const std::vector<Observation> observations{
        observed(1, true, VitalsBuilder().cpu(0.95)),
        observed(2, true, VitalsBuilder().pressure(MemoryPressure::warning)),
        observed(3, false, VitalsBuilder().cpu(1)),
        observed(4, true, VitalsBuilder().cpu(0.1)),
        observed(5, true),
    };
    // Mac 1's alert already covers it, so only Mac 2 is left. Mac 3 is offline, Mac 4 is at 0.1
    // and Mac 5 has no vitals.
    const auto withAlert = FleetSummary::earlyIssues(observations, {alertFor(1, FleetAlert::Kind::cpu)});
    ASSERT_EQ(withAlert.size(), 1u);
    EXPECT_EQ(withAlert[0], (EarlyIssue{Bytes(32, 2), "Mac 2", "Memory is getting tight"}));

    // Without the alert, Mac 1's issue comes back, ahead of Mac 2's.
    const auto cleared = FleetSummary::earlyIssues(observations, {});
    ASSERT_EQ(cleared.size(), 2u);
    EXPECT_EQ(cleared[0].issue, "CPU is busy");
    EXPECT_EQ(FleetSummary(observations, {}).needAttention, 2);
}

}  // namespace
}  // namespace vintrel
