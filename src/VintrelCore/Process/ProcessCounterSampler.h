#pragma once

#include <cstdint>
#include <optional>
#include <map>
#include <vector>

#include "VintrelCore/Utilities/Date.h"

namespace vintrel {

// Turns two successive lists of cumulative per-process counters into
// per-process increases. It knows nothing of what the counters mean: the CPU
// sampler feeds it CPU time, the disk sampler bytes read and written.
//
// The owner keeps one sampler per watched Mac and feeds it every reading in
// time order. The first reading, and any reading not later than the one before,
// gives no interval; every reading becomes the new baseline.
class ProcessCounterSampler {
public:
    struct Sample {
        std::int64_t pid = 0;
        std::uint64_t generation = 0;
        std::optional<std::uint64_t> ageNanoseconds;
        // Always in the same order and number for one owner.
        std::vector<std::uint64_t> counters;

        friend bool operator==(const Sample&, const Sample&) = default;
    };

    // The verdict for one process.
    struct Delta {
        enum class Kind {
            continued,    // values: the increase of each counter since the baseline
            started,      // values: the process began within the interval; its full counters are the increase
            rebaselined,  // the counters cannot be compared this time
        };
        Kind kind = Kind::rebaselined;
        std::vector<std::uint64_t> increases;  // empty for rebaselined

        static Delta continued(std::vector<std::uint64_t> increases) { return {Kind::continued, std::move(increases)}; }
        static Delta started(std::vector<std::uint64_t> counters) { return {Kind::started, std::move(counters)}; }
        static Delta rebaselined() { return {Kind::rebaselined, {}}; }

        // The payload of continued and started; nothing for rebaselined.
        const std::vector<std::uint64_t>* values() const { return kind == Kind::rebaselined ? nullptr : &increases; }

        friend bool operator==(const Delta&, const Delta&) = default;
    };

    struct Interval {
        double seconds = 0;  // always above 0
        // One entry for every distinct pid of the reading; pids that vanished
        // get none. Ordered: the pids come from the Mac, and a hash table
        // keyed by them costs whatever the Mac makes their collisions cost.
        std::map<std::int64_t, Delta> deltas;

        friend bool operator==(const Interval&, const Interval&) = default;
    };

    // Takes the samples by value: an owner that hands them over with std::move
    // saves copying every counter list into the new baseline.
    std::optional<Interval> ingest(std::vector<Sample> samples, Date now);

    std::int64_t sampleCount() const { return sampleCount_; }
    // True while no reading could have been compared with an earlier one.
    bool isBaselineOnly() const { return sampleCount_ < 2; }

private:
    struct Seen {
        std::uint64_t generation = 0;
        std::vector<std::uint64_t> counters;
    };

    Delta judge(const Sample& sample, double intervalNanoseconds) const;

    std::map<std::int64_t, Seen> previous_;
    std::optional<Date> previousDate_;
    std::int64_t sampleCount_ = 0;
};

}  // namespace vintrel
