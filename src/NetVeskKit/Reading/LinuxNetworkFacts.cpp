#include "NetVeskKit/Reading/LinuxNetworkFacts.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <charconv>
#include <filesystem>
#include <limits>

#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel::LinuxNetworkFacts {

namespace {

constexpr unsigned routeUp = 0x1;
constexpr unsigned routeGateway = 0x2;

std::optional<std::uint32_t> hexadecimal(std::string_view text) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::string> addressText(const sockaddr* address) {
    char buffer[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        if (::inet_ntop(AF_INET, &v4->sin_addr, buffer, sizeof buffer) == nullptr) return std::nullopt;
    } else if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        if (::inet_ntop(AF_INET6, &v6->sin6_addr, buffer, sizeof buffer) == nullptr) return std::nullopt;
    } else {
        return std::nullopt;
    }
    return std::string(buffer);
}

}  // namespace

std::optional<RouteParser::DefaultRoute> defaultRoute(std::string_view procNetRoute) {
    std::optional<RouteParser::DefaultRoute> best;
    std::int64_t bestMetric = std::numeric_limits<std::int64_t>::max();
    const auto lines = toolText::lines(procNetRoute);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto fields = toolText::splitAtBlanks(lines[i]);
        if (fields.size() < 7 || fields[1] != "00000000") continue;
        const auto flags = hexadecimal(fields[3]);
        const auto gateway = hexadecimal(fields[2]);
        const auto metric = toolText::decimal(fields[6]);
        if (!flags || !gateway || !metric || (*flags & routeUp) == 0 || *metric >= bestMetric) continue;
        RouteParser::DefaultRoute route;
        route.interface = fields[0];
        if ((*flags & routeGateway) != 0) {
            // The table prints the address in the kernel's byte order, which is
            // the order of the bytes in memory: read back, they are the address.
            in_addr address{};
            address.s_addr = *gateway;
            char buffer[INET_ADDRSTRLEN] = {};
            if (::inet_ntop(AF_INET, &address, buffer, sizeof buffer) != nullptr) route.gateway = buffer;
        }
        best = std::move(route);
        bestMetric = *metric;
    }
    return best;
}

std::optional<std::vector<NWIParser::Entry>> interfaceEntries() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0 || list == nullptr) return std::nullopt;
    std::vector<NWIParser::Entry> entries;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_name == nullptr) continue;
        const unsigned flags = entry->ifa_flags;
        if ((flags & IFF_UP) == 0 || (flags & IFF_RUNNING) == 0 || (flags & IFF_LOOPBACK) != 0) continue;
        auto address = addressText(entry->ifa_addr);
        if (!address) continue;
        const auto family = entry->ifa_addr->sa_family == AF_INET ? NWIParser::Entry::Family::v4 : NWIParser::Entry::Family::v6;
        entries.push_back({entry->ifa_name, family, std::move(address), std::nullopt});
    }
    ::freeifaddrs(list);
    return entries;
}

std::map<std::string, std::string> hardwarePorts(const std::string& sysClassNet, const std::vector<std::string>& names) {
    std::map<std::string, std::string> ports;
    for (const auto& name : names) {
        if (name.find('/') != std::string::npos || name == "." || name == "..") continue;
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::path(sysClassNet) / name;
        if (std::filesystem::exists(folder / "wireless", error) || std::filesystem::exists(folder / "phy80211", error)) {
            ports[name] = "Wi-Fi";
        } else if (std::filesystem::exists(folder / "device", error)) {
            ports[name] = "Ethernet";
        }
    }
    return ports;
}

}  // namespace vintrel::LinuxNetworkFacts
