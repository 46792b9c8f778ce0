#include <gtest/gtest.h>

#include "FleetFixtures.h"
#include "RemoteConsoleKit/Fleet/AlertEvaluator.h"

namespace vintrel {
namespace {

using Kind = FleetAlert::Kind;
using Observation = AlertEvaluator::Observation;
using testing::VitalsBuilder;

const Date T{736'000'000};
const Bytes macA(32, 0xA);
const Bytes macB(32, 0xB);

Observation online(const Bytes& mac, std::optional<MacVitals> vitals, std::string name = "Studio") {
    return Observation{.macID = mac, .macName = std::move(name), .isOnline = true, .vitals = std::move(vitals)};
}

Observation offline(const Bytes& mac, std::string name = "Studio") {
    return Observation{.macID = mac, .macName = std::move(name), .isOnline = false};
}

std::vector<std::string> keys(const std::vector<FleetAlert>& alerts) {
    std::vector<std::string> out;
    for (const auto& a : alerts) out.push_back(std::string(rawValue(a.kind)) + "@" + a.macName);
    return out;
}

// The CPU load of one Mac at each evaluation, every 5 s from T.
TEST(AlertEvaluator, CPUHoldTimes) {
    struct Step {
        double at;
        double load;
        bool raised;  // returned by this evaluation
        bool active;
        double since;
    };
    const std::vector<Step> steady{{0, 0.95, false, false, 0}, {295, 0.95, false, false, 0}, {300, 0.95, true, true, 0},
                                   {305, 0.95, false, true, 0}};
    const std::vector<Step> broken{{0, 0.95, false, false, 0}, {200, 0.5, false, false, 0}, {205, 0.95, false, false, 0},
                                   {500, 0.95, false, false, 0}, {505, 0.95, true, true, 205}};
    for (const auto* steps : {&steady, &broken}) {
        AlertEvaluator evaluator;
        for (double t = 0; t <= steps->back().at; t += 5) {
            double load = 0.95;
            for (const auto& s : *steps) {
                if (s.at == t) load = s.load;
            }
            const auto raised = evaluator.evaluate({online(macA, VitalsBuilder().cpu(load))}, AlertRules{}, T.adding(t));
            for (const auto& s : *steps) {
                if (s.at != t) continue;
                EXPECT_EQ(raised.size(), s.raised ? 1u : 0u) << t;
                ASSERT_EQ(evaluator.active().size(), s.active ? 1u : 0u) << t;
                if (s.active) {
                    EXPECT_EQ(evaluator.active()[0].since, T.adding(s.since)) << t;
                    EXPECT_EQ(evaluator.active()[0].message, "CPU above 90% for 5 min");
                    EXPECT_EQ(evaluator.active()[0].kind, Kind::cpu);
                }
            }
        }
    }
}

TEST(AlertEvaluator, ImmediateConditions) {
    AlertEvaluator evaluator;
    AlertRules rules;
    rules.diskThreshold = 0.875;
    const MacVitals vitals = VitalsBuilder().pressure(MemoryPressure::critical).disk(0.875, "Data");
    const auto raised = evaluator.evaluate({online(macA, vitals)}, rules, T);
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_EQ(keys(raised), (std::vector<std::string>{"memory@Studio", "disk@Studio"}));
    EXPECT_EQ(raised[0].since, T);
    EXPECT_EQ(raised[0].message, "Memory pressure is critical");
    EXPECT_EQ(raised[1].message, "Data is 88% full");
    EXPECT_EQ(raised, evaluator.active());
}

TEST(AlertEvaluator, GoingOfflineReplacesTheCPUAlert) {
    AlertEvaluator evaluator;
    AlertRules rules;
    rules.cpuMinutes = 0;
    evaluator.evaluate({online(macA, VitalsBuilder().cpu(1))}, rules, T);
    EXPECT_EQ(keys(evaluator.active()), std::vector<std::string>{"cpu@Studio"});
    // Offline with stale vitals: no CPU condition is examined.
    Observation gone = offline(macA);
    gone.vitals = VitalsBuilder().cpu(1);
    EXPECT_TRUE(evaluator.evaluate({gone}, rules, T.adding(5)).empty());
    EXPECT_TRUE(evaluator.active().empty());
    EXPECT_TRUE(evaluator.evaluate({gone}, rules, T.adding(604)).empty());
    const auto raised = evaluator.evaluate({gone}, rules, T.adding(605));
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].since, T.adding(5));
    EXPECT_EQ(raised[0].message, "Offline for more than 10 min");
    EXPECT_TRUE(raised[0].isCritical());
}

TEST(AlertEvaluator, NoVitalsNoAlertsAndHoldTimesRestart) {
    AlertEvaluator evaluator;
    evaluator.evaluate({online(macA, VitalsBuilder().cpu(1))}, AlertRules{}, T);
    EXPECT_TRUE(evaluator.evaluate({online(macA, std::nullopt)}, AlertRules{}, T.adding(5)).empty());
    evaluator.evaluate({online(macA, VitalsBuilder().cpu(1))}, AlertRules{}, T.adding(10));
    EXPECT_TRUE(evaluator.evaluate({online(macA, VitalsBuilder().cpu(1))}, AlertRules{}, T.adding(305)).empty());
    EXPECT_EQ(evaluator.evaluate({online(macA, VitalsBuilder().cpu(1))}, AlertRules{}, T.adding(310)).size(), 1u);
}

TEST(AlertEvaluator, ThresholdsAtOrBelowZeroCountMissingCPUAsBusy) {
    AlertRules rules;
    rules.cpuThreshold = -0.5;
    rules.cpuMinutes = 0;
    AlertEvaluator evaluator;
    const auto raised = evaluator.evaluate({online(macA, VitalsBuilder())}, rules, T);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].message, "CPU above -50% for 0 min") << "the message shows the threshold with its sign";
}

// Thresholds are compared as they are: one above 1 never fires, a negative
// one always holds. Only turning a threshold into the message's whole
// percent saturates.
TEST(AlertEvaluator, ThresholdsOutsideZeroToOneAreComparedAsTheyAre) {
    const struct {
        double threshold;
        bool fires;
        const char* cpuMessage;
    } cases[] = {
        {1.5, false, nullptr},
        {40, false, nullptr},
        {1e300, false, nullptr},
        {INFINITY, false, nullptr},
        {NAN, false, nullptr},
        {1.0, true, "CPU above 100% for 0 min"},
        {-0.2, true, "CPU above -20% for 0 min"},
        {-1e300, true, "CPU above -9223372036854775808% for 0 min"},
        {-INFINITY, true, "CPU above -9223372036854775808% for 0 min"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.threshold);
        AlertRules rules;
        rules.cpuThreshold = c.threshold;
        rules.cpuMinutes = 0;
        rules.diskThreshold = c.threshold;
        AlertEvaluator evaluator;
        const auto raised = evaluator.evaluate({online(macA, VitalsBuilder().cpu(1).disk(1))}, rules, T);
        if (!c.fires) {
            EXPECT_TRUE(raised.empty());
            continue;
        }
        ASSERT_EQ(raised.size(), 2u);
        EXPECT_EQ(raised[0].message, c.cpuMessage);
        EXPECT_EQ(raised[1].message, "Macintosh HD is 100% full");
    }
}

TEST(AlertEvaluator, CPUMessagePercent) {
    const std::pair<double, const char*> cases[] = {{0.875, "CPU above 88% for 0 min"}, {0.9, "CPU above 90% for 0 min"},
                                                    {0.005, "CPU above 1% for 0 min"}};
    for (const auto& [threshold, message] : cases) {
        AlertRules rules;
        rules.cpuThreshold = threshold;
        rules.cpuMinutes = 0;
        AlertEvaluator evaluator;
        const auto raised = evaluator.evaluate({online(macA, VitalsBuilder().cpu(1))}, rules, T);
        ASSERT_EQ(raised.size(), 1u);
        EXPECT_EQ(raised[0].message, message);
    }
}

TEST(AlertEvaluator, SwitchingRulesOffAndOn) {
    AlertRules rules;
    rules.cpuMinutes = 1;
    AlertEvaluator evaluator;
    const Observation mac = online(macA, VitalsBuilder().cpu(1));
    evaluator.evaluate({mac}, rules, T);
    EXPECT_EQ(evaluator.evaluate({mac}, rules, T.adding(60)).size(), 1u);
    rules.cpuEnabled = false;
    evaluator.evaluate({mac}, rules, T.adding(65));
    EXPECT_TRUE(evaluator.active().empty());
    rules.cpuEnabled = true;
    EXPECT_TRUE(evaluator.evaluate({mac}, rules, T.adding(70)).empty());
    EXPECT_EQ(evaluator.evaluate({mac}, rules, T.adding(130)).size(), 1u);

    EXPECT_TRUE(evaluator.evaluate({}, rules, T.adding(135)).empty());
    EXPECT_TRUE(evaluator.active().empty());
}

TEST(AlertEvaluator, ActiveAlertsFollowTheLatestEvaluation) {
    AlertEvaluator evaluator;
    evaluator.evaluate({online(macA, VitalsBuilder().disk(0.91), "Old name")}, AlertRules{}, T);
    EXPECT_EQ(evaluator.active()[0].message, "Macintosh HD is 91% full");
    EXPECT_TRUE(evaluator.evaluate({online(macA, VitalsBuilder().disk(0.95), "New name")}, AlertRules{}, T.adding(5)).empty());
    EXPECT_EQ(evaluator.active()[0].message, "Macintosh HD is 95% full");
    EXPECT_EQ(evaluator.active()[0].macName, "New name");
    EXPECT_EQ(evaluator.active()[0].since, T);
}

// A message worded by the rules alone follows them while its alert holds,
// and every alert follows a rename; rules that word nothing raised change
// nothing.
TEST(AlertEvaluator, ActiveMessagesFollowTheRulesAndNames) {
    AlertRules rules;
    rules.offlineMinutes = 0;
    rules.cpuMinutes = 0;
    rules.cpuThreshold = 0.8;
    AlertEvaluator evaluator;
    const auto messages = [&] {
        std::vector<std::string> out;
        for (const auto& alert : evaluator.active()) out.push_back(alert.macName + ": " + alert.message);
        return out;
    };
    evaluator.evaluate({offline(macA), online(macB, VitalsBuilder().cpu(1), "Mini")}, rules, T);
    EXPECT_EQ(messages(), (std::vector<std::string>{"Studio: Offline for more than 0 min", "Mini: CPU above 80% for 0 min"}));

    std::uint64_t changes = evaluator.activeChanges();
    rules.diskThreshold = 0.5;
    evaluator.evaluate({offline(macA), online(macB, VitalsBuilder().cpu(1), "Mini")}, rules, T.adding(5));
    EXPECT_EQ(evaluator.activeChanges(), changes);

    rules.cpuThreshold = 0.9;
    EXPECT_TRUE(evaluator.evaluate({offline(macA), online(macB, VitalsBuilder().cpu(1), "Mini")}, rules, T.adding(10)).empty());
    EXPECT_GT(evaluator.activeChanges(), changes);
    EXPECT_EQ(messages(), (std::vector<std::string>{"Studio: Offline for more than 0 min", "Mini: CPU above 90% for 0 min"}));

    changes = evaluator.activeChanges();
    evaluator.evaluate({offline(macA, "Desk"), online(macB, VitalsBuilder().cpu(1), "Mini")}, rules, T.adding(15));
    EXPECT_GT(evaluator.activeChanges(), changes);
    EXPECT_EQ(messages(), (std::vector<std::string>{"Desk: Offline for more than 0 min", "Mini: CPU above 90% for 0 min"}));
    EXPECT_EQ(evaluator.active()[0].since, T);
}

// Most evaluations raise what the one before raised: the list stays as it
// is and counts no change, while any difference (a Mac gone, two Macs of one
// name observed the other way round) makes it again.
TEST(AlertEvaluator, TheActiveListChangesOnlyWithWhatIsRaised) {
    AlertEvaluator evaluator;
    AlertRules rules;
    rules.offlineMinutes = 0;
    const Bytes macC(32, 0xC);
    evaluator.evaluate({offline(macA, "Twin"), offline(macB, "Twin"), offline(macC, "Other")}, rules, T);
    const std::uint64_t first = evaluator.activeChanges();
    const std::vector<FleetAlert> held = evaluator.active();
    ASSERT_EQ(held.size(), 3u);
    EXPECT_EQ(held[1].macID, macA);
    evaluator.evaluate({offline(macA, "Twin"), offline(macB, "Twin"), offline(macC, "Other")}, rules, T.adding(5));
    EXPECT_EQ(evaluator.activeChanges(), first);
    EXPECT_EQ(evaluator.active(), held);

    evaluator.evaluate({offline(macB, "Twin"), offline(macA, "Twin"), offline(macC, "Other")}, rules, T.adding(10));
    EXPECT_GT(evaluator.activeChanges(), first);
    EXPECT_EQ(evaluator.active()[1].macID, macB);
    EXPECT_EQ(evaluator.active()[2].macID, macA);

    const std::uint64_t second = evaluator.activeChanges();
    evaluator.evaluate({offline(macB, "Twin"), offline(macA, "Twin")}, rules, T.adding(15));
    EXPECT_GT(evaluator.activeChanges(), second);
    EXPECT_EQ(keys(evaluator.active()), (std::vector<std::string>{"offline@Twin", "offline@Twin"}));
}

// A Mac's hold time is its own wherever it comes in the list: Macs that
// swap places, leave, come back or take another's place keep or restart
// theirs as their own conditions say.
TEST(AlertEvaluator, HoldTimesFollowTheMacsWhereverTheyComeInTheList) {
    const Bytes macC(32, 0xC);
    struct Step {
        double at;
        std::vector<std::pair<Bytes, bool>> macs;  // id, online
        std::vector<std::pair<Bytes, double>> active;  // id, held since
    };
    const std::vector<Step> steps{
        {0, {{macA, false}, {macB, false}}, {}},
        {300, {{macB, false}, {macA, false}}, {}},
        {600, {{macA, false}}, {{macA, 0}}},
        {605, {{macA, false}, {macB, false}}, {{macA, 0}}},
        {900, {{macC, false}, {macB, false}, {macA, true}}, {}},
        {905, {{macA, false}, {macC, false}, {macB, false}}, {}},
        {1205, {{macC, false}, {macB, false}, {macA, false}}, {{macB, 605}}},
        {1500, {{macB, false}, {macC, false}, {macA, false}}, {{macB, 605}, {macC, 900}}},
        {1505, {{macA, false}, {macB, false}, {macC, false}}, {{macA, 905}, {macB, 605}, {macC, 900}}},
    };
    // Also as a live console hands them in, each with its session's serial;
    // Mac A's session is made anew at 1205.
    for (const bool withSerials : {false, true}) {
        AlertEvaluator evaluator;
        AlertRules rules;
        for (const Step& step : steps) {
            std::vector<Observation> observations;
            for (const auto& [id, isOnline] : step.macs) {
                observations.push_back(isOnline ? online(id, std::nullopt) : offline(id));
            }
            if (withSerials) {
                std::vector<FleetMember> members;
                for (const Observation& o : observations) {
                    const std::uint64_t serial = o.macID[0] + (o.macID == macA && step.at >= 1205 ? 16U : 0U);
                    members.push_back(FleetMember{.macID = &o.macID, .serial = serial, .macName = o.macName, .isOnline = o.isOnline});
                }
                evaluator.evaluateMembers(members, rules, T.adding(step.at));
            } else {
                evaluator.evaluate(observations, rules, T.adding(step.at));
            }
            std::vector<std::pair<Bytes, double>> active;
            for (const FleetAlert& alert : evaluator.active()) active.emplace_back(alert.macID, alert.since.since(T));
            std::sort(active.begin(), active.end());
            EXPECT_EQ(active, step.active) << "at " << step.at << (withSerials ? " with serials" : "");
        }
    }
}

TEST(AlertEvaluator, SortOrder) {
    AlertRules rules;
    rules.cpuMinutes = 0;
    AlertEvaluator evaluator;
    const auto raised = evaluator.evaluate(
        {online(macA, VitalsBuilder().cpu(1).disk(0.95), "alpha"), online(macB, VitalsBuilder().pressure(MemoryPressure::critical), "beta"),
         offline(Bytes(32, 0xC), "Zulu")},
        rules, T);
    EXPECT_TRUE(raised.empty() == false);
    EXPECT_EQ(keys(evaluator.active()), (std::vector<std::string>{"memory@beta", "cpu@alpha", "disk@alpha"}));

    std::vector<FleetAlert> alerts{
        {.macID = macA, .macName = "b", .kind = Kind::disk},  {.macID = macB, .macName = "B", .kind = Kind::cpu},
        {.macID = macA, .macName = "a", .kind = Kind::offline}, {.macID = macB, .macName = "b", .kind = Kind::cpu},
        {.macID = Bytes(1, 1), .macName = "b", .kind = Kind::cpu},
    };
    AlertEvaluator::sort(alerts);
    EXPECT_EQ(keys(alerts), (std::vector<std::string>{"offline@a", "cpu@B", "cpu@b", "cpu@b", "disk@b"}));
    EXPECT_EQ(alerts[2].macID, macB);  // equal alerts keep their order
}

TEST(FleetAlert, KeyAndKinds) {
    const FleetAlert alert{.macID = {0xfb, 0xff}, .macName = "a", .kind = Kind::offline};
    EXPECT_EQ(alert.id(), "+/8=/offline");
    EXPECT_EQ(fromRawValue<Kind>("memory"), Kind::memory);
    EXPECT_FALSE(fromRawValue<Kind>("Memory"));
    EXPECT_FALSE((FleetAlert{.kind = Kind::disk}.isCritical()));
}

}  // namespace
}  // namespace vintrel
