#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "VintrelCore/Utilities/Date.h"

namespace vintrel {

// One process of a watched Mac, as its process listing shows it.
struct ProcessEntry {
    std::int64_t pid = 0;
    std::int64_t ppid = 0;
    std::int64_t uid = 0;
    std::string user;
    std::string state;  // scheduler state code: one letter, then flags ("Ss", "R+")
    std::optional<Date> startTime;
    std::string elapsed;  // [[dd-]hh:]mm:ss
    double cpuPercent = 0;  // 100 = one fully busy core
    std::int64_t residentKB = 0;
    std::string executable;
    // Seconds since 1970 from the kernel's process table. An end-process
    // request carries it back so the agent can tell a reused pid apart.
    std::optional<double> identityStartTime;

    std::int64_t id() const { return pid; }
    // The last piece of the executable when it is a path; a bare name whole.
    std::string name() const;
    // The name shown for an executable as `ps` gives it.
    static std::string nameOf(const std::string& executable);
    ProcessEntry withIdentity(std::optional<double> startTime) const;
    bool isOwned(std::int64_t byUID) const { return uid == byUID; }
    std::string stateLabel() const;
    // For the two processes whose end logs the user out.
    std::optional<std::string> sessionWarning() const;
    std::string memoryLabel() const;
    std::string elapsedLabel() const;

    friend bool operator==(const ProcessEntry&, const ProcessEntry&) = default;
};

namespace ByteCountLabel {
// A resident size in kilobytes as a byte-count text; negative counts read as 0.
std::string kilobytes(std::int64_t kilobytes);
}  // namespace ByteCountLabel

namespace ElapsedTime {
// "3-01:02:03" -> "3d 1h", "05:12" -> "5m 12s"; an unreadable text comes back unchanged.
std::string label(std::string_view elapsed);
}  // namespace ElapsedTime

void to_json(nlohmann::json& json, const ProcessEntry& value);
void from_json(const nlohmann::json& json, ProcessEntry& value);

}  // namespace vintrel
