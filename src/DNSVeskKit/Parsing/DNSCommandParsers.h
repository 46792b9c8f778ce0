#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "DNSVeskKit/Models/DNSConfiguration.h"
#include "DNSVeskKit/Models/ServerProbe.h"

// Readers of what the DNS tools print. None fails: lines they do not
// recognise are skipped.
namespace vintrel {

// The resolver listing of "scutil --dns": ordinary resolvers, then those
// scoped to one interface.
namespace ScutilDNSParser {
DNSConfiguration parse(std::string_view text);
}

// dig's standard output followed by its standard error, and its exit status.
namespace DigParser {
ServerProbe::Outcome outcome(std::string_view output, std::int32_t status);
}

// The addresses a "dscacheutil -q host" answer lists, IPv4 and IPv6 mixed.
namespace DSCacheUtilParser {
std::vector<std::string> addresses(std::string_view text);
}

// The addresses of a Linux "getent ahosts" answer, each once, in order.
namespace GetentParser {
std::vector<std::string> addresses(std::string_view text);
}

}  // namespace vintrel
