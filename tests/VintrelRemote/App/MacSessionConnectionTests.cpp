/*
 * Follows a session's connection loop from connect() through the handshake and the poll to its
 * end, and checks when the next attempt comes. A failure or a lost connection is retried after a
 * wait, while a refusal for good or a disconnect by the user stops the loop until connect() is
 * called again. Attempts are timed on the harness's clock in localAttempts, which runUntil and
 * runFor move on, so waits can be compared exactly.
 */
#include <gtest/gtest.h>

#include <QTcpServer>

#include "RemoteConsoleKit/Connection/ConnectionError.h"
#include "SessionHarness.h"
#include "VintrelRemote/App/Sessions/SessionTexts.h"

namespace vintrel {
namespace {

// A loopback port that refuses connections.
std::vector<double> gaps(const std::vector<Date>& times) {
    // Each gap is later minus earlier, so n times give n - 1 gaps: times 10, 13 and 19 give {3,
    // 6}, and fewer than two give an empty list.
    std::vector<double> result;
    for (std::size_t i = 1; i < times.size(); ++i) result.push_back(times[i].since(times[i - 1]));
    return result;
}

TEST(MacSessionState, ANewSessionIsOfflineAndEmpty) {
    SessionHarness harness;
    MacSession& session = harness.make();
    EXPECT_EQ(session.status(), SessionStatus::offline());
    EXPECT_FALSE(session.capabilities());
    EXPECT_FALSE(session.route());
    EXPECT_FALSE(session.latency());
    EXPECT_EQ(session.processes().kind(), MacSession::ProcessesLoad::Kind::idle);
    EXPECT_TRUE(session.ports().empty());
    EXPECT_TRUE(session.dnsProbes().empty());
    EXPECT_FALSE(session.actionsAllowed());
    EXPECT_EQ(session.subtitle(harness.clock.now().adding(5)), "Paired Just now");
}

TEST(MacSessionConnection, ConnectsPollsAndPublishes) {
    SessionHarness harness;
    MacSession& session = harness.make();
    session.connect();
    // Vitals come with the poll, later than the online status, so waiting for them also covers the
    // latency, the topology and the last-seen time.
    ASSERT_TRUE(harness.runUntil([&] { return session.vitals().has_value(); }));
    EXPECT_EQ(session.status(), SessionStatus::online());
    EXPECT_EQ(session.route(), ConnectionRoute::localNetwork);
    EXPECT_TRUE(session.latency());
    EXPECT_TRUE(session.topology());
    EXPECT_TRUE(session.lastSeen());
    ASSERT_EQ(harness.connected.size(), 1u);
    EXPECT_EQ(harness.connected.front(), session.id());
    ASSERT_FALSE(harness.log.empty());
    EXPECT_EQ(harness.log.front().source, session.mac().name());
    // Only the start is compared, because the measured time that follows varies.
    EXPECT_EQ(harness.log.front().message.rfind("Connected on the local network (first answer in ", 0), 0u);
    EXPECT_TRUE(session.actionsAllowed());
    EXPECT_NE(session.subtitle(harness.clock.now()).find("macOS "), std::string::npos);

    // A second connect while the loop runs changes nothing.
    session.connect();
    harness.runFor(3);
    EXPECT_EQ(harness.agent.connectionCount(), 1);
}

TEST(MacSessionConnection, BacksOffWhileTheMacNeverAnswers) {
    SessionHarness harness;
    harness.localPort = closedPort();
    MacSession& session = harness.make();
    session.connect();
    // No reason means an attempt is under way: the seventh has begun and the sixth's failure is
    // cleared. The next wait then ends with the seventh's own failure, not with an old one.
    ASSERT_TRUE(harness.runUntil([&] { return harness.localAttempts.size() >= 7 && !session.status().reason; }, 400));
    ASSERT_TRUE(harness.runUntil([&] { return session.status().reason.has_value(); }));
    // Seven attempts give six waits: the wait doubles from 3 s up to 24 s, and the next, which
    // would be 48 s, is held at 30 s.
    EXPECT_EQ(gaps(harness.localAttempts), (std::vector<double>{3, 6, 12, 24, 30, 30}));
    ASSERT_TRUE(session.status().reason);
    // The connection could not be opened: the line names no route.
    EXPECT_TRUE(harness.logged("Could not connect: "));
    EXPECT_FALSE(harness.logged("Could not connect on the local network"));
    EXPECT_EQ(harness.log.back().level, LogLevel::warning);
}

TEST(MacSessionConnection, RetriesSoonAfterAnOnlineConnectionEnds) {
    SessionHarness harness;
    MacSession& session = harness.make();
    session.connect();
    ASSERT_TRUE(harness.runUntil([&] { return session.status().isOnline(); }));
    // Long enough for the ended line to count in minutes; the seconds are left out of the check
    // since the poll notices the loss a little later.
    harness.runFor(65);
    harness.agent.dropAll();
    // The poll notices at its next round, when the CPU request fails.
    ASSERT_TRUE(harness.runUntil([&] { return !session.status().isOnline(); }));
    const Date ended = harness.clock.now();
    EXPECT_FALSE(session.route());
    EXPECT_FALSE(session.latency());
    EXPECT_TRUE(session.capabilities()) << "the last capabilities stay while offline";
    EXPECT_TRUE(harness.logged("Connection on the local network ended after 1m "));
    ASSERT_TRUE(harness.runUntil([&] { return harness.localAttempts.size() == 2; }));
    // After a connection that was online the waits start again from the shortest, 3 s.
    EXPECT_EQ(harness.localAttempts[1].since(ended), 3);
    ASSERT_TRUE(harness.runUntil([&] { return session.status().isOnline(); }));
}

TEST(MacSessionConnection, RefusalsForGoodStopTheLoop) {
    struct Case {
        const char* name;
        std::function<void(testing::AgentConfig&)> configure;
    };
    const std::vector<Case> cases{
        {"revoked during the handshake",
         [](testing::AgentConfig& config) { config.refusal = "This console was revoked."; }},
        // The agent judges the console after the handshake's last message.
        {"not paired after the handshake",
         [](testing::AgentConfig& config) { config.trustedConsoles = {Bytes(32, 7)}; }},
    };
    // Each case needs its own harness, as attempts and connections are counted from zero.
    for (const Case& c : cases) {
        SessionHarness harness;
        c.configure(harness.agent.config());
        MacSession& session = harness.make();
        session.connect();
        ASSERT_TRUE(harness.runUntil([&] { return session.status().reason.has_value(); })) << c.name;
        // Were the loop still running, its waits would put retries at 3, 9, 21, 45, 75 and 105 s,
        // all within these 120 s.
        harness.runFor(120);
        EXPECT_EQ(harness.localAttempts.size(), 1u) << c.name;
        EXPECT_EQ(harness.agent.connectionCount(), 1) << c.name;
        // The loop has ended, so a new connect starts one.
        session.connect();
        ASSERT_TRUE(harness.runUntil([&] { return harness.localAttempts.size() == 2; })) << c.name;
    }
}

TEST(MacSessionConnection, OtherRefusalsAreRetried) {
    SessionHarness harness;
    // Uses the same field as the revoked case; only the text differs, and this one leaves the loop
    // running.
    harness.agent.config().refusal = "Busy right now.";
    MacSession& session = harness.make();
    session.connect();
    // The third attempt comes after two waits, so the loop has survived two refusals in a row.
    ASSERT_TRUE(harness.runUntil([&] { return harness.localAttempts.size() == 3 && session.status().reason; }));
    EXPECT_EQ(session.status().reason, "Busy right now.");
}

TEST(MacSessionConnection, ACPUFailureEndsTheConnection) {
    SessionHarness harness;
    MacSession& session = harness.make();
    session.connect();
    ASSERT_TRUE(harness.runUntil([&] { return session.vitals().has_value(); }));
    const Date seen = *session.lastSeen();
    // The agent still answers here, but with an error: a failed CPU request is enough to end the
    // connection.
    harness.agent.config().behaviours["cpu.snapshot"].fault = testing::ReplyFault::errorReply;
    ASSERT_TRUE(harness.runUntil([&] { return !session.status().isOnline(); }));
    EXPECT_EQ(session.status().reason, "This console may not do that.");
    EXPECT_LE(*session.lastSeen(), seen.adding(5));
    EXPECT_TRUE(harness.logged("Connection on the local network ended after "));
    // The next attempt comes 3 s later and is refused the same way.
    ASSERT_TRUE(harness.runUntil([&] { return harness.agent.connectionCount() == 2; }));
}

TEST(MacSessionConnection, DisconnectByUserPausesAndLogs) {
    SessionHarness harness;
    MacSession& session = harness.make();
    session.connect();
    ASSERT_TRUE(harness.runUntil([&] { return session.status().isOnline(); }));
    // Takes effect within the call, so status, route and log are checked without running the
    // harness.
    session.disconnect(true);
    EXPECT_EQ(session.status(), SessionStatus::offline("Disconnected"));
    EXPECT_TRUE(session.isPaused());
    EXPECT_FALSE(session.route());
    EXPECT_TRUE(harness.logged("Disconnected by you."));
    const std::size_t lines = harness.log.size();
    // Long enough for several retries, which would come at 3, 9, 21 and 45 s.
    harness.runFor(60);
    EXPECT_EQ(harness.log.size(), lines) << "a cancelled attempt logs no failure";
    EXPECT_EQ(harness.localAttempts.size(), 1u);

    session.connect();
    EXPECT_FALSE(session.isPaused());
    ASSERT_TRUE(harness.runUntil([&] { return session.status().isOnline(); }));
}

TEST(MacSessionConnection, ReconnectLogsOnlyWithAReason) {
    SessionHarness harness;
    MacSession& session = harness.make();
    // reconnect() needs no earlier connect(): it also brings a new session online.
    session.reconnect(std::nullopt);
    EXPECT_FALSE(harness.logged("Reconnecting"));
    session.reconnect("the network changed");
    EXPECT_TRUE(harness.logged("Reconnecting: the network changed."));
    ASSERT_TRUE(harness.runUntil([&] { return session.status().isOnline(); }));
}

TEST(MacSessionConnection, NoIdentityOrForeignWorkspaceNeverConnects) {
    SessionHarness harness;
    // Without an identity the session stays offline and gives no reason, whereas the workspace
    // case below tells the user to sign in.
    MacSession& anonymous = harness.make(std::nullopt);
    anonymous.connect();
    harness.runFor(10);
    EXPECT_TRUE(harness.localAttempts.empty());
    EXPECT_EQ(anonymous.status(), SessionStatus::offline());

    PairedMac claimed = harness.pairedMac();
    claimed.workspaceID = "workspace-1";
    MacSession& session = harness.make();
    // The workspace has to be set before connect(), which judges it at once and starts no attempt.
    session.setMac(claimed);
    session.connect();
    EXPECT_EQ(session.status(), SessionStatus::offline(std::string(SessionTexts::signInToConnect)));
    harness.runFor(10);
    EXPECT_TRUE(harness.localAttempts.empty());
}

}  // namespace
}  // namespace vintrel
