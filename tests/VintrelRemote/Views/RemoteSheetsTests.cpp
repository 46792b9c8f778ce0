/*
 * Checks the rules that decide what the SSH and tunnels sheets show, by passing plain values to
 * rule functions and comparing the buttons, sentences and port lists they return. Most tests are
 * tables: a row holds the inputs with the expected result, and a loop feeds the rows to the
 * function under test. The helpers titles and listed turn structs into short strings first, so an
 * expected value fits on one line and a mismatch prints readably. Expected lists are compared
 * whole, so order counts and one extra entry fails. The tests keep their data in locals and use
 * EXPECT checks, so one bad row does not hide the rows after it.
 */
#include <gtest/gtest.h>

#include "VintrelRemote/Views/RemoteView/SSHSheetRules.h"
#include "VintrelRemote/Views/RemoteView/TunnelsSheetRules.h"

namespace vintrel {
namespace {

using Kind = SSHStep::Kind;

// Flattens each button into one string that carries its title, its keyboard role and its action. A
// default button that starts the tunnel becomes "Use a Tunnel (Return) -> tunnel", so a single
// comparison covers the order, the keys and the actions together.
std::vector<std::string> titles(const std::vector<SSHButton>& buttons) {
    std::vector<std::string> result;
    for (const SSHButton& button : buttons) {
        // The "close" action is left out of the string, so an expected title without an arrow
        // means a button that closes. The suffix order, Return, then Escape, then the action, is
        // fixed here, and the expected strings must follow it.
        result.push_back(button.title + (button.isDefault ? " (Return)" : "") + (button.isCancel ? " (Escape)" : "") +
                         (button.action == "close" ? "" : " -> " + button.action));
    }
    return result;
}

// While the search runs or the Mac is offline there is only Cancel and no Return button. Once SSH
// was opened, the one button is Done, whether or not the terminal started.
TEST(SSHSheetButtons, FollowTheStepAndTheTunnelPolicy) {
    struct Case {
        SSHStep step;
        SSHTunnelAccess access;
        std::vector<std::string> buttons;
    };
    // After no answer, the tunnel policy decides who gets Return. With tunnels allowed, "Use a
    // Tunnel" takes it and "Try Again" stays a plain button; with the two other policies there is
    // no tunnel button and "Try Again" takes Return. After a failure, the flag picks what a retry
    // does: true repeats the tunnel, false starts the search again.
    const Case cases[] = {
        {SSHStep{Kind::looking}, SSHTunnelAccess::allowed, {"Cancel (Escape)"}},
        {SSHStep{Kind::offline}, SSHTunnelAccess::allowed, {"Cancel (Escape)"}},
        {SSHStep::opened("ssh anna@10.0.0.7", true), SSHTunnelAccess::noPolicy, {"Done (Return)"}},
        {SSHStep::opened("ssh anna@10.0.0.7", false), SSHTunnelAccess::noPolicy, {"Done (Return)"}},
        {SSHStep::noAnswer({}, false), SSHTunnelAccess::allowed,
         {"Cancel (Escape)", "Try Again -> start", "Use a Tunnel (Return) -> tunnel"}},
        {SSHStep::noAnswer({}, true), SSHTunnelAccess::notAllowed, {"Cancel (Escape)", "Try Again (Return) -> start"}},
        {SSHStep::noAnswer({}, true), SSHTunnelAccess::noPolicy, {"Cancel (Escape)", "Try Again (Return) -> start"}},
        {SSHStep::failed("Refused.", true), SSHTunnelAccess::allowed, {"Cancel (Escape)", "Try Again (Return) -> tunnel"}},
        // The direct path's refusal of the user name tries the search again.
        {SSHStep::failed(unsafeUserSentence, false), SSHTunnelAccess::allowed, {"Cancel (Escape)", "Try Again (Return) -> start"}},
    };
    for (const Case& c : cases) {
        // The kind is printed as a number because several rows differ only in their flags; use it
        // to narrow a failure down to a group of rows.
        EXPECT_EQ(titles(sshButtons(c.step, c.access)), c.buttons) << static_cast<int>(c.step.kind);
    }
}

// Compares the full text of each step. A change to a sentence in the rules must be made here too,
// down to the typographic quotes, ellipses and arrows.
TEST(SSHSheetTexts, EachStepReadsAsItShould) {
    const std::optional<std::string> anna = "anna";
    const std::optional<std::string> none;
    // Expected in the three rows with an opened step, including the one whose terminal did not
    // start, since the command can still be run by hand. It names the Mac, so it holds only for
    // the name "Studio" passed below.
    const std::string fullDisk =
        "To reach Desktop, Documents or Downloads over SSH, give sshd-keygen-wrapper Full Disk Access on Studio (System Settings \u25B8 Privacy & Security).";
    struct Case {
        const char* name;
        SSHStep step;
        SSHTunnelAccess access;
        std::optional<std::string> user;
        SSHTerminal terminal;
        // Holds three lists in order: the message, the steps to follow, and the notes. An empty
        // pair of braces asserts that the list has no entries.
        SSHStepTexts texts;
    };
    // With no answer, the policy is looked at together with the relay flag. If tunnels are
    // allowed, the tunnel is offered, and the relay is mentioned only when the flag is set. If
    // not, the relay flag leads to advice on the Mac's settings or on updating it, and without the
    // relay the Remote Login steps appear. Tried addresses are joined by commas in the last note;
    // an empty list gives no such note. A missing user changes the wording instead of leaving a
    // gap.
    const Case cases[] = {
        {"looking", SSHStep{Kind::looking}, SSHTunnelAccess::allowed, anna, SSHTerminal::system,
         {{"Looking for Studio's SSH server on this network\u2026"}, {}, {}}},
        {"offline", SSHStep{Kind::offline}, SSHTunnelAccess::allowed, anna, SSHTerminal::system,
         {{"Studio is not connected. SSH is offered once Vintrel Remote reaches it."}, {}, {}}},
        {"tunnel failed", SSHStep::failed("The Mac refused the tunnel.", true), SSHTunnelAccess::allowed, anna,
         SSHTerminal::system, {{"Could not open SSH through a tunnel: The Mac refused the tunnel."}, {}, {}}},
        {"user refused on the network", SSHStep::failed(unsafeUserSentence, false), SSHTunnelAccess::noPolicy, anna,
         SSHTerminal::system, {{"Could not open SSH: The user name on that Mac cannot be passed to SSH safely."}, {}, {}}},
        {"opened in the default app", SSHStep::opened("ssh anna@10.0.0.7", true), SSHTunnelAccess::allowed, anna,
         SSHTerminal::system,
         {{"Opened your terminal. SSH asks for the password or uses your key; Vintrel never sees either."}, {}, {fullDisk}}},
        {"opened in a terminal, no user", SSHStep::opened("ssh 10.0.0.7", true), SSHTunnelAccess::allowed, none,
         SSHTerminal::terminal,
         {{"Opened Terminal. SSH asks for the password or uses your key; Vintrel never sees either."},
          {},
          {"Vintrel on Studio does not report its user name yet, so SSH uses your name on this computer. Update Vintrel there to fill it in.",
           fullDisk}}},
        {"the terminal did not start", SSHStep::opened("ssh anna@10.0.0.7", false), SSHTunnelAccess::allowed, anna,
         SSHTerminal::terminal,
         {{"Could not open Terminal. Copy the command and run it in a terminal; SSH asks for the password or uses your key."},
          {},
          {fullDisk}}},
        {"no answer, tunnel allowed, local", SSHStep::noAnswer({"Studio.local", "10.0.0.7"}, false), SSHTunnelAccess::allowed,
         anna, SSHTerminal::system,
         {{"Studio's SSH server did not answer on this network. SSH can go through an end-to-end encrypted tunnel instead."},
          {},
          {"If it does not answer through the tunnel either, turn on Remote Login on Studio: System Settings \u25B8 General \u25B8 Sharing.",
           "Tried: Studio.local, 10.0.0.7."}}},
        {"no answer, tunnel allowed, relay", SSHStep::noAnswer({}, true), SSHTunnelAccess::allowed, anna, SSHTerminal::system,
         {{"Studio's SSH server did not answer directly. SSH can go through an end-to-end encrypted tunnel instead, through Vintrel's relay."},
          {},
          {"If it does not answer through the tunnel either, turn on Remote Login on Studio: System Settings \u25B8 General \u25B8 Sharing."}}},
        {"relay, SSH not allowed", SSHStep::noAnswer({"Studio.local"}, true), SSHTunnelAccess::notAllowed, anna,
         SSHTerminal::system,
         {{"Studio is reachable only through Vintrel's relay right now. To SSH through it, allow SSH tunnels on that Mac: Vintrel \u25B8 Settings \u25B8 Remote management \u25B8 Tunnels \u25B8 SSH only."},
          {},
          {"Tried: Studio.local."}}},
        {"relay, no policy", SSHStep::noAnswer({}, true), SSHTunnelAccess::noPolicy, anna, SSHTerminal::system,
         {{"Studio is reachable only through Vintrel's relay right now. SSH through the relay needs a newer Vintrel on that Mac: update it there."},
          {},
          {}}},
        {"Remote Login steps", SSHStep::noAnswer({}, false), SSHTunnelAccess::notAllowed, anna, SSHTerminal::system,
         {{"Studio's SSH server did not answer. Turn on Remote Login there:"},
          {"On Studio, open System Settings \u25B8 General \u25B8 Sharing.",
           "Turn on Remote Login, and allow access for \u201Canna\u201D.", "Come back here and choose Try Again."},
          {"Vintrel cannot turn it on for you: that needs an administrator on that Mac."}}},
        {"Remote Login steps, no user", SSHStep::noAnswer({}, false), SSHTunnelAccess::noPolicy, none, SSHTerminal::system,
         {{"Studio's SSH server did not answer. Turn on Remote Login there:"},
          {"On Studio, open System Settings \u25B8 General \u25B8 Sharing.", "Turn on Remote Login, and allow access for your user.",
           "Come back here and choose Try Again."},
          {"Vintrel cannot turn it on for you: that needs an administrator on that Mac."}}},
    };
    for (const Case& c : cases) {
        // The row's name is printed because several rows share one step kind and would look alike
        // in a failure.
        EXPECT_EQ(sshStepTexts(c.step, "Studio", c.access, c.user, c.terminal), c.texts) << c.name;
    }
    EXPECT_EQ(sshTitle("Studio"), "SSH to Studio");
}

TEST(SSHSheetCommand, SplitsIntoTheWordsATerminalRuns) {
    EXPECT_EQ(sshCommandWords("ssh -p 40022 anna@127.0.0.1"), (std::vector<std::string>{"ssh", "-p", "40022", "anna@127.0.0.1"}));
    EXPECT_EQ(sshCommandWords("ssh Studio.local"), (std::vector<std::string>{"ssh", "Studio.local"}));
    // An empty command gives no words at all, not one empty word, which would otherwise stand as
    // the name of a program to run.
    EXPECT_EQ(sshCommandWords(""), std::vector<std::string>{});
}

// Builds a port from the values these tests vary: number, process, process id and protocol. The
// other fields are the same for each port, so they cannot explain a difference in the results.
PortInfo port(std::int64_t number, std::string process, std::int64_t pid, PortProtocol protocol = PortProtocol::tcp) {
    return PortInfo(number, protocol, "*", std::move(process), pid, std::nullopt, std::nullopt, std::nullopt);
}

// Keeps the given order and drops the process id, so where two processes share a port, the name
// shows which one was kept.
std::vector<std::string> listed(const std::vector<PortInfo>& ports) {
    std::vector<std::string> result;
    for (const PortInfo& info : ports) result.push_back(std::to_string(info.port) + " " + info.processName);
    return result;
}

TEST(TunnelPorts, ListedOncePerAllowedTcpPortThenFiltered) {
    // Unsorted on purpose: 5432 appears twice under two processes, 5353 is UDP, and "30" and
    // "node" occur in both numbers and names or in different letter case, which the filters below
    // rely on.
    const std::vector<PortInfo> ports = {port(5432, "postgres-b", 900), port(3000, "node", 40),   port(5353, "mdns", 7, PortProtocol::udp),
                                         port(22, "sshd", 1),           port(5432, "postgres-a", 120), port(3001, "vite", 41),
                                         port(30, "app30", 9),          port(8080, "build30x", 50),   port(443, "NodeProxy", 60)};
    struct PolicyCase {
        TunnelPolicy policy;
        std::vector<std::string> listening;
    };
    // Port 22 is listed under sshAndPorts although its set holds only 5432 and 5353. 5353 stays
    // out even when the policy names it, because it is UDP. Of the two 5432 entries, postgres-a
    // with id 120 is kept over postgres-b with id 900, although postgres-b comes first in the
    // input. Results are ordered by number, not as text: 443 comes before 3000.
    const PolicyCase policies[] = {
        {TunnelPolicy::off, {}},
        {TunnelPolicy::sshOnly, {"22 sshd"}},
        {TunnelPolicy(TunnelPolicy::Mode::sshAndPorts, {5432, 5353}), {"22 sshd", "5432 postgres-a"}},
        {TunnelPolicy(TunnelPolicy::Mode::anyPort, {}),
         {"22 sshd", "30 app30", "443 NodeProxy", "3000 node", "3001 vite", "5432 postgres-a", "8080 build30x"}},
    };
    for (const PolicyCase& c : policies) {
        EXPECT_EQ(listed(tunnelListeningPorts(ports, c.policy)), c.listening) << static_cast<int>(c.policy.mode);
    }

    // The filter works on the list already reduced by the policy, so its rows expect neither the
    // UDP port nor the second 5432.
    const auto all = tunnelListeningPorts(ports, TunnelPolicy(TunnelPolicy::Mode::anyPort, {}));
    struct FilterCase {
        const char* filter;
        std::vector<std::string> shown;
    };
    // A filter matches part of the number or of the process name: "30" finds 3000 by number and
    // 8080 through "build30x". Letter case is ignored, outer blanks are dropped, and a filter of
    // blanks alone keeps the whole list.
    const FilterCase filters[] = {
        {"30", {"30 app30", "3000 node", "3001 vite", "8080 build30x"}},
        {"NODE", {"443 NodeProxy", "3000 node"}},
        {" \t ", {"22 sshd", "30 app30", "443 NodeProxy", "3000 node", "3001 vite", "5432 postgres-a", "8080 build30x"}},
        {" 54 ", {"5432 postgres-a"}},
        {"nothing", {}},
    };
    for (const FilterCase& c : filters) EXPECT_EQ(listed(tunnelFilteredPorts(all, QString::fromUtf8(c.filter))), c.shown) << c.filter;
}

TEST(TunnelPorts, TypedPortsAndTheButtonsNumberRule) {
    struct Case {
        const char* text;
        bool whole;  // the button's rule: exactly a number as typed
        std::optional<std::int64_t> port;  // what Return opens
    };
    // The two rules differ on purpose. " 3000 " is not a whole number as typed, yet opens 3000
    // because typedPort drops the blanks. "65536" is a whole number but opens nothing, since ports
    // run from 1 to 65535. The twenty-digit text does not fit in 64 bits and fails both.
    const Case cases[] = {
        {"3000", true, 3000},     {" 3000 ", false, 3000},  {"\t3000", false, 3000}, {"+22", true, 22},
        {"0", true, std::nullopt}, {"65536", true, std::nullopt}, {"65535", true, 65535}, {"-1", true, std::nullopt},
        {"", false, std::nullopt}, {"abc", false, std::nullopt}, {"30 00", false, std::nullopt}, {"3e3", false, std::nullopt},
        {"99999999999999999999", false, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isWholePortText(QString::fromUtf8(c.text)), c.whole) << c.text;
        EXPECT_EQ(typedPort(QString::fromUtf8(c.text)), c.port) << c.text;
    }
    EXPECT_EQ(tunnelRefusal("Studio", 8080),
              "Studio does not allow tunnels to port 8080. Its person can allow it in Vintrel \u25B8 Settings \u25B8 Remote management \u25B8 Tunnels.");
}

TEST(TunnelsSheet, ContentAndEmptyTableTexts) {
    // A missing connection wins over the policy, even one that would allow tunnels. Only then does
    // an absent policy count as "not offered", which is kept apart from a policy that is off.
    EXPECT_EQ(tunnelsContent(false, TunnelPolicy::sshOnly), TunnelsContent::notConnected);
    EXPECT_EQ(tunnelsContent(true, std::nullopt), TunnelsContent::noPolicy);
    EXPECT_EQ(tunnelsContent(true, TunnelPolicy::off), TunnelsContent::turnedOff);
    EXPECT_EQ(tunnelsContent(true, TunnelPolicy::sshOnly), TunnelsContent::form);
    EXPECT_EQ(tunnelsContentText(TunnelsContent::notConnected, "Studio"),
              "Studio is not connected. Tunnels open once Vintrel Remote reaches it.");
    EXPECT_EQ(tunnelsContentText(TunnelsContent::noPolicy, "Studio"), "Vintrel on Studio does not offer tunnels yet. Update Vintrel there.");
    // Only the first 28 characters are compared, enough to reach into the Mac's name, so the rest
    // of this sentence can change without touching the test.
    EXPECT_EQ(tunnelsContentText(TunnelsContent::turnedOff, "Studio").substr(0, 28), "Tunnels are turned off on St");
    // The form has no text of its own, so the result is empty.
    EXPECT_EQ(tunnelsContentText(TunnelsContent::form, "Studio"), "");

    // The first argument says whether the ports were read; until then the table says so instead of
    // claiming that nothing listens. The second tells a filter without matches from a list that is
    // empty by itself.
    EXPECT_EQ(tunnelPortsEmptyText(false, false), "Reading ports\u2026");
    EXPECT_EQ(tunnelPortsEmptyText(true, true), "No ports match.");
    EXPECT_EQ(tunnelPortsEmptyText(true, false), "Nothing listens on a port this Mac allows.");
}

TEST(TunnelsSheet, TunnelRowTexts) {
    Tunnel tunnel;
    tunnel.localPort = 51234;
    tunnel.remotePort = 3000;
    struct Case {
        std::optional<ConnectionRoute> route;
        std::int64_t open;
        std::int64_t in;
        std::int64_t out;
        std::optional<std::string> problem;
        std::string detail;
    };
    // Sizes step by 1000, not 1024: 1500 bytes read "1.5 KB" and 2'000'000 read "2.0 MB", while
    // 320 stays in plain bytes. One connection takes the singular, zero the plural. A problem
    // replaces the whole line, so the counters in the last row do not show.
    const Case cases[] = {
        // No-break spaces inside each piece: the line wraps between pieces only.
        {std::nullopt, 0, 0, 0, std::nullopt,
         "Not\u00A0used\u00A0yet \u00B7 0\u00A0connections \u00B7 0\u00A0B\u00A0in,\u00A00\u00A0B\u00A0out"},
        {ConnectionRoute::localNetwork, 1, 1500, 320, std::nullopt,
         "Local\u00A0network \u00B7 1\u00A0connection \u00B7 1.5\u00A0KB\u00A0in,\u00A0320\u00A0B\u00A0out"},
        {ConnectionRoute::relay, 2, 2'000'000, 0, std::nullopt,
         "Relay \u00B7 2\u00A0connections \u00B7 2.0\u00A0MB\u00A0in,\u00A00\u00A0B\u00A0out"},
        {ConnectionRoute::relay, 2, 10, 10, "Port 3000 on Studio refused the connection.", "Port 3000 on Studio refused the connection."},
    };
    // One tunnel is reused for the rows, so each pass must assign all five fields; otherwise a
    // value such as a problem would carry over into the next row.
    for (const Case& c : cases) {
        tunnel.route = c.route;
        tunnel.open = c.open;
        tunnel.bytesIn = c.in;
        tunnel.bytesOut = c.out;
        tunnel.problem = c.problem;
        EXPECT_EQ(tunnelDetail(tunnel), c.detail);
    }
    // The tunnel still holds the last row's problem here, and the title shows just the two ports.
    EXPECT_EQ(tunnelTitle(tunnel), "localhost:51234 \u2192 port 3000");
}

}  // namespace
}  // namespace vintrel
