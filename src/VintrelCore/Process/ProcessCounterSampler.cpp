#include "VintrelCore/Process/ProcessCounterSampler.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "VintrelCore/Utilities/Numeric.h"

namespace vintrel {

ProcessCounterSampler::Delta ProcessCounterSampler::judge(const Sample& sample, double intervalNanoseconds) const {
    const auto seen = previous_.find(sample.pid);
    if (seen != previous_.end() && seen->second.counters.size() == sample.counters.size()) {
        if (seen->second.generation != sample.generation) return Delta::started(sample.counters);
        const auto& before = seen->second.counters;
        std::vector<std::uint64_t> increases(sample.counters.size());
        for (std::size_t i = 0; i < increases.size(); ++i) {
            // A counter that went backwards (counters reset, or a reused pid
            // with a repeated generation) cannot be compared.
            if (sample.counters[i] < before[i]) return Delta::rebaselined();
            increases[i] = sample.counters[i] - before[i];
        }
        return Delta::continued(std::move(increases));
    }
    // New to the baseline, or its number of counters changed: it counts as
    // started only when it provably began within the interval.
    if (sample.ageNanoseconds && static_cast<double>(*sample.ageNanoseconds) <= intervalNanoseconds) {
        return Delta::started(sample.counters);
    }
    return Delta::rebaselined();
}

std::optional<ProcessCounterSampler::Interval> ProcessCounterSampler::ingest(std::vector<Sample> samples, Date now) {
    std::optional<Interval> result;
    if (previousDate_ && now > *previousDate_) {
        Interval interval;
        interval.seconds = now.since(*previousDate_);
        const double intervalNanoseconds = interval.seconds * 1e9;
        for (const auto& sample : samples) interval.deltas.insert_or_assign(sample.pid, judge(sample, intervalNanoseconds));
        result = std::move(interval);
    }

    std::map<std::int64_t, Seen> baseline;
    for (auto& sample : samples) baseline.insert_or_assign(sample.pid, Seen{sample.generation, std::move(sample.counters)});
    previous_ = std::move(baseline);
    previousDate_ = now;
    sampleCount_ = saturatingAdd<std::int64_t>(sampleCount_, 1);
    return result;
}

}  // namespace vintrel
