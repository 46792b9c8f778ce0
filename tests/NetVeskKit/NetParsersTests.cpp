#include <gtest/gtest.h>

#include "../support/ToolFixture.h"
#include "NetVeskKit/Parsing/ExtrasParsers.h"
#include "NetVeskKit/Parsing/RouteParsers.h"
#include "NetVeskKit/Parsing/WiFiParsers.h"
#include "NetVeskKit/Reading/LinuxNetworkFacts.h"

namespace vintrel {
namespace {

using testing::nestedTooDeep;
using testing::toolFixture;
using Family = NWIParser::Entry::Family;

TEST(RouteParser, DefaultRoutes) {
    EXPECT_EQ(RouteParser::parse(toolFixture("route/default.txt")), (RouteParser::DefaultRoute{"192.168.1.1", "en0"}));
    // The gateway line holds two words, so only the interface is read.
    EXPECT_EQ(RouteParser::parse(toolFixture("route/interface-only.txt")), (RouteParser::DefaultRoute{std::nullopt, "utun4"}));
    EXPECT_FALSE(RouteParser::parse(toolFixture("route/not-in-table.txt")));
}

TEST(NWIParser, EntriesPerFamily) {
    const std::vector<NWIParser::Entry> expected{
        {"en0", Family::v4, "192.168.1.24", "Reachable"},
        {"utun4", Family::v4, "100.64.0.5", ""},
        {"en0", Family::v6, "fd00::23", "Reachable"},
    };
    EXPECT_EQ(NWIParser::parse(toolFixture("scutil/nwi.txt")), expected);
}

TEST(HardwarePortParser, DevicesToPorts) {
    const std::map<std::string, std::string> expected{{"en0", "Wi-Fi"}, {"bridge0", "Thunderbolt Bridge"}, {"bridge1", "Thunderbolt Bridge"},
                                                      {"en5", "Thunderbolt Bridge"}};
    EXPECT_EQ(HardwarePortParser::parse(toolFixture("networksetup/hardwareports.txt")), expected);
}

TEST(WiFiParser, Report) {
    const std::string report = toolFixture("system_profiler/airport.json");
    const WiFiInfo en0{"Home Network", "149 (5GHz, 80MHz)", "802.11ac", 866, "WPA2 Personal", -58, -92, "DE", true};
    EXPECT_EQ(WiFiParser::parse(report, "en0"), en0);
    EXPECT_EQ(WiFiParser::parse(report, "en1"), WiFiInfo{});  // disconnected, though it also ends in "connected"
    EXPECT_EQ(WiFiParser::parse(report, "awdl0"), WiFiInfo{});  // connected without a network object
    const auto en2 = WiFiParser::parse(report, "en2");
    ASSERT_TRUE(en2);
    EXPECT_TRUE(en2->isConnected);
    EXPECT_FALSE(en2->networkName);
    EXPECT_FALSE(en2->transmitRateMbps);
    EXPECT_FALSE(en2->signalDBm);
    EXPECT_FALSE(en2->channel);
    EXPECT_FALSE(WiFiParser::parse(report, "en9"));
    EXPECT_FALSE(WiFiParser::parse("no json here", "en0"));
    EXPECT_FALSE(WiFiParser::parse("{\"SPAirPortDataType\": 5}", "en0"));
    EXPECT_FALSE(WiFiParser::parse("{ broken", "en0"));
    // Refused as a whole, like every other JSON text from outside.
    EXPECT_FALSE(WiFiParser::parse(nestedTooDeep(report), "en0"));
}

TEST(WiFiParser, HumanizeSecurity) {
    const std::pair<std::string, std::string> cases[] = {
        {"spairport_security_mode_wpa2_personal", "WPA2 Personal"},
        {"spairport_security_mode_wpa3_transition", "WPA3 Transition"},
        {"spairport_security_mode_wep", "WEP"},
        {"spairport_security_mode_none", "None"},
        {"wpa2_wpa3_personal", "WPA2 WPA3 Personal"},
        {"", ""},
        {"__open__", "Open"},
    };
    for (const auto& [mode, words] : cases) EXPECT_EQ(WiFiParser::humanizeSecurity(mode), words) << mode;
}

TEST(PingParser, Summaries) {
    EXPECT_EQ(PingParser::parse(toolFixture("ping/ok.txt"), "192.168.1.1"),
              (PingResult{"192.168.1.1", 3, 3, 0.0, 2.101, 3.202, 4.303}));
    EXPECT_EQ(PingParser::parse(toolFixture("ping/lost.txt"), "10.0.0.2"),
              (PingResult{"10.0.0.2", 3, 0, 100.0, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(PingParser::parse(toolFixture("ping/std-dev.txt"), "h")->averageMilliseconds, 2.0);
    EXPECT_FALSE(PingParser::parse(toolFixture("ping/other-words.txt"), "h"));
    EXPECT_FALSE(PingParser::parse("3 packets transmitted, 3 packets received, 1.2.3% packet loss", "h"));
}

TEST(ProxyParser, Settings) {
    const auto proxy = ProxyParser::parse(toolFixture("scutil/proxy.txt"));
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->http, (ProxyEndpoint{"proxy.corp.example", 8080}));
    EXPECT_EQ(proxy->https, (ProxyEndpoint{"secure.corp.example", std::nullopt}));
    EXPECT_FALSE(proxy->socks);
    EXPECT_EQ(proxy->autoConfigURL, "http://wpad.corp.example/proxy.pac");
    EXPECT_FALSE(proxy->autoDiscovery);  // only set inside a nested block
    EXPECT_TRUE(proxy->excludesSimpleHostnames);
    EXPECT_EQ(proxy->exceptions, (std::vector<std::string>{"*.local", "169.254/16"}));

    const auto partial = ProxyParser::parse(toolFixture("scutil/proxy-partial.txt"));
    ASSERT_TRUE(partial);
    EXPECT_FALSE(partial->http);
    EXPECT_FALSE(partial->https);
    EXPECT_FALSE(partial->autoConfigURL);
    EXPECT_EQ(ProxyParser::parse("<dictionary> {\n}\n"), ProxySettings{});
    EXPECT_FALSE(ProxyParser::parse("HTTPEnable : 1"));
}

TEST(ProxyParser, LinesReadFieldByField) {
    const std::string blanks(60'000, ' ');
    const auto parsed = ProxyParser::parse("<dictionary> {\n  HTTPEnable :" + blanks + "1" + blanks + "\n  HTTPProxy:host\t\n"
                                           "  HTTPPort : " + blanks + "\n  ExceptionsList : <array> {\n    0 : *.local" + blanks +
                                           "\n    1 :" + blanks + "\n    x : y\n    2:10.0.0.0/8\n  }\n  Broken" + blanks + "\n}\n");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->http, (ProxyEndpoint{"host", std::nullopt})) << "an empty port is no port";
    EXPECT_EQ(parsed->exceptions, (std::vector<std::string>{"*.local", "10.0.0.0/8"}));
}

TEST(VPNListParser, Services) {
    const std::vector<VPNService> expected{{"Office WG", "Connected", "VPN:com.wireguard.macos", true},
                                           {"Home IPSec", "Disconnected", "IPSec", false}};
    EXPECT_EQ(VPNListParser::parse(toolFixture("scutil/nc-list.txt")), expected);
}

TEST(TailscaleParser, Status) {
    const auto status = TailscaleParser::parse(toolFixture("tailscale/status.json"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->backendState, "Running");
    EXPECT_EQ(status->selfName, "mac-mini.tail1234.ts.net");
    EXPECT_EQ(status->selfAddresses, (std::vector<std::string>{"100.64.0.1", "fd7a:115c:a1e0::1"}));
    EXPECT_EQ(status->tailnet, "ana@example.com");
    EXPECT_EQ(status->magicDNSSuffix, "tail1234.ts.net");
    EXPECT_EQ(status->peersOnline, 2);
    EXPECT_EQ(status->peersTotal, 5);
    EXPECT_EQ(status->exitNode, "exit");
    EXPECT_EQ(status->health.size(), 1u);

    const auto bare = TailscaleParser::parse(R"({"BackendState":"Stopped","MagicDNSSuffix":"x.ts.net"})");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->magicDNSSuffix, "x.ts.net");
    EXPECT_FALSE(bare->tailnet);
    EXPECT_EQ(bare->peersTotal, 0);
    EXPECT_FALSE(TailscaleParser::parse(R"({"Self":{}})"));
    EXPECT_FALSE(TailscaleParser::parse("[1]"));
    EXPECT_FALSE(TailscaleParser::parse(""));
}

TEST(PreferredWiFiParser, Listing) {
    EXPECT_EQ(PreferredWiFiParser::parse(toolFixture("networksetup/preferred.txt")), (std::vector<std::string>{"Home Network", "Café"}));
    EXPECT_EQ(PreferredWiFiParser::parse("Preferred networks on en0:\n"), std::vector<std::string>{});
    EXPECT_FALSE(PreferredWiFiParser::parse("Error: en1 is not a Wi-Fi interface.\n** Error: Error obtaining wireless information."));
    EXPECT_FALSE(PreferredWiFiParser::parse(""));
}

TEST(NetInterfaceName, Validity) {
    for (const std::string name : {"en0", "bridge100", "utun1234"}) EXPECT_TRUE(NetInterfaceName::isValid(name)) << name;
    for (const std::string name : {"EN0", "en", "en12345", "en 0", "en/0", "en0\n", "", "abcdefghijklm0"}) {
        EXPECT_FALSE(NetInterfaceName::isValid(name)) << name;
    }
}

TEST(LinuxNetworkFacts, DefaultRouteFromTheKernelTable) {
    EXPECT_EQ(LinuxNetworkFacts::defaultRoute(toolFixture("proc/route.txt")), (RouteParser::DefaultRoute{"192.168.1.254", "eth0"}));
    EXPECT_FALSE(LinuxNetworkFacts::defaultRoute("Iface\tDestination\tGateway\nlo\t0000007F\t00000000\t0001\t0\t0\t0\n"));
    EXPECT_FALSE(LinuxNetworkFacts::defaultRoute(""));
    // A default route without a gateway (a point-to-point link) still names its interface.
    EXPECT_EQ(LinuxNetworkFacts::defaultRoute("h\nwg0\t00000000\t00000000\t0001\t0\t0\t50\t00000000\n"),
              (RouteParser::DefaultRoute{std::nullopt, "wg0"}));
}

}  // namespace
}  // namespace vintrel
