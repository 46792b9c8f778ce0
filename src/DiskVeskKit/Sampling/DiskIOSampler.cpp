#include "DiskVeskKit/Sampling/DiskIOSampler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "VintrelCore/Utilities/Numeric.h"

namespace vintrel {

namespace {
// Rows made by hand may hold not-a-number; it sorts last, so the order stays strict.
double sortableRate(const DiskActivity& row) {
    const double rate = row.totalBytesPerSecond();
    return std::isnan(rate) ? -std::numeric_limits<double>::infinity() : rate;
}
}  // namespace

std::vector<DiskActivity> DiskIOSampler::ingest(const std::vector<DiskCounters>& list, Date date) {
    std::vector<ProcessCounterSampler::Sample> samples;
    samples.reserve(list.size());
    std::set<std::int64_t> present;
    for (const auto& entry : list) {
        samples.push_back({entry.pid, entry.generation, entry.ageNanoseconds, {entry.bytesRead, entry.bytesWritten}});
        present.insert(entry.pid);
    }
    const auto interval = counters_.ingest(std::move(samples), date);
    std::erase_if(totals_, [&present](const auto& item) { return !present.contains(item.first); });

    std::vector<DiskActivity> rows;
    if (!interval) return rows;
    for (const auto& entry : list) {
        const Total prior = totals_[entry.pid];
        Total base;
        std::uint64_t read = 0;
        std::uint64_t written = 0;
        if (const auto verdict = interval->deltas.find(entry.pid); verdict != interval->deltas.end()) {
            const auto* amounts = verdict->second.values();
            if (amounts != nullptr && amounts->size() == 2) {
                if (verdict->second.kind == ProcessCounterSampler::Delta::Kind::continued) base = prior;
                read = (*amounts)[0];
                written = (*amounts)[1];
            }
        }
        // Saturates: a faulty peer's counters never wrap a total back to a small figure.
        const Total total{saturatingAdd(base.read, read), saturatingAdd(base.written, written)};
        totals_[entry.pid] = total;
        if (read == 0 && written == 0 && total.read == 0 && total.written == 0) continue;
        rows.push_back({entry.pid, entry.name, static_cast<double>(read) / interval->seconds, static_cast<double>(written) / interval->seconds,
                        total.read, total.written});
    }
    return rows;
}

std::vector<DiskActivity> DiskIOSampler::sorted(std::vector<DiskActivity> rows, DiskSort by) {
    if (by == DiskSort::rate) {
        std::stable_sort(rows.begin(), rows.end(), [](const DiskActivity& a, const DiskActivity& b) {
            const double rateA = sortableRate(a);
            const double rateB = sortableRate(b);
            if (rateA != rateB) return rateA > rateB;
            return a.pid < b.pid;
        });
    } else {
        std::stable_sort(rows.begin(), rows.end(), [](const DiskActivity& a, const DiskActivity& b) {
            const std::uint64_t totalA = a.totalSinceOpened();
            const std::uint64_t totalB = b.totalSinceOpened();
            if (totalA != totalB) return totalA > totalB;
            return a.pid < b.pid;
        });
    }
    return rows;
}

}  // namespace vintrel
