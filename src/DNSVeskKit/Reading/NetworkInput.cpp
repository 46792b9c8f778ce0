#include "DNSVeskKit/Reading/NetworkInput.h"

#include <arpa/inet.h>

#include <string>

#include "VintrelCore/Utilities/Regex.h"

namespace vintrel::NetworkInput {

namespace {

// "\z" where the usual form has "$": "$" also matches before a final line
// break, which would let "name\n" through to the tools.
const Regex& hostnamePattern() {
    static const Regex pattern =
        Regex::constant(R"(^(?=.{1,253}\z)([A-Za-z0-9_]([A-Za-z0-9_-]{0,61}[A-Za-z0-9_])?\.)*[A-Za-z0-9_]([A-Za-z0-9_-]{0,61}[A-Za-z0-9_])?\.?\z)");
    return pattern;
}

bool converts(int family, std::string_view text) {
    // The conversion reads a C string: an embedded NUL would hide what follows it.
    if (text.find('\0') != std::string_view::npos || text.size() > 64) return false;
    unsigned char buffer[16];
    return ::inet_pton(family, std::string(text).c_str(), buffer) == 1;
}

}  // namespace

bool isHostname(std::string_view text) { return text.size() <= 253 && hostnamePattern().hasMatch(text); }

bool isIPv4(std::string_view text) { return converts(AF_INET, text); }

bool isIPv6(std::string_view text) { return text.find('%') == std::string_view::npos && converts(AF_INET6, text); }

bool isIPAddress(std::string_view text) { return isIPv4(text) || isIPv6(text); }

}  // namespace vintrel::NetworkInput
