/*
 * Converts energy counts into average watts over an interval. For each channel, reading asks
 * component which part it belongs to and joules for its amount, then adds the amount to that
 * part's total. Channels with an unknown name or unit are skipped, and a part that no channel fed
 * stays absent instead of showing zero.
 */
#include "GPUVeskKit/Sampling/EnergyMath.h"

#include "VintrelCore/Utilities/Text.h"

namespace vintrel::EnergyMath {

std::optional<Component> component(std::string_view channelName) {
    if (channelName == "CPU Energy") return Component::cpu;
    if (channelName == "GPU Energy" || channelName == "GPU") return Component::gpu;
    if (channelName.starts_with("ANE")) return Component::neuralEngine;
    return std::nullopt;
}

std::optional<double> joules(std::int64_t value, std::string_view unit) {
    const std::string label = text::trimmed(unit, text::TrimSet::spacesAndTabs);
    const auto amount = static_cast<double>(value);
    if (label == "mJ") return amount / 1e3;
    if (label == "uJ" || label == "\u00B5J") return amount / 1e6;
    if (label == "nJ") return amount / 1e9;
    if (label == "J") return amount;
    return std::nullopt;
}

std::optional<PowerReading> reading(const std::vector<Channel>& channels, double interval) {
    // The negated test refuses NaN as well as zero and negative intervals.
    if (!(interval > 0)) return std::nullopt;
    std::optional<double> totals[3];
    for (const Channel& channel : channels) {
        const auto part = component(channel.name);
        if (!part) continue;
        const auto energy = joules(channel.value, channel.unit);
        if (!energy) continue;
        // The index follows the order of Component: cpu 0, gpu 1, neuralEngine 2. The array size
        // and the watts calls below rely on it.
        auto& total = totals[static_cast<int>(*part)];
        total = total.value_or(0) + *energy;
    }
    if (!totals[0] && !totals[1] && !totals[2]) return std::nullopt;
    auto watts = [&](int index) -> std::optional<double> {
        if (!totals[index]) return std::nullopt;
        // For example, 30000000 uJ is 30 J, which over 2 seconds gives 15 W.
        return *totals[index] / interval;
    };
    return PowerReading{watts(0), watts(1), watts(2), interval};
}

}  // namespace vintrel::EnergyMath
