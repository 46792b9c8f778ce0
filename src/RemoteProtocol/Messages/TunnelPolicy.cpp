#include "RemoteProtocol/Messages/TunnelPolicy.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

namespace {

// An optional sign and one or more ASCII digits, nothing else, within 64 bits.
std::optional<std::int64_t> readInteger(std::string_view piece) {
    bool negative = false;
    if (!piece.empty() && (piece.front() == '+' || piece.front() == '-')) {
        negative = piece.front() == '-';
        piece.remove_prefix(1);
    }
    if (piece.empty() || !std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // Read the magnitude unsigned so that the most negative value still reads.
    std::uint64_t magnitude = 0;
    const auto result = std::from_chars(piece.data(), piece.data() + piece.size(), magnitude);
    if (result.ec != std::errc{} || result.ptr != piece.data() + piece.size()) return std::nullopt;
    constexpr auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (!negative) {
        if (magnitude > limit) return std::nullopt;
        return static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > limit + 1) return std::nullopt;
    return magnitude == limit + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
}

}  // namespace

TunnelPolicy::TunnelPolicy(Mode mode, std::vector<std::int64_t> ports) : mode(mode), ports(std::move(ports)) {
    std::erase_if(this->ports, [](std::int64_t port) { return !isPort(port); });
    std::sort(this->ports.begin(), this->ports.end());
    this->ports.erase(std::unique(this->ports.begin(), this->ports.end()), this->ports.end());
}

bool TunnelPolicy::allows(std::int64_t port) const {
    if (!isPort(port)) return false;
    switch (mode) {
    case Mode::off: return false;
    case Mode::ssh: return port == sshPort;
    case Mode::sshAndPorts: return port == sshPort || std::find(ports.begin(), ports.end(), port) != ports.end();
    case Mode::anyPort: return true;
    }
    return false;
}

std::optional<std::vector<std::int64_t>> TunnelPolicy::parsePorts(std::string_view text) {
    std::vector<std::int64_t> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find_first_of(", ", start), text.size());
        const std::string_view piece = text.substr(start, end - start);
        if (!piece.empty()) {
            const auto value = readInteger(piece);
            if (!value || !isPort(*value)) return std::nullopt;
            out.push_back(*value);
        }
        start = end + 1;
    }
    return out;
}

constexpr auto tunnelPolicyFields = coding::fields(
    coding::member("mode", &TunnelPolicy::mode),
    coding::member("ports", &TunnelPolicy::ports));

void to_json(Json& json, const TunnelPolicy& value) { coding::encodeFields(json, value, tunnelPolicyFields); }
void from_json(const Json& json, TunnelPolicy& value) { coding::decodeFields(json, value, tunnelPolicyFields); }

}  // namespace vintrel
