#pragma once

#include <string>

namespace vintrel::Watts {

// "46 mW" below a tenth of a watt, else "1.23 W".
std::string label(double watts);

}  // namespace vintrel::Watts
