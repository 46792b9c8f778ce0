#pragma once

#include <memory>

#include "USBVeskKit/Discovery/BluetoothReading.h"
#include "VintrelCore/Utilities/CommandRunning.h"

namespace vintrel {

// Bluetooth over the system profiler's report, with battery levels from the
// registry for connected devices the report gives none (best effort).
class SystemBluetoothReader : public BluetoothReading {
public:
    static constexpr const char* profilerTool = "/usr/sbin/system_profiler";
    static constexpr const char* registryTool = "/usr/sbin/ioreg";
    static constexpr const char* unreadableText = "macOS described Bluetooth in a format Vintrel does not understand.";

    explicit SystemBluetoothReader(std::shared_ptr<const CommandRunning> runner);

    BluetoothReport bluetooth(std::stop_token cancel = {}) const override;

private:
    std::shared_ptr<const CommandRunning> runner_;
};

// Bluetooth on Linux: BlueZ's managed objects over the system bus, through the
// bus tool. Without BlueZ the machine has no Bluetooth to report: an empty
// report. Without a system bus nothing can be known: a failure that says so.
class BlueZBluetoothReader : public BluetoothReading {
public:
    static constexpr const char* executable = "/usr/bin/busctl";
    static constexpr const char* noBusText = "The system bus is not running here, so Bluetooth cannot be read.";
    static constexpr const char* unreadableText = "BlueZ described Bluetooth in a format Vintrel does not understand.";

    explicit BlueZBluetoothReader(std::shared_ptr<const CommandRunning> runner);

    static const std::vector<std::string>& arguments();
    BluetoothReport bluetooth(std::stop_token cancel = {}) const override;

private:
    std::shared_ptr<const CommandRunning> runner_;
};

}  // namespace vintrel
