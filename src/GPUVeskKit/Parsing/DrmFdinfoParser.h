#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Reads the DRM keys of one open file's fdinfo (Linux): the client the file
// belongs to and the busy time of its engines.
namespace vintrel::DrmFdinfoParser {

struct Client {
    std::string driver;
    std::optional<std::uint64_t> clientID;
    // The sum of every "drm-engine-<name>: <n> ns" line; absent without one.
    std::optional<std::uint64_t> engineNanoseconds;

    friend bool operator==(const Client&, const Client&) = default;
};

// Absent when the text has no "drm-driver" line (the file is not a DRM client).
std::optional<Client> parse(std::string_view fdinfo);

}  // namespace vintrel::DrmFdinfoParser
