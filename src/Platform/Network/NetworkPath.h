#pragma once

#include <string>
#include <vector>

namespace vintrel {

// One report of this machine's network path: what the console needs to tell
// a real change (another network, a new interface or gateway) from a
// repeated report of the same network.
struct NetworkPath {
    enum class Status { satisfied, unsatisfied, requiresConnection };
    enum class InterfaceType { other, wifi, cellular, wiredEthernet, loopback };

    struct Interface {
        std::string name;
        InterfaceType type = InterfaceType::other;
        friend bool operator==(const Interface&, const Interface&) = default;
    };

    Status status = Status::unsatisfied;
    std::vector<Interface> interfaces;  // available ones, in the order reported
    std::vector<std::string> gateways;  // printed addresses
    bool supportsIPv4 = false;
    bool supportsIPv6 = false;
    bool isExpensive = false;
    bool isConstrained = false;

    friend bool operator==(const NetworkPath&, const NetworkPath&) = default;

    // For the connection log: "satisfied via wlan0 (Wi-Fi); also tun0 (other)".
    static std::string summary(const NetworkPath& path);
    // Equal exactly for the same network: status, interfaces, sorted
    // gateways, address families and cost flags.
    static std::string signature(const NetworkPath& path);
};

}  // namespace vintrel
