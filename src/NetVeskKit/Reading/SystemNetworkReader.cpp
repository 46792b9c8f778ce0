#include "NetVeskKit/Reading/SystemNetworkReader.h"

#include <algorithm>
#include <future>

#include "DNSVeskKit/Reading/NetworkInput.h"
#include "NetVeskKit/Parsing/ExtrasParsers.h"
#include "NetVeskKit/Parsing/WiFiParsers.h"
#include "NetVeskKit/Reading/LinuxNetworkFacts.h"
#include "VintrelCore/System/SystemFiles.h"
#include "VintrelCore/Utilities/CommandAttempt.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel {

namespace {

const char* const unreadable = "Linux network information could not be read.";
constexpr std::size_t maximumDNSChecks = 3;

// The output of a step that ran and exited with status 0.
std::optional<CommandOutput> succeeded(std::optional<CommandOutput> output) {
    if (output && output->status != 0) return std::nullopt;
    return output;
}

}  // namespace

NetworkSources NetworkSources::platformDefault() {
#ifdef __APPLE__
    return {};
#else
    return {Kind::linuxKernel};
#endif
}

const ExecutableLocator& SystemNetworkReader::tailscaleLocator() {
    static const ExecutableLocator locator =
        ExecutableLocator::standard("tailscale", {"/Applications/Tailscale.app/Contents/MacOS/Tailscale"});
    return locator;
}

SystemNetworkReader::Facts SystemNetworkReader::toolFacts(std::stop_token cancel) const {
    const auto route = succeeded(attemptCommand(runner_, "/sbin/route", {"-n", "get", "default"}, cancel));
    const auto information = succeeded(attemptCommand(runner_, "/usr/sbin/scutil", {"--nwi"}, cancel));
    if (!route && !information) throw NetError::unavailable(unreadable);
    const auto ports = succeeded(attemptCommand(runner_, "/usr/sbin/networksetup", {"-listallhardwareports"}, cancel));
    Facts facts;
    if (route) facts.route = RouteParser::parse(route->stdoutText);
    if (information) facts.entries = NWIParser::parse(information->stdoutText);
    if (ports) facts.ports = HardwarePortParser::parse(ports->stdoutText);
    return facts;
}

SystemNetworkReader::Facts SystemNetworkReader::kernelFacts() const {
    const auto table = systemFiles::read(sources_.procNetRoute, 1024 * 1024);
    auto entries = LinuxNetworkFacts::interfaceEntries();
    if (!table && !entries) throw NetError::unavailable(unreadable);
    Facts facts;
    if (table) facts.route = LinuxNetworkFacts::defaultRoute(*table);
    if (entries) facts.entries = std::move(*entries);
    std::vector<std::string> names;
    for (const auto& entry : facts.entries) names.push_back(entry.name);
    if (facts.route && facts.route->interface) names.push_back(*facts.route->interface);
    facts.ports = LinuxNetworkFacts::hardwarePorts(sources_.sysClassNet, names);
    return facts;
}

std::vector<std::string> SystemNetworkReader::dnsServers(std::stop_token cancel) const {
    // Without a resolver configuration the snapshot has no DNS servers.
    return attempting(cancel, [&] { return dns_.configuration(cancel).activeServers(); }).value_or(std::vector<std::string>{});
}

NetSnapshot SystemNetworkReader::assemble(const std::optional<RouteParser::DefaultRoute>& route, const std::vector<NWIParser::Entry>& entries,
                                          const std::map<std::string, std::string>& ports, std::vector<std::string> dnsServers) {
    const auto portOf = [&](const std::string& name) -> std::optional<std::string> {
        const auto found = ports.find(name);
        if (found == ports.end()) return std::nullopt;
        return found->second;
    };
    std::vector<NetInterface> interfaces;
    for (const auto& entry : entries) {
        auto existing = std::find_if(interfaces.begin(), interfaces.end(), [&](const NetInterface& i) { return i.name == entry.name; });
        if (existing == interfaces.end()) {
            interfaces.push_back({entry.name, portOf(entry.name), {}, {}, std::nullopt});
            existing = interfaces.end() - 1;
        }
        if (entry.address) {
            (entry.family == NWIParser::Entry::Family::v4 ? existing->ipv4Addresses : existing->ipv6Addresses).push_back(*entry.address);
        }
        if (!existing->reachability && entry.reachability) existing->reachability = entry.reachability;
    }
    NetSnapshot snapshot;
    if (route && route->interface) {
        const auto named = std::find_if(interfaces.begin(), interfaces.end(), [&](const NetInterface& i) { return i.name == *route->interface; });
        snapshot.primary = named != interfaces.end() ? *named : NetInterface{*route->interface, portOf(*route->interface), {}, {}, std::nullopt};
    } else {
        const auto withIPv4 = std::find_if(interfaces.begin(), interfaces.end(), [](const NetInterface& i) { return !i.ipv4Addresses.empty(); });
        if (withIPv4 != interfaces.end()) snapshot.primary = *withIPv4;
    }
    for (auto& interface : interfaces) {
        if (!snapshot.primary || interface.name != snapshot.primary->name) snapshot.otherInterfaces.push_back(std::move(interface));
    }
    snapshot.gateway = route ? route->gateway : std::nullopt;
    snapshot.dnsServers = std::move(dnsServers);
    snapshot.hasDefaultRoute = route.has_value();
    return snapshot;
}

NetSnapshot SystemNetworkReader::snapshot(std::stop_token cancel) const {
    const Facts facts = sources_.kind == NetworkSources::Kind::tools ? toolFacts(cancel) : kernelFacts();
    auto servers = dnsServers(cancel);
    return assemble(facts.route, facts.entries, facts.ports, std::move(servers));
}

std::optional<WiFiInfo> SystemNetworkReader::wifi(const std::string& interface, std::stop_token cancel) const {
    const auto report = succeeded(attemptCommand(runner_, "/usr/sbin/system_profiler", {"SPAirPortDataType", "-json"}, cancel));
    if (!report) return std::nullopt;
    return WiFiParser::parse(report->stdoutText, interface);
}

PingOutcome SystemNetworkReader::ping(const std::string& host, std::stop_token cancel) const {
    if (NetworkInput::isIPv4(host)) {
        const auto output = attemptCommand(runner_, "/sbin/ping", {"-c", "3", "-t", "5", host}, cancel);
        if (!output) return PingOutcome::failed(host, "ping could not run.");
        if (auto result = PingParser::parse(output->stdoutText, host)) return PingOutcome::result(std::move(*result));
        std::string reason = text::trimmed(output->stderrText);
        return PingOutcome::failed(host, reason.empty() ? "ping printed nothing Vintrel understands." : reason);
    }
    if (NetworkInput::isIPv6(host)) return PingOutcome::skipped(host, "IPv6 addresses are not checked.");
    return PingOutcome::skipped(host, "Not an IPv4 address.");
}

NetworkChecks SystemNetworkReader::runChecks(const NetSnapshot& snapshot, std::stop_token cancel) const {
    std::vector<std::string> targets;
    if (snapshot.gateway) targets.push_back(*snapshot.gateway);
    std::vector<std::string> servers;
    for (const auto& server : snapshot.dnsServers) {
        if (servers.size() == maximumDNSChecks) break;
        if (std::find(servers.begin(), servers.end(), server) == servers.end()) servers.push_back(server);
    }
    targets.insert(targets.end(), servers.begin(), servers.end());

    // All pings at once: the slowest one, not their sum, bounds the checks.
    std::vector<std::future<PingOutcome>> running;
    for (const auto& target : targets) {
        running.push_back(std::async(std::launch::async, [this, target, cancel] { return ping(target, cancel); }));
    }
    std::vector<PingOutcome> outcomes;
    std::exception_ptr failure;
    for (auto& result : running) {
        try {
            outcomes.push_back(result.get());
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);

    NetworkChecks checks;
    std::size_t next = 0;
    if (snapshot.gateway) checks.gateway = outcomes[next++];
    checks.dnsServers.assign(outcomes.begin() + static_cast<std::ptrdiff_t>(next), outcomes.end());
    return checks;
}

NetExtras SystemNetworkReader::extras(const std::optional<std::string>& wifiInterface, std::stop_token cancel) const {
    return extras(wifiInterface, tailscaleLocator(), cancel);
}

NetExtras SystemNetworkReader::extras(const std::optional<std::string>& wifiInterface, const ExecutableLocator& tailscale,
                                      std::stop_token cancel) const {
    NetExtras extras;
    if (const auto proxy = succeeded(attemptCommand(runner_, "/usr/sbin/scutil", {"--proxy"}, cancel))) {
        extras.proxy = ProxyParser::parse(proxy->stdoutText);
    }
    if (const auto vpns = succeeded(attemptCommand(runner_, "/usr/sbin/scutil", {"--nc", "list"}, cancel))) {
        extras.vpns = VPNListParser::parse(vpns->stdoutText);
    }
    if (const auto path = tailscale.locate()) {
        const auto status = attemptCommand(runner_, *path, {"status", "--json"}, cancel);
        if (!status) {
            extras.tailscaleNote = "Tailscale did not answer.";
        } else if (auto parsed = TailscaleParser::parse(status->stdoutText)) {
            extras.tailscale = std::move(parsed);
        } else {
            const auto lines = toolText::lines(status->stderrText);
            extras.tailscaleNote = lines.empty() ? "Tailscale did not describe its state." : lines.front();
        }
    }
    if (wifiInterface && NetInterfaceName::isValid(*wifiInterface)) {
        if (const auto listing = succeeded(attemptCommand(runner_, "/usr/sbin/networksetup", {"-listpreferredwirelessnetworks", *wifiInterface}, cancel))) {
            extras.preferredWiFi = PreferredWiFiParser::parse(listing->stdoutText);
        }
    }
    return extras;
}

}  // namespace vintrel
