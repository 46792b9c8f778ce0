#pragma once

#include <stop_token>

#include "USBVeskKit/Discovery/Bluetooth.h"
#include "USBVeskKit/Discovery/USBDiscovering.h"

namespace vintrel {

// The Bluetooth controller's state and the paired devices. Failures are USBError.
class BluetoothReading {
public:
    virtual ~BluetoothReading() = default;
    virtual BluetoothReport bluetooth(std::stop_token cancel = {}) const = 0;
};

}  // namespace vintrel
