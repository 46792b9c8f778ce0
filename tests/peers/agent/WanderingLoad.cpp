#include "WanderingLoad.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace vintrel::testing {

namespace {

// Scheduler ticks a core spends per second.
constexpr double ticksPerSecond = 10000;

}  // namespace

WanderingLoad::WanderingLoad(int cores, double level, int index)
    : level_(level), index_(index), ticks_(static_cast<std::size_t>(std::max(1, cores))) {}

nlohmann::json WanderingLoad::advance(double seconds) {
    const double step = std::max(0.0, seconds - last_);
    last_ = std::max(last_, seconds);
    const double index = index_;
    const double wave = 0.08 * std::sin(seconds / 9 + index) + 0.04 * std::sin(seconds / 2.3 + index * 2);
    nlohmann::json cores = nlohmann::json::array();
    for (std::size_t core = 0; core < ticks_.size(); ++core) {
        const double spread = 0.85 + 0.3 * double(core) / double(ticks_.size());
        const double busy = std::clamp((level_ + wave) * spread, 0.01, 0.99);
        auto& ticks = ticks_[core];
        ticks[0] += ticksPerSecond * step * busy * 0.7;
        ticks[1] += ticksPerSecond * step * busy * 0.3;
        ticks[2] += ticksPerSecond * step * (1 - busy);
        cores.push_back(nlohmann::json{{"user", std::llround(ticks[0])},
                                       {"system", std::llround(ticks[1])},
                                       {"idle", std::llround(ticks[2])},
                                       {"nice", 0}});
    }
    const double average = double(ticks_.size()) * std::clamp(level_ + wave, 0.0, 1.0);
    return nlohmann::json{{"cores", std::move(cores)},
                          {"loadAverage", {average, average * 0.9, average * 0.8}},
                          {"thermal", level_ > 0.9 ? "fair" : "nominal"}};
}

}  // namespace vintrel::testing
