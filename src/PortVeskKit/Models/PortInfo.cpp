#include "PortVeskKit/Models/PortInfo.h"

#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel {

namespace {
constexpr std::array<std::string_view, 2> stateCases = {"listen", "other"};

std::string identity(PortProtocol protocolType, std::int64_t pid, const std::string& address, std::int64_t port) {
    return std::string(rawValue(protocolType)) + "-" + decimalText(pid) + "-" + address + "-" + decimalText(port);
}
}  // namespace

PortState PortState::fromLsofValue(std::string_view value) {
    if (text::uppercased(value) == "LISTEN") return listen();
    return other(std::string(value));
}

PortInfo::PortInfo(std::int64_t port, PortProtocol protocolType, std::string address, std::string processName, std::int64_t pid,
                   std::optional<std::string> user, std::optional<PortState> state, std::optional<double> startTime)
    : id(identity(protocolType, pid, address, port)),
      port(port),
      protocolType(protocolType),
      address(std::move(address)),
      processName(std::move(processName)),
      pid(pid),
      user(std::move(user)),
      state(std::move(state)),
      startTime(startTime) {}

PortInfo PortInfo::withStartTime(std::optional<double> newStartTime) const {
    return PortInfo(port, protocolType, address, processName, pid, user, state, newStartTime);
}

std::string PortInfo::endpoint() const {
    if (address.find(':') != std::string::npos) return "[" + address + "]:" + decimalText(port);
    return address + ":" + decimalText(port);
}

void to_json(Json& json, const PortState& value) {
    if (value.isListen()) {
        json = coding::keyed("listen");
        return;
    }
    Json payload = Json::object();
    coding::put(payload, "_0", value.label());
    json = coding::keyed("other", std::move(payload));
}

void from_json(const Json& json, PortState& value) {
    const auto found = coding::keyedCase(json, stateCases);
    if (found.name == "listen") {
        value = PortState::listen();
        return;
    }
    try {
        value = PortState::other(coding::required<std::string>(found.payload, "_0"));
    } catch (const DecodingError& error) {
        coding::rethrowAt(error, found.name);
    }
}

constexpr auto portInfoFields = coding::fields(
    coding::member("id", &PortInfo::id),
    coding::member("port", &PortInfo::port),
    coding::member("protocolType", &PortInfo::protocolType),
    coding::member("address", &PortInfo::address),
    coding::member("processName", &PortInfo::processName),
    coding::member("pid", &PortInfo::pid),
    coding::member("user", &PortInfo::user),
    coding::member("state", &PortInfo::state),
    coding::member("startTime", &PortInfo::startTime));

void to_json(Json& json, const PortInfo& value) { coding::encodeFields(json, value, portInfoFields); }
void from_json(const Json& json, PortInfo& value) { coding::decodeFields(json, value, portInfoFields); }

}  // namespace vintrel

namespace {
void mix(std::size_t& seed, std::size_t h) { seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }
}  // namespace

std::size_t std::hash<vintrel::PortState>::operator()(const vintrel::PortState& state) const noexcept {
    std::size_t seed = std::hash<bool>{}(state.isListen());
    mix(seed, std::hash<std::string>{}(state.label()));
    return seed;
}

std::size_t std::hash<vintrel::PortInfo>::operator()(const vintrel::PortInfo& info) const noexcept {
    std::size_t seed = std::hash<std::string>{}(info.id);
    mix(seed, std::hash<std::int64_t>{}(info.port));
    mix(seed, std::hash<std::string>{}(info.address));
    mix(seed, std::hash<std::string>{}(info.processName));
    mix(seed, std::hash<std::int64_t>{}(info.pid));
    mix(seed, info.user ? std::hash<std::string>{}(*info.user) : 0);
    mix(seed, info.state ? std::hash<vintrel::PortState>{}(*info.state) : 0);
    mix(seed, info.startTime ? std::hash<double>{}(*info.startTime == 0 ? 0.0 : *info.startTime) : 0);
    mix(seed, static_cast<std::size_t>(info.protocolType));
    return seed;
}
