/*
 * Turns three kinds of tool output into Bluetooth devices and battery levels: a JSON report, a
 * property list, and a D-Bus reply printed as JSON. The three parse functions share no state and
 * can run in any order. They check the outer shape first, then skip single entries that do not
 * fit, so one odd device does not cost the rest. Two of them build a BluetoothReport; the property
 * list yields just a map from name to level, to be matched with devices by name. A level that
 * cannot be read stays absent and does not become zero.
 */
#include "USBVeskKit/Parsing/BluetoothParsers.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "VintrelCore/Utilities/ByteSizeText.h"
#include "VintrelCore/Utilities/LooseJSON.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/PropertyList.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel {

namespace {

using nlohmann::json;

// A percentage text rounded to a whole level; a value beyond any real level
// (not finite, or outside the 64-bit range) is absent.
std::optional<std::int64_t> levelOf(const json& properties, std::string_view key) {
    const auto text = LooseJSON::text(properties, key);
    if (!text) return std::nullopt;
    const auto percent = ByteSizeText::percent(*text);
    // The range test has to come before the cast, since converting a double outside the 64-bit
    // range is undefined. 9e18 lies a little below 2^63 (about 9.22e18), so whatever passes still
    // fits after rounding.
    if (!percent || !std::isfinite(*percent) || std::fabs(*percent) >= 9e18) return std::nullopt;
    return static_cast<std::int64_t>(roundHalfAwayFromZero(*percent));
}

// The list is an array of objects whose member names are the device names, so one element can add
// several devices. Whether a device is connected follows from the list it stands in, hence the
// parameter. A missing list or a value of another type adds nothing.
void appendDevices(const json& report, std::string_view key, bool connected, std::vector<BluetoothDevice>& out) {
    const auto list = report.find(key);
    if (list == report.end() || !list->is_array()) return;
    for (const json& element : *list) {
        if (!element.is_object()) continue;
        for (const auto& [name, properties] : element.items()) {
            if (!properties.is_object()) continue;
            BluetoothDevice device;
            device.name = name;
            device.connected = connected;
            device.batteryMain = levelOf(properties, "device_batteryLevelMain");
            device.batteryLeft = levelOf(properties, "device_batteryLevelLeft");
            device.batteryRight = levelOf(properties, "device_batteryLevelRight");
            device.batteryCase = levelOf(properties, "device_batteryLevelCase");
            // Other battery members are tried only when the four usual ones gave nothing, so a
            // reading for the left part alone is not joined by a second, possibly equal, main
            // level.
            if (!device.batteryMain && !device.batteryLeft && !device.batteryRight && !device.batteryCase) {
                std::vector<std::string> keys;
                for (const auto& [member, value] : properties.items()) {
                    if (member.starts_with("device_batteryLevel") || member.starts_with("device_batteryPercent")) keys.push_back(member);
                }
                // Sorted names make the choice below depend on the names alone and not on the
                // order of the members.
                std::sort(keys.begin(), keys.end());
                for (const std::string& member : keys) {
                    // The assignment is also the test: the first readable level ends the search,
                    // and batteryMain stays absent if no member has one.
                    if ((device.batteryMain = levelOf(properties, member))) break;
                }
            }
            device.kind = LooseJSON::text(properties, "device_minorType");
            device.firmware = LooseJSON::text(properties, "device_firmwareVersion");
            out.push_back(std::move(device));
        }
    }
}

// Takes a null pointer so that the result of find can be passed straight in. Integers, reals and
// percentage texts are accepted; other kinds have no level.
std::optional<std::int64_t> registryPercent(const PropertyList* value) {
    if (value == nullptr) return std::nullopt;
    std::optional<double> level;
    if (value->kind == PropertyList::Kind::integer) {
        // An integer is kept as a magnitude and a sign, so a stored -1 becomes -1.0 here and fails
        // the range test below.
        level = static_cast<double>(value->magnitude) * (value->negative ? -1 : 1);
    } else if (value->kind == PropertyList::Kind::real) {
        level = value->real;
    } else if (value->kind == PropertyList::Kind::string) {
        level = ByteSizeText::percent(value->text);
    }
    // The range is tested before rounding: 99.6 becomes 100, but 100.4 is refused although it
    // would round to 100.
    if (!level || !std::isfinite(*level) || *level < 0 || *level > 100) return std::nullopt;
    return static_cast<std::int64_t>(roundHalfAwayFromZero(*level));
}

// A D-Bus variant as busctl prints it: {"type": ..., "data": ...}.
const json* variantData(const json& properties, const char* key) {
    // The result points into properties and is valid only as long as that object is alive and
    // unchanged.
    const auto found = properties.find(key);
    if (found == properties.end() || !found->is_object()) return nullptr;
    const auto data = found->find("data");
    return data == found->end() ? nullptr : &*data;
}

// Absent is kept apart from false, so the caller decides what a missing property means.
std::optional<bool> variantBool(const json& properties, const char* key) {
    const json* data = variantData(properties, key);
    if (data == nullptr || !data->is_boolean()) return std::nullopt;
    return data->get<bool>();
}

std::optional<std::string> variantText(const json& properties, const char* key) {
    const json* data = variantData(properties, key);
    if (data == nullptr || !data->is_string()) return std::nullopt;
    std::string text = text::trimmed(data->get<std::string>());
    // Blank text counts as absent, which lets the caller's fallbacks take over.
    if (text.empty()) return std::nullopt;
    return text;
}

// BlueZ aliases a device without a name by its address ("11-22-33-44-55-66").
bool looksLikeAddress(const std::string& text) {
    // Six pairs of hex digits and five separators make 17 characters.
    if (text.size() != 17) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Separators stand at indexes 2, 5, 8, 11 and 14. The cast below is needed because
        // isxdigit is undefined for a negative char, which a byte of a non-ASCII name can be.
        const bool separator = i % 3 == 2;
        if (separator ? (text[i] != '-' && text[i] != ':') : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

}  // namespace

// Absent means the text is not the report at all; an empty controller list still gives a report,
// with no devices in it.
std::optional<BluetoothReport> BluetoothParser::parse(std::string_view text) {
    const auto value = LooseJSON::parse(text);
    if (!value || !value->is_object()) return std::nullopt;
    const auto controllers = value->find("SPBluetoothDataType");
    if (controllers == value->end() || !controllers->is_array()) return std::nullopt;
    BluetoothReport report;
    for (const json& controller : *controllers) {
        if (!controller.is_object()) continue;
        if (const auto properties = LooseJSON::object(controller, "controller_properties")) {
            if (const auto state = LooseJSON::text(*properties, "controller_state")) {
                // The state is matched by a part of its text: "attrib_on" contains "on" and
                // "attrib_off" does not. Without a state poweredOn keeps its initial value.
                report.poweredOn = text::lowercased(*state).find("on") != std::string::npos;
            }
        }
        appendDevices(controller, "device_connected", true, report.devices);
        appendDevices(controller, "device_not_connected", false, report.devices);
    }
    return report;
}

std::map<std::string, std::int64_t> IORegBatteryParser::parse(std::string_view text) {
    std::map<std::string, std::int64_t> levels;
    const auto root = PropertyList::parse(text);
    if (!root) return levels;
    std::vector<const PropertyList*> items;
    // The root may be a list of entries or a single entry. Both become a list of pointers into
    // root, which therefore has to outlive items.
    if (root->isArray()) {
        for (const PropertyList& item : root->items) items.push_back(&item);
    } else {
        items.push_back(&*root);
    }
    std::set<std::string> ambiguous;
    for (const PropertyList* item : items) {
        if (!item->isDictionary()) continue;
        std::optional<std::string> name;
        // The keys are in order of preference, and the first one that holds a string settles the
        // name. If that string is blank, the entry is skipped.
        for (const char* key : {"Product", "DeviceName", "Name"}) {
            const PropertyList* value = item->find(key);
            if (value != nullptr && value->kind == PropertyList::Kind::string) {
                name = text::trimmed(value->text);
                break;
            }
        }
        if (!name || name->empty()) continue;
        const auto level = registryPercent(item->find("BatteryPercent"));
        if (!level) continue;
        const auto known = levels.find(*name);
        // Equal levels for one name agree and are kept. A clash is only noted here and erased
        // after the loop: with 80, 60, 60, erasing at once would let the third entry put the name
        // back.
        if (known != levels.end() && known->second != *level) ambiguous.insert(*name);
        levels[*name] = *level;
    }
    for (const std::string& name : ambiguous) levels.erase(name);
    return levels;
}

std::optional<BluetoothReport> BlueZParser::parse(std::string_view text) {
    const auto reply = LooseJSON::parse(text);
    // The signature stands for object path, then interface, then property, then variant, which is
    // the nesting the loop below relies on. The reply must also carry exactly one argument.
    if (!reply || !reply->is_object() || LooseJSON::string(*reply, "type") != "a{oa{sa{sv}}}") return std::nullopt;
    const auto data = reply->find("data");
    if (data == reply->end() || !data->is_array() || data->size() != 1 || !(*data)[0].is_object()) return std::nullopt;

    BluetoothReport report;
    // Object paths carry the device address: they order the devices here and are dropped.
    for (const auto& [path, interfaces] : (*data)[0].items()) {
        if (!interfaces.is_object()) continue;
        const auto adapter = interfaces.find("org.bluez.Adapter1");
        if (adapter != interfaces.end() && adapter->is_object()) {
            // With several adapters, one that is powered is enough. The value stays absent when no
            // adapter states its power.
            if (const auto powered = variantBool(*adapter, "Powered")) report.poweredOn = report.poweredOn.value_or(false) || *powered;
        }
        const auto device = interfaces.find("org.bluez.Device1");
        if (device == interfaces.end() || !device->is_object()) continue;
        const bool connected = variantBool(*device, "Connected").value_or(false);
        // Devices that were merely discovered, neither connected nor paired, are left out; a
        // missing property counts as false.
        if (!connected && !variantBool(*device, "Paired").value_or(false)) continue;
        BluetoothDevice entry;
        // A device without a name would show its address: it is named by its kind instead.
        entry.kind = variantText(*device, "Icon");
        std::optional<std::string> name = variantText(*device, "Alias");
        // An alias such as "11-22-33-44-55-66" gives way to Name. If that is missing or an address
        // too, the icon text serves as the name, and after that a fixed wording.
        if (!name || looksLikeAddress(*name)) name = variantText(*device, "Name");
        if (name && looksLikeAddress(*name)) name.reset();
        entry.name = name.value_or(entry.kind.value_or("Bluetooth device"));
        entry.connected = connected;
        const auto battery = interfaces.find("org.bluez.Battery1");
        if (battery != interfaces.end() && battery->is_object()) {
            const json* percentage = variantData(*battery, "Percentage");
            // The JSON library stores a negative number as signed, so the type test refuses it. A
            // level above 100 is dropped, not clamped.
            if (percentage != nullptr && percentage->is_number_unsigned() && percentage->get<std::uint64_t>() <= 100) {
                entry.batteryMain = static_cast<std::int64_t>(percentage->get<std::uint64_t>());
            }
        }
        report.devices.push_back(std::move(entry));
    }
    return report;
}

}  // namespace vintrel
