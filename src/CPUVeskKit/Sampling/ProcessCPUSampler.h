#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "CPUVeskKit/Models/CPUUsage.h"
#include "VintrelCore/Process/ProcessCounterSampler.h"
#include "VintrelCore/Process/ProcessUsage.h"
#include "VintrelCore/Utilities/Date.h"

namespace vintrel {

// Turns successive process readings of one Mac into the per-process CPU list,
// busiest first. Its owner feeds it every reading in time order.
class ProcessCPUSampler {
public:
    // The rows for the interval since the previous reading: empty for the
    // first reading and for one not later than the previous. Processes that
    // used no CPU, or whose counters cannot be compared, get no row.
    std::vector<ProcessCPURow> ingest(const std::vector<ProcessUsage>& usages, Date now);

    std::int64_t sampleCount() const { return counters_.sampleCount(); }
    bool isBaselineOnly() const { return counters_.isBaselineOnly(); }

private:
    ProcessCounterSampler counters_;  // one counter per process: its CPU time
    // Kept between readings for their room.
    std::vector<ProcessCounterSampler::Reading> readings_;
    std::vector<std::optional<std::uint64_t>> increases_;
};

}  // namespace vintrel
