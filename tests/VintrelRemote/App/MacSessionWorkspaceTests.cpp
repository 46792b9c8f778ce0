/*
 * Checks when a session hands a workspace's revocation list to a Mac and passes on the Mac's
 * claim. The harness gives the session a claimed Mac, a workspace and a signed list; the session
 * asks the agent for its workspace status, and the sequence in the answer decides whether the list
 * is sent. The tests set that answer before connecting, then read the lists the agent received and
 * the claims the callback collected.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../../RemoteCrypto/WorkspaceFixture.h"
#include "SessionHarness.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {
namespace {

// A Mac claimed by workspace "ws-1", and a session presenting that
// workspace's chain to it.
struct WorkspaceHarness : SessionHarness {
    testing::WorkspaceFixture workspace;
    // Filled by the callback that makeClaimed() installs; a session from the base make() drops its
    // claims.
    std::vector<MacClaim> claims;

    // Builds the session itself instead of calling make(), which would pair a Mac without a
    // workspace. It replaces the harness's current session, so a reference from an earlier call no
    // longer holds.
    MacSession& makeClaimed() {
        PairedMac mac = pairedMac();
        mac.workspaceID = workspace.workspaceID;
        session = std::make_unique<MacSession>(
            mac, console, MacHistory(), [](const Bytes&) {}, [this](const MacClaim& claim) { claims.push_back(claim); },
            [](const Bytes&, const std::string&, const std::string&, bool) {}, environment());
        // The device key and the chain come from the same fixture, so the session presents a key
        // that belongs with its chain.
        session->setWorkspace(SessionWorkspace{workspace.workspaceID,
                                               DeviceIdentity("Console", workspace.device.privateKey.bytes()),
                                               workspace.oneMemberChain()});
        return *session;
    }

    // Signed with the workspace's private key. The one entry is 32 bytes of the sequence number,
    // so list 5 holds 32 bytes of value 5 and differs from list 6 in content as well as in number.
    RevocationList revocations(std::int64_t sequence) const {
        return RevocationList::issue(workspace.workspaceID, sequence, {Bytes(32, static_cast<std::uint8_t>(sequence))},
                                     workspace.workspace.privateKey.bytes());
    }

    // The sequences of the lists the agent received, in order.
    std::vector<std::int64_t> delivered() const {
        std::vector<std::int64_t> sequences;
        for (const auto& request : requests("workspace.revocations")) {
            // The body is read without a check, so a logged delivery must carry one.
            sequences.push_back(decodeJson<RevocationList>(std::string(request.body->begin(), request.body->end())).sequence);
        }
        return sequences;
    }
};

TEST(MacSessionWorkspace, TheClaimIsPassedOnAndANewerListDelivered) {
    WorkspaceHarness harness;
    const DeviceIdentity mac("Studio");
    nlohmann::json status = harness.agent.fixtures().fixture("workspace.status");
    // The claim must name the harness's workspace; the key that signs it is a fresh one, separate
    // from the agent's identity.
    status["claim"] = nlohmann::json::parse(encodeJson(MacClaim::sign(mac, harness.workspace.workspaceID, 820000000)));
    harness.agent.fixtures().set("workspace.status", status);  // the Mac holds list 3

    MacSession& session = harness.makeClaimed();
    session.setRevocations(harness.revocations(5));
    session.connect();
    // Nothing has called deliverRevocations() yet: connecting with a list already set is enough to
    // send it.
    ASSERT_TRUE(harness.runUntil([&] { return harness.delivered().size() == 1; }));
    EXPECT_EQ(harness.delivered(), (std::vector<std::int64_t>{5}));
    ASSERT_EQ(harness.claims.size(), 1u);
    EXPECT_TRUE(harness.claims[0].isValid());

    // The agent answers in order, so two poll rounds published after the
    // delivery mean its answer has been read too.
    int rounds = 0;
    // The harness's session outlives this counter; the connection goes with it.
    QObject listening;
    QObject::connect(&session, &MacSession::vitalsChanged, &listening, [&rounds] { ++rounds; });
    ASSERT_TRUE(harness.runUntil([&] { return rounds >= 2; }));

    // The Mac now holds 5: an older or equal list is not sent, a newer one is.
    session.setRevocations(harness.revocations(4));
    session.deliverRevocations();
    session.setRevocations(harness.revocations(5));
    session.deliverRevocations();
    // Time for a wrongly sent list to reach the agent; checking at once would pass even if one
    // were on its way.
    harness.runFor(2);
    EXPECT_EQ(harness.delivered().size(), 1u);
    session.setRevocations(harness.revocations(6));
    session.deliverRevocations();
    ASSERT_TRUE(harness.runUntil([&] { return harness.delivered().size() == 2; }));
    EXPECT_EQ(harness.delivered().back(), 6);
}

TEST(MacSessionWorkspace, AMacHoldingTheListOrAFailedStatusGetsNothing) {
    struct Case {
        const char* name;
        std::int64_t macHolds;
        bool statusFails;
    };
    // The session offers list 5 each time. In the last case the Mac would hold 0, which is older,
    // so only the failed status can explain that nothing is sent.
    for (const Case& c : {Case{"the Mac holds the same list", 5, false}, Case{"the Mac holds a newer list", 9, false},
                          Case{"the status request fails", 0, true}}) {
        SCOPED_TRACE(c.name);
        WorkspaceHarness harness;
        nlohmann::json status = harness.agent.fixtures().fixture("workspace.status");
        status["revocationSequence"] = c.macHolds;
        harness.agent.fixtures().set("workspace.status", status);
        if (c.statusFails) harness.agent.config().behaviours["workspace.status"].fault = testing::ReplyFault::errorReply;
        MacSession& session = harness.makeClaimed();
        session.setRevocations(harness.revocations(5));
        session.connect();
        ASSERT_TRUE(harness.runUntil([&] { return session.status().isOnline(); }));
        harness.runFor(2);
        // One request in all: a failed status is not asked again within these two seconds.
        EXPECT_EQ(harness.requests("workspace.status").size(), 1u);
        EXPECT_TRUE(harness.delivered().empty());
        EXPECT_TRUE(harness.claims.empty());
    }
}

TEST(MacSessionWorkspace, APairedMacIsNeverAskedAboutAWorkspace) {
    WorkspaceHarness harness;
    // The base make() sets neither a workspace on the Mac nor one on the session, so even the
    // explicit delivery below has nowhere to go.
    MacSession& session = harness.make();
    session.setRevocations(harness.revocations(5));
    session.connect();
    ASSERT_TRUE(harness.runUntil([&] { return session.status().isOnline(); }));
    session.deliverRevocations();
    harness.runFor(2);
    EXPECT_TRUE(harness.requests("workspace.status").empty());
    EXPECT_TRUE(harness.delivered().empty());
}

}  // namespace
}  // namespace vintrel
