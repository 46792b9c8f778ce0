#pragma once

#include <chrono>
#include <functional>
#include <stdexcept>
#include <stop_token>
#include <string>

#include "DNSVeskKit/Models/DNSConfiguration.h"
#include "DNSVeskKit/Models/ServerProbe.h"
#include "VintrelCore/Utilities/CommandRunning.h"

namespace vintrel {

// The DNS readers' failure; its description is the sentence.
class DNSError : public std::runtime_error {
public:
    enum class Kind { commandFailed, invalidName, invalidServer };

    static DNSError commandFailed(const std::string& message) { return DNSError(Kind::commandFailed, message); }
    static DNSError invalidName() { return DNSError(Kind::invalidName, "Enter a valid domain name, such as example.com."); }
    static DNSError invalidServer() { return DNSError(Kind::invalidServer, "That is not an IP address Vintrel can query."); }

    Kind kind() const { return kind_; }
    std::string description() const { return what(); }

    friend bool operator==(const DNSError& a, const DNSError& b) { return a.kind_ == b.kind_ && a.description() == b.description(); }

private:
    DNSError(Kind kind, const std::string& description) : std::runtime_error(description), kind_(kind) {}
    Kind kind_;
};

class DNSReading {
public:
    virtual ~DNSReading() = default;
    virtual DNSConfiguration configuration(std::stop_token cancel = {}) const = 0;
    virtual SystemLookup lookup(const std::string& name, std::stop_token cancel = {}) const = 0;
    virtual ServerProbe probe(const std::string& server, const std::string& name, std::stop_token cancel = {}) const = 0;
};

// Where the figures come from. macOS: the resolver tool and the directory
// service's cache tool. Linux: the resolver files, where systemd-resolved's
// list of upstream servers replaces a file that names only its local stub,
// and the name-service lookup tool.
struct DNSSources {
    enum class Kind { macOSTools, linuxFiles };
    Kind kind = Kind::macOSTools;
    std::string resolvConfPath = "/etc/resolv.conf";
    std::string resolvedUpstreamPath = "/run/systemd/resolve/resolv.conf";

    static DNSSources platformDefault();
};

// Reads the resolver configuration, looks a name up through the system
// resolver, and asks one server one question. Bad input never reaches a tool.
class SystemDNSReader : public DNSReading {
public:
    using Now = std::function<std::chrono::steady_clock::time_point()>;

    explicit SystemDNSReader(const CommandRunning& runner, DNSSources source = DNSSources::platformDefault(),
                             Now now = std::chrono::steady_clock::now)
        : runner_(runner), source_(std::move(source)), now_(std::move(now)) {}

    DNSConfiguration configuration(std::stop_token cancel = {}) const override;
    SystemLookup lookup(const std::string& name, std::stop_token cancel = {}) const override;
    ServerProbe probe(const std::string& server, const std::string& name, std::stop_token cancel = {}) const override;

private:
    const CommandRunning& runner_;
    DNSSources source_;
    Now now_;
};

}  // namespace vintrel
