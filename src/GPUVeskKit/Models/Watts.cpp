#include "GPUVeskKit/Models/Watts.h"

#include "VintrelCore/Utilities/Numeric.h"

namespace vintrel::Watts {

std::string label(double watts) {
    if (watts < 0.1) return formatFixed(watts * 1000, 0) + " mW";
    return formatFixed(watts, 2) + " W";
}

}  // namespace vintrel::Watts
