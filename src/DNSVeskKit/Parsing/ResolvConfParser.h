#pragma once

#include <string>
#include <string_view>

#include "DNSVeskKit/Models/DNSConfiguration.h"

// The resolver configuration of a Linux system, from its resolver files.
namespace vintrel::ResolvConfParser {

// One ordinary resolver, default-1, with the file's name servers in order,
// its search domains ("search", or else "domain") and its options as one
// text, "timeout:n" also read as the time-out. No name server: no resolver.
DNSConfiguration parse(std::string_view text);

// `resolvConfPath`, unless it names only systemd-resolved's local stub
// (127.0.0.53 or 127.0.0.54): then the upstream list at `resolvedUpstreamPath`
// when that can be read. Files that cannot be read give an empty configuration.
DNSConfiguration configuration(const std::string& resolvConfPath, const std::string& resolvedUpstreamPath);

}  // namespace vintrel::ResolvConfParser
