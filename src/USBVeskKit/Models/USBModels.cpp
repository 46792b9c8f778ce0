#include "USBVeskKit/Models/USBModels.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelCore/Utilities/Numeric.h"

namespace vintrel {

namespace {

// At least four upper-case hexadecimal digits, never cut.
std::string hex4(std::int64_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    auto magnitude = value < 0 ? static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string text;
    do {
        text.insert(text.begin(), digits[magnitude % 16]);
        magnitude /= 16;
    } while (magnitude != 0);
    while (text.size() < 4) text.insert(text.begin(), '0');
    return (value < 0 ? "-0x" : "0x") + text;
}

void appendFlattened(const USBDevice& device, std::vector<USBDevice>& out) {
    out.push_back(device);
    for (const USBDevice& child : device.children) appendFlattened(child, out);
}

constexpr auto deviceFields = coding::fields(
    coding::member("id", &USBDevice::id), coding::member("name", &USBDevice::name),
    coding::member("vendorName", &USBDevice::vendorName), coding::member("vendorID", &USBDevice::vendorID),
    coding::member("productID", &USBDevice::productID),
    coding::member("linkSpeedBitsPerSecond", &USBDevice::linkSpeedBitsPerSecond),
    coding::member("declaredUSBVersion", &USBDevice::declaredUSBVersion),
    coding::member("deviceClass", &USBDevice::deviceClass), coding::member("locationID", &USBDevice::locationID),
    coding::member("children", &USBDevice::children));

constexpr auto busFields =
    coding::fields(coding::member("id", &USBBus::id), coding::member("busNumber", &USBBus::busNumber),
                   coding::member("controllerClass", &USBBus::controllerClass), coding::member("devices", &USBBus::devices));

constexpr auto portFields = coding::fields(
    coding::member("id", &ThunderboltPort::id), coding::member("busName", &ThunderboltPort::busName),
    coding::member("receptacle", &ThunderboltPort::receptacle), coding::member("speed", &ThunderboltPort::speed),
    coding::member("status", &ThunderboltPort::status), coding::member("isConnected", &ThunderboltPort::isConnected),
    coding::member("connectedDevices", &ThunderboltPort::connectedDevices));

constexpr auto snapshotFields = coding::fields(coding::member("buses", &USBSnapshot::buses),
                                               coding::member("thunderboltPorts", &USBSnapshot::thunderboltPorts),
                                               coding::member("thunderboltNote", &USBSnapshot::thunderboltNote));

}  // namespace

std::optional<std::string> USBDevice::speedLabel() const {
    if (!linkSpeedBitsPerSecond) return std::nullopt;
    return USBSpeed::label(*linkSpeedBitsPerSecond);
}

std::optional<std::string> USBDevice::vendorProductLabel() const {
    if (!vendorID || !productID) return std::nullopt;
    return hex4(*vendorID) + ":" + hex4(*productID);
}

std::optional<std::string> USBDevice::deviceClassLabel() const {
    if (!deviceClass) return std::nullopt;
    return USBClass::label(*deviceClass);
}

std::vector<USBDevice> USBDevice::flattened() const {
    std::vector<USBDevice> out;
    appendFlattened(*this, out);
    return out;
}

std::string USBDevice::copyText() const {
    std::string text = "Device: " + name;
    auto line = [&](const char* label, const std::optional<std::string>& value) {
        if (value) text += std::string("\n") + label + *value;
    };
    line("Vendor: ", vendorName);
    line("Vendor:product ID: ", vendorProductLabel());
    line("Link speed: ", speedLabel());
    line("Declared USB version: ", declaredUSBVersion);
    line("Device class: ", deviceClassLabel());
    return text;
}

std::string USBBus::title() const { return busNumber ? "USB bus " + decimalText(*busNumber) : "USB bus"; }

std::size_t USBBus::deviceCount() const {
    std::size_t count = 0;
    for (const USBDevice& device : devices) count += device.flattened().size();
    return count;
}

std::vector<USBDevice> USBSnapshot::allDevices() const {
    std::vector<USBDevice> out;
    for (const USBBus& bus : buses) {
        for (const USBDevice& device : bus.devices) appendFlattened(device, out);
    }
    return out;
}

std::string USBSpeed::label(double bitsPerSecond) {
    const bool giga = bitsPerSecond >= 1e9;
    const double value = giga ? bitsPerSecond / 1e9 : bitsPerSecond / 1e6;
    const char* unit = giga ? " Gb/s" : " Mb/s";
    const double whole = roundHalfAwayFromZero(value);
    // Whole values beyond 64 bits (or not finite) fall back to the one-decimal form.
    if (value == whole && std::isfinite(whole) && std::fabs(whole) < 9.2e18) {
        return decimalText(static_cast<std::int64_t>(whole)) + unit;
    }
    return formatFixed(value, 1) + unit;
}

std::string USBClass::label(std::int64_t code) {
    switch (code) {
        case 0: return "Defined per interface";
        case 1: return "Audio";
        case 2: return "Communications";
        case 3: return "Human interface";
        case 7: return "Printer";
        case 8: return "Mass storage";
        case 9: return "Hub";
        case 14: return "Video";
        case 224: return "Wireless controller";
        case 239: return "Miscellaneous";
        case 255: return "Vendor specific";
        default: return "Class " + decimalText(code);
    }
}

void to_json(nlohmann::json& json, const USBDevice& value) { coding::encodeFields(json, value, deviceFields); }
void from_json(const nlohmann::json& json, USBDevice& value) { coding::decodeFields(json, value, deviceFields); }
void to_json(nlohmann::json& json, const USBBus& value) { coding::encodeFields(json, value, busFields); }
void from_json(const nlohmann::json& json, USBBus& value) { coding::decodeFields(json, value, busFields); }
void to_json(nlohmann::json& json, const ThunderboltPort& value) { coding::encodeFields(json, value, portFields); }
void from_json(const nlohmann::json& json, ThunderboltPort& value) { coding::decodeFields(json, value, portFields); }
void to_json(nlohmann::json& json, const USBSnapshot& value) { coding::encodeFields(json, value, snapshotFields); }
void from_json(const nlohmann::json& json, USBSnapshot& value) { coding::decodeFields(json, value, snapshotFields); }

}  // namespace vintrel
