#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vintrel {

// One USB device and the devices behind it. No serial number is ever kept.
struct USBDevice {
    std::string id;    // the registry entry id, or name "@" location without one
    std::string name;  // never empty
    std::optional<std::string> vendorName;
    std::optional<std::int64_t> vendorID;
    std::optional<std::int64_t> productID;
    std::optional<double> linkSpeedBitsPerSecond;
    std::optional<std::string> declaredUSBVersion;  // "2.00"
    std::optional<std::int64_t> deviceClass;
    std::optional<std::int64_t> locationID;
    std::vector<USBDevice> children;

    bool isHub() const { return deviceClass == 9; }
    std::optional<std::string> speedLabel() const;
    // "0x05AC:0x024F"; absent unless both ids are known.
    std::optional<std::string> vendorProductLabel() const;
    std::optional<std::string> deviceClassLabel() const;
    // This device, then each child's subtree in order.
    std::vector<USBDevice> flattened() const;
    // This device's details, one "Label: value" line per known figure.
    std::string copyText() const;

    friend bool operator==(const USBDevice&, const USBDevice&) = default;
};

// One host controller and what hangs below it.
struct USBBus {
    std::string id;
    std::optional<std::int64_t> busNumber;
    std::string controllerClass;
    std::vector<USBDevice> devices;

    std::string title() const;
    std::size_t deviceCount() const;

    friend bool operator==(const USBBus&, const USBBus&) = default;
};

// One receptacle of a Thunderbolt / USB4 bus.
struct ThunderboltPort {
    std::string id;
    std::string busName;
    std::optional<std::string> receptacle;
    std::optional<std::string> speed;
    std::string status;
    bool isConnected = false;
    std::vector<std::string> connectedDevices;

    friend bool operator==(const ThunderboltPort&, const ThunderboltPort&) = default;
};

struct USBSnapshot {
    std::vector<USBBus> buses;
    std::vector<ThunderboltPort> thunderboltPorts;
    std::optional<std::string> thunderboltNote;  // why there are no port figures

    std::vector<USBDevice> allDevices() const;
    std::size_t deviceCount() const { return allDevices().size(); }

    friend bool operator==(const USBSnapshot&, const USBSnapshot&) = default;
};

namespace USBSpeed {
// "480 Mb/s", "1.5 Mb/s", "5 Gb/s".
std::string label(double bitsPerSecond);
}  // namespace USBSpeed

namespace USBClass {
// "Hub", "Mass storage", ...; "Class 5" for a code without a name.
std::string label(std::int64_t code);
}  // namespace USBClass

void to_json(nlohmann::json& json, const USBDevice& value);
void from_json(const nlohmann::json& json, USBDevice& value);
void to_json(nlohmann::json& json, const USBBus& value);
void from_json(const nlohmann::json& json, USBBus& value);
void to_json(nlohmann::json& json, const ThunderboltPort& value);
void from_json(const nlohmann::json& json, ThunderboltPort& value);
void to_json(nlohmann::json& json, const USBSnapshot& value);
void from_json(const nlohmann::json& json, USBSnapshot& value);

}  // namespace vintrel
