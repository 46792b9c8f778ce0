#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "VintrelCore/Utilities/UnavailableError.h"

namespace vintrel {

// One process's cumulative counters at reading time.
struct ProcessUsage {
    std::int64_t pid = 0;
    std::string name;
    // The process's start time in the system's own ticks: a different value
    // for a known pid means the pid now belongs to another process.
    std::uint64_t generation = 0;
    // Absent when the system gives no start time, or one not in the past.
    std::optional<std::uint64_t> ageNanoseconds;
    std::uint64_t cpuTimeNanoseconds = 0;
    std::uint64_t memoryFootprintBytes = 0;
    std::uint64_t diskBytesRead = 0;
    std::uint64_t diskBytesWritten = 0;

    friend bool operator==(const ProcessUsage&, const ProcessUsage&) = default;
};

// One reading of every process the agent could inspect.
struct ProcessUsageSnapshot {
    std::vector<ProcessUsage> usages;
    std::int64_t unreadable = 0;

    friend bool operator==(const ProcessUsageSnapshot&, const ProcessUsageSnapshot&) = default;
};

using ProcessUsageError = UnavailableError<struct ProcessUsageErrorTag>;

void to_json(nlohmann::json& json, const ProcessUsage& usage);
void from_json(const nlohmann::json& json, ProcessUsage& usage);
void to_json(nlohmann::json& json, const ProcessUsageSnapshot& snapshot);
void from_json(const nlohmann::json& json, ProcessUsageSnapshot& snapshot);

// A reply lists every process of a Mac: it is read straight from the text,
// with the same outcome as the general reader (which the second reads with).
template <class T>
T decodeJson(std::string_view text);
template <>
ProcessUsageSnapshot decodeJson<ProcessUsageSnapshot>(std::string_view text);

}  // namespace vintrel
