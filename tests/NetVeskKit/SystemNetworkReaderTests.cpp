#include <gtest/gtest.h>

#include <atomic>

#include "../support/ToolFixture.h"
#include "NetVeskKit/Reading/SystemNetworkReader.h"
#include "support/CommandRunnerDoubles.h"

namespace vintrel {
namespace {

using testing::ScriptedCommandRunner;
using testing::toolFixture;
using Call = ScriptedCommandRunner::Call;

const std::string route = "/sbin/route";
const std::string scutil = "/usr/sbin/scutil";
const std::string networksetup = "/usr/sbin/networksetup";
const std::string ping = "/sbin/ping";
const NetworkSources tools{};

class FixedDNS : public DNSReading {
public:
    explicit FixedDNS(std::vector<std::string> servers) {
        DNSResolver resolver;
        resolver.nameservers = std::move(servers);
        configuration_.resolvers.push_back(resolver);
    }
    std::exception_ptr failure;
    mutable int asked = 0;

    DNSConfiguration configuration(std::stop_token) const override {
        ++asked;
        if (failure) std::rethrow_exception(failure);
        return configuration_;
    }
    SystemLookup lookup(const std::string&, std::stop_token) const override { return {}; }
    ServerProbe probe(const std::string&, const std::string&, std::stop_token) const override { return {}; }

private:
    DNSConfiguration configuration_;
};

void answerSnapshotTools(ScriptedCommandRunner& runner) {
    runner.answer(route, toolFixture("route/default.txt"));
    runner.answer(scutil, toolFixture("scutil/nwi.txt"));
    runner.answer(networksetup, toolFixture("networksetup/hardwareports.txt"));
}

TEST(SystemNetworkReader, SnapshotFromTheTools) {
    ScriptedCommandRunner runner;
    answerSnapshotTools(runner);
    FixedDNS dns({"192.168.1.1", "1.1.1.1"});
    const auto snapshot = SystemNetworkReader(runner, dns, tools).snapshot();
    const NetInterface en0{"en0", "Wi-Fi", {"192.168.1.24"}, {"fd00::23"}, "Reachable"};
    EXPECT_EQ(snapshot.primary, en0);
    EXPECT_EQ(snapshot.otherInterfaces, (std::vector<NetInterface>{{"utun4", std::nullopt, {"100.64.0.5"}, {}, ""}}));
    EXPECT_EQ(snapshot.gateway, "192.168.1.1");
    EXPECT_EQ(snapshot.dnsServers, (std::vector<std::string>{"192.168.1.1", "1.1.1.1"}));
    EXPECT_TRUE(snapshot.hasDefaultRoute);
    const std::vector<Call> expected{{route, {"-n", "get", "default"}}, {scutil, {"--nwi"}}, {networksetup, {"-listallhardwareports"}}};
    EXPECT_EQ(runner.calls(), expected);
}

TEST(SystemNetworkReader, SnapshotDegradesButFailsWithoutRouteAndInterfaces) {
    {
        ScriptedCommandRunner runner;
        runner.answer(route, "", 1, "route: not in table").answer(scutil, toolFixture("scutil/nwi.txt"));
        FixedDNS dns({});
        dns.failure = std::make_exception_ptr(DNSError::commandFailed("scutil exited with status 1"));
        const auto snapshot = SystemNetworkReader(runner, dns, tools).snapshot();
        EXPECT_FALSE(snapshot.gateway);
        EXPECT_FALSE(snapshot.hasDefaultRoute);
        ASSERT_TRUE(snapshot.primary);
        EXPECT_EQ(snapshot.primary->name, "en0");
        EXPECT_FALSE(snapshot.primary->hardwarePort);  // the port listing is missing too
        EXPECT_TRUE(snapshot.dnsServers.empty());
    }
    {
        ScriptedCommandRunner runner;  // neither tool can be launched
        FixedDNS dns({"1.1.1.1"});
        try {
            SystemNetworkReader(runner, dns, tools).snapshot();
            ADD_FAILURE() << "no error";
        } catch (const NetError& error) {
            EXPECT_EQ(error.description(), "Linux network information could not be read.");
        }
        EXPECT_EQ(runner.calls().size(), 2u);
        EXPECT_EQ(dns.asked, 0);
    }
    {
        ScriptedCommandRunner runner;
        runner.answer(route, "  interface: utun9\n").answer(scutil, toolFixture("scutil/nwi.txt"));
        FixedDNS dns({});
        const auto snapshot = SystemNetworkReader(runner, dns, tools).snapshot();
        EXPECT_EQ(snapshot.primary, (NetInterface{"utun9", std::nullopt, {}, {}, std::nullopt}));
        EXPECT_EQ(snapshot.otherInterfaces.size(), 2u);
        EXPECT_TRUE(snapshot.hasDefaultRoute);
    }
    {
        ScriptedCommandRunner runner;
        answerSnapshotTools(runner);
        FixedDNS dns({});
        dns.failure = std::make_exception_ptr(CommandError::cancelled());
        EXPECT_THROW(SystemNetworkReader(runner, dns, tools).snapshot(), CommandError);
    }
}

TEST(SystemNetworkReader, SnapshotFromTheLinuxKernel) {
    ScriptedCommandRunner runner;
    FixedDNS dns({"10.0.0.2"});
    NetworkSources kernel{NetworkSources::Kind::linuxKernel, std::string(VINTREL_TEST_DATA_DIR) + "/fixtures/proc/route.txt", "/sys/class/net"};
    const auto snapshot = SystemNetworkReader(runner, dns, kernel).snapshot();
    EXPECT_EQ(snapshot.gateway, "192.168.1.254");
    ASSERT_TRUE(snapshot.primary);
    EXPECT_EQ(snapshot.primary->name, "eth0");
    EXPECT_TRUE(snapshot.hasDefaultRoute);
    EXPECT_EQ(snapshot.dnsServers, std::vector<std::string>{"10.0.0.2"});
    for (const auto& other : snapshot.otherInterfaces) EXPECT_NE(other.name, "lo");
    EXPECT_TRUE(runner.calls().empty());
}

TEST(SystemNetworkReader, WiFi) {
    ScriptedCommandRunner runner;
    runner.answer("/usr/sbin/system_profiler", toolFixture("system_profiler/airport.json"));
    FixedDNS dns({});
    SystemNetworkReader reader(runner, dns, tools);
    EXPECT_EQ(reader.wifi("en0")->networkName, "Home Network");
    EXPECT_EQ(runner.calls()[0].arguments, (std::vector<std::string>{"SPAirPortDataType", "-json"}));
    ScriptedCommandRunner failing;
    failing.answer("/usr/sbin/system_profiler", toolFixture("system_profiler/airport.json"), 1);
    EXPECT_FALSE(SystemNetworkReader(failing, dns, tools).wifi("en0"));
}

TEST(SystemNetworkReader, ChecksPingEachTargetOnce) {
    ScriptedCommandRunner runner;
    std::atomic<int> pings = 0;
    runner.answer(ping, ScriptedCommandRunner::Handler([&](const Call& call) {
        ++pings;
        const std::string& host = call.arguments.back();
        if (host == "10.0.0.3") return testing::commandOutput("", 2, "  ping: sendto: No route to host\n");
        if (host == "10.0.0.2") return testing::commandOutput("", 2, "");
        return testing::commandOutput(toolFixture("ping/ok.txt"));
    }));
    FixedDNS dns({});
    SystemNetworkReader reader(runner, dns, tools);
    NetSnapshot snapshot;
    snapshot.gateway = "192.168.1.1";
    snapshot.dnsServers = {"192.168.1.1", "192.168.1.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"};
    const auto checks = reader.runChecks(snapshot);
    ASSERT_TRUE(checks.gateway);
    ASSERT_TRUE(checks.gateway->resultValue());
    EXPECT_EQ(checks.gateway->resultValue()->averageMilliseconds, 3.202);
    ASSERT_EQ(checks.dnsServers.size(), 3u);
    EXPECT_TRUE(checks.dnsServers[0].resultValue());
    EXPECT_EQ(checks.dnsServers[1], PingOutcome::failed("10.0.0.2", "ping printed nothing Vintrel understands."));
    EXPECT_EQ(checks.dnsServers[2], PingOutcome::failed("10.0.0.3", "ping: sendto: No route to host"));
    EXPECT_EQ(pings, 4);
    for (const auto& call : runner.calls()) {
        EXPECT_EQ((std::vector<std::string>(call.arguments.begin(), call.arguments.end() - 1)), (std::vector<std::string>{"-c", "3", "-t", "5"}));
    }

    NetSnapshot odd;
    odd.gateway = "fe80::1";
    odd.dnsServers = {"fe80::1%en0", "example.com"};
    ScriptedCommandRunner none;
    const auto skipped = SystemNetworkReader(none, dns, tools).runChecks(odd);
    EXPECT_EQ(skipped.gateway, PingOutcome::skipped("fe80::1", "IPv6 addresses are not checked."));
    EXPECT_EQ(skipped.dnsServers, (std::vector<PingOutcome>{PingOutcome::skipped("fe80::1%en0", "Not an IPv4 address."),
                                                            PingOutcome::skipped("example.com", "Not an IPv4 address.")}));
    EXPECT_EQ(SystemNetworkReader(none, dns, tools).runChecks(NetSnapshot{}), NetworkChecks{});
    NetSnapshot unreachable;
    unreachable.gateway = "10.9.9.9";
    EXPECT_EQ(SystemNetworkReader(none, dns, tools).runChecks(unreachable).gateway, PingOutcome::failed("10.9.9.9", "ping could not run."));
    EXPECT_TRUE(none.calls().size() == 1u);

    std::stop_source source;
    source.request_stop();
    EXPECT_THROW(reader.runChecks(snapshot, source.get_token()), CommandError);
}

ExecutableLocator tailscaleAt(const std::string& path) {
    return ExecutableLocator{{path}, [](const std::string&) { return true; }};
}

TEST(SystemNetworkReader, Extras) {
    const std::string tailscale = "/opt/tailscale";
    ScriptedCommandRunner runner;
    runner.answer(scutil, ScriptedCommandRunner::Handler([&](const Call& call) {
        return testing::commandOutput(toolFixture(call.arguments[0] == "--proxy" ? "scutil/proxy.txt" : "scutil/nc-list.txt"));
    }));
    runner.answer(tailscale, toolFixture("tailscale/status.json"));
    runner.answer(networksetup, toolFixture("networksetup/preferred.txt"));
    FixedDNS dns({});
    SystemNetworkReader reader(runner, dns, tools);
    const auto extras = reader.extras(std::string("en0"), tailscaleAt(tailscale));
    ASSERT_TRUE(extras.proxy);
    EXPECT_EQ(extras.vpns.size(), 2u);
    ASSERT_TRUE(extras.tailscale);
    EXPECT_FALSE(extras.tailscaleNote);
    EXPECT_EQ(extras.preferredWiFi, (std::vector<std::string>{"Home Network", "Café"}));
    const std::vector<Call> expected{{scutil, {"--proxy"}}, {scutil, {"--nc", "list"}}, {tailscale, {"status", "--json"}},
                                     {networksetup, {"-listpreferredwirelessnetworks", "en0"}}};
    EXPECT_EQ(runner.calls(), expected);

    const ExecutableLocator noTailscale{{}, [](const std::string&) { return false; }};
    ScriptedCommandRunner empty;
    const auto bare = SystemNetworkReader(empty, dns, tools).extras(std::string("EN0"), noTailscale);
    EXPECT_EQ(bare, NetExtras{});
    EXPECT_EQ(empty.calls().size(), 2u);  // no Tailscale, and the bad interface name reaches no tool

    const std::pair<ScriptedCommandRunner::Answer, std::string> notes[] = {
        {std::make_exception_ptr(CommandError::timedOut("tailscale")), "Tailscale did not answer."},
        {testing::commandOutput("{}", 1, "\n\nfailed to connect to local tailscaled\nmore\n"), "failed to connect to local tailscaled"},
        {testing::commandOutput("{}", 0, ""), "Tailscale did not describe its state."},
    };
    for (const auto& [answer, note] : notes) {
        ScriptedCommandRunner tailscaleRunner;
        tailscaleRunner.answer(tailscale, answer);
        const auto result = SystemNetworkReader(tailscaleRunner, dns, tools).extras(std::nullopt, tailscaleAt(tailscale));
        EXPECT_EQ(result.tailscaleNote, note);
        EXPECT_FALSE(result.tailscale);
        EXPECT_FALSE(result.preferredWiFi);
    }
}

}  // namespace
}  // namespace vintrel
