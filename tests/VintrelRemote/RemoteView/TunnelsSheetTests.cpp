/*
 * Drives the tunnels sheet's model through opening, using and closing a tunnel, and through the
 * entries its form refuses. TunnelsHarness joins a paired Mac and a sheet to the console harness,
 * and its online() has to succeed before a test reads the sheet or its rows. The tests then act on
 * the sheet as a person would and compare its texts and rows with the console's own list of
 * tunnels. Real bytes go through the local port to a small server that plays the Mac's service.
 */
#include <gtest/gtest.h>

#include "RemoteSheetHarness.h"
#include "VintrelRemote/Views/RootView/ModelRow.h"
#include "VintrelRemote/App/Sessions/MacSession.h"
#include "VintrelRemote/Views/RemoteView/TunnelsSheetModel.h"

namespace vintrel {
namespace {

// The sheet holds a plain pointer to the console model of the base class. As a member of the
// derived struct it is destroyed before that model.
struct TunnelsHarness : ConsoleHarness {
    PairedMac studio;
    TunnelsSheetModel sheet;

    // A Mac on the local network with the given policy, online, its ports read.
    bool online(TunnelPolicy policy, std::map<std::int64_t, std::uint16_t> targets) {
        studio = addAgent("Studio");
        agents[0]->config().tunnels = std::move(policy);
        // The keys are ports on the Mac, the values the local ports where this test's servers
        // listen. Policy and targets are set before the start, so the agent's first answers
        // already follow them.
        agents[0]->config().tunnelTargets = std::move(targets);
        writePaired({studio});
        make();
        if (!start()) return false;
        MacSession& mac = model->session(studio);
        // The port list can arrive after the status, and the tests read the sheet's port rows
        // right away, so both are waited for.
        if (!runUntil([&] { return mac.status().isOnline() && !mac.ports().empty(); })) return false;
        sheet.setConsole(model.get());
        model->setTunnelsRequest(SSHRequest{Uuid::random(), studio.id()});
        return sheet.shown();
    }
    // Reads the row anew on every call, so the same expression shows the state before and after an
    // open or a close.
    QVariantMap portRow(int row) const { return modelRow(*sheet.ports(), row); }
    QVariantMap tunnelRow(int row) const { return modelRow(*sheet.tunnels(), row); }
};

TEST_F(RemoteSheetTest, ATunnelToAListedPortCarriesARealRequestCountsItAndClosesFreeingThePort) {
    FixedAnswerServer http("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello", FixedAnswerServer::When::afterRequest);
    ASSERT_TRUE(http.listen(QHostAddress::LocalHost));
    TunnelsHarness h;
    ASSERT_TRUE(h.online(TunnelPolicy(TunnelPolicy::Mode::anyPort, {}), {{3000, http.port()}}));

    EXPECT_TRUE(h.sheet.showsForm());
    EXPECT_EQ(h.sheet.footnote(),
              "Each tunnel listens on this computer only (127.0.0.1 and ::1) and closes when Vintrel Remote quits. "
              "On the same network the Mac is reached directly; elsewhere through the relay.");
    EXPECT_EQ(h.sheet.listeningText(), "2 listening");
    ASSERT_EQ(h.sheet.ports()->rowCount(), 2);
    EXPECT_EQ(h.portRow(0).value("portText"), "3000");
    EXPECT_EQ(h.portRow(0).value("buttonTitle"), "Tunnel");
    EXPECT_EQ(h.portRow(0).value("tooltip"), "Open a tunnel to port 3000");
    EXPECT_EQ(h.sheet.tunnels()->rowCount(), 0);

    // open() is given the port as an argument; the field is filled as well to show that a success
    // empties it all the same.
    h.sheet.setPortText(QStringLiteral("3000"));
    h.sheet.open(3000);
    // The event loop has not run since open(), so these lines see the state in between, with the
    // button off.
    EXPECT_TRUE(h.sheet.opening());
    EXPECT_EQ(h.sheet.openTitle(), "Opening\u2026");
    EXPECT_FALSE(h.sheet.canOpen());
    ASSERT_TRUE(h.runUntil([&] { return !h.sheet.opening(); }));
    EXPECT_EQ(h.sheet.problem(), "");
    EXPECT_EQ(h.sheet.portText(), "") << "a successful open empties the field";
    ASSERT_EQ(h.sheet.tunnels()->rowCount(), 1);
    EXPECT_EQ(h.portRow(0).value("buttonTitle"), "Active");
    EXPECT_EQ(h.portRow(0).value("canTunnel"), false);
    EXPECT_EQ(h.portRow(0).value("tooltip"), "A tunnel to this port is open below");
    // A copy, because its port is still needed after the tunnel has been closed.
    const Tunnel tunnel = h.model->tunnels().tunnels().at(0);
    const std::string local = std::to_string(tunnel.localPort);
    EXPECT_EQ(h.tunnelRow(0).value("title").toString().toStdString(), "localhost:" + local + " \u2192 port 3000");
    EXPECT_EQ(h.tunnelRow(0).value("canBrowse"), true);

    const QByteArray answer = exchange(static_cast<quint16>(tunnel.localPort), "GET / HTTP/1.0\r\nHost: localhost\r\n\r\n", "hello");
    EXPECT_TRUE(answer.endsWith("hello")) << answer.toStdString();
    EXPECT_GE(http.connections, 1);
    // The 43 bytes in are the whole answer: 17 for the status line, 19 for the length line, 2 for
    // the blank line and 5 for "hello". The 35 bytes out are the request: 16 for its first line,
    // 17 for the host line and 2 for the blank line. The row has to be waited for, as it also
    // shows no connections once the exchange is over.
    ASSERT_TRUE(h.runUntil([&] {
        return h.tunnelRow(0).value("detail").toString().startsWith("Local\u00A0network \u00B7 0\u00A0connections \u00B7 43\u00A0B\u00A0in,\u00A0");
    }, 30)) << h.tunnelRow(0).value("detail").toString().toStdString();
    EXPECT_TRUE(h.tunnelRow(0).value("detail").toString().endsWith("\u00A035\u00A0B\u00A0out"));

    // Open in Browser hands the address to the desktop; a browser that did
    // not start is told, with the address to open by hand.
    const QString tunnelID = h.tunnelRow(0).value("tunnelID").toString();
    installProgram("xdg-open", "exit 0");
    h.sheet.openInBrowser(tunnelID);
    // The call returns before the program has run, so its arguments are waited for.
    ASSERT_TRUE(h.runUntil([&] { return !argumentsOf("xdg-open").empty(); }));
    EXPECT_EQ(argumentsOf("xdg-open"), std::vector<std::string>{"http://localhost:" + local});
    EXPECT_EQ(h.sheet.problem(), "");
    installProgram("xdg-open", "exit 3");
    h.sheet.openInBrowser(tunnelID);
    ASSERT_TRUE(h.runUntil([&] { return !h.sheet.problem().isEmpty(); }));
    EXPECT_EQ(h.sheet.problem().toStdString(),
              "The browser did not start. Open http://localhost:" + local + " in a browser yourself.");

    // Opening it again gives the same tunnel, not a second row.
    h.sheet.open(3000);
    ASSERT_TRUE(h.runUntil([&] { return !h.sheet.opening(); }));
    EXPECT_EQ(h.sheet.tunnels()->rowCount(), 1);

    // The row and the port's button change within the call; the event loop does not run before
    // they are checked.
    h.sheet.close(h.tunnelRow(0).value("tunnelID").toString());
    EXPECT_EQ(h.sheet.tunnels()->rowCount(), 0);
    EXPECT_EQ(h.portRow(0).value("buttonTitle"), "Tunnel");
    // Nothing listens there any more.
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(tunnel.localPort));
    EXPECT_FALSE(late.waitForConnected(2000));
    // Refused rather than timed out: the listener itself is gone.
    EXPECT_EQ(late.error(), QAbstractSocket::ConnectionRefusedError);
}

TEST_F(RemoteSheetTest, TheFormRefusesWhatThePolicyOrTheNumberDoesNotAllow) {
    FixedAnswerServer ssh(sshGreeting, FixedAnswerServer::When::onAccept);
    ASSERT_TRUE(ssh.listen(QHostAddress::LocalHost));
    TunnelsHarness h;
    ASSERT_TRUE(h.online(TunnelPolicy::sshOnly, {{22, ssh.port()}}));

    // online() waited until the Mac reported a port, so the zero here comes from the policy and
    // not from an empty list.
    EXPECT_EQ(h.sheet.listeningText(), "0 listening");
    EXPECT_EQ(h.sheet.emptyText(), "Nothing listens on a port this Mac allows.");
    EXPECT_EQ(h.sheet.sshOnlyNote(), "Studio allows SSH only (port 22). Its person can allow more ports in Vintrel's settings.");

    struct Case {
        const char* typed;
        const char* problem;
    };
    // 0 and 65536 lie just outside the range, the empty text and "abc" are no numbers, and 8080 is
    // a good number that only the policy turns down, hence its own message.
    const Case refused[] = {
        {"", "Type a port number from 1 to 65535."},
        {"0", "Type a port number from 1 to 65535."},
        {"65536", "Type a port number from 1 to 65535."},
        {"abc", "Type a port number from 1 to 65535."},
        {"8080",
         "Studio does not allow tunnels to port 8080. Its person can allow it in Vintrel \u25B8 Settings \u25B8 Remote management \u25B8 Tunnels."},
    };
    for (const Case& c : refused) {
        h.sheet.setPortText(QString::fromUtf8(c.typed));
        h.sheet.openTypedPort();
        EXPECT_EQ(h.sheet.problem().toStdString(), c.problem) << c.typed;
        // The refusal comes within the call, with no attempt to open anything.
        EXPECT_FALSE(h.sheet.opening());
        // A refused entry stays in the field to be corrected, while a successful open empties it.
        EXPECT_EQ(h.sheet.portText(), QString::fromUtf8(c.typed));
    }
    EXPECT_TRUE(h.model->tunnels().tunnels().empty());

    // Blanks around the number keep the button off, but Return opens it.
    h.sheet.setPortText(QStringLiteral(" +22 "));
    EXPECT_FALSE(h.sheet.canOpen());
    h.sheet.openTypedPort();
    EXPECT_EQ(h.sheet.problem(), "") << "an open clears the last problem";
    ASSERT_TRUE(h.runUntil([&] { return !h.sheet.opening(); }));
    ASSERT_EQ(h.sheet.tunnels()->rowCount(), 1);
    EXPECT_EQ(h.tunnelRow(0).value("canBrowse"), false) << "no browser for SSH";

    // Closing the sheet keeps the tunnel; showing it again lists it with an empty form.
    h.sheet.setFilter(QStringLiteral("x"));
    h.sheet.dismiss();
    EXPECT_FALSE(h.sheet.shown());
    h.model->setTunnelsRequest(SSHRequest{Uuid::random(), h.studio.id()});
    EXPECT_EQ(h.sheet.filter(), "");
    EXPECT_EQ(h.sheet.tunnels()->rowCount(), 1);
}

}  // namespace
}  // namespace vintrel
