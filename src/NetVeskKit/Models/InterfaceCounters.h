#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vintrel {

// Cumulative bytes through one interface, as the agent reports them.
struct InterfaceCounters {
    std::string name;
    std::uint64_t bytesIn = 0;
    std::uint64_t bytesOut = 0;

    // Loopback, tunnels, bridges and the like, by a fixed list of name prefixes.
    bool isVirtual() const;

    friend bool operator==(const InterfaceCounters&, const InterfaceCounters&) = default;
};

// One interface's rates over one interval.
struct InterfaceThroughput {
    std::string name;
    double inBytesPerSecond = 0;
    double outBytesPerSecond = 0;
    bool isVirtual = false;

    friend bool operator==(const InterfaceThroughput&, const InterfaceThroughput&) = default;
};

// The result of one rated interval: one entry per interface, sorted by name.
struct NetworkThroughput {
    std::vector<InterfaceThroughput> interfaces;
    double intervalSeconds = 0;

    // Totals over the interfaces that are not virtual.
    double inBytesPerSecond() const;
    double outBytesPerSecond() const;

    friend bool operator==(const NetworkThroughput&, const NetworkThroughput&) = default;
};

void to_json(nlohmann::json& json, const InterfaceCounters& value);
void from_json(const nlohmann::json& json, InterfaceCounters& value);
// Every Mac sends its list every second: read straight from the text, with
// the outcome the general reader gives.
template <class T>
T decodeJson(std::string_view text);
template <>
std::vector<InterfaceCounters> decodeJson<std::vector<InterfaceCounters>>(std::string_view text);

void to_json(nlohmann::json& json, const InterfaceThroughput& value);
void from_json(const nlohmann::json& json, InterfaceThroughput& value);
void to_json(nlohmann::json& json, const NetworkThroughput& value);
void from_json(const nlohmann::json& json, NetworkThroughput& value);

}  // namespace vintrel
