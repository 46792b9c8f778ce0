#include "USBVeskKit/Discovery/Bluetooth.h"

#include <algorithm>
#include <functional>

#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel {

std::optional<std::int64_t> BluetoothDevice::lowestBattery() const {
    std::optional<std::int64_t> lowest;
    for (const auto& level : {batteryMain, batteryLeft, batteryRight}) {
        if (level && (!lowest || *level < *lowest)) lowest = level;
    }
    return lowest ? lowest : batteryCase;
}

std::optional<std::string> BluetoothDevice::batteryLabel() const {
    std::vector<std::string> parts;
    if (batteryMain) parts.push_back(decimalText(*batteryMain) + "%");
    if (batteryLeft) parts.push_back("L " + decimalText(*batteryLeft) + "%");
    if (batteryRight) parts.push_back("R " + decimalText(*batteryRight) + "%");
    if (batteryCase) parts.push_back("Case " + decimalText(*batteryCase) + "%");
    if (parts.empty()) return std::nullopt;
    std::string label = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) label += " \u00B7 " + parts[i];
    return label;
}

namespace {

std::vector<BluetoothDevice> devicesWhere(const std::vector<BluetoothDevice>& devices,
                                          const std::function<bool(const BluetoothDevice&)>& keep) {
    std::vector<BluetoothDevice> out;
    std::copy_if(devices.begin(), devices.end(), std::back_inserter(out), keep);
    return out;
}

std::string normalisedName(std::string_view name) {
    std::string trimmed = text::trimmed(name);
    std::string out;
    out.reserve(trimmed.size());
    constexpr std::string_view rightQuote = "\u2019";
    for (std::size_t i = 0; i < trimmed.size();) {
        if (std::string_view(trimmed).substr(i, rightQuote.size()) == rightQuote) {
            out += '\'';
            i += rightQuote.size();
        } else {
            out += trimmed[i++];
        }
    }
    return text::lowercased(out);
}

}  // namespace

std::vector<BluetoothDevice> BluetoothReport::connected() const {
    return devicesWhere(devices, [](const BluetoothDevice& d) { return d.connected; });
}

std::vector<BluetoothDevice> BluetoothReport::paired() const {
    return devicesWhere(devices, [](const BluetoothDevice& d) { return !d.connected; });
}

std::vector<BluetoothDevice> BluetoothReport::lowBattery() const {
    return devicesWhere(devices, [](const BluetoothDevice& d) {
        const auto level = d.lowestBattery();
        return d.connected && level && *level <= lowBatteryLevel;
    });
}

std::vector<BluetoothDevice> BluetoothReport::connectedWithoutBattery() const {
    return devicesWhere(devices, [](const BluetoothDevice& d) { return d.connected && !d.hasBattery(); });
}

BluetoothReport BluetoothReport::addingBatteries(const std::map<std::string, std::int64_t>& levelsByName) const {
    if (levelsByName.empty()) return *this;
    // Where two names normalise alike, the first in the map's order is kept.
    std::map<std::string, std::int64_t> levels;
    for (const auto& [name, level] : levelsByName) levels.emplace(normalisedName(name), level);
    std::map<std::string, int> connectedNames;
    for (const auto& device : devices) {
        if (device.connected) ++connectedNames[normalisedName(device.name)];
    }
    BluetoothReport out{poweredOn, {}};
    out.devices.reserve(devices.size());
    for (const auto& device : devices) {
        if (!device.connected || device.hasBattery()) {
            out.devices.push_back(device);
            continue;
        }
        const std::string name = normalisedName(device.name);
        const auto level = levels.find(name);
        if (connectedNames[name] != 1 || level == levels.end()) {
            out.devices.push_back(device);
            continue;
        }
        BluetoothDevice filled{device.name, true, device.kind, level->second, {}, {}, {}, device.firmware};
        out.devices.push_back(std::move(filled));
    }
    return out;
}

// ---- JSON ----

constexpr auto bluetoothDeviceFields = coding::fields(
    coding::member("name", &BluetoothDevice::name),
    coding::member("connected", &BluetoothDevice::connected),
    coding::member("kind", &BluetoothDevice::kind),
    coding::member("batteryMain", &BluetoothDevice::batteryMain),
    coding::member("batteryLeft", &BluetoothDevice::batteryLeft),
    coding::member("batteryRight", &BluetoothDevice::batteryRight),
    coding::member("batteryCase", &BluetoothDevice::batteryCase),
    coding::member("firmware", &BluetoothDevice::firmware));

void to_json(Json& json, const BluetoothDevice& value) { coding::encodeFields(json, value, bluetoothDeviceFields); }
void from_json(const Json& json, BluetoothDevice& value) { coding::decodeFields(json, value, bluetoothDeviceFields); }

constexpr auto bluetoothReportFields = coding::fields(
    coding::member("poweredOn", &BluetoothReport::poweredOn),
    coding::member("devices", &BluetoothReport::devices));

void to_json(Json& json, const BluetoothReport& value) { coding::encodeFields(json, value, bluetoothReportFields); }
void from_json(const Json& json, BluetoothReport& value) { coding::decodeFields(json, value, bluetoothReportFields); }

}  // namespace vintrel
