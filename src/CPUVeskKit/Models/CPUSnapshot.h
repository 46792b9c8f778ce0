#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "VintrelCore/Utilities/RawValues.h"

namespace vintrel {

// The cumulative scheduler ticks of one logical core since boot. Each counter
// is 32 bits wide and wraps round at 2^32.
struct CoreTicks {
    std::uint32_t user = 0;
    std::uint32_t system = 0;
    std::uint32_t idle = 0;
    std::uint32_t nice = 0;

    friend bool operator==(const CoreTicks&, const CoreTicks&) = default;
};

enum class ThermalLevel { nominal, fair, serious, critical };

template <>
struct RawValues<ThermalLevel> {
    static constexpr CaseTable<ThermalLevel, 4> table{{
        {ThermalLevel::nominal, "nominal"},
        {ThermalLevel::fair, "fair"},
        {ThermalLevel::serious, "serious"},
        {ThermalLevel::critical, "critical"},
    }};
};

// "Normal", "Slightly raised", or a sentence saying macOS slows the CPU.
std::string_view label(ThermalLevel level);
// Serious and critical: macOS may slow the CPU to cool it.
bool isElevated(ThermalLevel level);

// One reading of the processor's load: the reply of "cpu.snapshot".
struct CPUSnapshot {
    std::vector<CoreTicks> cores;  // in core order
    // The 1-, 5- and 15-minute load averages; shorter or empty when the system gives fewer.
    std::vector<double> loadAverage;
    std::optional<ThermalLevel> thermal;

    friend bool operator==(const CPUSnapshot&, const CPUSnapshot&) = default;
};

void to_json(nlohmann::json& json, const CoreTicks& ticks);
void from_json(const nlohmann::json& json, CoreTicks& ticks);
void to_json(nlohmann::json& json, const CPUSnapshot& snapshot);
void from_json(const nlohmann::json& json, CPUSnapshot& snapshot);

// Every Mac sends one every second: read straight from the text, with the
// outcome the general reader gives.
template <class T>
T decodeJson(std::string_view text);
template <>
CPUSnapshot decodeJson<CPUSnapshot>(std::string_view text);

}  // namespace vintrel
