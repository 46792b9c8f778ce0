/*
 * Drives the SSH sheet's model against a console with test agents and checks which address it
 * picks, what it hands to the desktop and what it tells the person. Each test prepares an agent,
 * starts the console and posts an SSHRequest to the console model, which makes the attached sheet
 * show itself and choose its way. A fake xdg-open records its arguments and ends with a chosen
 * exit code. The cases are a search on the Mac's own network, a tunnel over the relay and a Mac
 * that is not online.
 */
#include <gtest/gtest.h>

#include <QProcess>

#include <nlohmann/json.hpp>

#include "RemoteSheetHarness.h"
#include "VintrelRemote/App/Sessions/MacSession.h"
#include "VintrelRemote/Views/RemoteView/SSHSheetModel.h"

namespace vintrel {
namespace {

using Kind = SSHStep::Kind;

// The Mac's address on this network. The namespace's loopback interface
// carries it, so probes to it stay inside the namespace.
constexpr const char* macAddress = "10.77.0.2";
constexpr const char* linkLocalAddress = "169.254.10.20";

// The result of the ip command is not looked at; what counts is whether a server can bind to the
// address, which works only once an interface carries it. Port 0 lets the system pick a free one.
bool addAddress(const char* address) {
    const QString ip = QStringLiteral("/usr/sbin/ip");
    QProcess::execute(ip, {"addr", "add", QString::fromLatin1(address) + "/32", "dev", "lo"});
    // Already there from an earlier test is as good as added.
    QTcpServer probe;
    return probe.listen(QHostAddress(QString::fromLatin1(address)));
}

// Needs at least one entry, since back() on an empty list is undefined.
const ConsoleActivity& lastActivity(ConsoleHarness& h) { return h.model->activity().entries().back(); }

TEST_F(RemoteSheetTest, TheSearchFindsTheMacsSSHServerOnItsNetworkAddressAndTellsAFailedLaunch) {
    // The steps below add addresses and listen on port 22, so the test stops here unless it has a
    // network of its own.
    if (qgetenv("VINTREL_IN_PRIVATE_NETWORK") != "1") GTEST_SKIP() << "needs the private network namespace";
    ASSERT_TRUE(addAddress(macAddress));
    ASSERT_TRUE(addAddress(linkLocalAddress));
    FixedAnswerServer server(sshGreeting, FixedAnswerServer::When::onAccept);
    ASSERT_TRUE(server.listen(QHostAddress(QString::fromLatin1(macAddress)), 22));
    // Greeting servers where the search must never look.
    FixedAnswerServer loopback(sshGreeting, FixedAnswerServer::When::onAccept);
    ASSERT_TRUE(loopback.listen(QHostAddress::LocalHost, 22));
    FixedAnswerServer linkLocal(sshGreeting, FixedAnswerServer::When::onAccept);
    ASSERT_TRUE(linkLocal.listen(QHostAddress(QString::fromLatin1(linkLocalAddress)), 22));

    ConsoleHarness h;
    const PairedMac studio = h.addAgent("Studio");
    testing::TestAgent& agent = *h.agents[0];
    // With tunnels off, the login can only go to an address of the Mac itself.
    agent.config().tunnels = TunnelPolicy::off;
    agent.fixtures().set("network.snapshot", nlohmann::json::parse(R"({
        "primary": {"name": "en0", "ipv4Addresses": ["127.0.0.1", "169.254.10.20", "10.77.0.2"], "ipv6Addresses": []},
        "otherInterfaces": [{"name": "en1", "ipv4Addresses": ["10.77.0.2"], "ipv6Addresses": []}],
        "dnsServers": [], "hasDefaultRoute": true})"));
    h.writePaired({studio});
    h.make();
    ASSERT_TRUE(h.start());
    MacSession& session = h.model->session(studio);
    // Without this wait the request could meet a session that is not online yet, and the sheet
    // would say offline.
    ASSERT_TRUE(h.runUntil([&] { return session.status().isOnline(); }));

    SSHSheetModel sheet;
    sheet.setConsole(h.model.get());
    // Has to be in place before the request, because a successful search ends by running it.
    installProgram("xdg-open", "exit 0");
    h.model->setSSHRequest(SSHRequest{Uuid::random(), studio.id()});
    ASSERT_TRUE(sheet.shown());
    ASSERT_TRUE(h.runUntil([&] { return sheet.currentStep().kind == Kind::opened; }));
    EXPECT_EQ(argumentsOf("xdg-open"), std::vector<std::string>{"ssh://anna@10.77.0.2"});
    EXPECT_EQ(sheet.command(), "ssh anna@10.77.0.2");
    EXPECT_EQ(sheet.body(), QStringList{"Opened your terminal. SSH asks for the password or uses your key; Vintrel never sees either."});
    EXPECT_EQ(server.connections, 1);
    EXPECT_EQ(loopback.connections, 0);
    EXPECT_EQ(linkLocal.connections, 0);
    EXPECT_EQ(lastActivity(h).event, "Opened SSH");
    EXPECT_EQ(lastActivity(h).outcome, "ssh anna@10.77.0.2");
    EXPECT_EQ(lastActivity(h).isError, false);

    // The default handler fails at once: the command is offered to copy.
    installProgram("xdg-open", "exit 3");
    // start() goes back to "looking" within the call, so the next wait cannot be met by the step
    // left over from the run before.
    sheet.start();
    EXPECT_EQ(sheet.step(), "looking");
    ASSERT_TRUE(h.runUntil([&] { return sheet.currentStep().kind == Kind::opened; }));
    // A failed launch also ends in the opened step; the launched flag is what tells the two apart.
    EXPECT_FALSE(sheet.currentStep().launched);
    EXPECT_EQ(sheet.command(), "ssh anna@10.77.0.2");
    EXPECT_EQ(sheet.body(), QStringList{"Could not open your terminal. Copy the command and run it in a terminal; SSH asks for the password or uses your key."});
    EXPECT_EQ(lastActivity(h).isError, true);

    // A user name that ssh would read as an option is never handed over,
    // and the sheet says why although a server answered.
    nlohmann::json device = agent.fixtures().fixture("device.info");
    device["userName"] = "-oProxyCommand=touch";
    agent.fixtures().set("device.info", device);
    // Installed afresh, so that the empty argument list below speaks of this run and not of the
    // earlier launches.
    installProgram("xdg-open", "exit 0");
    // Counted before the run, because a refused name must not leave an activity entry either.
    const auto activities = h.model->activity().entries().size();
    sheet.start();
    EXPECT_EQ(sheet.step(), "looking");
    ASSERT_TRUE(h.runUntil([&] { return sheet.currentStep().kind == Kind::failed; }));
    EXPECT_FALSE(sheet.currentStep().throughTunnel);
    EXPECT_EQ(sheet.body(), QStringList{"Could not open SSH: The user name on that Mac cannot be passed to SSH safely."});
    EXPECT_EQ(sheet.buttons().size(), 2);
    EXPECT_TRUE(argumentsOf("xdg-open").empty());
    EXPECT_EQ(h.model->activity().entries().size(), activities);
}

TEST_F(RemoteSheetTest, OnTheRelayWithSSHAllowedTheLoginGoesThroughATunnelThatIsReused) {
    FixedAnswerServer server(sshGreeting, FixedAnswerServer::When::onAccept);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    ConsoleHarness h;
    const PairedMac studio = h.addAgent("Studio", "ws-1");
    h.localPorts["Studio"] = 0;  // only the relay leads to it
    h.agents[0]->config().tunnels = TunnelPolicy::sshOnly;
    // The agent leads its port 22 to the server's free port, so this test needs no private network
    // and no right to listen on port 22.
    h.agents[0]->config().tunnelTargets[22] = server.port();
    h.writePaired({studio});
    h.make();
    h.model->setWorkspace(h.credentials("ws-1"), std::nullopt);
    h.model->setRelay(h.relayAccess());
    ASSERT_TRUE(h.start());
    MacSession& session = h.model->session(studio);
    // Being online is not enough: the route decides between a search and a tunnel, so the relay
    // has to be in use before the request is made.
    ASSERT_TRUE(h.runUntil([&] { return session.status().isOnline() && session.route() == ConnectionRoute::relay; }));

    SSHSheetModel sheet;
    sheet.setConsole(h.model.get());
    installProgram("xdg-open", "exit 0");
    h.model->setSSHRequest(SSHRequest{Uuid::random(), studio.id()});
    ASSERT_TRUE(h.runUntil([&] { return sheet.currentStep().kind == Kind::opened; }));
    ASSERT_EQ(h.model->tunnels().tunnels().size(), 1u);
    // The local port is known only once the tunnel is open, so the expected command and address
    // are built from it.
    const std::string port = std::to_string(h.model->tunnels().tunnels()[0].localPort);
    EXPECT_EQ(sheet.command().toStdString(), "ssh -p " + port + " anna@127.0.0.1");
    EXPECT_EQ(argumentsOf("xdg-open"), std::vector<std::string>{"ssh://anna@127.0.0.1:" + port});
    EXPECT_EQ(lastActivity(h).event, "Opened SSH through a tunnel");
    EXPECT_EQ(h.agents[0]->fixtures().calls("network.snapshot"), 0) << "no search on the relay";
    // The tunnel reaches the Mac's SSH server.
    EXPECT_TRUE(exchange(static_cast<quint16>(std::stoi(port)), {}, "SSH-").startsWith("SSH-2.0-"));

    // Again for the same Mac: the same tunnel, so the same command.
    sheet.run(QStringLiteral("tunnel"));
    ASSERT_TRUE(h.runUntil([&] { return sheet.currentStep().kind == Kind::opened; }));
    // The same port in the command, together with the count of one below, shows that the tunnel
    // was reused and not replaced.
    EXPECT_EQ(sheet.command().toStdString(), "ssh -p " + port + " anna@127.0.0.1");
    EXPECT_EQ(h.model->tunnels().tunnels().size(), 1u);

    // Closing the sheet leaves the tunnel open.
    sheet.dismiss();
    EXPECT_FALSE(sheet.shown());
    EXPECT_EQ(h.model->tunnels().tunnels().size(), 1u);
}

TEST_F(RemoteSheetTest, AMacThatIsNotOnlineIsOfflineAtOnce) {
    ConsoleHarness h;
    const PairedMac studio = h.addAgent("Studio");
    // No local port and no relay leave no way to the agent, so the session cannot come online.
    h.localPorts["Studio"] = 0;
    h.writePaired({studio});
    h.make();
    ASSERT_TRUE(h.start());
    SSHSheetModel sheet;
    sheet.setConsole(h.model.get());
    h.model->setSSHRequest(SSHRequest{Uuid::random(), studio.id()});
    // Read straight after the request without running the event loop: the sheet has to decide
    // within the call, and the agent must not be asked anything.
    EXPECT_EQ(sheet.currentStep().kind, Kind::offline);
    EXPECT_EQ(sheet.step(), "offline");
    EXPECT_EQ(h.agents[0]->requests().size(), 0u);
}

}  // namespace
}  // namespace vintrel
