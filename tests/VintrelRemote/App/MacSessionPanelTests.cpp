/*
 * Checks how a session's panel loads move between idle, loading, loaded and failed while the agent
 * delays, fails or lacks an operation. A failed or repeated load carries the last good value
 * along, except for a process inspected anew, and when loads overlap the newest outcome wins,
 * whether it came from a panel or from the poll. start() runs a load up to its first wait and
 * finish() runs it to the end. runUntil moves the harness's clock, so poll rounds can come in
 * between, while processUntil lets only real time pass. Faults and delays sit in the agent's
 * behaviours, shared by the poll's requests and the panels'.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "SessionHarness.h"
#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelRemote/App/Sessions/SessionTexts.h"

namespace vintrel {
namespace {

using testing::start;

using PanelHarness = SessionHarness;

TEST(MacSessionPanels, OfflineAndUnsupportedLoadsSendNothing) {
    PanelHarness harness;
    MacSession& session = harness.make();
    harness.finish(session.loadSleep());
    EXPECT_EQ(session.sleep(), MacSession::SleepLoad::failed(std::string(SessionTexts::offline), std::nullopt));

    std::vector<Operation> operations;
    for (const Operation& operation : testing::AgentFixtures::knownOperations()) {
        if (operation != Operation::images) operations.push_back(operation);
    }
    // Set before going online, when the session learns what the agent offers; a later change would
    // need refreshCapabilities().
    harness.agent.config().operations = operations;
    MacSession& online = harness.online();
    harness.finish(online.loadImages());
    EXPECT_EQ(online.images(), MacSession::ImagesLoad::failed(std::string(SessionTexts::updateToSee), std::nullopt));
    EXPECT_TRUE(harness.requests("containers.images").empty());
    harness.finish(online.loadContainers());
    EXPECT_EQ(online.containers().kind(), MacSession::ContainersLoad::Kind::loaded);
}

TEST(MacSessionPanels, APreviousValueTravelsThroughFailures) {
    PanelHarness harness;
    MacSession& session = harness.online();
    harness.finish(session.loadSleep());
    ASSERT_EQ(session.sleep().kind(), MacSession::SleepLoad::Kind::loaded);
    const auto loaded = session.sleep().value();

    harness.agent.config().behaviours["sleep.snapshot"].fault = testing::ReplyFault::errorReply;
    harness.finish(session.loadSleep());
    EXPECT_EQ(session.sleep().kind(), MacSession::SleepLoad::Kind::failed);
    EXPECT_EQ(session.sleep().value(), loaded);
    ASSERT_TRUE(session.sleep().error());

    harness.agent.config().behaviours.clear();
    // start() returns with the request still open, so the loading state can be read before any
    // answer is handled.
    auto retry = start(session.loadSleep());
    EXPECT_EQ(session.sleep(), MacSession::SleepLoad::loading(loaded)) << "a retry starts from the failed value";
    ASSERT_TRUE(harness.runUntil([&] { return retry->done; }));
    EXPECT_EQ(session.sleep().kind(), MacSession::SleepLoad::Kind::loaded);

    // The value outlasts the connection: offline, the load fails without asking the agent, yet
    // keeps the last reading.
    session.disconnect(false);
    harness.finish(session.loadSleep());
    EXPECT_EQ(session.sleep(), MacSession::SleepLoad::failed(std::string(SessionTexts::offline), loaded));
}

TEST(MacSessionPanels, ALateOutcomeNeverReplacesANewerLoad) {
    PanelHarness harness;
    MacSession& session = harness.online();
    // The first load's failure comes back after the second load's answer.
    auto& slow = harness.agent.config().behaviours["bluetooth.devices"];
    slow.fault = testing::ReplyFault::errorReply;
    slow.delay = 0.3;
    auto first = start(session.loadBluetooth());
    harness.agent.config().behaviours.clear();
    auto second = start(session.loadBluetooth());
    // Both must be done: after the second alone, the first could still overwrite the panel.
    ASSERT_TRUE(harness.runUntil([&] { return first->done && second->done; }));
    EXPECT_EQ(session.bluetooth().kind(), MacSession::BluetoothLoad::Kind::loaded);
}

TEST(MacSessionPanels, InspectingAnotherProcessDropsTheEarlierAnswer) {
    PanelHarness harness;
    MacSession& session = harness.online();
    ProcessEntry a;
    a.pid = 101;
    a.startTime = Date{5};
    a.executable = "/usr/bin/a";
    ProcessEntry b = a;
    b.pid = 202;
    // Same pid as a, 101, but started at 6 instead of 5; pid and start time together tell
    // processes apart.
    ProcessEntry reused = a;
    reused.startTime = Date{6};

    harness.agent.config().behaviours["processes.origin"].delay = 0.3;
    auto slow = start(session.inspect(a));
    harness.agent.config().behaviours.clear();
    auto fast = start(session.inspect(b));
    ASSERT_TRUE(harness.runUntil([&] { return slow->done && fast->done; }));
    EXPECT_EQ(session.processOrigin().kind(), MacSession::ProcessOriginLoad::Kind::loaded);
    EXPECT_EQ(harness.requests("processes.origin").size(), 2u);

    // Open files only for the inspected process; a reused pid is another process.
    harness.finish(session.loadOpenFiles(a));
    // Neither is the inspected process b, so both calls return without a request and the panel
    // stays idle.
    harness.finish(session.loadOpenFiles(reused));
    EXPECT_TRUE(harness.requests("processes.openFiles").empty());
    EXPECT_EQ(session.openFiles().kind(), MacSession::OpenFilesLoad::Kind::idle);
    harness.finish(session.loadOpenFiles(b));
    EXPECT_EQ(session.openFiles().kind(), MacSession::OpenFilesLoad::Kind::loaded);
    const auto body = harness.requests("processes.openFiles").front().body;
    ASSERT_TRUE(body);
    EXPECT_EQ(decodeJson<ProcessRequest>(std::string(body->begin(), body->end())).process, b);

    // Inspecting the same process again starts over without a previous report.
    auto again = start(session.inspect(b));
    // Unlike loadSleep(), which carries its last value into loading. The open files belong to the
    // inspection and are cleared with it.
    EXPECT_EQ(session.processOrigin(), MacSession::ProcessOriginLoad::loading(std::nullopt));
    EXPECT_EQ(session.openFiles().kind(), MacSession::OpenFilesLoad::Kind::idle);
    ASSERT_TRUE(harness.runUntil([&] { return again->done; }));
}

TEST(MacSessionPanels, DNSProbesByServer) {
    PanelHarness harness;
    MacSession& offline = harness.make();
    harness.finish(offline.probeDNS("1.1.1.1", "example.com"));
    // States are kept by server, so an offline failure lands under the server asked about.
    EXPECT_EQ(offline.dnsProbes().at("1.1.1.1"), DNSProbeState::failed(std::string(SessionTexts::offline)));

    MacSession& session = harness.online();
    harness.finish(session.probeDNS("1.1.1.1", "example.com"));
    harness.finish(session.probeDNS("9.9.9.9", "example.com"));
    ASSERT_EQ(session.dnsProbes().size(), 2u);
    EXPECT_EQ(session.dnsProbes().at("1.1.1.1").kind, DNSProbeState::Kind::done);
    harness.agent.config().behaviours["dns.probe"].fault = testing::ReplyFault::errorReply;
    // Another name but the same server, so this failure replaces the first server's result and
    // leaves the other's alone.
    harness.finish(session.probeDNS("1.1.1.1", "other.example"));
    EXPECT_EQ(session.dnsProbes().at("1.1.1.1").kind, DNSProbeState::Kind::failed);
    EXPECT_EQ(session.dnsProbes().at("9.9.9.9").kind, DNSProbeState::Kind::done);
}

TEST(MacSessionPanels, AGPULoadFeedsTheTrailsOnlyOnSuccess) {
    PanelHarness harness;
    harness.refresh = 300;  // keep the poll out of the way
    MacSession& session = harness.online();
    ASSERT_TRUE(harness.runUntil([&] { return !session.gpuHistory().empty(); }));
    // A copy, since the session's own trails grow: with n samples here, the good load makes n + 1
    // and the failed one leaves it at n + 1.
    const auto before = session.gpuHistory();
    harness.finish(session.loadGPU());
    EXPECT_EQ(session.gpuHistory().begin()->second.size(), before.begin()->second.size() + 1);
    harness.agent.config().behaviours["gpu.snapshot"].fault = testing::ReplyFault::errorReply;
    harness.finish(session.loadGPU());
    EXPECT_EQ(session.gpuHistory().begin()->second.size(), before.begin()->second.size() + 1);
}

TEST(MacSessionPanels, ClearingTheGPUHistoryEmptiesBothTrailsAndTheyRefill) {
    PanelHarness harness;
    harness.refresh = 300;
    MacSession& session = harness.online();
    // Both trails need a sample first, or clearing them would prove nothing.
    ASSERT_TRUE(harness.runUntil([&] { return !session.gpuHistory().empty() && !session.neuralEngineHistory().empty(); }));
    int busyChanges = 0;
    int engineChanges = 0;
    // The harness's session outlives these counters; the connections go with them.
    QObject listening;
    QObject::connect(&session, &MacSession::gpuHistoryChanged, &listening, [&] { ++busyChanges; });
    QObject::connect(&session, &MacSession::neuralEngineHistoryChanged, &listening, [&] { ++engineChanges; });
    // Emits one change signal for each trail, within the call, so the counters can be read at
    // once.
    session.clearGPUHistory();
    EXPECT_TRUE(session.gpuHistory().empty());
    EXPECT_TRUE(session.neuralEngineHistory().empty());
    EXPECT_EQ(busyChanges, 1);
    EXPECT_EQ(engineChanges, 1);
    harness.finish(session.loadGPU());
    // One sample, not the old count plus one, shows that the history was emptied and not just
    // hidden.
    EXPECT_EQ(session.gpuHistory().begin()->second.size(), 1u);
    EXPECT_EQ(session.neuralEngineHistory().size(), 1u);
}

// A failure known at once (here: the Mac no longer offers the operation) is
// the newest outcome: a load still under way does not replace it when its
// answer comes.
TEST(MacSessionPanels, ALoadInFlightNeverReplacesANewerImmediateFailure) {
    PanelHarness harness;
    MacSession& session = harness.online();
    harness.agent.config().behaviours["containers.images"].delay = 0.3;
    auto inFlight = start(session.loadImages());
    // The request must be with the agent before its operations change, so that the load is truly
    // under way when the refusal comes. No harness time passes, so the poll stays still.
    ASSERT_TRUE(testing::processUntil([&] { return !harness.requests("containers.images").empty(); }));

    std::vector<Operation> operations;
    for (const Operation& operation : testing::AgentFixtures::knownOperations()) {
        if (operation != Operation::images) operations.push_back(operation);
    }
    harness.agent.config().operations = operations;
    // Changing the agent's list is not enough: the session goes by what it last read, so it has to
    // ask again.
    auto refreshing = start(session.refreshCapabilities());
    ASSERT_TRUE(testing::processUntil([&] { return refreshing->done; }));
    ASSERT_FALSE(session.supports(Operation::images));
    auto refused = start(session.loadImages());
    // Done without handling an event, because the session refuses an unsupported load itself.
    ASSERT_TRUE(refused->done);
    const auto failure = MacSession::ImagesLoad::failed(std::string(SessionTexts::updateToSee), std::nullopt);
    EXPECT_EQ(session.images(), failure);
    ASSERT_TRUE(testing::processUntil([&] { return inFlight->done; }));
    EXPECT_EQ(session.images(), failure);
}

// A GPU load whose reading is dropped (a newer load's came first) adds no
// sample to the trails: the newer load's sample is there once.
TEST(MacSessionPanels, ADroppedGPULoadAddsNoSecondTrailSample) {
    PanelHarness harness;
    harness.refresh = 300;  // keep the poll out of the way
    MacSession& session = harness.online();
    ASSERT_TRUE(harness.runUntil([&] { return !session.gpuHistory().empty(); }));
    const std::size_t before = session.gpuHistory().begin()->second.size();
    harness.agent.config().behaviours["gpu.snapshot"].delay = 0.3;
    // Real time only, so that no poll round comes in between.
    const std::size_t asked = harness.requests("gpu.snapshot").size();
    auto late = start(session.loadGPU());
    // Waits until the slow request is with the agent, so that clearing the behaviours speeds up
    // only the newer load.
    ASSERT_TRUE(testing::processUntil([&] { return harness.requests("gpu.snapshot").size() == asked + 1; }));
    harness.agent.config().behaviours.clear();
    auto newer = start(session.loadGPU());
    ASSERT_TRUE(testing::processUntil([&] { return late->done && newer->done; }));
    EXPECT_EQ(session.gpu().kind(), MacSession::GPULoad::Kind::loaded);
    // Two loads finished but one sample was added: from 3, say, to 4 and not 5.
    EXPECT_EQ(session.gpuHistory().begin()->second.size(), before + 1);
}

// The poll's GPU reading is one more request for the panel: when a panel
// load asked later and answered first, the poll's late reading is dropped,
// from the panel and from the trails.
TEST(MacSessionPanels, ThePollsLateGPUReadingNeverReplacesANewerLoad) {
    PanelHarness harness;
    harness.refresh = 300;
    MacSession& session = harness.online();
    ASSERT_TRUE(harness.runUntil([&] { return !session.gpuHistory().empty(); }));
    const std::size_t asked = harness.requests("gpu.snapshot").size();
    harness.agent.config().behaviours["gpu.snapshot"].delay = 0.3;
    session.setFocused(true);  // the next round asks for the GPU
    ASSERT_TRUE(harness.runUntil([&] { return harness.requests("gpu.snapshot").size() == asked + 1; }));
    // Taken while the poll's request is unanswered, so the only sample to come is the panel's.
    const std::size_t before = session.gpuHistory().begin()->second.size();
    // lastSeen() moves when a round ends, which makes it the marker for the poll's late reading
    // having been handled.
    const auto roundSeen = session.lastSeen();
    harness.agent.config().behaviours.clear();
    harness.finish(session.loadGPU());
    ASSERT_EQ(session.gpu().kind(), MacSession::GPULoad::Kind::loaded);
    const MacSession::GPULoad shown = session.gpu();
    EXPECT_EQ(session.gpuHistory().begin()->second.size(), before + 1);
    // Focus makes rounds ask for the GPU; it is taken away so that a further round does not add a
    // sample of its own before the check.
    session.setFocused(false);
    ASSERT_TRUE(harness.runUntil([&] { return session.lastSeen() != roundSeen; })) << "the poll's round ends";
    EXPECT_EQ(session.gpu(), shown);
    EXPECT_EQ(session.gpuHistory().begin()->second.size(), before + 1);
}

// The poll's GPU reading fails silently, so a panel load's failure that
// came with it is not held back for it: the panel does not stay loading.
TEST(MacSessionPanels, APanelFailureIsShownWhenThePollsGPUReadingFailsToo) {
    PanelHarness harness;
    harness.refresh = 300;
    MacSession& session = harness.online();
    ASSERT_TRUE(harness.runUntil([&] { return !session.gpuHistory().empty(); }));
    const std::size_t asked = harness.requests("gpu.snapshot").size();
    auto& gpu = harness.agent.config().behaviours["gpu.snapshot"];
    gpu.fault = testing::ReplyFault::errorReply;
    gpu.delay = 0.3;
    auto panel = start(session.loadGPU());
    // Fixes the order: the panel's request is first, at asked + 1, and the poll's second, at asked
    // + 2. The poll's is thus the newer one when both fail.
    ASSERT_TRUE(testing::processUntil([&] { return harness.requests("gpu.snapshot").size() == asked + 1; }));
    const auto roundSeen = session.lastSeen();
    session.setFocused(true);  // the next round asks for the GPU too
    ASSERT_TRUE(harness.runUntil([&] { return harness.requests("gpu.snapshot").size() == asked + 2; }));
    // The round still ends and moves lastSeen() on although its GPU request failed; a failed CPU
    // request would have ended the connection.
    ASSERT_TRUE(harness.runUntil([&] { return panel->done && session.lastSeen() != roundSeen; }));
    EXPECT_EQ(session.gpu().kind(), MacSession::GPULoad::Kind::failed);
}

}  // namespace
}  // namespace vintrel
