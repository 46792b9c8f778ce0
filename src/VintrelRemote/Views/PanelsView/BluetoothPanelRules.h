#pragma once

#include <optional>
#include <string>
#include <vector>

#include "USBVeskKit/Discovery/Bluetooth.h"

// What the Bluetooth panel shows of a report.
namespace vintrel::panels {

// "Low battery: Keyboard, Mouse"; none while no connected device is low.
std::optional<std::string> lowBatteryHeadline(const BluetoothReport& report);
// The note of the "Connected" title: the count, or "Bluetooth is off".
std::string connectedNote(const BluetoothReport& report);

struct DeviceRow {
    std::string id;
    std::string label;
    std::string battery;
    bool warningDot = false;
    friend bool operator==(const DeviceRow&, const DeviceRow&) = default;
};
std::vector<DeviceRow> connectedRows(const BluetoothReport& report);
// "Paired, not connected: …"; none when every paired device is connected.
std::optional<std::string> pairedLine(const BluetoothReport& report);

}  // namespace vintrel::panels
