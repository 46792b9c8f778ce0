#pragma once

#include <cstdint>
#include <optional>
#include <map>
#include <span>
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

    // The same judgement for an owner with one counter per process, without
    // an Interval: a verdict map and a list per process cost more than the
    // rest of a thousand-process reading. `increases` gets one entry per
    // reading, in its order: the increase of a continued or started process
    // (its pid's last reading decides, as in `ingest`), none for one that
    // cannot be compared. Returns the interval's seconds, none when `ingest`
    // gives no interval.
    struct Reading {
        std::int64_t pid = 0;
        std::uint64_t generation = 0;
        std::optional<std::uint64_t> ageNanoseconds;
        std::uint64_t counter = 0;
    };
    std::optional<double> ingestSingle(std::span<const Reading> readings, Date now,
                                       std::vector<std::optional<std::uint64_t>>& increases);

    std::int64_t sampleCount() const { return sampleCount_; }
    // True while no reading could have been compared with an earlier one.
    bool isBaselineOnly() const { return sampleCount_ < 2; }

private:
    // A pid's last reading: its counters are `count` from `first` on in the
    // baseline's one list.
    struct Seen {
        std::int64_t pid = 0;
        std::uint64_t generation = 0;
        std::size_t first = 0;
        std::size_t count = 0;
    };
    struct Baseline {
        std::vector<Seen> seen;  // by pid, one per pid
        std::vector<std::uint64_t> counters;
        const Seen* find(std::int64_t pid) const;
    };

    // The positions of the readings by pid, the last reading of each pid
    // last among its own: `order_` and the new baseline's pids are built
    // from them.
    template <class Pid>
    void orderByPid(std::size_t count, Pid pid);
    // Writes the increases (as many as `counters`) unless the process
    // cannot be compared.
    Delta::Kind judge(std::int64_t pid, std::uint64_t generation, std::optional<std::uint64_t> age,
                      std::span<const std::uint64_t> counters, double intervalNanoseconds, std::uint64_t* increases) const;

    Baseline previous_;
    Baseline next_;  // kept for its room
    std::vector<std::size_t> order_;
    std::optional<Date> previousDate_;
    std::int64_t sampleCount_ = 0;
};

}  // namespace vintrel
