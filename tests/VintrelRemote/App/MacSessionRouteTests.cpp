#include <gtest/gtest.h>

#include <QTcpServer>

#include <algorithm>

#include "RemoteCrypto/WorkspaceChain.h"
#include "SessionHarness.h"
#include "relay/RelayRefusals.h"
#include "relay/TestRelay.h"

// Route choice: an account Mac with relay access is tried on the local
// network when discovery sees it and reached through the relay otherwise or
// after a local failure; every other Mac is tried on the local network only.
// The relay is a test relay bridged to the harness's agent, opened the way the
// console opens it.

namespace vintrel {
namespace {

const std::string workspaceID = "ws-1";

// The workspace a console presents: a device key vouched for by the
// workspace's owner.
SessionWorkspace presentedWorkspace() {
    const DeviceIdentity workspaceKey("Workspace");
    const DeviceIdentity owner("Owner");
    DeviceIdentity device("Console in the workspace");
    WorkspaceChain chain{
        {MemberCertificate::issue(workspaceID, "user-1", owner.publicIdentity().signingKey, WorkspaceRole::owner,
                                  1700000000000, workspaceKey.privateKeyData().bytes())},
        DeviceCertificate::issue(workspaceID, "user-1", "device-1", device.publicIdentity().signingKey, device.name(),
                                 1700000000001, owner.privateKeyData().bytes())};
    return {workspaceID, std::move(device), std::move(chain)};
}

QCoro::Task<> settleNearby(bool* nearby, bool seen) {
    *nearby = seen;
    co_return;
}

// A harness whose sessions may reach the agent through a test relay, with
// every opening of either route recorded.
struct RouteHarness {
    // Outlives the harness, so that sessions close their sockets first.
    TestRelay relay;
    SessionHarness harness;
    bool nearby = false;
    std::vector<double> localTimeouts;
    std::vector<double> relayTimeouts;
    std::vector<Date> relayAttempts;

    RouteHarness() {
        relay.settings().bridgePort = harness.agent.port();
        relay.listen();
    }

    RelayAccess access() { return {relay.apiBaseURL(), relay.settings().token, relay.settings().deviceID}; }

    // A session for the agent's Mac; `accountMac` makes it a Mac the
    // workspace claims (the session presents the workspace), `withRelay`
    // gives the session relay access.
    MacSession& make(bool accountMac = true, bool withRelay = true) {
        SessionEnvironment environment = harness.environment();
        environment.connector.local = [this, local = environment.connector.local](std::string name, double timeout) {
            localTimeouts.push_back(timeout);
            return local(std::move(name), timeout);
        };
        environment.connector.relay = [this, open = MacConnector::system().relay](PublicIdentity mac, RelayAccess with,
                                                                                   bool tunnel, double timeout) {
            relayTimeouts.push_back(timeout);
            relayAttempts.push_back(harness.clock.now());
            return open(std::move(mac), std::move(with), tunnel, timeout);
        };
        MacSession& session = harness.make(harness.console, std::move(environment));
        PairedMac mac = harness.pairedMac();
        if (accountMac) mac.workspaceID = workspaceID;
        session.setMac(mac);
        session.setWorkspace(presentedWorkspace());
        if (withRelay) session.setRelay(access());
        session.setIsNearby([this] { return nearby; });
        return session;
    }

    std::size_t lineIndex(const std::string& fragment) const {
        const auto& log = harness.log;
        const auto found = std::find_if(log.begin(), log.end(), [&](const LogLine& line) {
            return line.message.find(fragment) != std::string::npos;
        });
        return static_cast<std::size_t>(found - log.begin());
    }
};

TEST(MacSessionRoute, ALocalFailureFallsBackToTheRelayWhichThenCarriesThePoll) {
    RouteHarness h;
    h.nearby = true;
    h.harness.localPort = closedPort();
    MacSession& session = h.make();
    session.connect();
    ASSERT_TRUE(h.harness.runUntil([&] { return session.vitals().has_value(); }));

    EXPECT_EQ(session.status(), SessionStatus::online());
    EXPECT_EQ(session.route(), ConnectionRoute::relay);
    EXPECT_EQ(h.localTimeouts, std::vector<double>{5}) << "the local network first, briefly, as the relay can follow";
    EXPECT_EQ(h.relayTimeouts, std::vector<double>{15});
    const std::size_t fallback = h.lineIndex("Local network failed (Connection refused); trying the relay.");
    const std::size_t connected = h.lineIndex("Connected through the relay (first answer in ");
    ASSERT_LT(fallback, h.harness.log.size());
    ASSERT_LT(connected, h.harness.log.size());
    EXPECT_LT(fallback, connected);
    EXPECT_EQ(h.harness.log[fallback].level, LogLevel::info);

    // The relay was asked for this Mac with the account's credentials, and
    // the session's traffic really crossed it.
    ASSERT_EQ(h.relay.requests().size(), 1u);
    const auto& upgrade = h.relay.requests()[0];
    EXPECT_EQ(upgrade.path, "/v1/macs/" + RelayAccess::macID(h.harness.agent.identity()) + "/relay");
    EXPECT_EQ(upgrade.query, "");
    EXPECT_EQ(upgrade.headers.at("authorization"), "Bearer " + h.relay.settings().token);
    EXPECT_EQ(upgrade.headers.at("x-device-id"), h.relay.settings().deviceID);
    ASSERT_EQ(h.relay.consoles().size(), 1u);
    EXPECT_FALSE(h.relay.consoles()[0].binarySizes.empty());
    EXPECT_EQ(h.harness.agent.connectionCount(), 1);

    // Through the relay a watched Mac is read every 2 s at the most, though
    // the refresh interval is 1 s.
    // Waiting on the count, not on 12 s of virtual time: a slow machine's
    // replies must not let the clock run past polls that have not happened.
    ASSERT_TRUE(h.harness.runUntil([&] { return h.harness.requests("cpu.snapshot").size() >= 6; }));
    const auto gaps = gapsOf(h.harness.requests("cpu.snapshot"));
    ASSERT_GE(gaps.size(), 5u);
    EXPECT_TRUE(std::all_of(gaps.begin(), gaps.end(), [](double gap) { return gap == 2; }));

    session.disconnect(true);
    EXPECT_TRUE(h.harness.runUntil([&] { return h.relay.openConsoles() == 0; })) << "disconnecting closes the socket";
}

struct RouteCase {
    const char* what;
    bool accountMac;
    bool withRelay;
    bool nearby;
    std::optional<bool> seenAfterWaiting;  // a wait for discovery that ends with this answer
    bool localWorks;
    std::optional<ConnectionRoute> route;  // none: the attempt fails
    std::vector<double> localTimeouts;
    std::size_t relayAttempts;
};

void expectRoute(const RouteCase& c) {
    RouteHarness h;
    h.nearby = c.nearby;
    if (!c.localWorks) h.harness.localPort = closedPort();
    MacSession& session = h.make(c.accountMac, c.withRelay);
    if (c.seenAfterWaiting) {
        session.setAwaitNearby([&h, seen = *c.seenAfterWaiting] { return settleNearby(&h.nearby, seen); });
    }
    session.connect();
    ASSERT_TRUE(h.harness.runUntil([&] { return session.status().isOnline() || session.status().reason; })) << c.what;
    EXPECT_EQ(session.route(), c.route) << c.what;
    EXPECT_EQ(h.localTimeouts, c.localTimeouts) << c.what;
    EXPECT_EQ(h.relayAttempts.size(), c.relayAttempts) << c.what;
    EXPECT_EQ(h.relay.requests().size(), c.relayAttempts) << c.what;
    if (!c.route) {
        EXPECT_EQ(session.status(), SessionStatus::offline("Connection refused")) << c.what;
        EXPECT_TRUE(h.harness.logged("Could not connect: Connection refused [")) << c.what;
        EXPECT_FALSE(h.harness.logged("trying the relay")) << c.what;
    }
}

using R = ConnectionRoute;

TEST(MacSessionRoute, TheLocalNetworkFirstOrAlone) {
    const RouteCase cases[] = {
        {"seen nearby", true, true, true, {}, true, R::localNetwork, {5}, 0},
        {"seen within the wait for discovery", true, true, false, true, true, R::localNetwork, {5}, 0},
        {"no relay access", true, false, false, {}, true, R::localNetwork, {10}, 0},
        {"no relay access, local fails: no relay", true, false, true, {}, false, std::nullopt, {10}, 0},
        {"not an account Mac", false, true, false, {}, true, R::localNetwork, {10}, 0},
        {"not an account Mac, local fails: no relay", false, true, true, {}, false, std::nullopt, {10}, 0},
    };
    for (const auto& c : cases) expectRoute(c);
}

TEST(MacSessionRoute, TheRelayWhenNotSeenOrAfterALocalFailure) {
    const RouteCase cases[] = {
        {"seen nearby, local fails", true, true, true, {}, false, R::relay, {5}, 1},
        {"not seen", true, true, false, {}, true, R::relay, {}, 1},
        {"not seen after the wait for discovery", true, true, false, false, true, R::relay, {}, 1},
    };
    for (const auto& c : cases) expectRoute(c);
}

TEST(MacSessionRoute, RelayRefusalsAreTheSessionsProblemAndAreRetried) {
    for (const auto& c : testing::relayRefusals) {
        const std::string sentence(c.sentence);
        RouteHarness h;
        h.relay.settings().refusal = c.status;
        MacSession& session = h.make();
        session.connect();
        ASSERT_TRUE(h.harness.runUntil([&] { return session.status().reason.has_value(); })) << c.status;
        EXPECT_EQ(session.status(), SessionStatus::offline(sentence)) << c.status;
        EXPECT_FALSE(session.route()) << c.status;
        // The relay failed while opening, so the line names no route.
        EXPECT_TRUE(h.harness.logged("Could not connect: " + sentence + " [")) << c.status;
        EXPECT_EQ(h.harness.log.back().level, LogLevel::warning) << c.status;
        EXPECT_EQ(h.harness.agent.connectionCount(), 0) << c.status;
        // Not a refusal for good: the next attempt comes after the first wait.
        ASSERT_TRUE(h.harness.runUntil([&] { return h.relayAttempts.size() == 2; })) << c.status;
        EXPECT_EQ(h.relayAttempts[1].since(h.relayAttempts[0]), 3) << c.status;
    }
}

// The agent judges the console once the handshake is done; its refusal says
// why through the relay as it does on the local network, and stops the loop.
TEST(MacSessionRoute, AMacThatRefusesTheConsoleThroughTheRelayStopsTheLoop) {
    RouteHarness h;
    h.harness.agent.config().trustedConsoles = {Bytes(32, 7)};
    MacSession& session = h.make();
    session.connect();
    ASSERT_TRUE(h.harness.runUntil([&] { return session.status().reason.has_value(); }));
    EXPECT_EQ(session.status(), SessionStatus::offline(testing::notPairedText));
    EXPECT_TRUE(h.harness.logged("Could not connect through the relay: " + std::string(testing::notPairedText) +
                                 " [ConnectionError.refused("));
    h.harness.runFor(120);
    EXPECT_EQ(h.relayAttempts.size(), 1u);
    EXPECT_EQ(h.harness.agent.connectionCount(), 1);
}

TEST(MacSessionRoute, ARelayedConnectionThatEndsIsLoggedAndRetriedSoon) {
    RouteHarness h;
    MacSession& session = h.make();
    session.connect();
    ASSERT_TRUE(h.harness.runUntil([&] { return session.vitals().has_value(); }));
    ASSERT_EQ(session.route(), ConnectionRoute::relay);
    h.harness.runFor(10);

    h.relay.closeConsoles(4001, "The Mac went away.");
    ASSERT_TRUE(h.harness.runUntil([&] { return !session.status().isOnline(); }));
    const Date ended = h.harness.clock.now();
    EXPECT_EQ(session.status(), SessionStatus::offline("The Mac went away. (relay code 4001)"));
    EXPECT_FALSE(session.route());
    const std::size_t line = h.lineIndex("Connection through the relay ended after ");
    ASSERT_LT(line, h.harness.log.size());
    EXPECT_NE(h.harness.log[line].message.find("s: The Mac went away. (relay code 4001) ["), std::string::npos)
        << h.harness.log[line].message;
    EXPECT_EQ(h.harness.log[line].level, LogLevel::warning);

    ASSERT_TRUE(h.harness.runUntil([&] { return session.status().isOnline(); }));
    ASSERT_EQ(h.relayAttempts.size(), 2u);
    EXPECT_EQ(h.relayAttempts[1].since(ended), 3);
    EXPECT_EQ(session.route(), ConnectionRoute::relay);
    EXPECT_EQ(h.harness.agent.connectionCount(), 2);
}

}  // namespace
}  // namespace vintrel
