#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Readers of the network tools' text: the default route, the network
// information summary and the hardware-port listing. None fails: lines that
// match nothing are skipped.
namespace vintrel {

namespace RouteParser {
struct DefaultRoute {
    std::optional<std::string> gateway;
    std::optional<std::string> interface;
    friend bool operator==(const DefaultRoute&, const DefaultRoute&) = default;
};
// "route -n get default": absent when neither a gateway nor an interface is named.
std::optional<DefaultRoute> parse(std::string_view text);
}  // namespace RouteParser

namespace NWIParser {
struct Entry {
    enum class Family { v4, v6 };
    std::string name;
    Family family = Family::v4;
    std::optional<std::string> address;
    std::optional<std::string> reachability;
    friend bool operator==(const Entry&, const Entry&) = default;
};
// "scutil --nwi": one entry per interface line of each address family.
std::vector<Entry> parse(std::string_view text);
}  // namespace NWIParser

namespace HardwarePortParser {
// "networksetup -listallhardwareports": device name to hardware port.
std::map<std::string, std::string> parse(std::string_view text);
}  // namespace HardwarePortParser

}  // namespace vintrel
