#include "DNSVeskKit/Reading/SystemDNSReader.h"

#include <cmath>

#include "DNSVeskKit/Parsing/DNSCommandParsers.h"
#include "DNSVeskKit/Parsing/ResolvConfParser.h"
#include "DNSVeskKit/Reading/NetworkInput.h"
#include "VintrelCore/System/SystemFiles.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/ToolFailure.h"

namespace vintrel {

DNSSources DNSSources::platformDefault() {
#ifdef __APPLE__
    return {};
#else
    return {Kind::linuxFiles};
#endif
}

DNSConfiguration SystemDNSReader::configuration(std::stop_token cancel) const {
    if (source_.kind == DNSSources::Kind::linuxFiles) {
        return ResolvConfParser::configuration(source_.resolvConfPath, source_.resolvedUpstreamPath);
    }
    const auto output = runner_.run("/usr/sbin/scutil", {"--dns"}, cancel);
    if (output.status != 0) throw DNSError::commandFailed(toolFailureMessage(output, "scutil"));
    return ScutilDNSParser::parse(output.stdoutText);
}

SystemLookup SystemDNSReader::lookup(const std::string& name, std::stop_token cancel) const {
    if (!NetworkInput::isHostname(name)) throw DNSError::invalidName();
    const bool onLinux = source_.kind == DNSSources::Kind::linuxFiles;
    const auto start = now_();
    const auto output = onLinux ? runner_.run("/usr/bin/getent", {"ahosts", name}, cancel)
                              : runner_.run("/usr/bin/dscacheutil", {"-q", "host", "-a", "name", name}, cancel);
    const std::chrono::duration<double, std::milli> elapsed = now_() - start;
    const auto milliseconds = static_cast<std::int64_t>(std::trunc(elapsed.count()));
    if (onLinux) {
        // getent ends with status 2 for a name it cannot find: no addresses, as on macOS.
        if (output.status == 2 && text::trimmed(output.stderrText).empty()) return {name, {}, milliseconds};
        if (output.status != 0) throw DNSError::commandFailed(toolFailureMessage(output, "getent"));
        return {name, GetentParser::addresses(output.stdoutText), milliseconds};
    }
    if (output.status != 0) throw DNSError::commandFailed(toolFailureMessage(output, "dscacheutil"));
    return {name, DSCacheUtilParser::addresses(output.stdoutText), milliseconds};
}

ServerProbe SystemDNSReader::probe(const std::string& server, const std::string& name, std::stop_token cancel) const {
    if (!NetworkInput::isHostname(name)) throw DNSError::invalidName();
    if (!NetworkInput::isIPAddress(server)) throw DNSError::invalidServer();
    // The name goes as dig's explicit query: as a bare word, "mx", "txt",
    // "any" or "in" would be read as a record type or class instead.
    const auto output = runner_.run("/usr/bin/dig", {"@" + server, "-q", name, "-t", "A", "+time=2", "+tries=1"}, cancel);
    return {server, DigParser::outcome(output.stdoutText + output.stderrText, output.status)};
}

}  // namespace vintrel
