#include "ContainerVeskKit/Parsing/ContainerListParsers.h"

#include <nlohmann/json.hpp>

#include "ContainerVeskKit/Parsing/ImageReference.h"
#include "VintrelCore/Utilities/ToolText.h"
#include "VintrelCore/Utilities/LooseJSON.h"
#include "VintrelCore/Utilities/Regex.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel {

namespace {

using nlohmann::json;

const Regex& publishedPortPattern() {
    static const Regex pattern = Regex::constant(R"(^(.*):(\d+)(?:-(\d+))?->(\d+)(?:-(\d+))?/(\w+)$)");
    return pattern;
}

const Regex& exposedPortPattern() {
    static const Regex pattern = Regex::constant(R"(^(\d+)(?:-(\d+))?/(\w+)$)");
    return pattern;
}

std::optional<std::string> labelValue(const std::map<std::string, std::string>& labels, const std::string& key) {
    const auto found = labels.find(key);
    if (found == labels.end()) return std::nullopt;
    return found->second;
}

std::optional<std::int64_t> portNumber(const std::optional<std::string>& group) {
    if (!group) return std::nullopt;
    return toolText::decimal(*group);
}

ContainerState stateOf(const json& object, const std::string& status) {
    if (const auto word = LooseJSON::text(object, "State")) return ContainerState::fromRaw(*word);
    return ContainerState::fromStatus(status);
}

std::vector<PortMapping> podmanPorts(const json& object) {
    std::vector<PortMapping> ports;
    for (const auto& port : LooseJSON::array(object, "Ports")) {
        const auto containerPort = LooseJSON::intValue(port, "container_port");
        if (!containerPort) continue;
        const std::int64_t range = LooseJSON::intValue(port, "range").value_or(1);
        std::optional<std::int64_t> hostPort = LooseJSON::intValue(port, "host_port");
        if (hostPort == 0) hostPort.reset();
        PortMapping mapping;
        mapping.hostIP = LooseJSON::text(port, "host_ip");
        mapping.hostPort = hostPort;
        mapping.containerPort = *containerPort;
        mapping.protocolName = LooseJSON::text(port, "protocol").value_or("tcp");
        if (range > 1) {
            // The inputs are below 9e15, so these sums cannot overflow.
            mapping.containerPortEnd = *containerPort + range - 1;
            if (hostPort) mapping.hostPortEnd = *hostPort + range - 1;
        }
        ports.push_back(std::move(mapping));
    }
    return ports;
}

std::map<std::string, std::string> podmanLabels(const json& object) {
    std::map<std::string, std::string> labels;
    const auto found = object.is_object() ? object.find("Labels") : object.end();
    if (found == object.end() || !found->is_object()) return labels;
    for (const auto& [key, value] : found->items()) {
        if (value.is_string()) labels[key] = value.get<std::string>();
    }
    return labels;
}

}  // namespace

std::vector<ContainerInfo> DockerPSParser::parse(std::string_view text) {
    std::vector<ContainerInfo> containers;
    for (const auto& object : LooseJSON::objects(text)) {
        auto id = LooseJSON::text(object, "ID");
        if (!id) continue;
        ContainerInfo info;
        info.status = LooseJSON::text(object, "Status").value_or("");
        info.state = stateOf(object, info.status);
        const auto labels = LabelParser::parse(LooseJSON::string(object, "Labels").value_or(""));
        const auto names = toolText::split(LooseJSON::text(object, "Names").value_or(*id), ',');
        info.name = names.empty() ? *id : names.front();
        info.image = LooseJSON::text(object, "Image").value_or("");
        info.ports = DockerPortsParser::parse(LooseJSON::string(object, "Ports").value_or(""));
        info.composeProject = labelValue(labels, "com.docker.compose.project");
        info.composeService = labelValue(labels, "com.docker.compose.service");
        info.createdAt = LooseJSON::text(object, "CreatedAt");
        info.id = std::move(*id);
        containers.push_back(std::move(info));
    }
    return containers;
}

std::vector<ContainerInfo> PodmanPSParser::parse(std::string_view text) {
    std::vector<ContainerInfo> containers;
    for (const auto& object : LooseJSON::objects(text)) {
        auto id = LooseJSON::text(object, "Id");
        if (!id) id = LooseJSON::text(object, "ID");
        if (!id) continue;
        const auto names = LooseJSON::strings(object, "Names");
        const std::string statusText = LooseJSON::text(object, "Status").value_or("");
        ContainerInfo info;
        info.state = stateOf(object, statusText);
        const auto labels = podmanLabels(object);
        info.ports = podmanPorts(object);
        info.createdAt = LooseJSON::text(object, "CreatedAt");
        info.name = names.empty() ? id->substr(0, 12) : names.front();
        info.image = LooseJSON::text(object, "Image").value_or("");
        info.status = statusText.empty() ? info.state.label() : statusText;
        if (!labels.empty()) {
            info.composeProject = labelValue(labels, "com.docker.compose.project");
            if (!info.composeProject) info.composeProject = labelValue(labels, "io.podman.compose.project");
            info.composeService = labelValue(labels, "com.docker.compose.service");
        }
        info.id = std::move(*id);
        containers.push_back(std::move(info));
    }
    return containers;
}

std::map<std::string, std::string> LabelParser::parse(std::string_view text) {
    std::map<std::string, std::string> labels;
    for (const auto& piece : toolText::split(text, ',')) {
        const auto equals = piece.find('=');
        if (equals == std::string::npos) continue;
        std::string key = text::trimmed(std::string_view(piece).substr(0, equals), text::TrimSet::spacesAndTabs);
        if (key.empty()) continue;
        labels[std::move(key)] = piece.substr(equals + 1);
    }
    return labels;
}

std::vector<PortMapping> DockerPortsParser::parse(std::string_view text) {
    std::vector<PortMapping> ports;
    for (const auto& rawPiece : toolText::split(text, ',')) {
        const std::string piece = text::trimmed(rawPiece, text::TrimSet::spacesAndTabs);
        const auto published = publishedPortPattern().groups(piece);
        const auto hostPort = published ? portNumber((*published)[2]) : std::nullopt;
        const auto containerPort = published ? portNumber((*published)[4]) : std::nullopt;
        if (published && hostPort && containerPort && (*published)[6]) {
            std::optional<std::string> address = (*published)[1];
            if (address && address->size() >= 2 && address->front() == '[' && address->back() == ']') {
                *address = address->substr(1, address->size() - 2);
            }
            if (address && address->empty()) address.reset();
            PortMapping mapping{address, hostPort, portNumber((*published)[3]), *containerPort, portNumber((*published)[5]),
                                *(*published)[6]};
            // Docker lists a port published on every address twice, once per
            // address family; the IPv6 twin adds nothing.
            const bool isTwin = (!address || *address == "::") && std::any_of(ports.begin(), ports.end(), [&](const PortMapping& m) {
                return m.hostPort == mapping.hostPort && m.containerPort == mapping.containerPort &&
                       m.protocolName == mapping.protocolName;
            });
            if (!isTwin) ports.push_back(std::move(mapping));
            continue;
        }
        const auto exposed = exposedPortPattern().groups(piece);
        const auto exposedPort = exposed ? portNumber((*exposed)[1]) : std::nullopt;
        if (exposed && exposedPort && (*exposed)[3]) {
            ports.push_back({std::nullopt, std::nullopt, std::nullopt, *exposedPort, portNumber((*exposed)[2]), *(*exposed)[3]});
        }
    }
    return ports;
}

bool ContainerID::isValid(std::string_view text) { return ImageReference::isValidID(text); }

}  // namespace vintrel
