#include "ContainerVeskKit/Models/ContainerModels.h"

#include <algorithm>

#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel {

std::string_view displayName(ContainerEngineKind kind) {
    switch (kind) {
    case ContainerEngineKind::docker: return "Docker";
    case ContainerEngineKind::podman: return "Podman";
    }
    return {};
}

namespace {

std::string range(std::int64_t first, const std::optional<std::int64_t>& last) {
    std::string out = decimalText(first);
    if (last) out += "-" + decimalText(*last);
    return out;
}

bool isWildcardAddress(const std::optional<std::string>& address) {
    return !address || address->empty() || *address == "0.0.0.0" || *address == "::" || *address == "[::]";
}

}  // namespace

std::string PortMapping::label() const {
    const std::string containerPart = range(containerPort, containerPortEnd);
    if (!hostPort) return containerPart + "/" + protocolName + " (not published)";
    std::string address;
    if (isWildcardAddress(hostIP)) {
        address = "*";
    } else if (hostIP->find(':') != std::string::npos) {
        address = "[" + *hostIP + "]";
    } else {
        address = *hostIP;
    }
    return address + ":" + range(*hostPort, hostPortEnd) + " \u2192 " + containerPart + "/" + protocolName;
}

std::string ContainerInfo::shortID() const { return text::graphemePrefix(id, 12); }

std::vector<PortMapping> ContainerInfo::publishedPorts() const {
    std::vector<PortMapping> out;
    std::copy_if(ports.begin(), ports.end(), std::back_inserter(out), [](const PortMapping& p) { return p.isPublished(); });
    return out;
}

std::size_t ContainerEngineReport::runningCount() const {
    return static_cast<std::size_t>(
        std::count_if(containers.begin(), containers.end(), [](const ContainerInfo& c) { return c.state.isActive(); }));
}

// ---- JSON ----

constexpr auto portMappingFields = coding::fields(
    coding::member("hostIP", &PortMapping::hostIP),
    coding::member("hostPort", &PortMapping::hostPort),
    coding::member("hostPortEnd", &PortMapping::hostPortEnd),
    coding::member("containerPort", &PortMapping::containerPort),
    coding::member("containerPortEnd", &PortMapping::containerPortEnd),
    coding::member("protocolName", &PortMapping::protocolName));

void to_json(Json& json, const PortMapping& value) { coding::encodeFields(json, value, portMappingFields); }
void from_json(const Json& json, PortMapping& value) { coding::decodeFields(json, value, portMappingFields); }

constexpr auto containerStatsFields = coding::fields(
    coding::member("cpuPercent", &ContainerStats::cpuPercent),
    coding::member("memoryUsedBytes", &ContainerStats::memoryUsedBytes),
    coding::member("memoryLimitBytes", &ContainerStats::memoryLimitBytes),
    coding::member("memoryPercent", &ContainerStats::memoryPercent),
    coding::member("pids", &ContainerStats::pids));

void to_json(Json& json, const ContainerStats& value) { coding::encodeFields(json, value, containerStatsFields); }
void from_json(const Json& json, ContainerStats& value) { coding::decodeFields(json, value, containerStatsFields); }

constexpr auto containerInfoFields = coding::fields(
    coding::member("id", &ContainerInfo::id),
    coding::member("name", &ContainerInfo::name),
    coding::member("image", &ContainerInfo::image),
    coding::member("state", &ContainerInfo::state),
    coding::member("status", &ContainerInfo::status),
    coding::member("ports", &ContainerInfo::ports),
    coding::member("composeProject", &ContainerInfo::composeProject),
    coding::member("composeService", &ContainerInfo::composeService),
    coding::member("createdAt", &ContainerInfo::createdAt),
    coding::member("stats", &ContainerInfo::stats));

void to_json(Json& json, const ContainerInfo& value) { coding::encodeFields(json, value, containerInfoFields); }
void from_json(const Json& json, ContainerInfo& value) { coding::decodeFields(json, value, containerInfoFields); }

constexpr auto containerEngineReportFields = coding::fields(
    coding::member("kind", &ContainerEngineReport::kind),
    coding::member("executable", &ContainerEngineReport::executable),
    coding::member("context", &ContainerEngineReport::context),
    coding::member("status", &ContainerEngineReport::status),
    coding::member("containers", &ContainerEngineReport::containers),
    coding::member("statsNote", &ContainerEngineReport::statsNote));

void to_json(Json& json, const ContainerEngineReport& value) {
    coding::encodeFields(json, value, containerEngineReportFields);
}
void from_json(const Json& json, ContainerEngineReport& value) {
    coding::decodeFields(json, value, containerEngineReportFields);
}

constexpr auto containerLogsFields = coding::fields(
    coding::member("containerID", &ContainerLogs::containerID),
    coding::member("lines", &ContainerLogs::lines),
    coding::member("truncated", &ContainerLogs::truncated));

void to_json(Json& json, const ContainerLogs& value) { coding::encodeFields(json, value, containerLogsFields); }
void from_json(const Json& json, ContainerLogs& value) { coding::decodeFields(json, value, containerLogsFields); }

}  // namespace vintrel
