#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "NetVeskKit/Parsing/RouteParsers.h"

// The facts of a Linux system's network in the records the tool parsers give
// on macOS, so one assembly serves both.
namespace vintrel::LinuxNetworkFacts {

// The kernel's route table (/proc/net/route): the default route that is up,
// with the lowest metric; its gateway read from the table's hexadecimal form.
std::optional<RouteParser::DefaultRoute> defaultRoute(std::string_view procNetRoute);

// One entry per address of each interface that is up and running, loopback
// left out, in the system's order. Absent when the system lists nothing.
std::optional<std::vector<NWIParser::Entry>> interfaceEntries();

// "Wi-Fi" for wireless interfaces and "Ethernet" for other interfaces backed
// by a device, under the system's network class folder.
std::map<std::string, std::string> hardwarePorts(const std::string& sysClassNet, const std::vector<std::string>& names);

}  // namespace vintrel::LinuxNetworkFacts
