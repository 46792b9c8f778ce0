#include "ContainerVeskKit/Parsing/ContainerStatsParsers.h"

#include <nlohmann/json.hpp>

#include "VintrelCore/Utilities/ByteSizeText.h"
#include "VintrelCore/Utilities/LooseJSON.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel {

namespace {

std::optional<std::string> firstPresent(const nlohmann::json& object, std::string_view key, std::string_view fallback) {
    if (auto value = LooseJSON::string(object, key)) return value;
    return LooseJSON::string(object, fallback);
}

}  // namespace

ContainerStats DockerStatsParser::stats(const std::optional<std::string>& cpu, const std::optional<std::string>& memory,
                                        const std::optional<std::string>& memoryPercent,
                                        const std::optional<std::string>& pids) {
    ContainerStats stats;
    if (cpu) stats.cpuPercent = ByteSizeText::percent(*cpu);
    // Split keeping empty parts: "/ 2GiB" names no used figure but a limit.
    const std::string memoryText = memory.value_or("");
    const auto slash = memoryText.find('/');
    stats.memoryUsedBytes = ByteSizeText::parse(std::string_view(memoryText).substr(0, slash));
    if (slash != std::string::npos) {
        const auto rest = std::string_view(memoryText).substr(slash + 1);
        stats.memoryLimitBytes = ByteSizeText::parse(rest.substr(0, rest.find('/')));
    }
    if (memoryPercent) stats.memoryPercent = ByteSizeText::percent(*memoryPercent);
    if (pids) {
        const std::string count = text::trimmed(*pids, text::TrimSet::spacesAndTabs);
        if (!count.empty()) stats.pids = toolText::decimal(count);
    }
    return stats;
}

ContainerStatsMap DockerStatsParser::parse(std::string_view text) {
    ContainerStatsMap map;
    for (const auto& object : LooseJSON::objects(text)) {
        auto key = LooseJSON::text(object, "ID");
        if (!key) key = LooseJSON::text(object, "Container");
        if (!key) continue;
        map[*key] = stats(LooseJSON::string(object, "CPUPerc"), LooseJSON::string(object, "MemUsage"),
                          LooseJSON::string(object, "MemPerc"), LooseJSON::string(object, "PIDs"));
    }
    return map;
}

ContainerStatsMap PodmanStatsParser::parse(std::string_view text) {
    ContainerStatsMap map;
    for (const auto& object : LooseJSON::objects(text)) {
        auto key = LooseJSON::text(object, "id");
        if (!key) key = LooseJSON::text(object, "ID");
        if (!key) continue;
        map[*key] = DockerStatsParser::stats(firstPresent(object, "cpu_percent", "CPU"), firstPresent(object, "mem_usage", "MemUsage"),
                                             firstPresent(object, "mem_percent", "Mem"), firstPresent(object, "pids", "PIDS"));
    }
    return map;
}

std::vector<ContainerInfo> ContainerStatsMerge::merge(std::vector<ContainerInfo> containers, const ContainerStatsMap& stats) {
    for (auto& container : containers) {
        container.stats.reset();
        if (const auto exact = stats.find(container.id); exact != stats.end()) {
            container.stats = exact->second;
            continue;
        }
        for (const auto& [key, value] : stats) {
            if (!key.empty() && container.id.starts_with(key)) {
                container.stats = value;
                break;
            }
        }
    }
    return containers;
}

}  // namespace vintrel
