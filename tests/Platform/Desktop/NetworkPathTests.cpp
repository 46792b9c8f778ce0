#include <gtest/gtest.h>

#include "Platform/Network/NetworkPath.h"
#include "Platform/Network/NetworkPathMonitor.h"

namespace vintrel {
namespace {

using Type = NetworkPath::InterfaceType;

TEST(NetworkPath, SummaryNamesEachInterfaceOnce) {
    NetworkPath path;
    path.status = NetworkPath::Status::satisfied;
    path.interfaces = {{"en0", Type::wifi}, {"en0", Type::wifi}, {"utun3", Type::other}};
    EXPECT_EQ(NetworkPath::summary(path), "satisfied via en0 (Wi-Fi); also utun3 (other)");
    path.interfaces.push_back({"eth1", Type::wiredEthernet});
    path.isExpensive = true;
    EXPECT_EQ(NetworkPath::summary(path), "satisfied via en0 (Wi-Fi); also utun3 (other), eth1 (Ethernet); expensive");
    EXPECT_EQ(NetworkPath::summary(NetworkPath{}), "unsatisfied");
}

TEST(NetworkPath, SignatureTellsNetworksApartButNotGatewayOrder) {
    NetworkPath a;
    a.status = NetworkPath::Status::satisfied;
    a.interfaces = {{"wlan0", Type::wifi}, {"wlan0", Type::wifi}};
    a.gateways = {"192.168.1.1", "fe80::1", "192.168.1.1"};
    a.supportsIPv4 = true;
    EXPECT_EQ(NetworkPath::signature(a),
              "satisfied|wlan0/wifi|192.168.1.1,fe80::1|v4:true v6:false|expensive:false constrained:false");
    NetworkPath reordered = a;
    reordered.gateways = {"fe80::1", "192.168.1.1"};
    EXPECT_EQ(NetworkPath::signature(reordered), NetworkPath::signature(a));
    NetworkPath other = a;
    other.gateways = {"10.0.0.1"};
    EXPECT_NE(NetworkPath::signature(other), NetworkPath::signature(a));
    NetworkPath down = a;
    down.status = NetworkPath::Status::unsatisfied;
    EXPECT_NE(NetworkPath::signature(down), NetworkPath::signature(a));
}

TEST(NetworkPathMonitor, ReadsTheGatewaysOfBothRoutingTables) {
    const std::string ipv4 =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
        "wlan0\t0001A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\t0\t0\t0\n"
        "tun0\t0000000A\t0100000A\t0003\t0\t0\t50\t000000FF\t0\t0\t0";  // no final line feed
    EXPECT_EQ(NetworkPathMonitor::ipv4Gateways(ipv4), (std::vector<std::string>{"192.168.1.1", "10.0.0.1"}));
    EXPECT_TRUE(NetworkPathMonitor::ipv4Gateways("").empty());
    EXPECT_TRUE(NetworkPathMonitor::ipv4Gateways("Iface Destination Gateway\nwlan0 00000000 zz\n").empty());

    const std::string ipv6 =
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fe800000000000000000000000000001 "
        "00000400 00000001 00000000 00000003 wlan0\n"
        "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 00000000000000000000000000000000 "
        "00000100 00000001 00000000 00000001 wlan0\n"
        "short line\n";
    EXPECT_EQ(NetworkPathMonitor::ipv6Gateways(ipv6), std::vector<std::string>{"fe80::1"});
}

}  // namespace
}  // namespace vintrel
