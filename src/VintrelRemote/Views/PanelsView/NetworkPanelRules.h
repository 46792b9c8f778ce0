#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "NetVeskKit/Models/InterfaceCounters.h"
#include "NetVeskKit/Models/NetExtras.h"
#include "NetVeskKit/Models/NetSnapshot.h"
#include "VintrelRemote/Views/Theme/ColorThemes.h"

// What the network panel and its extras card show of a snapshot.
namespace vintrel::panels {

struct NetworkVerdict {
    std::string tone;  // "good" or "warning"
    std::string text;
    std::vector<std::string> details;
    friend bool operator==(const NetworkVerdict&, const NetworkVerdict&) = default;
};
NetworkVerdict networkVerdict(const NetSnapshot& snapshot);

// A labelled value of a card; `dot` names the dot's colour, none for no dot.
struct InfoLine {
    std::string label;
    std::string value;
    std::optional<PaletteRole> dot;
    friend bool operator==(const InfoLine&, const InfoLine&) = default;
};
std::string interfaceIcon(const NetInterface& interface);
// IPv4, IPv6, Gateway, DNS servers and, when reported, Reachability.
std::vector<InfoLine> primaryLines(const NetSnapshot& snapshot);
// "No IPv4" when the interface has none.
std::string firstIPv4(const NetInterface& interface);

struct TrafficRow {
    std::string name;
    std::string down;  // "↓ 1.5 KB/s"
    std::string up;
    friend bool operator==(const TrafficRow&, const TrafficRow&) = default;
};
// Physical interfaces only, in the order sampled.
std::vector<TrafficRow> trafficRows(const NetworkThroughput& throughput);

// The proxy, VPN, Tailscale and remembered Wi-Fi rows under the findings.
std::vector<InfoLine> extrasLines(const NetExtras& extras);
inline constexpr std::size_t rememberedWiFiShown = 8;

}  // namespace vintrel::panels
