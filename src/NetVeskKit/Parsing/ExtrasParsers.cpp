#include "NetVeskKit/Parsing/ExtrasParsers.h"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "VintrelCore/Utilities/LooseJSON.h"
#include "VintrelCore/Utilities/Regex.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel {

namespace {

using nlohmann::json;

// "Key : value", the value trimmed and possibly empty.
std::optional<std::pair<std::string, std::string>> proxyKeyValue(std::string_view raw) {
    const std::string line = text::repairedUtf8(raw);
    toolText::LineScanner scan(line);
    scan.skipWhiteSpace();
    const auto rest = scan.rest();
    const auto keyLength = std::min(rest.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_"), rest.size());
    if (keyLength == 0) return std::nullopt;
    std::string key(rest.substr(0, keyLength));
    toolText::LineScanner value(rest.substr(keyLength));
    value.skipWhiteSpace();
    if (!value.take(':')) return std::nullopt;
    value.skipWhiteSpace();
    return std::pair{std::move(key), std::string(value.restTrimmed())};
}

// "0 : item", the item trimmed and not empty.
std::optional<std::string> proxyArrayItem(std::string_view raw) {
    const std::string line = text::repairedUtf8(raw);
    toolText::LineScanner scan(line);
    scan.skipWhiteSpace();
    if (scan.digits().empty()) return std::nullopt;
    scan.skipWhiteSpace();
    if (!scan.take(':')) return std::nullopt;
    scan.skipWhiteSpace();
    const auto item = scan.restTrimmed();
    if (item.empty()) return std::nullopt;
    return std::string(item);
}

const Regex& vpnLinePattern() {
    static const Regex pattern = Regex::constant(R"re(^\s*(\*)?\s*\(([^)]+)\)\s+[0-9A-Fa-f-]{36}\s+.*?"(.+)"\s*\[([^\]]+)\]\s*$)re");
    return pattern;
}
// "\z": the name goes to a tool, so a final line break must not pass.
const Regex& interfaceNamePattern() {
    static const Regex pattern = Regex::constant(R"(^[a-z]{1,12}[0-9]{1,4}\z)");
    return pattern;
}

std::optional<std::string> valueOf(const std::map<std::string, std::string>& values, const std::string& key) {
    const auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

std::optional<ProxyEndpoint> endpoint(const std::map<std::string, std::string>& values, const std::string& prefix) {
    const auto host = valueOf(values, prefix + "Proxy");
    if (valueOf(values, prefix + "Enable") != "1" || !host || host->empty()) return std::nullopt;
    const auto port = valueOf(values, prefix + "Port");
    return ProxyEndpoint{*host, port ? toolText::decimal(*port) : std::nullopt};
}

std::optional<std::string> displayName(const json& node) {
    if (auto name = LooseJSON::text(node, "HostName")) return name;
    auto name = LooseJSON::text(node, "DNSName");
    if (name && name->ends_with('.')) name->pop_back();
    return name;
}

}  // namespace

std::optional<ProxySettings> ProxyParser::parse(std::string_view text) {
    if (text.find("<dictionary>") == std::string_view::npos) return std::nullopt;
    std::map<std::string, std::string> values;
    ProxySettings settings;
    int depth = 0;
    bool inExceptions = false;
    for (const auto& line : toolText::lines(text)) {
        const std::string trimmed = text::trimmed(line, text::TrimSet::spacesAndTabs);
        if (trimmed == "}") {
            --depth;
            if (depth == 1) inExceptions = false;
            continue;
        }
        if (depth == 1) {
            if (const auto pair = proxyKeyValue(line)) {
                const auto& [key, value] = *pair;
                if (value.ends_with("{")) {
                    depth = 2;
                    inExceptions = key == "ExceptionsList";
                } else {
                    values[key] = value;
                }
                continue;
            }
        }
        if (depth == 2 && inExceptions) {
            if (auto item = proxyArrayItem(line)) {
                settings.exceptions.push_back(std::move(*item));
                continue;
            }
        }
        if (trimmed.ends_with("{")) ++depth;
    }
    settings.http = endpoint(values, "HTTP");
    settings.https = endpoint(values, "HTTPS");
    settings.socks = endpoint(values, "SOCKS");
    if (valueOf(values, "ProxyAutoConfigEnable") == "1") settings.autoConfigURL = valueOf(values, "ProxyAutoConfigURLString");
    settings.autoDiscovery = valueOf(values, "ProxyAutoDiscoveryEnable") == "1";
    settings.excludesSimpleHostnames = valueOf(values, "ExcludeSimpleHostnames") == "1";
    return settings;
}

std::vector<VPNService> VPNListParser::parse(std::string_view text) {
    std::vector<VPNService> services;
    for (const auto& line : toolText::lines(text)) {
        const auto groups = vpnLinePattern().groups(line);
        if (!groups || !(*groups)[2] || !(*groups)[3] || !(*groups)[4]) continue;
        services.push_back({*(*groups)[3], *(*groups)[2], *(*groups)[4], (*groups)[1].has_value()});
    }
    return services;
}

std::optional<TailscaleStatus> TailscaleParser::parse(std::string_view text) {
    const auto document = LooseJSON::parse(text);
    if (!document || !document->is_object()) return std::nullopt;
    auto backend = LooseJSON::text(*document, "BackendState");
    if (!backend) return std::nullopt;
    const json self = LooseJSON::object(*document, "Self").value_or(json::object());
    std::vector<const json*> peers;
    if (const auto found = document->find("Peer"); found != document->end() && found->is_object()) {
        for (const auto& peer : *found) {
            if (peer.is_object()) peers.push_back(&peer);
        }
    }
    TailscaleStatus status;
    status.backendState = std::move(*backend);
    status.selfName = displayName(self);
    status.selfAddresses = LooseJSON::strings(self, "TailscaleIPs");
    if (const auto tailnet = LooseJSON::object(*document, "CurrentTailnet")) {
        status.tailnet = LooseJSON::text(*tailnet, "Name");
        status.magicDNSSuffix = LooseJSON::text(*tailnet, "MagicDNSSuffix");
    }
    if (!status.magicDNSSuffix) status.magicDNSSuffix = LooseJSON::text(*document, "MagicDNSSuffix");
    const json* exitNode = nullptr;
    for (const json* peer : peers) {
        if (LooseJSON::boolValue(*peer, "Online") == true) ++status.peersOnline;
        if (exitNode == nullptr && LooseJSON::boolValue(*peer, "ExitNode") == true) exitNode = peer;
    }
    if (exitNode != nullptr) status.exitNode = displayName(*exitNode);
    status.peersTotal = static_cast<std::int64_t>(peers.size());
    status.health = LooseJSON::strings(*document, "Health");
    return status;
}

std::optional<std::vector<std::string>> PreferredWiFiParser::parse(std::string_view text) {
    const auto lines = toolText::lines(text);
    if (lines.empty() || !text::lowercased(lines.front()).starts_with("preferred networks on")) return std::nullopt;
    std::vector<std::string> names;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string name = text::trimmed(lines[i], text::TrimSet::spacesAndTabs);
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

bool NetInterfaceName::isValid(std::string_view text) { return text.size() <= 16 && interfaceNamePattern().hasMatch(text); }

}  // namespace vintrel
