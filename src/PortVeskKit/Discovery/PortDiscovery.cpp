#include "PortVeskKit/Discovery/PortDiscovery.h"

#include <algorithm>
#include <map>
#include <set>

#include "VintrelCore/Utilities/ExecutableLocator.h"
#include "VintrelCore/Utilities/LsofEscape.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/ToolFailure.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel {

namespace PortParser {

std::optional<std::pair<std::string, std::int64_t>> parseEndpoint(std::string_view name) {
    const auto colon = name.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto portText = name.substr(colon + 1);
    if (portText.empty() || portText.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    const auto port = toolText::decimal(portText);
    if (!port || *port < 1 || *port > 65535) return std::nullopt;
    auto address = name.substr(0, colon);
    if (address.size() >= 2 && address.front() == '[' && address.back() == ']') address = address.substr(1, address.size() - 2);
    if (address.empty()) return std::nullopt;
    return std::pair{std::string(address), *port};
}

namespace {

struct ParseState {
    std::optional<std::int64_t> pid;
    std::string command;
    std::optional<std::string> user;
    bool fileSeen = false;
    std::optional<std::string> protocol, name, tcpState;
    std::vector<PortInfo> out;
    std::set<std::string> ids;

    void flush() {
        addCurrentFile();
        fileSeen = false;
        protocol.reset();
        name.reset();
        tcpState.reset();
    }

    void addCurrentFile() {
        if (!fileSeen || !pid || !name || !protocol) return;
        const auto upper = text::uppercased(*protocol);
        PortProtocol type;
        if (upper == "TCP") {
            type = PortProtocol::tcp;
        } else if (upper == "UDP") {
            type = PortProtocol::udp;
        } else {
            return;
        }
        if (name->find("->") != std::string::npos) return;
        const auto endpoint = parseEndpoint(*name);
        if (!endpoint) return;
        std::optional<PortState> state;
        if (tcpState) state = PortState::fromLsofValue(*tcpState);
        if (type == PortProtocol::tcp && state && !state->isListen()) return;
        PortInfo info(endpoint->second, type, endpoint->first, command.empty() ? "unknown" : command, *pid, user, state, std::nullopt);
        if (ids.insert(info.id).second) out.push_back(std::move(info));
    }
};

}  // namespace

std::vector<PortInfo> parse(std::string_view text) {
    ParseState state;
    for (const auto& line : toolText::lines(text)) {
        const char letter = line[0];
        const std::string_view value = std::string_view(line).substr(1);
        switch (letter) {
        case 'p':
            state.flush();
            state.pid = value.find_first_not_of("0123456789") == std::string_view::npos ? toolText::decimal(value) : std::nullopt;
            state.command.clear();
            state.user.reset();
            break;
        case 'c': state.command = LsofEscape::decode(value); break;
        case 'L':
            if (value.empty()) {
                state.user.reset();
            } else {
                state.user = std::string(value);
            }
            break;
        case 'f':
            state.flush();
            state.fileSeen = true;
            break;
        case 'P': state.protocol = std::string(value); break;
        case 'n': state.name = std::string(value); break;
        case 'T':
            if (value.substr(0, 3) == "ST=") state.tcpState = std::string(value.substr(3));
            break;
        default: break;
        }
    }
    state.flush();
    std::stable_sort(state.out.begin(), state.out.end(), [](const PortInfo& a, const PortInfo& b) {
        if (a.port != b.port) return a.port < b.port;
        if (a.pid != b.pid) return a.pid < b.pid;
        return a.address < b.address;
    });
    return std::move(state.out);
}

}  // namespace PortParser

const std::vector<std::vector<std::string>>& LsofPortDiscovery::argumentRuns() {
    // One run per protocol: given together, lsof applies the TCP state filter
    // to every socket and the UDP ones drop out.
    static const std::vector<std::vector<std::string>> runs = {
        {"-nP", "+c", "0", "-iTCP", "-sTCP:LISTEN", "-FpcLftPnT"},
        {"-nP", "+c", "0", "-iUDP", "-FpcLftPnT"},
    };
    return runs;
}

std::optional<std::string> LsofPortDiscovery::locateLsof() {
    return ExecutableLocator::standard("lsof", {"/usr/sbin/lsof"}).locate();
}

std::string LsofPortDiscovery::listing(const std::vector<std::string>& arguments, std::stop_token cancel) const {
    CommandOutput output;
    try {
        output = runner_->run(lsofPath_, arguments, std::move(cancel));
    } catch (const CommandError& error) {
        // A cancel ends the reading as a cancel, not as a failed scan.
        if (error.kind() == CommandError::Kind::cancelled) throw;
        throw PortDiscoveryError::commandFailed(error.what());
    } catch (const std::exception& error) {
        throw PortDiscoveryError::commandFailed(error.what());
    }
    const auto errorText = text::trimmed(output.stderrText);
    if (output.status >= 2 || output.status < 0 || (output.status == 1 && output.stdoutText.empty() && !errorText.empty())) {
        throw PortDiscoveryError::commandFailed(toolFailureMessage(output, "lsof"));
    }
    return std::move(output.stdoutText);
}

std::vector<PortInfo> LsofPortDiscovery::discover(std::stop_token cancel) const {
    std::string merged;
    for (const auto& arguments : argumentRuns()) {
        // Each run's output ends its last file; a line break keeps the next
        // run's first line from joining it.
        merged += listing(arguments, cancel);
        merged += '\n';
    }
    return PortParser::parse(merged);
}

std::vector<PortInfo> PortService::scan(std::stop_token cancel) const {
    auto ports = discovery->discover(std::move(cancel));
    std::map<std::int64_t, std::optional<double>> startTimes;
    for (auto& port : ports) {
        auto found = startTimes.find(port.pid);
        if (found == startTimes.end()) found = startTimes.emplace(port.pid, inspector->startTime(port.pid)).first;
        port = PortInfo(port.port, port.protocolType, port.address, port.processName, port.pid, port.user, port.state, found->second);
    }
    return ports;
}

}  // namespace vintrel
