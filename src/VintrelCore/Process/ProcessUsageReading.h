#pragma once

#include <stop_token>

#include "VintrelCore/Process/ProcessUsage.h"

namespace vintrel {

// Cumulative counters of every process the agent can read. Fails with
// ProcessUsageError when no process can be listed, and with
// CommandError::cancelled() when `cancel` is requested during the read.
class ProcessUsageReading {
public:
    virtual ~ProcessUsageReading() = default;
    virtual ProcessUsageSnapshot read(std::stop_token cancel) const = 0;
    ProcessUsageSnapshot read() const { return read(std::stop_token{}); }
};

}  // namespace vintrel
