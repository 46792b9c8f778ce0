#include "NetVeskKit/Parsing/WiFiParsers.h"

#include <nlohmann/json.hpp>

#include "VintrelCore/Utilities/LooseJSON.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Regex.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel {

namespace {

using nlohmann::json;

const Regex& signalPattern() {
    static const Regex pattern = Regex::constant(R"((-?\d+)\s*dBm\s*/\s*(-?\d+)\s*dBm)");
    return pattern;
}
const Regex& packetsPattern() {
    static const Regex pattern = Regex::constant(R"((\d+) packets transmitted, (\d+) packets received, ([0-9.]+)% packet loss)");
    return pattern;
}
const Regex& roundTripPattern() {
    static const Regex pattern = Regex::constant(R"(round-trip min/avg/max/(?:stddev|std-dev) = ([0-9.]+)/([0-9.]+)/([0-9.]+))");
    return pattern;
}

std::optional<std::string> stringMember(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::optional<std::int64_t> integerGroup(const Regex::Groups& groups, std::size_t index) {
    if (groups.size() <= index || !groups[index]) return std::nullopt;
    return toolText::decimal(*groups[index]);
}

std::optional<double> numberGroup(const Regex::Groups& groups, std::size_t index) {
    double value = 0;
    if (groups.size() <= index || !groups[index] || !parseDouble(*groups[index], value)) return std::nullopt;
    return value;
}

const json* findInterface(const json& sections, std::string_view interface) {
    for (const auto& section : sections) {
        if (!section.is_object()) continue;
        const auto interfaces = section.find("spairport_airport_interfaces");
        if (interfaces == section.end() || !interfaces->is_array()) continue;
        for (const auto& candidate : *interfaces) {
            if (candidate.is_object() && stringMember(candidate, "_name") == std::string(interface)) return &candidate;
        }
    }
    return nullptr;
}

WiFiInfo connectedInfo(const json& network) {
    WiFiInfo info;
    info.isConnected = true;
    if (auto name = stringMember(network, "_name"); name && !name->empty() && *name != "<redacted>") info.networkName = std::move(name);
    info.channel = stringMember(network, "spairport_network_channel");
    info.phyMode = stringMember(network, "spairport_network_phymode");
    if (const auto rate = network.find("spairport_network_rate"); rate != network.end() && rate->is_number_integer()) {
        info.transmitRateMbps = rate->is_number_unsigned() ? saturatingCast<std::int64_t>(rate->get<double>()) : rate->get<std::int64_t>();
    }
    if (const auto mode = stringMember(network, "spairport_security_mode")) info.security = WiFiParser::humanizeSecurity(*mode);
    if (const auto noise = stringMember(network, "spairport_signal_noise")) {
        if (const auto groups = signalPattern().groups(*noise)) {
            info.signalDBm = integerGroup(*groups, 1);
            info.noiseDBm = integerGroup(*groups, 2);
        }
    }
    info.countryCode = stringMember(network, "spairport_network_country_code");
    return info;
}

}  // namespace

std::optional<WiFiInfo> WiFiParser::parse(std::string_view text, std::string_view interface) {
    const auto brace = text.find('{');
    if (brace == std::string_view::npos) return std::nullopt;
    const std::optional<json> document = LooseJSON::parse(text.substr(brace));
    if (!document || !document->is_object()) return std::nullopt;
    const json& report = *document;
    const auto sections = report.find("SPAirPortDataType");
    if (sections == report.end() || !sections->is_array()) return std::nullopt;
    const json* found = findInterface(*sections, interface);
    if (found == nullptr) return std::nullopt;
    const std::string status = stringMember(*found, "spairport_status_information").value_or("");
    const bool connected = status.ends_with("connected") && !status.ends_with("disconnected");
    const auto network = found->find("spairport_current_network_information");
    if (!connected || network == found->end() || !network->is_object()) return WiFiInfo{};
    return connectedInfo(*network);
}

std::string WiFiParser::humanizeSecurity(std::string_view mode) {
    std::string rest(mode);
    constexpr std::string_view prefix = "spairport_security_mode_";
    for (auto at = rest.find(prefix); at != std::string::npos; at = rest.find(prefix)) rest.erase(at, prefix.size());
    std::string result;
    for (auto& piece : toolText::split(rest, '_')) {
        const std::string lower = text::lowercased(piece);
        if (lower.starts_with("wpa") || lower == "wep") {
            piece = text::uppercased(piece);
        } else {
            // The first character, whole, in upper case; the rest as it stands.
            std::size_t length = 1;
            const auto lead = static_cast<unsigned char>(piece[0]);
            if (lead >= 0xF0) length = 4;
            else if (lead >= 0xE0) length = 3;
            else if (lead >= 0xC0) length = 2;
            length = std::min(length, piece.size());
            piece = text::uppercased(piece.substr(0, length)) + piece.substr(length);
        }
        result += (result.empty() ? "" : " ") + piece;
    }
    return result;
}

std::optional<PingResult> PingParser::parse(std::string_view text, const std::string& host) {
    const auto packets = packetsPattern().groups(text);
    if (!packets) return std::nullopt;
    const auto transmitted = integerGroup(*packets, 1);
    const auto received = integerGroup(*packets, 2);
    const auto loss = numberGroup(*packets, 3);
    if (!transmitted || !received || !loss) return std::nullopt;
    PingResult result{host, *transmitted, *received, *loss, std::nullopt, std::nullopt, std::nullopt};
    if (const auto times = roundTripPattern().groups(text)) {
        result.minMilliseconds = numberGroup(*times, 1);
        result.averageMilliseconds = numberGroup(*times, 2);
        result.maxMilliseconds = numberGroup(*times, 3);
    }
    return result;
}

}  // namespace vintrel
