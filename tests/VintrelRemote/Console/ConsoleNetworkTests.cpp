/*
 * Feeds network paths and nearby Macs to a console model and checks which sessions dial again, how
 * often, and what the log says. The harness writes the paired list before the model is made; each
 * test then starts the model, waits for a state and lets a set number of seconds pass. Dial
 * attempts and log lines are counted around a step, because an online status alone does not tell a
 * kept connection from a new one.
 */
#include <gtest/gtest.h>

#include "ConsoleHarness.h"

namespace vintrel {
namespace {

// The gateway is the one thing that varies between calls, so two different gateways stand for a
// changed network and the same gateway twice for a repeated report.
NetworkPath wifi(const std::string& gateway) {
    NetworkPath path;
    path.status = NetworkPath::Status::satisfied;
    path.interfaces = {{"wlan0", NetworkPath::InterfaceType::wifi}};
    path.gateways = {gateway};
    path.supportsIPv4 = true;
    return path;
}

struct NetworkHarness : ConsoleHarness {
    PairedMac studio;
    PairedMac gone;

    NetworkHarness() {
        studio = addAgent("Studio");
        gone = addAgent("Gone");
        // Port 0 keeps Gone from answering, so one session comes online and the other stays
        // offline. It is set before the model is made, so no dial can reach the agent first.
        localPorts["Gone"] = 0;
        writePaired({studio, gone});
        make();
    }
    std::size_t attemptsOf(const std::string& name) const {
        return static_cast<std::size_t>(std::count(localAttempts.begin(), localAttempts.end(), name));
    }
};

TEST(ConsoleNetwork, ARealChangeReconnectsEverySessionOnceAfterTheBurstSettles) {
    NetworkHarness h;
    ASSERT_TRUE(h.start());
    MacSession& online = h.model->session(h.studio);
    ASSERT_TRUE(h.runUntil([&] { return online.status().isOnline(); }));

    h.model->pathReported(wifi("192.168.1.1"));  // start-up: no change
    h.runFor(2);
    EXPECT_EQ(h.logCount("network changed"), 0u);

    const std::size_t before = h.attemptsOf("Studio");
    h.model->pathReported(wifi("10.0.0.1"));
    // The reports come at 0, 0.4 and 0.8 s. Nothing may reconnect by then, yet 1.2 s after the
    // last one both sessions must have started to.
    h.runFor(0.4);
    h.model->pathReported(wifi("10.0.0.1"));
    h.runFor(0.4);
    h.model->pathReported(wifi("10.0.0.1"));
    EXPECT_EQ(h.logCount("This computer's network changed: satisfied via wlan0 (Wi-Fi)."), 1u);
    EXPECT_EQ(h.logCount("Reconnecting: this computer's network changed."), 0u) << "nothing before the burst settles";
    h.runFor(1.2);
    EXPECT_EQ(h.logCount("Reconnecting: this computer's network changed."), 2u) << "one line per session, online or not";
    ASSERT_TRUE(h.runUntil([&] { return online.status().isOnline(); }));
    // The wait above could pass on the old connection, so the higher count is what proves a new
    // dial.
    EXPECT_GT(h.attemptsOf("Studio"), before);
}

TEST(ConsoleNetwork, TheSameNetworkAgainRetriesOnlyWhatIsOfflineAndADownPathIsNoted) {
    NetworkHarness h;
    ASSERT_TRUE(h.start());
    MacSession& online = h.model->session(h.studio);
    MacSession& paused = h.model->session(h.gone);
    ASSERT_TRUE(h.runUntil([&] { return online.status().isOnline(); }));
    h.model->pathReported(wifi("192.168.1.1"));
    h.model->pathReported(wifi("192.168.1.1"));
    h.runFor(1.5);
    EXPECT_EQ(h.logCount("changed"), 0u);
    EXPECT_EQ(h.logCount("Reconnecting: the system reported the network again; retrying now."), 1u);
    EXPECT_TRUE(online.status().isOnline()) << "online sessions are left alone";

    paused.disconnect(true);
    NetworkPath down;
    h.model->pathReported(down);
    h.model->pathReported(down);
    EXPECT_EQ(h.logCount("This computer's network is down (unsatisfied)."), 1u);
    h.model->pathReported(wifi("192.168.1.1"));  // back: the status differs, so it is a change
    h.runFor(1.5);
    // With Gone paused, Studio's session is the one left to reconnect: 1 line here against 2 in
    // the test above.
    EXPECT_EQ(h.logCount("Reconnecting: this computer's network changed."), 1u) << "the paused session is never reconnected";
}

TEST(ConsoleNetwork, ARelayedMacSeenNearbyIsProbedAtMostEvery120SecondsAndMovedOnceItAnswers) {
    ConsoleHarness h;
    const PairedMac studio = h.addAgent("Studio", "ws-1");
    h.localPorts["Studio"] = 0;  // the local network refuses at first
    h.writePaired({studio});
    h.make();
    h.model->setWorkspace(h.credentials("ws-1"), std::nullopt);
    h.model->setRelay(h.relayAccess());
    ASSERT_TRUE(h.start());
    MacSession& session = h.model->session(studio);
    ASSERT_TRUE(h.runUntil([&] { return session.status().isOnline() && session.route() == ConnectionRoute::relay; }));

    // Seen nearby but still refusing: tried once, then not again within 120 s.
    const auto attempts = [&] { return std::count(h.localAttempts.begin(), h.localAttempts.end(), "Studio"); };
    // A list without Studio comes first, so the next call is the one that adds it.
    h.model->setNearby({NearbyMac{"Other"}});
    const auto beforeNearby = attempts();
    h.model->setNearby({NearbyMac{"Studio"}});
    EXPECT_EQ(h.logCount("Reconnecting: it is on the local network now, moving it off the relay."), 1u);
    ASSERT_TRUE(h.runUntil([&] { return session.status().isOnline() && session.route() == ConnectionRoute::relay; }));
    const auto afterMove = attempts();
    // The move tries the local network, is refused and ends on the relay again, which costs at
    // least one local attempt.
    EXPECT_GT(afterMove, beforeNearby);
    h.runFor(100);
    EXPECT_EQ(attempts(), afterMove + 1) << "one probe at the first tick, none again inside 120 s";
    EXPECT_EQ(session.route(), ConnectionRoute::relay) << "a Mac that does not answer stays on the relay";
    EXPECT_EQ(h.logCount("answers on the local network"), 0u);

    // From here the Mac answers locally, but the 120 s spacing still applies, so the wait below
    // lasts until the next probe is due.
    h.localPorts["Studio"] = h.agents[0]->port();
    ASSERT_TRUE(h.runUntil([&] { return session.route() == ConnectionRoute::localNetwork && session.status().isOnline(); }));
    EXPECT_EQ(h.logCount("Reconnecting: it answers on the local network now, moving it off the relay."), 1u);
}

}  // namespace
}  // namespace vintrel
