#pragma once

#include <string_view>

// Checks of the texts that reach the DNS and network tools.
namespace vintrel::NetworkInput {

// 1 to 253 characters of dot-separated labels (letters, digits, "_" and "-",
// no label starting or ending with "-"), one optional final dot. The whole
// text must match: a line break at its end is refused too.
bool isHostname(std::string_view text);
// Four dotted decimal parts, as the system's address conversion reads them.
bool isIPv4(std::string_view text);
// An IPv6 address without a zone ("%en0").
bool isIPv6(std::string_view text);
bool isIPAddress(std::string_view text);

}  // namespace vintrel::NetworkInput
