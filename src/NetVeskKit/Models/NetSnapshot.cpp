#include "NetVeskKit/Models/NetSnapshot.h"

#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel {

namespace {
std::string joined(const std::vector<std::string>& pieces, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) out += separator;
        out += pieces[i];
    }
    return out;
}
}  // namespace

const std::string& NetInterface::displayName() const { return hardwarePort ? *hardwarePort : name; }

std::optional<bool> NetInterface::isReachable() const {
    if (!reachability) return std::nullopt;
    return text::lowercased(*reachability).find("not") == std::string::npos;
}

bool NetInterface::isWiFi() const {
    return hardwarePort && text::lowercased(*hardwarePort).find("wi-fi") != std::string::npos;
}

std::string NetSnapshot::copyText() const {
    if (!primary) return "No active network connection.";
    std::vector<std::string> lines;
    lines.push_back("Interface: " + primary->displayName() + " (" + primary->name + ")");
    if (!primary->ipv4Addresses.empty()) lines.push_back("IPv4: " + joined(primary->ipv4Addresses, ", "));
    if (!primary->ipv6Addresses.empty()) lines.push_back("IPv6: " + joined(primary->ipv6Addresses, ", "));
    if (gateway) lines.push_back("Gateway: " + *gateway);
    if (!dnsServers.empty()) lines.push_back("DNS: " + joined(dnsServers, ", "));
    return joined(lines, "\n");
}

constexpr auto netInterfaceFields = coding::fields(
    coding::member("name", &NetInterface::name),
    coding::member("hardwarePort", &NetInterface::hardwarePort),
    coding::member("ipv4Addresses", &NetInterface::ipv4Addresses),
    coding::member("ipv6Addresses", &NetInterface::ipv6Addresses),
    coding::member("reachability", &NetInterface::reachability));

void to_json(Json& json, const NetInterface& value) { coding::encodeFields(json, value, netInterfaceFields); }
void from_json(const Json& json, NetInterface& value) { coding::decodeFields(json, value, netInterfaceFields); }

constexpr auto netSnapshotFields = coding::fields(
    coding::member("primary", &NetSnapshot::primary),
    coding::member("otherInterfaces", &NetSnapshot::otherInterfaces),
    coding::member("gateway", &NetSnapshot::gateway),
    coding::member("dnsServers", &NetSnapshot::dnsServers),
    coding::member("hasDefaultRoute", &NetSnapshot::hasDefaultRoute));

void to_json(Json& json, const NetSnapshot& value) { coding::encodeFields(json, value, netSnapshotFields); }
void from_json(const Json& json, NetSnapshot& value) { coding::decodeFields(json, value, netSnapshotFields); }

}  // namespace vintrel
