#include "NetVeskKit/Models/NetExtras.h"

#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel {

std::string ProxyEndpoint::label() const { return port ? host + ":" + decimalText(*port) : host; }

bool ProxySettings::isAnyEnabled() const { return http || https || socks || autoConfigURL || autoDiscovery; }

std::string ProxySettings::summary() const {
    std::string out;
    const auto add = [&out](const std::string& piece) {
        if (!out.empty()) out += ", ";
        out += piece;
    };
    if (http) add("HTTP " + http->label());
    if (https) add("HTTPS " + https->label());
    if (socks) add("SOCKS " + socks->label());
    if (autoConfigURL) add("PAC " + *autoConfigURL);
    if (autoDiscovery) add("auto-discovery (WPAD)");
    return out.empty() ? "None" : out;
}

bool VPNService::isConnected() const { return text::lowercased(status) == "connected"; }

bool VPNService::isConnecting() const {
    const std::string lower = text::lowercased(status);
    return lower == "connecting" || lower == "reasserting" || lower == "disconnecting";
}

std::vector<VPNService> NetExtras::connectedVPNs() const {
    std::vector<VPNService> out;
    for (const auto& vpn : vpns) {
        if (vpn.isConnected()) out.push_back(vpn);
    }
    return out;
}

std::vector<std::string> NetExtras::findings() const {
    std::vector<std::string> notes;
    if (proxy && proxy->isAnyEnabled()) {
        notes.push_back("A system proxy is set (" + proxy->summary() +
                        "). Apps follow it, but most command-line tools ignore it unless HTTP_PROXY or HTTPS_PROXY is set, "
                        "so they may behave differently.");
    }
    for (const auto& vpn : connectedVPNs()) {
        notes.push_back(vpn.name + " is connected: some or all traffic and DNS may go through it.");
    }
    if (tailscale) {
        if (!tailscale->isRunning()) {
            notes.push_back("Tailscale is " + tailscale->backendState +
                            ": tailnet names and 100.x addresses will not resolve or connect.");
        } else if (tailscale->exitNode) {
            notes.push_back("Tailscale sends all internet traffic through the exit node " + *tailscale->exitNode + ".");
        }
        for (const auto& warning : tailscale->health) notes.push_back("Tailscale: " + warning);
    }
    return notes;
}

constexpr auto proxyEndpointFields = coding::fields(
    coding::member("host", &ProxyEndpoint::host),
    coding::member("port", &ProxyEndpoint::port));

void to_json(Json& json, const ProxyEndpoint& value) { coding::encodeFields(json, value, proxyEndpointFields); }
void from_json(const Json& json, ProxyEndpoint& value) { coding::decodeFields(json, value, proxyEndpointFields); }

constexpr auto proxySettingsFields = coding::fields(
    coding::member("http", &ProxySettings::http),
    coding::member("https", &ProxySettings::https),
    coding::member("socks", &ProxySettings::socks),
    coding::member("autoConfigURL", &ProxySettings::autoConfigURL),
    coding::member("autoDiscovery", &ProxySettings::autoDiscovery),
    coding::member("exceptions", &ProxySettings::exceptions),
    coding::member("excludesSimpleHostnames", &ProxySettings::excludesSimpleHostnames));

void to_json(Json& json, const ProxySettings& value) { coding::encodeFields(json, value, proxySettingsFields); }
void from_json(const Json& json, ProxySettings& value) { coding::decodeFields(json, value, proxySettingsFields); }

constexpr auto vpnServiceFields = coding::fields(
    coding::member("name", &VPNService::name),
    coding::member("status", &VPNService::status),
    coding::member("type", &VPNService::type),
    coding::member("enabled", &VPNService::enabled));

void to_json(Json& json, const VPNService& value) { coding::encodeFields(json, value, vpnServiceFields); }
void from_json(const Json& json, VPNService& value) { coding::decodeFields(json, value, vpnServiceFields); }

constexpr auto tailscaleStatusFields = coding::fields(
    coding::member("backendState", &TailscaleStatus::backendState),
    coding::member("selfName", &TailscaleStatus::selfName),
    coding::member("selfAddresses", &TailscaleStatus::selfAddresses),
    coding::member("tailnet", &TailscaleStatus::tailnet),
    coding::member("magicDNSSuffix", &TailscaleStatus::magicDNSSuffix),
    coding::member("peersOnline", &TailscaleStatus::peersOnline),
    coding::member("peersTotal", &TailscaleStatus::peersTotal),
    coding::member("exitNode", &TailscaleStatus::exitNode),
    coding::member("health", &TailscaleStatus::health));

void to_json(Json& json, const TailscaleStatus& value) { coding::encodeFields(json, value, tailscaleStatusFields); }
void from_json(const Json& json, TailscaleStatus& value) { coding::decodeFields(json, value, tailscaleStatusFields); }

constexpr auto netExtrasFields = coding::fields(
    coding::member("proxy", &NetExtras::proxy),
    coding::member("vpns", &NetExtras::vpns),
    coding::member("tailscale", &NetExtras::tailscale),
    coding::member("tailscaleNote", &NetExtras::tailscaleNote),
    coding::member("preferredWiFi", &NetExtras::preferredWiFi));

void to_json(Json& json, const NetExtras& value) { coding::encodeFields(json, value, netExtrasFields); }
void from_json(const Json& json, NetExtras& value) { coding::decodeFields(json, value, netExtrasFields); }

}  // namespace vintrel
