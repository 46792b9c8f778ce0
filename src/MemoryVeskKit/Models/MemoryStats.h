#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "VintrelCore/Utilities/RawValues.h"
#include "VintrelCore/Utilities/UnavailableError.h"

namespace vintrel {

// The kernel's memory-pressure state.
enum class MemoryPressure { normal, warning, critical };

template <>
struct RawValues<MemoryPressure> {
    static constexpr CaseTable<MemoryPressure, 3> table{{
        {MemoryPressure::normal, "Normal"},
        {MemoryPressure::warning, "Warning"},
        {MemoryPressure::critical, "Critical"},
    }};
};

// The kernel reports its level as 1, 2 or 4; any other number is no level.
std::optional<MemoryPressure> memoryPressureForSysctlLevel(std::int32_t level);

// One memory reading of a Mac: the reply of "memory.stats".
struct MemoryStats {
    std::uint64_t physicalBytes = 0;
    std::uint64_t pageSize = 0;
    std::uint64_t wiredPages = 0;
    std::uint64_t compressorPages = 0;
    std::uint64_t purgeablePages = 0;
    std::uint64_t externalPages = 0;  // file-backed
    std::uint64_t internalPages = 0;  // anonymous, owned by apps
    std::optional<std::uint64_t> swapUsedBytes;  // absent when the swap figures were unreadable
    std::optional<MemoryPressure> pressure;
    std::optional<std::uint64_t> swapTotalBytes;  // absent together with swapUsedBytes

    friend bool operator==(const MemoryStats&, const MemoryStats&) = default;
};

using MemoryReadError = UnavailableError<struct MemoryReadErrorTag>;

void to_json(nlohmann::json& json, const MemoryStats& stats);
void from_json(const nlohmann::json& json, MemoryStats& stats);

// Every Mac sends one every second: read straight from the text, with the
// outcome the general reader gives.
template <class T>
T decodeJson(std::string_view text);
template <>
MemoryStats decodeJson<MemoryStats>(std::string_view text);

}  // namespace vintrel
