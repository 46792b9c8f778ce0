/*
 * Words a Bluetooth report for the panel in functions that keep no state and read nothing but the
 * report. An optional result without a value means there is nothing to say, which the panel's
 * model turns into an empty value.
 */
#include "VintrelRemote/Views/PanelsView/BluetoothPanelRules.h"

#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelRemote/Views/PanelsView/PanelJoin.h"

namespace vintrel::panels {

namespace {
std::string deviceNames(const std::vector<BluetoothDevice>& devices) {
    std::vector<std::string> names;
    names.reserve(devices.size());
    for (const auto& device : devices) names.push_back(device.name);
    return joinedWith(names, ", ");
}
}  // namespace

std::optional<std::string> lowBatteryHeadline(const BluetoothReport& report) {
    const auto low = report.lowBattery();
    if (low.empty()) return std::nullopt;
    return "Low battery: " + deviceNames(low);
}

std::string connectedNote(const BluetoothReport& report) {
    // Tested before the count, so a report with the power off never shows a number.
    if (report.poweredOn == false) return "Bluetooth is off";
    return decimalText(static_cast<std::uint64_t>(report.connected().size()));
}

std::vector<DeviceRow> connectedRows(const BluetoothReport& report) {
    std::vector<DeviceRow> rows;
    for (const auto& device : report.connected()) {
        // A device without a battery reading has no lowest level and so gets no dot; a level
        // exactly at lowBatteryLevel does. A device named "K2" of kind "Keyboard" is labelled "K2
        // · Keyboard".
        const auto lowest = device.lowestBattery();
        rows.push_back({device.id(), device.kind ? device.name + " \u00b7 " + *device.kind : device.name,
                        device.batteryLabel().value_or("No battery reported"),
                        lowest && *lowest <= lowBatteryLevel});
    }
    return rows;
}

std::optional<std::string> pairedLine(const BluetoothReport& report) {
    const auto paired = report.paired();
    if (paired.empty()) return std::nullopt;
    return "Paired, not connected: " + deviceNames(paired);
}

}  // namespace vintrel::panels
