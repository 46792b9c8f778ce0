#pragma once

#include <string>

#include "USBVeskKit/Discovery/USBDiscovering.h"

namespace vintrel {

// USB discovery on Linux from sysfs: one bus per root hub ("usb<n>"), its
// devices as a tree by their port paths ("1-1", "1-1.2"), and the
// Thunderbolt / USB4 domains with the devices on them. Serial numbers are
// never read. A machine without a USB bus gives no buses, not an error.
class SysfsUSBDiscovery : public USBDiscovering {
public:
    static constexpr const char* noThunderboltText = "Thunderbolt information is not available on this machine.";

    explicit SysfsUSBDiscovery(std::string usbRoot = "/sys/bus/usb/devices",
                               std::string thunderboltRoot = "/sys/bus/thunderbolt/devices");

    USBSnapshot snapshot(std::stop_token cancel = {}) const override;

private:
    std::string usbRoot_;
    std::string thunderboltRoot_;
};

}  // namespace vintrel
