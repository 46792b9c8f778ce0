/*
 * Runs the panels' loading functions against a test agent and checks two things: which requests
 * the agent recorded, and what the session holds afterwards. A test brings a session online
 * through the harness, starts a load or a polling loop, and lets the harness run until a condition
 * holds or for a number of seconds. Request lists grow for the life of a harness, so later counts
 * include earlier requests. Polling loops end through their cancel token, and the tests wait for
 * that end before returning.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "../App/SessionHarness.h"
#include "RemoteProtocol/Messages/DNSProbeRequest.h"
#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelRemote/App/Sessions/SessionTexts.h"
#include "VintrelRemote/Views/PanelsView/PanelLoads.h"
#include "VintrelRemote/Views/PanelsView/RunContainerSheetRules.h"
#include "agent/AgentFixtures.h"

namespace vintrel::panels {
namespace {

using testing::start;

struct LoadsHarness : SessionHarness {
    LoadsHarness() { refresh = 300; }  // keep the session's own poll out of the way
    // Those of `wanted` in the order the agent received them; the session's
    // own poll asks for others meanwhile.
    std::vector<std::string> operations(const std::vector<std::string>& wanted) const {
        // Repeats are kept, so comparing the result with a list of distinct names proves both the
        // order and that each was asked exactly once.
        std::vector<std::string> names;
        for (const auto& request : agent.requests()) {
            if (std::find(wanted.begin(), wanted.end(), request.operation) != wanted.end()) {
                names.push_back(request.operation);
            }
        }
        return names;
    }
};

TEST(PanelLoads, ModelsPollEveryThreeSecondsAfterEachReplyWhileShown) {
    LoadsHarness harness;
    MacSession& session = harness.online();
    CancelToken token;
    auto loop = start(pollModels(&session, harness.clock, token));
    ASSERT_TRUE(harness.runUntil([&] { return harness.requests("models.snapshot").size() == 1; }));
    harness.runFor(10);
    const auto requests = harness.requests("models.snapshot");
    ASSERT_EQ(requests.size(), 4u);  // at 0, 3, 6 and 9 seconds
    // The gap is measured between neighbouring requests, not from the start, so small delays in
    // replies don't add up against the half-second tolerance.
    for (std::size_t index = 1; index < requests.size(); ++index) {
        EXPECT_NEAR(requests[index].time.since(requests[index - 1].time), 3, 0.5);
    }
    token.cancel();
    ASSERT_TRUE(harness.runUntil([&] { return loop->done; }));
    // Ten more seconds would fit three further polls, so a count still at 4 shows that cancelling
    // ended the loop.
    harness.runFor(10);
    EXPECT_EQ(harness.requests("models.snapshot").size(), 4u);
}

TEST(PanelLoads, ContainersPollEveryFiveSecondsAndNotWhileTheImagesPaneShows) {
    LoadsHarness harness;
    MacSession& session = harness.online();
    CancelToken token;
    bool images = false;
    // The loop reads the flag through this reference each time it asks, so the flag must outlive
    // the loop; the wait for `done` at the end ensures that.
    auto loop = start(pollContainers(&session, harness.clock, token, [&] { return images; }));
    ASSERT_TRUE(harness.runUntil([&] { return harness.requests("containers.snapshot").size() == 1; }));
    harness.runFor(11);
    EXPECT_EQ(harness.requests("containers.snapshot").size(), 3u);  // at 0, 5 and 10 seconds
    images = true;
    // Twenty seconds would fit four loads at the five-second pace, so an unchanged count can't be
    // down to timing.
    harness.runFor(20);
    EXPECT_EQ(harness.requests("containers.snapshot").size(), 3u);
    // Back on the containers pane, loads resume within one turn of the loop.
    images = false;
    // One period is long enough for one load and too short for two. With turns every 5 seconds
    // from 0, the flag drops at about 31, the turn at 35 loads, and the run ends at about 36,
    // before the turn at 40.
    harness.runFor(5);
    EXPECT_EQ(harness.requests("containers.snapshot").size(), 4u);
    token.cancel();
    ASSERT_TRUE(harness.runUntil([&] { return loop->done; }));
}

TEST(PanelLoads, NetworkOpensSnapshotThenExtrasAndRefreshReloadsOnlyTheSnapshot) {
    LoadsHarness harness;
    MacSession& session = harness.online();
    const std::vector<std::string> both{"network.snapshot", "network.extras"};
    harness.finish(openNetwork(&session));
    EXPECT_EQ(harness.operations(both), both);
    EXPECT_EQ(session.networkExtras().kind(), MacSession::NetworkExtrasLoad::Kind::loaded);
    harness.finish(session.loadNetwork());
    EXPECT_EQ(harness.requests("network.snapshot").size(), 2u);
    EXPECT_EQ(harness.requests("network.extras").size(), 1u);
}

TEST(PanelLoads, DNSOpensConfigurationThenOverridesWhichHaveTheirOwnRetry) {
    LoadsHarness harness;
    MacSession& session = harness.online();
    // Only the overrides fail; the configuration still gets its normal reply, which shows that the
    // two loads keep separate results.
    harness.agent.config().behaviours["dns.overrides"].fault = testing::ReplyFault::errorReply;
    const std::vector<std::string> both{"dns.configuration", "dns.overrides"};
    harness.finish(openDNS(&session));
    EXPECT_EQ(harness.operations(both), both);
    EXPECT_EQ(session.dnsOverrides().kind(), MacSession::DNSOverridesLoad::Kind::failed);
    // Refresh reloads the configuration and leaves the failed overrides alone.
    harness.finish(session.loadDNS());
    EXPECT_EQ(harness.requests("dns.configuration").size(), 2u);
    EXPECT_EQ(harness.requests("dns.overrides").size(), 1u);
    // Without the fault the agent answers normally again, so the load below can succeed on its
    // own, with no new configuration request.
    harness.agent.config().behaviours.erase("dns.overrides");
    harness.finish(session.loadDNSOverrides());
    EXPECT_EQ(session.dnsOverrides().kind(), MacSession::DNSOverridesLoad::Kind::loaded);
}

TEST(PanelLoads, TestAllSendsTheNameExactlyAsTypedToEveryServer) {
    LoadsHarness harness;
    MacSession& session = harness.online();
    const std::vector<std::string> servers{"1.1.1.1", "9.9.9.9"};
    // Trimming, lowercasing or dropping the final dot would each change the first name; the empty
    // one shows that no default is put in its place.
    for (const std::string name : {" Example.COM. ", ""}) {
        // The agent keeps the requests of both passes, so this is 0 for the first name and 2 for
        // the second, and the checks below start from there.
        const auto before = harness.requests("dns.probe").size();
        testAllServers(&session, servers, name);
        // The probes must be marked running before the call returns. Otherwise, on the second
        // pass, the wait below would be met at once by the finished results of the first.
        for (const auto& server : servers) EXPECT_EQ(session.dnsProbes().at(server).kind, DNSProbeState::Kind::running);
        ASSERT_TRUE(harness.runUntil([&] {
            return session.dnsProbes().at("1.1.1.1").kind != DNSProbeState::Kind::running &&
                   session.dnsProbes().at("9.9.9.9").kind != DNSProbeState::Kind::running;
        }));
        const auto requests = harness.requests("dns.probe");
        ASSERT_EQ(requests.size(), before + 2);
        std::vector<std::string> asked;
        for (std::size_t index = before; index < requests.size(); ++index) {
            const auto& body = *requests[index].body;
            const auto request = decodeJson<DNSProbeRequest>(std::string(body.begin(), body.end()));
            EXPECT_EQ(request.name, name);
            asked.push_back(request.server);
        }
        // The probes may arrive in any order. `servers` is already in sorted order, so equality
        // means that each server was asked once.
        std::sort(asked.begin(), asked.end());
        EXPECT_EQ(asked, servers);
    }
}

TEST(PanelLoads, OpeningTheGPUPanelEmptiesBothHistoriesEachTime) {
    LoadsHarness harness;
    // Set before going online, replacing the long interval that the harness's constructor chose.
    harness.refresh = 1;  // the poll fills the trails before the panel opens
    MacSession& session = harness.online();
    ASSERT_TRUE(harness.runUntil([&] {
        return !session.gpuHistory().empty() && session.gpuHistory().begin()->second.size() >= 2 &&
               session.neuralEngineHistory().size() >= 2;
    }));
    for (int opening = 0; opening < 2; ++opening) {
        // Nothing turns the loop between this start and the two checks, so the histories must be
        // emptied before the load first waits for a reply.
        auto opened = start(openGPU(&session));
        EXPECT_TRUE(session.gpuHistory().empty());
        EXPECT_TRUE(session.neuralEngineHistory().empty());
        ASSERT_TRUE(harness.runUntil([&] { return opened->done; }));
        EXPECT_FALSE(session.gpuHistory().empty());
        // Lets the one-second poll add samples again, so that the second opening has something to
        // empty.
        harness.runFor(3);
    }
}

}  // namespace
}  // namespace vintrel::panels

namespace vintrel::panels {
namespace {

// Repository and tag appear joined as "nginx:1.27" in the texts the tests below expect.
ImageInfo nginxImage() {
    ImageInfo image;
    image.imageID = "sha256:0123456789ab";
    image.repository = "nginx";
    image.tag = "1.27";
    return image;
}

TEST(PanelLoads, ARunFromTheSheetGivesABannerAndReloadsImagesThenContainers) {
    LoadsHarness harness;
    MacSession& session = harness.online();
    const auto form = runSheetResult(" web ", {{"8080", "80", "tcp"}}, false);
    ASSERT_TRUE(form.options);
    session.runContainer(nginxImage(), *form.options);
    // Waits for the containers as well as for the busy mark to clear, because the snapshot is the
    // last of the three requests checked below.
    ASSERT_TRUE(harness.runUntil([&] { return !session.busyImageID() && session.containers().value(); }));
    EXPECT_EQ(session.actionMessage()->text, "Started a container from nginx:1.27.");
    EXPECT_FALSE(session.actionMessage()->isError);
    const std::vector<std::string> order{"containers.run", "containers.images", "containers.snapshot"};
    EXPECT_EQ(harness.operations(order), order);
    const auto runs = harness.requests("containers.run");
    const auto& body = *runs.front().body;
    // The quotes are part of the search, so a name sent with its spaces, as " web ", would not
    // match.
    EXPECT_NE(std::string(body.begin(), body.end()).find("\"web\""), std::string::npos) << "the trimmed name is sent";
}

TEST(PanelLoads, ARefusedRunShowsTheMacsReasonAndOnlyAMissingOperationAsksForAnUpdate) {
    LoadsHarness harness;
    auto& refusal = harness.agent.config().behaviours["containers.run"];
    refusal.fault = testing::ReplyFault::errorReply;
    refusal.error = RemoteError{RemoteError::Code::notPermitted, "Port 8080 is in use on this Mac."};
    MacSession& session = harness.online();
    session.runContainer(nginxImage(), ContainerRunOptions{});
    ASSERT_TRUE(harness.runUntil([&] { return harness.actions.size() == 1; }));
    EXPECT_TRUE(session.actionMessage()->isError);
    EXPECT_NE(session.actionMessage()->text.find("Port 8080 is in use on this Mac."), std::string::npos);
    EXPECT_EQ(session.actionMessage()->text.find(SessionTexts::updateToDo), std::string::npos);
    EXPECT_EQ(harness.actions[0].event, "Run container from nginx:1.27");

    // A second agent that offers every known operation but the container run, to set a missing
    // operation apart from a refused one.
    LoadsHarness old;
    std::vector<Operation> operations;
    for (const Operation& operation : testing::AgentFixtures::knownOperations()) {
        if (operation != Operation::containerRun) operations.push_back(operation);
    }
    old.agent.config().operations = operations;
    MacSession& oldSession = old.online();
    oldSession.runContainer(nginxImage(), ContainerRunOptions{});
    // Checked without running the loop: the session must set this message before the call returns,
    // and send the agent no run request.
    EXPECT_EQ(oldSession.actionMessage()->text, SessionTexts::updateToDo);
    EXPECT_TRUE(old.requests("containers.run").empty());
}

}  // namespace
}  // namespace vintrel::panels
