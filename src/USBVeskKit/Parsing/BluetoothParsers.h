#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "USBVeskKit/Discovery/Bluetooth.h"

namespace vintrel {

namespace BluetoothParser {
// The system profiler's Bluetooth report in JSON: the controller's state and
// every paired device, connected or not. Addresses are never read. Absent
// when the text is not such a report.
std::optional<BluetoothReport> parse(std::string_view text);
}  // namespace BluetoothParser

namespace IORegBatteryParser {
// The registry entries that carry "BatteryPercent" (a property list) as
// levels by device name; a name given two different levels is left out.
std::map<std::string, std::int64_t> parse(std::string_view text);
}  // namespace IORegBatteryParser

namespace BlueZParser {
// BlueZ's managed objects ("busctl --json=short call org.bluez /
// org.freedesktop.DBus.ObjectManager GetManagedObjects") as a report: the
// adapters' power and the paired or connected devices with their battery.
// Neither addresses nor object paths are kept. Absent when unreadable.
std::optional<BluetoothReport> parse(std::string_view text);
}  // namespace BlueZParser

}  // namespace vintrel
