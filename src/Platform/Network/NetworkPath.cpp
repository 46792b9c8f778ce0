/*
 * Turns one path report into two strings: summary() words it for people, and signature() writes it
 * in a fixed form for comparing one report with the next. Both take the status text and the
 * interfaces from the same helpers, which drop repeated interface names. Neither changes the path
 * or needs the other called first.
 */
#include "Platform/Network/NetworkPath.h"

#include <algorithm>
#include <set>

namespace vintrel {

namespace {

std::string statusText(NetworkPath::Status status) {
    switch (status) {
        case NetworkPath::Status::satisfied: return "satisfied";
        case NetworkPath::Status::unsatisfied: return "unsatisfied";
        case NetworkPath::Status::requiresConnection: return "requiresConnection";
    }
    return "unknown";
}

std::string typeLabel(NetworkPath::InterfaceType type) {
    switch (type) {
        case NetworkPath::InterfaceType::wifi: return "Wi-Fi";
        case NetworkPath::InterfaceType::wiredEthernet: return "Ethernet";
        case NetworkPath::InterfaceType::cellular: return "cellular";
        case NetworkPath::InterfaceType::loopback: return "loopback";
        case NetworkPath::InterfaceType::other: return "other";
    }
    return "unknown";
}

// Separate from typeLabel(), so rewording a label for the log leaves the signatures as they were.
std::string typeCaseName(NetworkPath::InterfaceType type) {
    switch (type) {
        case NetworkPath::InterfaceType::other: return "other";
        case NetworkPath::InterfaceType::wifi: return "wifi";
        case NetworkPath::InterfaceType::cellular: return "cellular";
        case NetworkPath::InterfaceType::wiredEthernet: return "wiredEthernet";
        case NetworkPath::InterfaceType::loopback: return "loopback";
    }
    return "unknown";
}

// The first interface of each name, in the order reported.
std::vector<NetworkPath::Interface> distinctInterfaces(const NetworkPath& path) {
    std::vector<NetworkPath::Interface> kept;
    std::set<std::string> seen;
    for (const auto& interface : path.interfaces) {
        // insert() tells whether the name was new, so a second entry of one name is dropped even
        // when its type differs.
        if (seen.insert(interface.name).second) kept.push_back(interface);
    }
    return kept;
}

const char* flagText(bool value) { return value ? "true" : "false"; }

}  // namespace

std::string NetworkPath::summary(const NetworkPath& path) {
    std::string text = statusText(path.status);
    const auto interfaces = distinctInterfaces(path);
    for (std::size_t i = 0; i < interfaces.size(); ++i) {
        // Three interfaces read "satisfied via eth0 (Ethernet); also wlan0 (Wi-Fi), tun0 (other)";
        // with none, the "via" part is left out.
        text += i == 0 ? " via " : (i == 1 ? "; also " : ", ");
        text += interfaces[i].name + " (" + typeLabel(interfaces[i].type) + ")";
    }
    if (path.isExpensive) text += "; expensive";
    return text;
}

std::string NetworkPath::signature(const NetworkPath& path) {
    std::string text = statusText(path.status) + "|";
    bool first = true;
    for (const auto& interface : distinctInterfaces(path)) {
        if (!first) text += ",";
        first = false;
        text += interface.name + "/" + typeCaseName(interface.type);
    }
    text += "|";
    // The set sorts the gateways and folds repeats, so neither the order of the routes nor two
    // routes through one gateway changes the signature.
    const std::set<std::string> gateways(path.gateways.begin(), path.gateways.end());
    first = true;
    for (const auto& gateway : gateways) {
        if (!first) text += ",";
        first = false;
        text += gateway;
    }
    // The bars stay when a part is empty, as in "satisfied|wlan0/wifi||v4:true
    // v6:false|expensive:false constrained:false" without gateways.
    text += std::string("|v4:") + flagText(path.supportsIPv4) + " v6:" + flagText(path.supportsIPv6);
    text += std::string("|expensive:") + flagText(path.isExpensive) + " constrained:" + flagText(path.isConstrained);
    return text;
}

}  // namespace vintrel
