#pragma once

#include <memory>
#include <stop_token>

#include "DiskVeskKit/Models/DiskCounters.h"
#include "VintrelCore/Process/ProcessUsageReading.h"

namespace vintrel {

class DiskIOReading {
public:
    virtual ~DiskIOReading() = default;
    // Fails with DiskReadError, or CommandError::cancelled() on a cancel.
    virtual DiskReadResult read(std::stop_token cancel = {}) const = 0;
};

// Per-process disk counters, taken from the per-process usage reader.
class SystemDiskIOReader : public DiskIOReading {
public:
    explicit SystemDiskIOReader(std::shared_ptr<const ProcessUsageReading> usage) : usage_(std::move(usage)) {}
    DiskReadResult read(std::stop_token cancel = {}) const override;

private:
    std::shared_ptr<const ProcessUsageReading> usage_;
};

}  // namespace vintrel
