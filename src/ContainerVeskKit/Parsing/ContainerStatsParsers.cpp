#include "ContainerVeskKit/Parsing/ContainerStatsParsers.h"

#include <nlohmann/json.hpp>

#include "VintrelCore/Utilities/ByteSizeText.h"
#include "VintrelCore/Utilities/LooseJSON.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel {

namespace {

// The keys one engine's statistics use; a second key is tried when the first
// is missing, and an empty one is not tried.
struct StatsKeys {
    std::string_view id[2];
    std::string_view cpu[2];
    std::string_view memory[2];
    std::string_view memoryPercent[2];
    std::string_view pids[2];
};

constexpr StatsKeys dockerKeys{{"ID", "Container"}, {"CPUPerc", ""}, {"MemUsage", ""}, {"MemPerc", ""}, {"PIDs", ""}};
constexpr StatsKeys podmanKeys{{"id", "ID"}, {"cpu_percent", "CPU"}, {"mem_usage", "MemUsage"}, {"mem_percent", "Mem"}, {"pids", "PIDS"}};

std::optional<std::string> firstPresent(const nlohmann::json& object, const std::string_view (&keys)[2]) {
    if (auto value = LooseJSON::string(object, keys[0])) return value;
    if (keys[1].empty()) return std::nullopt;
    return LooseJSON::string(object, keys[1]);
}

ContainerStatsMap parseStats(std::string_view text, const StatsKeys& keys) {
    ContainerStatsMap map;
    for (const auto& object : LooseJSON::objects(text)) {
        auto key = LooseJSON::text(object, keys.id[0]);
        if (!key) key = LooseJSON::text(object, keys.id[1]);
        if (!key) continue;
        map[*key] = DockerStatsParser::stats(firstPresent(object, keys.cpu), firstPresent(object, keys.memory),
                                             firstPresent(object, keys.memoryPercent), firstPresent(object, keys.pids));
    }
    return map;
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

ContainerStatsMap DockerStatsParser::parse(std::string_view text) { return parseStats(text, dockerKeys); }

ContainerStatsMap PodmanStatsParser::parse(std::string_view text) { return parseStats(text, podmanKeys); }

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
