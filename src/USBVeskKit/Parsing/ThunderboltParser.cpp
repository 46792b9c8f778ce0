/*
 * Turns a JSON report into ports, one bus at a time: the names of the attached devices are first
 * gathered from the nested "_items" lists, then each receptacle member becomes a port. The names
 * belong to the bus as a whole, so its connected ports share the same list. A wrong outer shape
 * gives no result, while gaps inside a bus leave a field absent or filled with a fixed wording.
 */
#include "USBVeskKit/Parsing/ThunderboltParser.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "VintrelCore/Utilities/LooseJSON.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel::ThunderboltParser {

namespace {

using nlohmann::json;

// Docks inside docks stay shallow in practice; a bound keeps a hostile report harmless.
constexpr int maxNesting = 32;

bool isArrayOfObjects(const json& value) {
    // An empty array passes, which is how a machine without such a bus ends up with an empty list
    // and not with an absent one.
    return value.is_array() && std::all_of(value.begin(), value.end(), [](const json& item) { return item.is_object(); });
}

std::optional<std::string> stringMember(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

// Adds a device ahead of those behind it, depth first. Null stands for a missing list, and one
// element that is no object rules out the whole list at that level. An item without a name adds
// none, but its nested items are still visited.
void collectNames(const json* value, std::vector<std::string>& names, int depth) {
    if (value == nullptr || depth > maxNesting || !isArrayOfObjects(*value)) return;
    for (const json& item : *value) {
        if (auto name = stringMember(item, "device_name_key")) {
            names.push_back(std::move(*name));
        } else if (auto fallback = stringMember(item, "_name")) {
            names.push_back(std::move(*fallback));
        }
        const auto nested = item.find("_items");
        collectNames(nested == item.end() ? nullptr : &*nested, names, depth + 1);
    }
}

std::string humanizeBus(const std::string& name) {
    const auto pieces = toolText::split(name, '_');
    // Both a closing number and "bus" in the name are needed: "thunderboltusb4_bus_1" becomes
    // "Thunderbolt / USB4 bus 1", and other names are shown as they are.
    if (!pieces.empty() && toolText::decimal(pieces.back()) && text::lowercased(name).find("bus") != std::string::npos) {
        return "Thunderbolt / USB4 bus " + pieces.back();
    }
    return name;
}

std::string replacedAll(std::string text, std::string_view from, std::string_view to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty, as it would match without
    // end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string statusText(const std::string& raw) {
    if (raw.empty()) return "Status not reported";
    // This has to be tested on the raw text, before underscores turn into blanks. Otherwise
    // "receptacle_connected" loses its prefix and becomes "Connected".
    if (raw.find("no_devices") != std::string::npos) return "No device connected";
    std::string status = replacedAll(replacedAll(raw, "receptacle_", ""), "_", " ");
    // A raw text of just "receptacle_" leaves nothing to upper-case.
    if (!status.empty()) {
        // Upper-case the first character, which may span several bytes.
        std::size_t length = 1;
        while (length < status.size() && (static_cast<unsigned char>(status[length]) & 0xC0) == 0x80) ++length;
        status = text::uppercased(status.substr(0, length)) + status.substr(length);
    }
    return status;
}

}  // namespace

std::optional<std::vector<ThunderboltPort>> parse(std::string_view text) {
    // Whatever the tool prints ahead of the first brace is skipped.
    const auto brace = text.find('{');
    if (brace == std::string_view::npos) return std::nullopt;
    const std::optional<json> document = LooseJSON::parse(text.substr(brace));
    if (!document || !document->is_object()) return std::nullopt;
    const json& report = *document;
    const auto buses = report.find("SPThunderboltDataType");
    if (buses == report.end() || !isArrayOfObjects(*buses)) return std::nullopt;

    std::vector<ThunderboltPort> ports;
    for (std::size_t index = 0; index < buses->size(); ++index) {
        const json& bus = (*buses)[index];
        const auto ownName = stringMember(bus, "_name");
        // A bus without a name is counted from 1, while the port ids below use the index from 0.
        const std::string busName =
            ownName ? humanizeBus(*ownName) : "Thunderbolt bus " + decimalText(static_cast<std::int64_t>(index + 1));
        std::vector<std::string> names;
        const auto items = bus.find("_items");
        collectNames(items == bus.end() ? nullptr : &*items, names, 0);

        std::vector<std::string> keys;
        for (const auto& [key, value] : bus.items()) {
            if (key.starts_with("receptacle_") && key.ends_with("_tag") && value.is_object()) keys.push_back(key);
        }
        // The order is that of text, so "receptacle_10_tag" comes before "receptacle_2_tag".
        std::sort(keys.begin(), keys.end());
        for (const std::string& key : keys) {
            const json& receptacle = bus.at(key);
            const std::string raw = stringMember(receptacle, "receptacle_status_key").value_or("");
            ThunderboltPort port;
            // A status that is not known still counts as connected; only a missing, empty or
            // "no_devices" one does not. statusText makes the same test, so the two have to change
            // together.
            port.isConnected = !raw.empty() && raw.find("no_devices") == std::string::npos;
            // Buses can use the same receptacle names, so the bus index keeps the ids apart:
            // "0-receptacle_1_tag" and "1-receptacle_1_tag".
            port.id = decimalText(static_cast<std::int64_t>(index)) + "-" + key;
            port.busName = busName;
            port.receptacle = stringMember(receptacle, "receptacle_id_key");
            port.speed = stringMember(receptacle, "current_speed_key");
            port.status = statusText(raw);
            if (port.isConnected) port.connectedDevices = names;
            ports.push_back(std::move(port));
        }
    }
    return ports;
}

}  // namespace vintrel::ThunderboltParser
