#pragma once

#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "DNSVeskKit/Reading/SystemDNSReader.h"
#include "NetVeskKit/Models/NetError.h"
#include "NetVeskKit/Models/NetExtras.h"
#include "NetVeskKit/Models/NetSnapshot.h"
#include "NetVeskKit/Models/PingOutcome.h"
#include "NetVeskKit/Models/WiFiInfo.h"
#include "NetVeskKit/Parsing/RouteParsers.h"
#include "VintrelCore/Utilities/CommandRunning.h"
#include "VintrelCore/Utilities/ExecutableLocator.h"

namespace vintrel {

class NetworkReading {
public:
    virtual ~NetworkReading() = default;
    // Fails with NetError when neither the route nor the interfaces can be read, or on a cancel.
    virtual NetSnapshot snapshot(std::stop_token cancel = {}) const = 0;
    // Fails only on a cancel.
    virtual std::optional<WiFiInfo> wifi(const std::string& interface, std::stop_token cancel = {}) const = 0;
    // Pings the gateway and up to three DNS servers at once. Fails only on a cancel.
    virtual NetworkChecks runChecks(const NetSnapshot& snapshot, std::stop_token cancel = {}) const = 0;
};

class NetworkExtrasReading {
public:
    virtual ~NetworkExtrasReading() = default;
    // Fails only on a cancel.
    virtual NetExtras extras(const std::optional<std::string>& wifiInterface, std::stop_token cancel = {}) const = 0;
};

// Where the snapshot's route and interfaces come from: the system's network
// tools (macOS), or the kernel's route table and interface list (Linux).
struct NetworkSources {
    enum class Kind { tools, linuxKernel };
    Kind kind = Kind::tools;
    std::string procNetRoute = "/proc/net/route";
    std::string sysClassNet = "/sys/class/net";

    static NetworkSources platformDefault();
};

// The network figures of the machine it runs on; changes nothing.
class SystemNetworkReader : public NetworkReading, public NetworkExtrasReading {
public:
    SystemNetworkReader(const CommandRunning& runner, const DNSReading& dns, NetworkSources sources = NetworkSources::platformDefault())
        : runner_(runner), dns_(dns), sources_(std::move(sources)) {}

    NetSnapshot snapshot(std::stop_token cancel = {}) const override;
    std::optional<WiFiInfo> wifi(const std::string& interface, std::stop_token cancel = {}) const override;
    NetworkChecks runChecks(const NetSnapshot& snapshot, std::stop_token cancel = {}) const override;
    NetExtras extras(const std::optional<std::string>& wifiInterface, std::stop_token cancel = {}) const override;
    NetExtras extras(const std::optional<std::string>& wifiInterface, const ExecutableLocator& tailscale, std::stop_token cancel = {}) const;

    static const ExecutableLocator& tailscaleLocator();

    // The snapshot from the parsed facts: interfaces merged by name in the
    // order they first appear, the primary one carrying the default route
    // (else the first with an IPv4 address).
    static NetSnapshot assemble(const std::optional<RouteParser::DefaultRoute>& route, const std::vector<NWIParser::Entry>& entries,
                                const std::map<std::string, std::string>& ports, std::vector<std::string> dnsServers);

private:
    struct Facts {
        std::optional<RouteParser::DefaultRoute> route;
        std::vector<NWIParser::Entry> entries;
        std::map<std::string, std::string> ports;
    };
    Facts toolFacts(std::stop_token cancel) const;
    Facts kernelFacts() const;
    std::vector<std::string> dnsServers(std::stop_token cancel) const;
    PingOutcome ping(const std::string& host, std::stop_token cancel) const;

    const CommandRunning& runner_;
    const DNSReading& dns_;
    NetworkSources sources_;
};

}  // namespace vintrel
