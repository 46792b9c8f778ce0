#include "USBVeskKit/Discovery/SysfsUSBDiscovery.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>

#include "VintrelCore/System/SystemFiles.h"
#include "VintrelCore/Utilities/CommandRunning.h"
#include "VintrelCore/Utilities/LooseJSON.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel {

namespace {

namespace fs = std::filesystem;

std::optional<std::string> attribute(const fs::path& device, const char* name) {
    const auto value = systemFiles::read(device / name, 4096);
    if (!value) return std::nullopt;
    std::string trimmed = text::trimmed(text::repairedUtf8(*value));
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

std::optional<std::int64_t> hexAttribute(const fs::path& device, const char* name) {
    const auto text = attribute(device, name);
    if (!text) return std::nullopt;
    std::int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(text->data(), text->data() + text->size(), value, 16);
    if (ec != std::errc{} || ptr != text->data() + text->size()) return std::nullopt;
    return value;
}

// A device is "<bus>-<port>[.<port>...]"; interfaces carry a ":" and root hubs are "usb<n>".
bool isDeviceName(const std::string& name) {
    return !name.empty() && name.find(':') == std::string::npos && name.find('-') != std::string::npos &&
           std::isdigit(static_cast<unsigned char>(name.front()));
}

std::string parentName(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) return name.substr(0, dot);
    return "usb" + name.substr(0, name.find('-'));
}

USBDevice readDevice(const fs::path& path, const std::string& name) {
    USBDevice device;
    device.id = name;
    // "serial" is deliberately never read.
    device.name = attribute(path, "product").value_or("USB device");
    device.vendorName = attribute(path, "manufacturer");
    device.vendorID = hexAttribute(path, "idVendor");
    device.productID = hexAttribute(path, "idProduct");
    device.deviceClass = hexAttribute(path, "bDeviceClass");
    device.declaredUSBVersion = attribute(path, "version");
    if (const auto speed = attribute(path, "speed")) {
        if (const auto megabits = LooseJSON::numberText(*speed); megabits && std::isfinite(*megabits)) {
            device.linkSpeedBitsPerSecond = *megabits * 1e6;
        }
    }
    return device;
}

bool byPortOrder(const USBDevice& a, const USBDevice& b) { return text::compareLikeFileNames(a.id, b.id) < 0; }

std::string controllerClass(const fs::path& rootHub) {
    std::error_code error;
    const fs::path real = fs::canonical(rootHub, error);
    if (!error) {
        const fs::path driver = fs::read_symlink(real.parent_path() / "driver", error);
        if (!error && !driver.filename().empty()) return driver.filename().string();
    }
    return "USB host controller";
}

void checkCancelled(const std::stop_token& cancel) {
    if (cancel.stop_requested()) throw CommandError::cancelled();
}

}  // namespace

SysfsUSBDiscovery::SysfsUSBDiscovery(std::string usbRoot, std::string thunderboltRoot)
    : usbRoot_(std::move(usbRoot)), thunderboltRoot_(std::move(thunderboltRoot)) {}

USBSnapshot SysfsUSBDiscovery::snapshot(std::stop_token cancel) const {
    checkCancelled(cancel);
    std::map<std::string, fs::path> hubs;
    std::map<std::string, USBDevice> devices;
    for (const fs::path& entry : systemFiles::list(usbRoot_)) {
        const std::string name = entry.filename().string();
        if (name.starts_with("usb") && toolText::decimal(name.substr(3))) {
            hubs.emplace(name, entry);
        } else if (isDeviceName(name)) {
            devices.emplace(name, readDevice(entry, name));
        }
    }
    // Attach the deepest devices first, so each subtree is whole when its parent takes it.
    std::vector<std::string> names;
    for (const auto& [name, device] : devices) names.push_back(name);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::count(a.begin(), a.end(), '.') > std::count(b.begin(), b.end(), '.');
    });
    std::map<std::string, std::vector<USBDevice>> onBus;
    for (const std::string& name : names) {
        USBDevice device = std::move(devices.at(name));
        std::sort(device.children.begin(), device.children.end(), byPortOrder);
        const std::string parent = parentName(name);
        const auto found = devices.find(parent);
        if (found != devices.end()) {
            found->second.children.push_back(std::move(device));
        } else {
            onBus[parent].push_back(std::move(device));
        }
    }

    USBSnapshot snapshot;
    for (const auto& [name, path] : hubs) {
        USBBus bus;
        bus.id = name;
        bus.busNumber = toolText::decimal(name.substr(3));
        bus.controllerClass = controllerClass(path);
        bus.devices = std::move(onBus[name]);
        std::sort(bus.devices.begin(), bus.devices.end(), byPortOrder);
        snapshot.buses.push_back(std::move(bus));
    }
    std::sort(snapshot.buses.begin(), snapshot.buses.end(),
              [](const USBBus& a, const USBBus& b) { return a.busNumber < b.busNumber; });

    checkCancelled(cancel);
    const auto thunderbolt = systemFiles::list(thunderboltRoot_);
    if (thunderbolt.empty()) {
        snapshot.thunderboltNote = noThunderboltText;
        return snapshot;
    }
    std::map<std::string, std::vector<std::string>> domains;
    for (const fs::path& entry : thunderbolt) {
        const std::string name = entry.filename().string();
        if (name.starts_with("domain")) domains[name.substr(6)];
    }
    for (const fs::path& entry : thunderbolt) {
        const std::string name = entry.filename().string();
        const auto dash = name.find('-');
        // Routers are "<domain>-<route>"; route 0 is the host's own.
        if (dash == std::string::npos || name.find(':') != std::string::npos || name.substr(dash + 1) == "0") continue;
        const auto domain = domains.find(name.substr(0, dash));
        if (domain == domains.end()) continue;
        domain->second.push_back(attribute(entry, "device_name").value_or(name));
    }
    for (auto& [number, connected] : domains) {
        std::sort(connected.begin(), connected.end());
        ThunderboltPort port;
        port.id = number + "-domain" + number;
        port.busName = "Thunderbolt / USB4 bus " + number;
        port.isConnected = !connected.empty();
        port.status = port.isConnected ? "Connected" : "No device connected";
        port.connectedDevices = std::move(connected);
        snapshot.thunderboltPorts.push_back(std::move(port));
    }
    return snapshot;
}

}  // namespace vintrel
