/*
 * Measures how far each process's counters rose since the reading before, then keeps the new
 * reading as the baseline for the next. Both entry points sort positions instead of the readings
 * themselves, walk them by pid, hand the last reading of each pid to the shared judge, and append
 * it to `next_`, which finally trades places with `previous_`. Walking by pid leaves the baseline
 * sorted, as its binary search requires. These buffers are reused between calls, so two calls on
 * one sampler must not overlap.
 */
#include "VintrelCore/Process/ProcessCounterSampler.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <utility>

#include "VintrelCore/Utilities/Numeric.h"

namespace vintrel {

// The result points into `seen`, so it is good only until that list next changes.
const ProcessCounterSampler::Seen* ProcessCounterSampler::Baseline::find(std::int64_t pid) const {
    const auto found = std::lower_bound(seen.begin(), seen.end(), pid, [](const Seen& s, std::int64_t p) { return s.pid < p; });
    return found != seen.end() && found->pid == pid ? &*found : nullptr;
}

template <class Pid>
void ProcessCounterSampler::orderByPid(std::size_t count, Pid pid) {
    order_.resize(count);
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    // A Mac lists its processes by pid as a rule: then there is nothing to sort.
    const auto before = [&](std::size_t a, std::size_t b) { return pid(a) < pid(b); };
    // The sort must be stable: equal pids keep their reading order, so the last reading stays last
    // in its run. Pids 7, 3, 7 give the positions 1, 0, 2.
    if (!std::is_sorted(order_.begin(), order_.end(), before)) std::stable_sort(order_.begin(), order_.end(), before);
}

ProcessCounterSampler::Delta::Kind ProcessCounterSampler::judge(std::int64_t pid, std::uint64_t generation,
                                                                std::optional<std::uint64_t> age,
                                                                std::span<const std::uint64_t> counters,
                                                                double intervalNanoseconds, std::uint64_t* increases) const {
    const Seen* seen = previous_.find(pid);
    if (seen != nullptr && seen->count == counters.size()) {
        // Another generation under a known pid is a different process, so its full counters are
        // the increase, whatever its age.
        if (seen->generation != generation) {
            std::copy(counters.begin(), counters.end(), increases);
            return Delta::Kind::started;
        }
        const std::uint64_t* before = previous_.counters.data() + seen->first;
        // The check comes before the subtraction, which would wrap around. Earlier slots may
        // already be written by then: a baseline of 100, 50 against 130, 40 stores 30 and then
        // gives up, so callers must ignore `increases` after this verdict.
        for (std::size_t i = 0; i < counters.size(); ++i) {
            // A counter that went backwards (counters reset, or a reused pid
            // with a repeated generation) cannot be compared.
            if (counters[i] < before[i]) return Delta::Kind::rebaselined;
            increases[i] = counters[i] - before[i];
        }
        return Delta::Kind::continued;
    }
    // New to the baseline, or its number of counters changed: it counts as
    // started only when it provably began within the interval.
    if (age && static_cast<double>(*age) <= intervalNanoseconds) {
        std::copy(counters.begin(), counters.end(), increases);
        return Delta::Kind::started;
    }
    // Over a 5 s interval an age of 3 s gets "started" above; an age of 8 s, or none, ends here,
    // since the counters may include work done before the interval.
    return Delta::Kind::rebaselined;
}

std::optional<ProcessCounterSampler::Interval> ProcessCounterSampler::ingest(std::vector<Sample> samples, Date now) {
    orderByPid(samples.size(), [&](std::size_t i) { return samples[i].pid; });
    // A reading that is not later is still stored below, and its date becomes the one to beat.
    const bool comparing = previousDate_ && now > *previousDate_;
    std::optional<Interval> result;
    if (comparing) result.emplace().seconds = now.since(*previousDate_);
    next_.seen.clear();
    next_.counters.clear();
    for (std::size_t at = 0; at < order_.size(); ++at) {
        // Of several readings of one pid, the last decides.
        const Sample& sample = samples[order_[at]];
        if (at + 1 < order_.size() && samples[order_[at + 1]].pid == sample.pid) continue;
        if (comparing) {
            std::vector<std::uint64_t> increases(sample.counters.size());
            const Delta::Kind kind = judge(sample.pid, sample.generation, sample.ageNanoseconds, sample.counters,
                                           result->seconds * 1e9, increases.data());
            if (kind == Delta::Kind::rebaselined) increases.clear();
            // Pids arrive in ascending order, so the end is the right hint and spares a search of
            // the map.
            result->deltas.emplace_hint(result->deltas.end(), sample.pid, Delta{kind, std::move(increases)});
        }
        // The offset is taken before the counters are appended: with two counters each, the first
        // two processes start at 0 and 2.
        next_.seen.push_back({sample.pid, sample.generation, next_.counters.size(), sample.counters.size()});
        next_.counters.insert(next_.counters.end(), sample.counters.begin(), sample.counters.end());
    }
    // Swapped only after the loop, because judge reads `previous_` throughout.
    std::swap(previous_, next_);
    previousDate_ = now;
    sampleCount_ = saturatingAdd<std::int64_t>(sampleCount_, 1);
    return result;
}

std::optional<double> ProcessCounterSampler::ingestSingle(std::span<const Reading> readings, Date now,
                                                          std::vector<std::optional<std::uint64_t>>& increases) {
    orderByPid(readings.size(), [&](std::size_t i) { return readings[i].pid; });
    const bool comparing = previousDate_ && now > *previousDate_;
    std::optional<double> seconds;
    if (comparing) seconds = now.since(*previousDate_);
    // Clears whatever the caller's list held; without an interval every entry stays absent.
    increases.assign(readings.size(), std::nullopt);
    next_.seen.clear();
    next_.counters.clear();
    std::size_t runStart = 0;
    for (std::size_t at = 0; at < order_.size(); ++at) {
        const Reading& reading = readings[order_[at]];
        if (at + 1 < order_.size() && readings[order_[at + 1]].pid == reading.pid) continue;
        if (comparing) {
            std::uint64_t increase = 0;
            const Delta::Kind kind = judge(reading.pid, reading.generation, reading.ageNanoseconds,
                                           std::span(&reading.counter, 1), *seconds * 1e9, &increase);
            // Every reading of the pid gets the last one's verdict.
            if (kind != Delta::Kind::rebaselined) {
                // For pids 7, 3, 7 the run of 7 spans places 1 to 2 of `order_`, so entries 0 and
                // 2 both get its increase.
                for (std::size_t same = runStart; same <= at; ++same) increases[order_[same]] = increase;
            }
        }
        runStart = at + 1;
        next_.seen.push_back({reading.pid, reading.generation, next_.counters.size(), 1});
        next_.counters.push_back(reading.counter);
    }
    std::swap(previous_, next_);
    previousDate_ = now;
    sampleCount_ = saturatingAdd<std::int64_t>(sampleCount_, 1);
    return seconds;
}

}  // namespace vintrel
