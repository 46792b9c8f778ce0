#include "GPUVeskKit/Parsing/DrmFdinfoParser.h"

#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel::DrmFdinfoParser {

namespace {

std::optional<std::uint64_t> unsignedValue(std::string_view text) {
    const auto value = toolText::decimal(text);
    if (!value || *value < 0) return std::nullopt;
    return static_cast<std::uint64_t>(*value);
}

}  // namespace

std::optional<Client> parse(std::string_view fdinfo) {
    std::optional<Client> client;
    std::optional<std::uint64_t> clientID;
    std::optional<std::uint64_t> busy;
    for (const std::string& line : toolText::lines(fdinfo)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string key = line.substr(0, colon);
        const std::string value = text::trimmed(std::string_view(line).substr(colon + 1), text::TrimSet::spacesAndTabs);
        if (key == "drm-driver") {
            client.emplace();
            client->driver = value;
        } else if (key == "drm-client-id") {
            clientID = unsignedValue(value);
        } else if (key.starts_with("drm-engine-") && !key.starts_with("drm-engine-capacity-")) {
            // "<n> ns"; other units do not occur for engine time.
            const auto blank = value.find(' ');
            if (blank == std::string::npos || value.substr(blank + 1) != "ns") continue;
            if (const auto ns = unsignedValue(value.substr(0, blank))) busy = saturatingAdd(busy.value_or(0), *ns);
        }
    }
    if (client) {
        client->clientID = clientID;
        client->engineNanoseconds = busy;
    }
    return client;
}

}  // namespace vintrel::DrmFdinfoParser
