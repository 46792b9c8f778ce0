#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "GPUVeskKit/Models/GPUSnapshot.h"

// GPU time per process from two successive client lists.
namespace vintrel::GPUClientSampling {

struct Total {
    std::string name;  // the first name seen for the pid
    std::optional<std::uint64_t> time;
    std::int64_t count = 0;

    friend bool operator==(const Total&, const Total&) = default;
};

std::map<std::int64_t, Total> totals(const std::vector<GPUClient>& clients);

// One row per process of `current`, busiest first (a row without a figure
// ranks below every figure), then by connections, then by pid. A figure needs
// a previous list holding the same pid under the same name and a counter that
// did not go backwards; it is capped at 100.
std::vector<GPUProcessUsage> usage(const std::vector<GPUClient>& current,
                                   const std::optional<std::vector<GPUClient>>& previous, double interval);

}  // namespace vintrel::GPUClientSampling
