#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "DNSVeskKit/Overrides/DNSOverrides.h"

namespace vintrel {

// Hosts-file syntax: address, names, "#" comments; line numbers count every line.
namespace HostsFileParser {
std::vector<HostsEntry> parse(std::string_view text);
}

// One per-domain resolver file: nameserver, port and search_order lines; every
// other meaningful line is kept whole.
namespace ResolverFileParser {
ResolverFile parse(const std::string& domain, std::string_view text);
}

class DNSOverridesReading {
public:
    virtual ~DNSOverridesReading() = default;
    virtual DNSOverrides overrides() const = 0;
};

// Reads the hosts file and the resolver directory; never fails, trouble
// becomes a note. Reads are bounded: 2,000,000 bytes of the hosts file, 200
// resolver files of at most 100,000 bytes each.
class FileDNSOverridesReader : public DNSOverridesReading {
public:
    FileDNSOverridesReader(std::string hostsPath, std::string resolverDirectory)
        : hostsPath_(std::move(hostsPath)), resolverDirectory_(std::move(resolverDirectory)) {}

    DNSOverrides overrides() const override;

    static constexpr std::size_t hostsByteLimit = 2'000'000;
    static constexpr std::size_t resolverFileLimit = 200;
    static constexpr std::size_t resolverByteLimit = 100'000;

private:
    std::string hostsPath_;
    std::string resolverDirectory_;
};

}  // namespace vintrel
