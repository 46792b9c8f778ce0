/*
 * Decides what the tunnels sheet may list and say, in free functions that keep no state and take
 * everything as arguments. A port list is narrowed by tunnelListeningPorts to what the policy
 * allows, sorted with one entry per port; tunnelFilteredPorts then narrows the list it is given
 * and keeps that order. The sheet's content is chosen once as a TunnelsContent, and its sentence
 * is derived from that value, so form and sentence cannot disagree.
 */
#include "TunnelsSheetRules.h"

#include <algorithm>
#include <set>

#include "VintrelCore/Utilities/ByteCountText.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/ToolText.h"
#include "VintrelRemote/Views/Theme/SearchText.h"

namespace vintrel {

namespace {

// A piece of a line that may wrap between its pieces only: its blanks are
// no-break spaces, so "48.2 KB in, 3.9 KB out" never splits after "in,".
std::string unbroken(const std::string& piece) {
    std::string kept;
    // The no-break space takes more than one byte in UTF-8, so the text is built up from strings
    // instead of being changed in place.
    for (const char c : piece) kept += c == ' ' ? std::string("\u00A0") : std::string(1, c);
    return kept;
}

}  // namespace

std::vector<PortInfo> tunnelListeningPorts(const std::vector<PortInfo>& ports, const TunnelPolicy& policy) {
    std::vector<PortInfo> sorted = ports;
    // Sorting by process id within a port puts the lowest first, and the loop below keeps the
    // first it meets: port 8080 held by processes 410 and 92 is listed once, as 92.
    std::ranges::stable_sort(sorted, [](const PortInfo& a, const PortInfo& b) {
        return a.port != b.port ? a.port < b.port : a.pid < b.pid;
    });
    std::vector<PortInfo> kept;
    std::set<std::int64_t> seen;
    for (PortInfo& port : sorted) {
        // This check comes before the port is recorded as seen, so a UDP entry on 53 does not hide
        // a TCP listener on 53.
        if (port.protocolType != PortProtocol::tcp || !policy.allows(port.port)) continue;
        if (!seen.insert(port.port).second) continue;
        kept.push_back(std::move(port));
    }
    return kept;
}

std::vector<PortInfo> tunnelFilteredPorts(const std::vector<PortInfo>& ports, const QString& filter) {
    const QString needle = searchNeedle(filter);
    if (needle.isEmpty()) return ports;
    std::vector<PortInfo> kept;
    for (const PortInfo& port : ports) {
        // The number has to start with the needle, while a name may hold it anywhere: "80" finds
        // 80 and 8080 but not 3080.
        if (QString::number(port.port).startsWith(needle) ||
            containsNeedle(QString::fromStdString(port.processName), needle)) {
            kept.push_back(port);
        }
    }
    return kept;
}

TunnelsContent tunnelsContent(bool online, const std::optional<TunnelPolicy>& policy) {
    // The connection is checked first, so a policy still at hand for an offline Mac does not bring
    // up the form.
    if (!online) return TunnelsContent::notConnected;
    if (!policy) return TunnelsContent::noPolicy;
    return policy->mode == TunnelPolicy::Mode::off ? TunnelsContent::turnedOff : TunnelsContent::form;
}

std::string tunnelsContentText(TunnelsContent content, const std::string& macName) {
    switch (content) {
    case TunnelsContent::notConnected: return macName + " is not connected. Tunnels open once Vintrel Remote reaches it.";
    case TunnelsContent::noPolicy: return "Vintrel on " + macName + " does not offer tunnels yet. Update Vintrel there.";
    case TunnelsContent::turnedOff:
        return "Tunnels are turned off on " + macName +
               ". On that Mac, choose Vintrel \u25B8 Settings \u25B8 Remote management \u25B8 Tunnels and allow SSH, some ports or any port. Your device needs View and act access there.";
    case TunnelsContent::form: return "";
    }
    return "";
}

std::string tunnelPortsEmptyText(bool portsRead, bool anyListening) {
    if (!portsRead) return "Reading ports\u2026";
    if (anyListening) return "No ports match.";
    return "Nothing listens on a port this Mac allows.";
}

// The range is not checked here: 70000 passes, and typedPort then returns nothing for it.
bool isWholePortText(const QString& text) { return toolText::decimal(text.toStdString()).has_value(); }

std::optional<std::int64_t> typedPort(const QString& text) {
    const auto number = toolText::decimal(searchNeedle(text).toStdString());
    if (!number || !TunnelPolicy::isPort(*number)) return std::nullopt;
    return number;
}

std::string tunnelRefusal(const std::string& macName, std::int64_t port) {
    return macName + " does not allow tunnels to port " + decimalText(port) +
           ". Its person can allow it in Vintrel \u25B8 Settings \u25B8 Remote management \u25B8 Tunnels.";
}

std::string tunnelDetail(const Tunnel& tunnel) {
    if (tunnel.problem) return *tunnel.problem;
    const std::string route = !tunnel.route                                   ? "Not used yet"
                              : *tunnel.route == ConnectionRoute::relay ? "Relay"
                                                                        : "Local network";
    const std::string connections = tunnel.open == 1 ? "1 connection" : decimalText(tunnel.open) + " connections";
    const std::string traffic =
        ByteCountText::storage(tunnel.bytesIn) + " in, " + ByteCountText::storage(tunnel.bytesOut) + " out";
    // The plain blanks around the two dots are left as the places where the line may wrap.
    return unbroken(route) + " \u00B7 " + unbroken(connections) + " \u00B7 " + unbroken(traffic);
}

std::string tunnelTitle(const Tunnel& tunnel) {
    return "localhost:" + decimalText(tunnel.localPort) + " \u2192 port " + decimalText(tunnel.remotePort);
}

}  // namespace vintrel
