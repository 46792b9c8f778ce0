/*
 * Fills a session's network, DNS and sleep panels with made-up readings that depend only on the
 * date passed in. The helpers in the unnamed namespace each build one value and return it;
 * showNetworkPanels wraps the finished snapshots as loaded and hands them to DemoSeam, which
 * publishes them in the session. Some data repeats across helpers, such as name server addresses
 * and process names, and has to stay in step. Throughput comes last and goes only into vitals the
 * session already has.
 */
#include "NetworkPanelsDemo.h"

#include "DemoSeam.h"

namespace vintrel {

namespace {

// The arguments come by value and are moved in, so callers can pass literals and temporaries. A
// port of std::nullopt stands for an interface without a hardware port, as bridge0 below.
NetInterface demoInterface(std::string name, std::optional<std::string> port, std::vector<std::string> ipv4) {
    NetInterface i;
    i.name = std::move(name);
    i.hardwarePort = std::move(port);
    i.ipv4Addresses = std::move(ipv4);
    return i;
}

NetSnapshot demoNetwork() {
    NetSnapshot snapshot;
    snapshot.primary = demoInterface("en0", "Wi-Fi", {"192.168.1.24"});
    // The arrow is valid only because primary was given a value on the line above; keep that
    // assignment first.
    snapshot.primary->ipv6Addresses = {"fe80::1c2b:4aff:fe31:9d07", "fd00::24"};
    snapshot.primary->reachability = "Reachable";
    // bridge0 has neither a port nor an address, so the list also holds an entry with nothing but
    // a name.
    snapshot.otherInterfaces = {demoInterface("en5", "Thunderbolt Ethernet", {"10.0.0.24"}), demoInterface("bridge0", std::nullopt, {})};
    snapshot.gateway = "192.168.1.1";
    snapshot.dnsServers = {"192.168.1.1", "1.1.1.1"};
    snapshot.hasDefaultRoute = true;
    return snapshot;
}

NetExtras demoExtras() {
    NetExtras extras;
    // An empty ProxySettings is put in first, because its https field can't be set while proxy
    // holds no value. The tailscale block below follows the same order.
    extras.proxy = ProxySettings{};
    extras.proxy->https = ProxyEndpoint{"proxy.corp.example", 8443};
    extras.vpns = {{"Corp VPN", "Connected", "IKEv2", true}, {"Home", "Disconnected", "L2TP", true}};
    extras.tailscale = TailscaleStatus{};
    extras.tailscale->backendState = "Running";
    extras.tailscale->selfAddresses = {"100.101.102.103", "fd7a:115c:a1e0::1"};
    extras.tailscale->exitNode = "nyc-exit";
    extras.preferredWiFi = std::vector<std::string>{"Studio 5G", "Studio", "Dana's iPhone", "Cafe Nord", "Airport Free",
                                                    "Hotel Lobby", "Library", "Train WiFi", "Office Guest"};
    return extras;
}

DNSResolver demoResolver(std::string id, std::vector<std::string> servers, std::optional<std::string> domain,
                     std::vector<std::string> search) {
    DNSResolver r;
    r.id = std::move(id);
    r.nameservers = std::move(servers);
    r.domain = std::move(domain);
    r.searchDomains = std::move(search);
    return r;
}

DNSConfiguration demoDNS() {
    DNSConfiguration config;
    // The three servers of resolver-1 are the keys of the probes in showNetworkPanels, so a
    // changed address must change there too. The server of resolver-2 has no probe there.
    config.resolvers = {demoResolver("resolver-1", {"192.168.1.1", "1.1.1.1", "9.9.9.9"}, std::nullopt, {"lan", "corp.example"}),
                        demoResolver("resolver-2", {"10.8.0.53"}, "vpn.corp.example", {})};
    // This names resolver-1, so it has to run after the list is filled and while that resolver is
    // still first.
    config.resolvers.front().interface = "en0";
    // The multicast resolver has no name servers, only a domain and an option.
    auto multicast = demoResolver("resolver-3", {}, "local", {});
    multicast.options = "mdns";
    config.resolvers.push_back(multicast);
    return config;
}

DNSOverrides demoOverrides() {
    DNSOverrides overrides;
    overrides.hostsEntries = {{"127.0.0.1", {"localhost"}, 10, true},
                              {"255.255.255.255", {"broadcasthost"}, 11, true},
                              {"10.0.0.5", {"api.dev.test", "admin.dev.test"}, 14, false}};
    overrides.resolverFiles = {{"dev.test", {"10.0.0.53"}, 5353, std::nullopt, {}}};
    return overrides;
}

// Four strings stand side by side among the parameters, so the compiler won't notice two of them
// swapped. All the values land in the nested assertion except the findings, which belong to the
// blocker itself.
SleepBlocker demoBlocker(std::string id, std::int64_t pid, std::string process, std::string type, std::string name,
                     std::string heldFor, std::vector<Finding> findings) {
    SleepBlocker b;
    b.assertion.id = std::move(id);
    b.assertion.pid = pid;
    b.assertion.processName = std::move(process);
    b.assertion.type = std::move(type);
    b.assertion.name = std::move(name);
    b.assertion.heldFor = std::move(heldFor);
    b.findings = std::move(findings);
    return b;
}

SleepSnapshot demoSleep() {
    SleepSnapshot snapshot;
    // A reference, so the writes through it fill the snapshot that is returned.
    auto& diagnosis = snapshot.diagnosis;
    diagnosis.systemSleepBlocked = true;
    diagnosis.displaySleepBlocked = true;
    // The finding of "over two hours" rests on the held time 02:14:07; change them together. The
    // second blocker has no findings at all.
    diagnosis.blockers = {
        demoBlocker("0x4a21", 5120, "node", "PreventUserIdleSystemSleep", "npm run dev", "02:14:07",
                {{FindingBasis::verified, "It has held this assertion for over two hours."},
                 {FindingBasis::inference, "A development server that keeps running in a terminal."}}),
        demoBlocker("0x4a35", 2211, "Backup Helper", "PreventSystemSleep", "Backing up", "00:03:41", {}),
    };
    // powerd goes in the expected holds and not among the blockers, so it is also left out of the
    // reported names below.
    diagnosis.expectedHolds = {demoBlocker("0x1b02", 312, "powerd", "PreventUserIdleDisplaySleep", "Display is on", "00:41:10",
                                       {{FindingBasis::verified, "macOS holds this while someone uses the Mac."}})};
    // These repeat the process names of the two blockers above.
    diagnosis.macOSReportedBlockers = {"node", "Backup Helper"};
    snapshot.settings = PowerSettings{};
    snapshot.settings->values = {{"sleep", 0}, {"displaysleep", 10}};
    return snapshot;
}

}  // namespace

void showNetworkPanels(MacSession& session, Date now) {
    // One load time serves all the panels, so they show the same age.
    const Date loaded = now.adding(-4);
    DemoSeam::publishNetwork(session, MacSession::NetworkLoad::loaded(demoNetwork(), loaded),
                             MacSession::NetworkExtrasLoad::loaded(demoExtras(), loaded));
    // Each address stands both as the key and inside the probe. SERVFAIL counts as an answer with
    // 0 records beside it, unlike the timeout, which has no reply code.
    MacSession::DNSProbes probes;
    probes.insert_or_assign("192.168.1.1", DNSProbeState::done(ServerProbe{"192.168.1.1", ServerProbe::Outcome::answered(14, "NOERROR", 2)}));
    probes.insert_or_assign("1.1.1.1", DNSProbeState::done(ServerProbe{"1.1.1.1", ServerProbe::Outcome::timedOut()}));
    probes.insert_or_assign("9.9.9.9", DNSProbeState::done(ServerProbe{"9.9.9.9", ServerProbe::Outcome::answered(31, "SERVFAIL", 0)}));
    DemoSeam::publishDNS(session, MacSession::DNSLoad::loaded(demoDNS(), loaded), MacSession::DNSOverridesLoad::loaded(demoOverrides(), loaded),
                         std::move(probes));
    DemoSeam::publishSleep(session, MacSession::SleepLoad::loaded(demoSleep(), loaded));
    // Without vitals there is nothing to attach throughput to, so this part is skipped and the
    // panels published above stay.
    if (auto vitals = session.vitals()) {
        // en0 and en5 are also interfaces in demoNetwork; utun3 appears only here.
        vitals->network = NetworkThroughput{{{"en0", 1843200, 262144, false}, {"en5", 52300, 8100, false}, {"utun3", 9000, 9000, true}}, 1};
        DemoSeam::publishVitals(session, std::move(vitals));
    }
}

}  // namespace vintrel
