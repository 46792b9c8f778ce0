#pragma once

#include <optional>
#include <string>

#include "GPUVeskKit/Models/GPUSnapshot.h"

namespace vintrel {

// Power drawn since the previous sample. The first sample only takes the
// baseline and is absent.
class PowerSampling {
public:
    virtual ~PowerSampling() = default;
    // Why power cannot be read here, as a sentence; absent when it can.
    virtual std::optional<std::string> unavailableReason() const = 0;
    virtual std::optional<PowerReading> sample() = 0;
};

}  // namespace vintrel
