#pragma once

#include <string_view>
#include <vector>

#include "USBVeskKit/Models/USBModels.h"

// Reads the registry tool's tree of the USB plane with properties
// ("ioreg -p IOUSB -l -w0") into buses and device trees. Only ten properties
// are kept; every other one, and any whose name mentions a serial number, is
// dropped as its line is read.
namespace vintrel::IORegUSBParser {

std::vector<USBBus> parse(std::string_view text);

}  // namespace vintrel::IORegUSBParser
