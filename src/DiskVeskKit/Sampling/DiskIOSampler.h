#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "DiskVeskKit/Models/DiskActivity.h"
#include "DiskVeskKit/Models/DiskCounters.h"
#include "VintrelCore/Process/ProcessCounterSampler.h"
#include "VintrelCore/Utilities/Date.h"

namespace vintrel {

// Turns successive per-process disk counters of one Mac into rates over the
// last interval and totals since the sampler was made. Its owner feeds it every
// reading in time order.
class DiskIOSampler {
public:
    // The rows for the interval since the previous list, in input order: empty
    // for the first list and for one not later than the previous. A process
    // that never moved gets no row; one that stopped moving keeps its row
    // with rates of 0. A process that leaves the list loses its totals.
    std::vector<DiskActivity> ingest(const std::vector<DiskCounters>& list, Date date);

    // Stable: `rate` by total bytes per second, `total` by bytes since opened,
    // larger first, equal values by pid.
    static std::vector<DiskActivity> sorted(std::vector<DiskActivity> rows, DiskSort by);

    std::int64_t sampleCount() const { return counters_.sampleCount(); }
    bool isBaselineOnly() const { return counters_.isBaselineOnly(); }

private:
    struct Total {
        std::uint64_t read = 0;
        std::uint64_t written = 0;
    };

    ProcessCounterSampler counters_;  // counters per process: [bytesRead, bytesWritten]
    std::map<std::int64_t, Total> totals_;  // ordered: the pids come from the Mac
};

}  // namespace vintrel
