#include "CPUVeskKit/Sampling/ProcessCPUSampler.h"

#include <algorithm>
#include <utility>

namespace vintrel {

std::vector<ProcessCPURow> ProcessCPUSampler::ingest(const std::vector<ProcessUsage>& usages, Date now) {
    readings_.clear();
    readings_.reserve(usages.size());
    for (const auto& usage : usages) readings_.push_back({usage.pid, usage.generation, usage.ageNanoseconds, usage.cpuTimeNanoseconds});

    std::vector<ProcessCPURow> rows;
    const auto seconds = counters_.ingestSingle(readings_, now, increases_);
    if (!seconds) return rows;

    const double intervalNanoseconds = *seconds * 1e9;
    for (std::size_t i = 0; i < usages.size(); ++i) {
        const auto& increase = increases_[i];
        if (!increase || *increase == 0) continue;
        // A process that started within the interval is charged its whole CPU
        // time over the whole interval.
        rows.push_back({usages[i].pid, usages[i].name, static_cast<double>(*increase) / intervalNanoseconds * 100});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const ProcessCPURow& a, const ProcessCPURow& b) {
        if (a.percent != b.percent) return a.percent > b.percent;
        return a.pid < b.pid;
    });
    return rows;
}

}  // namespace vintrel
