#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "PortVeskKit/Models/PortInfo.h"
#include "VintrelCore/Process/ProcessInspecting.h"
#include "VintrelCore/Utilities/CommandRunning.h"

namespace vintrel {

// A port scan that did not give a list. Its description is the sentence the
// user sees: "Port scan failed: " and the reason.
class PortDiscoveryError : public std::runtime_error {
public:
    static PortDiscoveryError commandFailed(std::string reason) { return PortDiscoveryError(std::move(reason)); }
    const std::string& reason() const { return reason_; }
    std::string description() const { return what(); }

private:
    explicit PortDiscoveryError(std::string reason) : std::runtime_error("Port scan failed: " + reason), reason_(std::move(reason)) {}
    std::string reason_;
};

// The listening TCP and bound UDP sockets of the machine, with their owners.
class PortDiscoveryProtocol {
public:
    virtual ~PortDiscoveryProtocol() = default;
    // Fails with PortDiscoveryError, or CommandError::cancelled() on a cancel.
    virtual std::vector<PortInfo> discover(std::stop_token cancel = {}) const = 0;
};

// lsof's field output, one field per line.
namespace PortParser {
// One record per listening socket, first occurrence of an id winning, sorted
// by port, pid, then address. Never fails.
std::vector<PortInfo> parse(std::string_view text);
// "127.0.0.1:8080", "*:5353", "[::1]:631" to address and port (1 to 65535).
std::optional<std::pair<std::string, std::int64_t>> parseEndpoint(std::string_view name);
}  // namespace PortParser

class LsofPortDiscovery : public PortDiscoveryProtocol {
public:
    LsofPortDiscovery(std::shared_ptr<const CommandRunning> runner, std::string lsofPath)
        : runner_(std::move(runner)), lsofPath_(std::move(lsofPath)) {}

    // The runs whose listings are merged: TCP listeners, then UDP sockets.
    static const std::vector<std::vector<std::string>>& argumentRuns();
    // Where lsof is installed: /usr/sbin on a Mac, /usr/bin on Debian.
    static std::optional<std::string> locateLsof();

    std::vector<PortInfo> discover(std::stop_token cancel = {}) const override;

private:
    std::string listing(const std::vector<std::string>& arguments, std::stop_token cancel) const;

    std::shared_ptr<const CommandRunning> runner_;
    std::string lsofPath_;
};

// The port list the agent answers with: each port with its owner's start time.
struct PortService {
    std::shared_ptr<const PortDiscoveryProtocol> discovery;
    std::shared_ptr<const ProcessInspecting> inspector;

    // Fails only as the discovery does.
    std::vector<PortInfo> scan(std::stop_token cancel = {}) const;
};

}  // namespace vintrel
