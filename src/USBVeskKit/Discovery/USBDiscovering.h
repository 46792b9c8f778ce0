#pragma once

#include <stop_token>
#include <string>

#include "USBVeskKit/Models/USBModels.h"
#include "VintrelCore/Utilities/ToolFailure.h"

namespace vintrel {

// The USB kit's failure (also the Bluetooth reader's).
using USBError = CommandFailedError<struct USBErrorTag>;

// What is attached to the machine's USB buses, and its Thunderbolt / USB4 ports.
class USBDiscovering {
public:
    virtual ~USBDiscovering() = default;
    virtual USBSnapshot snapshot(std::stop_token cancel = {}) const = 0;
};

}  // namespace vintrel
