#include "NetVeskKit/Parsing/RouteParsers.h"

#include "VintrelCore/Utilities/Regex.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel {

namespace {

const Regex& routeLinePattern() {
    static const Regex pattern = Regex::constant(R"(^\s*(gateway|interface):\s*(\S+)\s*$)");
    return pattern;
}
const Regex& nwiInterfacePattern() {
    static const Regex pattern = Regex::constant(R"(^\s*([A-Za-z0-9]+)\s*:\s*flags\s*:)");
    return pattern;
}
const Regex& nwiAddressPattern() {
    static const Regex pattern = Regex::constant(R"(^\s*address\s*:\s*(\S+))");
    return pattern;
}
const Regex& nwiReachPattern() {
    static const Regex pattern = Regex::constant(R"(^\s*reach\s*:\s*0x[0-9A-Fa-f]+\s*\(([^)]*)\))");
    return pattern;
}

std::optional<std::string> group(const std::optional<Regex::Groups>& groups, std::size_t index) {
    if (!groups || groups->size() <= index) return std::nullopt;
    return (*groups)[index];
}

}  // namespace

std::optional<RouteParser::DefaultRoute> RouteParser::parse(std::string_view text) {
    DefaultRoute route;
    for (const auto& line : toolText::split(text, '\n')) {
        const auto groups = routeLinePattern().groups(line);
        const auto key = group(groups, 1);
        const auto value = group(groups, 2);
        if (!key || !value) continue;
        (*key == "gateway" ? route.gateway : route.interface) = *value;
    }
    if (!route.gateway && !route.interface) return std::nullopt;
    return route;
}

std::vector<NWIParser::Entry> NWIParser::parse(std::string_view text) {
    std::vector<Entry> entries;
    Entry::Family family = Entry::Family::v4;
    for (const auto& line : toolText::split(text, '\n')) {
        if (line.starts_with("IPv4 network interface")) {
            family = Entry::Family::v4;
        } else if (line.starts_with("IPv6 network interface")) {
            family = Entry::Family::v6;
        } else if (const auto name = group(nwiInterfacePattern().groups(line), 1)) {
            entries.push_back({*name, family, std::nullopt, std::nullopt});
        } else if (entries.empty()) {
            continue;
        } else if (const auto address = group(nwiAddressPattern().groups(line), 1)) {
            entries.back().address = address;
        } else if (const auto reach = nwiReachPattern().groups(line)) {
            entries.back().reachability = group(reach, 1);
        }
    }
    return entries;
}

std::map<std::string, std::string> HardwarePortParser::parse(std::string_view text) {
    constexpr std::string_view portPrefix = "Hardware Port:";
    constexpr std::string_view devicePrefix = "Device:";
    std::map<std::string, std::string> ports;
    std::optional<std::string> current;
    for (const auto& line : toolText::split(text, '\n')) {
        if (line.starts_with(portPrefix)) {
            current = text::trimmed(std::string_view(line).substr(portPrefix.size()), text::TrimSet::spacesAndTabs);
        } else if (line.starts_with(devicePrefix) && current) {
            std::string device = text::trimmed(std::string_view(line).substr(devicePrefix.size()), text::TrimSet::spacesAndTabs);
            if (!device.empty()) ports[std::move(device)] = *current;
        }
    }
    return ports;
}

}  // namespace vintrel
