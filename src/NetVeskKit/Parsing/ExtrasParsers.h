#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "NetVeskKit/Models/NetExtras.h"

// Readers of the proxy, VPN, Tailscale and remembered-network listings.
namespace vintrel {

// "scutil --proxy": absent unless the text is a dictionary.
namespace ProxyParser {
std::optional<ProxySettings> parse(std::string_view text);
}

// "scutil --nc list": one service per line that has the service identifier.
namespace VPNListParser {
std::vector<VPNService> parse(std::string_view text);
}

// "tailscale status --json": absent without a backend state.
namespace TailscaleParser {
std::optional<TailscaleStatus> parse(std::string_view text);
}

// "networksetup -listpreferredwirelessnetworks <interface>": absent unless
// the first line is the listing's header.
namespace PreferredWiFiParser {
std::optional<std::vector<std::string>> parse(std::string_view text);
}

// Whether a text may reach a tool as an interface name: one to twelve
// lower-case letters, then one to four digits ("en0", "bridge100").
namespace NetInterfaceName {
bool isValid(std::string_view text);
}

}  // namespace vintrel
