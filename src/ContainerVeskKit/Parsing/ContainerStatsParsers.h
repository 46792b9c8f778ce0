#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ContainerVeskKit/Models/ContainerModels.h"

// Readers of the engines' statistics output, keyed by the container id as the
// statistics command printed it (possibly shortened). A later entry with the
// same key wins; nothing here fails.
namespace vintrel {

using ContainerStatsMap = std::map<std::string, ContainerStats>;

namespace DockerStatsParser {
ContainerStatsMap parse(std::string_view text);
// "0.52%", "12.5MiB / 1.944GiB", "0.63%", "7" to figures; each text that does
// not read leaves its figure absent.
ContainerStats stats(const std::optional<std::string>& cpu, const std::optional<std::string>& memory,
                     const std::optional<std::string>& memoryPercent, const std::optional<std::string>& pids);
}  // namespace DockerStatsParser

namespace PodmanStatsParser {
ContainerStatsMap parse(std::string_view text);
}

namespace ContainerStatsMerge {
// Each container gets the entry of its id, else one whose non-empty key
// begins its id; the list keeps its order and length.
std::vector<ContainerInfo> merge(std::vector<ContainerInfo> containers, const ContainerStatsMap& stats);
}  // namespace ContainerStatsMerge

}  // namespace vintrel
