/*
 * Runs a session's actions on processes, ports, containers and images against the harness's agent
 * and checks where an outcome shows: the request the agent received, the banner in
 * actionMessage(), the entry in harness.actions and, where it applies, the reloaded panel.
 * ActionHarness brings the session online with the poll kept quiet, so that the requests of an
 * action can be counted. Actions finish asynchronously, so a test first runs the harness until a
 * state that marks the end and then reads the results.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "RemoteProtocol/Messages/ContainerPayloads.h"
#include "RemoteProtocol/Messages/PortPayloads.h"
#include "RemoteProtocol/Messages/ProcessPayloads.h"
#include "SessionHarness.h"
#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelRemote/App/Sessions/SessionTexts.h"

namespace vintrel {
namespace {

struct ActionHarness : SessionHarness {
    // Takes the place of the online() in SessionHarness. refresh has to be set before connect()
    // starts the poll; the wait for vitals lets the first round publish, so that tests can read
    // ports() straight away.
    MacSession& online() {
        refresh = 300;  // keep the poll's requests out of the log being read
        MacSession& session = make();
        session.connect();
        EXPECT_TRUE(runUntil([&] { return session.vitals().has_value(); }));
        return session;
    }
    // Decodes the one request sent for an operation. Call it before a test repeats the action: the
    // log keeps earlier requests, and a second one breaks the expected count of 1.
    template <class T>
    T body(const std::string& operation) {
        const auto sent = requests(operation);
        EXPECT_EQ(sent.size(), 1u) << operation;
        return decodeJson<T>(std::string(sent.front().body->begin(), sent.front().body->end()));
    }
};

TEST(MacSessionActions, QuitSendsTheProcessAsSeenAndReportsTheOutcome) {
    ActionHarness harness;
    MacSession& session = harness.online();
    const nlohmann::json& listed = harness.agent.fixtures().fixture("processes.list")["entries"][0];
    const ProcessEntry process = decodeJson<ProcessEntry>(listed.dump());
    const std::size_t listsBefore = harness.requests("processes.list").size();

    session.quit(process, false);
    ASSERT_TRUE(harness.runUntil([&] { return session.processes().kind() == MacSession::ProcessesLoad::Kind::loaded; }));
    EXPECT_EQ(harness.body<QuitProcessRequest>("processes.quit"), (QuitProcessRequest{process, false}));
    ASSERT_TRUE(session.actionMessage());
    EXPECT_EQ(session.actionMessage()->text, process.name() + " was stopped.");
    EXPECT_FALSE(session.actionMessage()->isError);
    ASSERT_EQ(harness.actions.size(), 1u);
    EXPECT_EQ(harness.actions[0].macID, session.id());
    EXPECT_EQ(harness.actions[0].event, SessionTexts::quitEvent(process, false));
    EXPECT_EQ(harness.actions[0].outcome, process.name() + " was stopped.");
    EXPECT_FALSE(harness.actions[0].isError);
    EXPECT_EQ(harness.requests("processes.list").size(), listsBefore + 1);

    // Quitting it again: the agent no longer lists it.
    session.quit(process, true);
    // The list may still count as loaded from the first quit, so the second log entry is the sign
    // to wait for here.
    ASSERT_TRUE(harness.runUntil([&] { return harness.actions.size() == 2; }));
    EXPECT_EQ(harness.actions[1].event, SessionTexts::quitEvent(process, true));
    EXPECT_EQ(session.actionMessage()->text, "It had already quit.");
    EXPECT_FALSE(session.actionMessage()->isError);
}

TEST(MacSessionActions, FreeingAPortRefreshesThePortList) {
    ActionHarness harness;
    MacSession& session = harness.online();
    ASSERT_FALSE(session.ports().empty());
    // Copied, because the reload takes this entry out of ports() and the second call needs it
    // again.
    const PortInfo port = session.ports().front();
    const std::size_t count = session.ports().size();

    session.freePort(port, false);
    ASSERT_TRUE(harness.runUntil([&] { return session.ports().size() == count - 1; }));
    EXPECT_EQ(harness.body<FreePortRequest>("ports.free"), (FreePortRequest{port, false}));
    EXPECT_EQ(session.actionMessage()->text, "Port " + std::to_string(port.port) + " was stopped.");
    EXPECT_FALSE(session.lastActionNeedsForce());

    session.freePort(port, false);
    ASSERT_TRUE(harness.runUntil([&] { return harness.actions.size() == 2; }));
    EXPECT_EQ(session.actionMessage()->text, "Port " + std::to_string(port.port) + " was already free.");
}

TEST(MacSessionActions, AContainerActionIsGuardedByItsBusyFlag) {
    ActionHarness harness;
    MacSession& session = harness.online();
    ContainerInfo gone;
    gone.id = "no-such-container";
    gone.name = "web";
    // The delay keeps the first action under way long enough for the second call to meet the busy
    // flag.
    harness.agent.config().behaviours["containers.action"].delay = 0.2;

    session.perform(ContainerAction::stop, gone, ContainerEngineKind::docker);
    // perform() sets the flag before it returns, with no event handled in between; a later set
    // would let a quick second call through.
    EXPECT_EQ(session.busyContainerID(), "no-such-container");
    ContainerInfo other = gone;
    other.id = "other";
    session.perform(ContainerAction::start, other, ContainerEngineKind::docker);  // ignored while busy
    ASSERT_TRUE(harness.runUntil([&] { return !session.busyContainerID(); }));

    // body() also expects a single request, which shows that the start of the other container was
    // not sent.
    const auto sent = harness.body<ContainerActionRequest>("containers.action");
    EXPECT_EQ(sent, (ContainerActionRequest{ContainerAction::stop, gone, ContainerEngineKind::docker}));
    EXPECT_EQ(session.actionMessage()->text, "Nothing done: The container is gone.");
    EXPECT_TRUE(session.actionMessage()->isError);
    EXPECT_EQ(session.containers().kind(), MacSession::ContainersLoad::Kind::loaded) << "the panel reloads";
    ASSERT_EQ(harness.actions.size(), 1u);
    EXPECT_EQ(harness.actions[0].event, "Stop container web (Docker)");
    EXPECT_TRUE(harness.actions[0].isError) << "a refusal is logged as the banner shows it";
}

TEST(MacSessionActions, AnOldAgentIsNotAskedToRemoveImages) {
    ActionHarness harness;
    std::vector<Operation> operations;
    for (const Operation& operation : testing::AgentFixtures::knownOperations()) {
        if (operation != Operation::imageRemove) operations.push_back(operation);
    }
    // Set before connecting, since the session learns the agent's operations then.
    harness.agent.config().operations = operations;
    MacSession& session = harness.online();
    ImageInfo image;
    image.imageID = "sha256:abc";
    image.repository = "nginx";
    image.tag = "1.27";

    session.removeImage(image);
    // No wait is needed: the refusal is decided in the session, within the call. The banner and
    // the log entry carry different texts.
    EXPECT_EQ(session.actionMessage()->text, SessionTexts::updateToDo);
    EXPECT_TRUE(session.actionMessage()->isError);
    EXPECT_FALSE(session.busyImageID());
    ASSERT_EQ(harness.actions.size(), 1u);
    EXPECT_EQ(harness.actions[0].event, "Delete image nginx:1.27");
    EXPECT_EQ(harness.actions[0].outcome, SessionTexts::notSentUpdate);
    EXPECT_TRUE(harness.actions[0].isError);
    harness.runFor(2);
    EXPECT_TRUE(harness.requests("images.remove").empty());
}

TEST(MacSessionActions, AThrownErrorBecomesTheBannerAndAFailedEntry) {
    ActionHarness harness;
    MacSession& session = harness.online();
    ProcessEntry process;
    process.pid = 4242;
    process.executable = "/bin/sleep";
    harness.agent.config().behaviours["processes.quit"].fault = testing::ReplyFault::errorReply;
    session.quit(process, false);
    ASSERT_TRUE(harness.runUntil([&] { return harness.actions.size() == 1; }));
    ASSERT_TRUE(session.actionMessage());
    EXPECT_TRUE(session.actionMessage()->isError);
    // The entry is the banner's text behind a prefix: a banner of "Not allowed." is logged as
    // "Failed: Not allowed."
    EXPECT_EQ(harness.actions[0].outcome, "Failed: " + session.actionMessage()->text);
    EXPECT_TRUE(harness.actions[0].isError);
}

TEST(MacSessionActions, ADroppedConnectionEndsABusyAction) {
    ActionHarness harness;
    MacSession& session = harness.online();
    ContainerInfo container;
    container.id = "c1";
    container.name = "db";
    // The agent does not reply, so the action is still under way when the connection drops.
    harness.agent.config().behaviours["containers.action"].fault = testing::ReplyFault::silent;
    session.perform(ContainerAction::restart, container, ContainerEngineKind::podman);
    // The request must have arrived before the drop, or the test would cover an action that was
    // never sent.
    ASSERT_TRUE(harness.runUntil([&] { return !harness.requests("containers.action").empty(); }));
    harness.agent.dropAll();
    ASSERT_TRUE(harness.runUntil([&] { return !session.busyContainerID(); }));
    ASSERT_EQ(harness.actions.size(), 1u);
    // rfind with start 0 can match only at the beginning, so a result of 0 means the outcome
    // starts with this prefix.
    EXPECT_EQ(harness.actions[0].outcome.rfind("Failed: ", 0), 0u);
    EXPECT_EQ(session.containers().kind(), MacSession::ContainersLoad::Kind::idle) << "nothing is reloaded";
}

// Offline, an action is ignored altogether, unlike an unsupported one, which leaves a banner and
// an entry. The session is made but not connected, and the checks follow at once because nothing
// was started.
TEST(MacSessionActions, WithoutAConnectionNothingHappens) {
    ActionHarness harness;
    MacSession& session = harness.make();
    ImageInfo image;
    session.quit(ProcessEntry{}, false);
    session.removeImage(image);
    session.runContainer(image, ContainerRunOptions{});
    EXPECT_FALSE(session.actionMessage());
    EXPECT_TRUE(harness.actions.empty());
    EXPECT_FALSE(session.busyImageID());
}

}  // namespace
}  // namespace vintrel
