/*
 * Turns network readings into the words, dot colours and rows that the network panel and its
 * extras card show. These are free functions with no shared state, so the caller can run them in
 * any order on whichever snapshot, extras or throughput it holds. Missing readings become fixed
 * words such as "None", or the row is left out, and that choice is made here.
 */
#include "VintrelRemote/Views/PanelsView/NetworkPanelRules.h"

#include <algorithm>

#include "VintrelCore/Utilities/ByteCountText.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelRemote/Views/PanelsView/PanelJoin.h"

namespace vintrel::panels {

namespace {
std::string listOrNone(const std::vector<std::string>& items) {
    return items.empty() ? std::string("None") : joinedWith(items, ", ");
}

// Clamps at zero first, so a negative rate, say -200, is shown as zero per second.
std::string rate(double bytesPerSecond) { return ByteCountText::binary(std::max(0.0, bytesPerSecond)) + "/s"; }
}  // namespace

NetworkVerdict networkVerdict(const NetSnapshot& snapshot) {
    // The missing interface is tested before the route, because the last verdict dereferences
    // primary. A snapshot with neither therefore reports the missing connection.
    if (!snapshot.primary) return {"warning", "No active network connection", {}};
    if (!snapshot.hasDefaultRoute) {
        return {"warning", "No route to the internet",
                {"The Mac has an address but no default route, so only the local network is reachable."}};
    }
    return {"good", "Connected through " + snapshot.primary->displayName(), {}};
}

std::string interfaceIcon(const NetInterface& interface) { return interface.isWiFi() ? "wifi" : "cable.connector"; }

std::vector<InfoLine> primaryLines(const NetSnapshot& snapshot) {
    if (!snapshot.primary) return {};
    const auto& primary = *snapshot.primary;
    std::vector<InfoLine> lines{
        {"IPv4", listOrNone(primary.ipv4Addresses), std::nullopt},
        {"IPv6", primary.ipv6Addresses.empty() ? std::string("None") : primary.ipv6Addresses.front(), std::nullopt},
        {"Gateway", snapshot.gateway.value_or("None"), std::nullopt},
        {"DNS servers", listOrNone(snapshot.dnsServers), std::nullopt},
    };
    // The search is for "not" anywhere in the text, whatever its case: "Not reachable" gets the
    // warning dot, "Reachable" the good one. Without a reported value there is no row at all.
    if (primary.reachability) {
        const bool negative = text::lowercased(*primary.reachability).find("not") != std::string::npos;
        lines.push_back({"Reachability", *primary.reachability, negative ? PaletteRole::warning : PaletteRole::good});
    }
    return lines;
}

std::string firstIPv4(const NetInterface& interface) {
    return interface.ipv4Addresses.empty() ? std::string("No IPv4") : interface.ipv4Addresses.front();
}

std::vector<TrafficRow> trafficRows(const NetworkThroughput& throughput) {
    std::vector<TrafficRow> rows;
    for (const auto& interface : throughput.interfaces) {
        if (interface.isVirtual) continue;
        rows.push_back({interface.name, "\u2193 " + rate(interface.inBytesPerSecond),
                        "\u2191 " + rate(interface.outBytesPerSecond)});
    }
    return rows;
}

std::vector<InfoLine> extrasLines(const NetExtras& extras) {
    std::vector<InfoLine> lines;
    lines.push_back({"System proxy", extras.proxy ? extras.proxy->summary() : std::string("Could not be read"), std::nullopt});
    // The row appears with or without a VPN; only a connected one gives it a dot.
    std::vector<std::string> vpnNames;
    for (const auto& vpn : extras.connectedVPNs()) vpnNames.push_back(vpn.name);
    if (vpnNames.empty()) {
        lines.push_back({"VPN", "None connected", std::nullopt});
    } else {
        lines.push_back({"VPN", joinedWith(vpnNames, ", "), PaletteRole::good});
    }
    if (extras.tailscale) {
        const auto& tailscale = *extras.tailscale;
        // Empty fields are left out here because joinedWith keeps empty parts, which would leave
        // stray separators in the row.
        std::vector<std::string> parts;
        if (!tailscale.backendState.empty()) parts.push_back(tailscale.backendState);
        if (!tailscale.selfAddresses.empty()) parts.push_back(tailscale.selfAddresses.front());
        if (tailscale.exitNode) parts.push_back("exit node " + *tailscale.exitNode);
        lines.push_back({"Tailscale", joinedWith(parts, middleDot),
                         tailscale.isRunning() ? PaletteRole::good : PaletteRole::warning});
    }
    if (extras.preferredWiFi && !extras.preferredWiFi->empty()) {
        const auto& names = *extras.preferredWiFi;
        // The min keeps the end iterator inside the list when fewer than eight names are
        // remembered.
        const std::vector<std::string> shown(names.begin(),
                                             names.begin() + static_cast<std::ptrdiff_t>(std::min(names.size(), rememberedWiFiShown)));
        std::string value = joinedWith(shown, ", ");
        // Ten names show the first eight and an ellipsis; exactly eight show no ellipsis, as
        // nothing was cut.
        if (names.size() > rememberedWiFiShown) value += "\u2026";
        lines.push_back({"Remembered Wi-Fi", std::move(value), std::nullopt});
    }
    return lines;
}

}  // namespace vintrel::panels
