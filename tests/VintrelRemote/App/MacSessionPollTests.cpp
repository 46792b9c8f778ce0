/*
 * Checks how often a running session polls its Mac and what it keeps from the answers. The tests
 * connect a session to the harness's agent, move the virtual clock on, then compare the requests
 * the agent logged with the session's vitals, GPU trails and history. Some change the agent's
 * settings or the refresh interval mid-run to see the poll adapt.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SessionHarness.h"

namespace vintrel {
namespace {

// An empty list fails, because all_of would pass it: an operation asked only once leaves no gap,
// and its cadence would go unchecked.
bool allEqual(const std::vector<double>& values, double expected) {
    return !values.empty() && std::all_of(values.begin(), values.end(), [&](double v) { return v == expected; });
}

TEST(MacSessionPoll, CadenceWithThePageShownAndHidden) {
    SessionHarness harness;
    MacSession& session = harness.make();
    session.setFocused(true);
    session.connect();
    ASSERT_TRUE(harness.runUntil([&] { return session.status().isOnline(); }));
    const Date start = harness.clock.now();
    // Just over a minute, so that readings 30 s apart leave gaps to measure and the capabilities
    // come round again.
    harness.runFor(61);

    struct Case {
        const char* operation;
        double gap;
    };
    for (const Case c : {Case{"cpu.snapshot", 1}, Case{"memory.stats", 1}, Case{"network.counters", 1},
                         Case{"process.usage", 1}, Case{"disk.io", 1}, Case{"gpu.snapshot", 1},
                         Case{"disk.volumes", 30}, Case{"ports.list", 6}}) {
        EXPECT_TRUE(allEqual(gapsOf(harness.requests(c.operation)), c.gap)) << "on screen: " << c.operation;
    }
    // The connection reads the capabilities, then every minute the poll does.
    const auto capabilities = harness.requests("agent.capabilities");
    ASSERT_EQ(capabilities.size(), 3u);
    // Index 0 is the connection's own read, so the minute is measured between the poll's first
    // two.
    EXPECT_EQ(capabilities[2].time.since(capabilities[1].time), 60);

    session.setFocused(false);
    // The gap that spans the change of pace must not be judged, hence the extra second. The 69 s
    // left still hold two readings of a 30 s operation, so at least one gap.
    const Date hidden = harness.clock.now().adding(1);
    harness.runFor(70);
    for (const Case c : {Case{"cpu.snapshot", 1}, Case{"process.usage", 10}, Case{"disk.io", 10},
                         Case{"gpu.snapshot", 10}, Case{"disk.volumes", 30}, Case{"ports.list", 30}}) {
        EXPECT_TRUE(allEqual(gapsOf(harness.requests(c.operation), hidden), c.gap)) << "hidden: " << c.operation;
    }
    EXPECT_GE(harness.clock.now().since(start), 130);
}

TEST(MacSessionPoll, UnsupportedReadingsAreNeverAsked) {
    SessionHarness harness;
    std::vector<Operation> operations;
    for (const Operation& operation : testing::AgentFixtures::knownOperations()) {
        if (operation != Operation::diskIO && operation != Operation::gpu) operations.push_back(operation);
    }
    // Set before connecting, as the connection already reads the capabilities.
    harness.agent.config().operations = operations;
    MacSession& session = harness.make();
    session.setFocused(true);
    session.connect();
    ASSERT_TRUE(harness.runUntil([&] { return session.status().isOnline(); }));
    harness.runFor(10);
    EXPECT_TRUE(harness.requests("disk.io").empty());
    EXPECT_TRUE(harness.requests("gpu.snapshot").empty());
    // Shows that the poll was running, so that the two empty lists mean something.
    EXPECT_GE(harness.requests("cpu.snapshot").size(), 10u);
}

TEST(MacSessionPoll, AFailedReadingKeepsItsFieldsAndTheRoundStillRecords) {
    SessionHarness harness;
    MacSession& session = harness.make();
    session.connect();
    ASSERT_TRUE(harness.runUntil([&] { return session.vitals() && session.vitals()->memory; }));
    const auto memory = session.vitals()->memory;
    const std::size_t samples = session.history().live().size();
    // Set only once a memory reading has arrived, so there is a value to lose.
    harness.agent.config().behaviours["memory.stats"].fault = testing::ReplyFault::errorReply;
    harness.runFor(3);
    ASSERT_TRUE(session.status().isOnline());
    EXPECT_EQ(session.vitals()->memory, memory);
    EXPECT_GT(session.history().live().size(), samples);
}

TEST(MacSessionPoll, GPUReadingsFeedTheTrails) {
    SessionHarness harness;
    MacSession& session = harness.make();
    session.setFocused(true);
    session.connect();
    ASSERT_TRUE(harness.runUntil([&] { return !session.gpuHistory().empty(); }));
    const std::size_t length = session.gpuHistory().begin()->second.size();
    harness.runFor(3);
    EXPECT_GT(session.gpuHistory().begin()->second.size(), length);
    for (const auto& [key, trail] : session.gpuHistory()) {
        EXPECT_NE(key.find(':'), std::string::npos);
        for (double value : trail) {
            EXPECT_GE(value, 0);
            EXPECT_LE(value, 1);
        }
    }
    EXPECT_EQ(session.gpu().kind(), MacSession::GPULoad::Kind::loaded);
}

TEST(MacSessionPoll, AChangedRefreshIntervalTakesEffectWithinASecond) {
    SessionHarness harness;
    MacSession& session = harness.make();
    session.connect();
    ASSERT_TRUE(harness.runUntil([&] { return session.status().isOnline(); }));
    harness.runFor(3);
    harness.refresh = 5;
    // With up to a second lost to the change, readings fall at about 1, 6 and 11 s, so the last
    // two lie a full new interval apart.
    harness.runFor(12);
    const auto cpu = harness.requests("cpu.snapshot");
    ASSERT_GE(cpu.size(), 5u);
    EXPECT_EQ(cpu[cpu.size() - 1].time.since(cpu[cpu.size() - 2].time), 5);
}

// A reading brought forward while the poll waits (a shorter interval, a page
// opened, the console becoming live): the seconds the poll already watched
// stay online in the history, however far the new due time lies behind.
TEST(MacSessionPoll, AReadingBroughtForwardLeavesNoGapInTheHistory) {
    SessionHarness harness;
    harness.refresh = 60;
    MacSession& session = harness.make();
    session.connect();
    ASSERT_TRUE(harness.runUntil([&] { return !session.history().live().empty(); }));
    const Date first = session.history().live().front().time;
    harness.runFor(45);
    // The next reading was due 60 s after the last; now it is due 2 s after it, some 43 s in the
    // past.
    harness.refresh = 2;
    harness.runFor(40);
    ASSERT_GE(harness.requests("cpu.snapshot").size(), 10u);

    // The whole buckets from the first reading's on to the one under way.
    const auto bucketOf = [](Date t) { return Date{std::floor(t.secondsSince2001 / 30) * 30}; };
    // With a first reading at 100 s and the clock at 185 s, from is 120 and to is 180, so 60
    // online seconds are expected. The first bucket may have begun before the reading and is left
    // out.
    const Date from = bucketOf(first).adding(30);
    const Date to = bucketOf(harness.clock.now());
    double online = 0;
    for (const HistoryPoint& p : session.history().allPoints()) {
        // A point without online seconds adds 0, so a gap makes the sum fall short.
        if (!(p.time < from) && p.time < to) online += p.onlineSeconds.value_or(0);
    }
    EXPECT_EQ(online, to.since(from));
}

}  // namespace
}  // namespace vintrel
