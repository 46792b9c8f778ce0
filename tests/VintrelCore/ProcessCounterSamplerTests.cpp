#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include "VintrelCore/Process/ProcessCounterSampler.h"

namespace vintrel {
namespace {

using Sampler = ProcessCounterSampler;
using Delta = Sampler::Delta;
using Counters = std::vector<std::uint64_t>;

Sampler::Sample sample(std::int64_t pid, std::uint64_t generation, Counters counters, std::optional<std::uint64_t> age = std::nullopt) {
    return Sampler::Sample{pid, generation, age, std::move(counters)};
}

// One reading of a sequence and what the sampler must answer for it.
struct Step {
    double time;
    std::vector<Sampler::Sample> samples;
    std::optional<Sampler::Interval> expected;
};

void run(const char* name, const std::vector<Step>& steps) {
    Sampler sampler;
    std::int64_t count = 0;
    for (const auto& step : steps) {
        const auto result = sampler.ingest(step.samples, Date{step.time});
        ++count;
        EXPECT_EQ(result, step.expected) << name << " at t=" << step.time;
        EXPECT_EQ(sampler.sampleCount(), count) << name;
        EXPECT_EQ(sampler.isBaselineOnly(), count < 2) << name;
    }
}

Sampler::Interval interval(double seconds, std::map<std::int64_t, Delta> deltas) { return {seconds, std::move(deltas)}; }

TEST(ProcessCounterSampler, Sequences) {
    run("first reading gives nothing, then the same pid continues",
        {{100, {sample(7, 1, {5000})}, std::nullopt},
         {102, {sample(7, 1, {7000})}, interval(2, {{7, Delta::continued({2000})}})}});
    run("a counter going backwards rebaselines only that pid, and the next reading continues from it",
        {{100, {sample(7, 1, {5000}), sample(8, 1, {10})}, std::nullopt},
         {102, {sample(7, 1, {4000}), sample(8, 1, {30})}, interval(2, {{7, Delta::rebaselined()}, {8, Delta::continued({20})}})},
         {104, {sample(7, 1, {4500}), sample(8, 1, {30})}, interval(2, {{7, Delta::continued({500})}, {8, Delta::continued({0})}})}});
    run("one of several counters going backwards rebaselines",
        {{0, {sample(7, 1, {10, 10})}, std::nullopt}, {1, {sample(7, 1, {20, 9})}, interval(1, {{7, Delta::rebaselined()}})}});
    run("a reused pid with a new generation started with its full counters, even when lower",
        {{100, {sample(7, 1, {5000})}, std::nullopt}, {102, {sample(7, 2, {300})}, interval(2, {{7, Delta::started({300})}})}});
    run("a new pid is judged by its age: within the interval, exactly at it, beyond it, unknown",
        {{100, {}, std::nullopt},
         {102,
          {sample(1, 1, {9}, 1'500'000'000), sample(2, 1, {9}, 2'000'000'000), sample(3, 1, {9}, 2'000'000'001), sample(4, 1, {9})},
          interval(2, {{1, Delta::started({9})}, {2, Delta::started({9})}, {3, Delta::rebaselined()}, {4, Delta::rebaselined()}})}});
    run("a changed number of counters is judged like a new pid",
        {{100, {sample(1, 1, {1}), sample(2, 1, {1})}, std::nullopt},
         {101, {sample(1, 1, {1, 2}, 10), sample(2, 1, {1, 2}, 2'000'000'000)}, interval(1, {{1, Delta::started({1, 2})}, {2, Delta::rebaselined()}})}});
    run("a reading at the same time gives nothing but becomes the baseline",
        {{100, {sample(7, 1, {100})}, std::nullopt},
         {100, {sample(7, 1, {150})}, std::nullopt},
         {101, {sample(7, 1, {175})}, interval(1, {{7, Delta::continued({25})}})}});
    run("a reading at an earlier time gives nothing, becomes the baseline and sets the date back",
        {{100, {sample(7, 1, {100})}, std::nullopt},
         {90, {sample(7, 1, {150})}, std::nullopt},
         {95, {sample(7, 1, {160})}, interval(5, {{7, Delta::continued({10})}})}});
    run("an empty reading gives an empty interval and forgets every pid",
        {{100, {sample(7, 1, {100})}, std::nullopt},
         {101, {}, interval(1, {})},
         {102, {sample(7, 1, {200})}, interval(1, {{7, Delta::rebaselined()}})}});
    run("the last of two samples with one pid decides the verdict and the baseline",
        {{100, {sample(7, 1, {100})}, std::nullopt},
         {101, {sample(7, 1, {50}), sample(7, 1, {130})}, interval(1, {{7, Delta::continued({30})}})},
         {102, {sample(7, 1, {140})}, interval(1, {{7, Delta::continued({10})}})}});
    run("counters at the top of the range subtract without wrapping",
        {{0, {sample(7, 1, {0, UINT64_MAX - 1})}, std::nullopt},
         {1, {sample(7, 1, {UINT64_MAX, UINT64_MAX})}, interval(1, {{7, Delta::continued({UINT64_MAX, 1})}})}});
}

TEST(ProcessCounterSampler, DeltaValues) {
    EXPECT_EQ(*Delta::continued({1, 2}).values(), (Counters{1, 2}));
    EXPECT_EQ(*Delta::started({3}).values(), (Counters{3}));
    EXPECT_EQ(Delta::rebaselined().values(), nullptr);
    EXPECT_NE(Delta::continued({3}), Delta::started({3}));
}

// Pids come from the Mac. Pids spaced to share one bucket of a hash table
// keyed by the pid (the standard hash of an integer is the integer itself)
// are kept in pid order instead: every verdict is right, and the
// verdicts come in pid order whatever order the reading had.
TEST(ProcessCounterSampler, PidsChosenToCollideAreOrderedNotHashed) {
    constexpr std::int64_t count = 40000;
    constexpr std::int64_t stride = std::int64_t{1} << 20;
    std::vector<Sampler::Sample> first;
    std::vector<Sampler::Sample> second;
    for (std::int64_t i = count - 1; i >= 0; --i) {
        first.push_back(sample(i * stride, 1, {static_cast<std::uint64_t>(i)}));
        second.push_back(sample(i * stride, 1, {static_cast<std::uint64_t>(2 * i)}));
    }
    Sampler sampler;
    EXPECT_FALSE(sampler.ingest(first, Date{0}));
    const auto result = sampler.ingest(second, Date{5});
    ASSERT_TRUE(result);
    ASSERT_EQ(result->deltas.size(), static_cast<std::size_t>(count));
    std::int64_t expectedPid = 0;
    for (const auto& [pid, delta] : result->deltas) {
        ASSERT_EQ(pid, expectedPid);
        ASSERT_EQ(delta, Delta::continued({static_cast<std::uint64_t>(pid / stride)}));
        expectedPid += stride;
    }
}

// The one-counter path judges exactly as the general one: random readings
// with repeated pids, reused pids, counters going back, ages within and
// beyond the interval, and readings not later than the one before.
TEST(ProcessCounterSampler, OneCounterPathAgreesWithTheGeneralOne) {
    std::mt19937_64 random(36);
    const auto pick = [&](std::uint64_t below) { return random() % below; };
    Sampler general;
    Sampler single;
    double time = 100;
    for (int step = 0; step < 400; ++step) {
        time += static_cast<double>(pick(4)) - 0.5;  // now and then not later
        std::vector<Sampler::Sample> samples;
        std::vector<Sampler::Reading> readings;
        const auto count = pick(12);
        for (std::uint64_t i = 0; i < count; ++i) {
            const auto pid = static_cast<std::int64_t>(pick(8)) - 1;
            const std::uint64_t generation = 1 + pick(2);
            const std::uint64_t counter = 1000 + 100 * static_cast<std::uint64_t>(step) - pick(300);
            const std::optional<std::uint64_t> age = pick(3) == 0 ? std::nullopt : std::optional<std::uint64_t>(pick(4) * 1'000'000'000);
            samples.push_back(sample(pid, generation, {counter}, age));
            readings.push_back({pid, generation, age, counter});
        }
        const auto expected = general.ingest(samples, Date{time});
        std::vector<std::optional<std::uint64_t>> increases;
        const auto seconds = single.ingestSingle(readings, Date{time}, increases);
        ASSERT_EQ(seconds.has_value(), expected.has_value()) << "step " << step;
        ASSERT_EQ(single.sampleCount(), general.sampleCount());
        if (!expected) continue;
        EXPECT_EQ(*seconds, expected->seconds);
        ASSERT_EQ(increases.size(), readings.size());
        for (std::size_t i = 0; i < readings.size(); ++i) {
            const auto* values = expected->deltas.at(readings[i].pid).values();
            EXPECT_EQ(increases[i], values ? std::optional(values->front()) : std::nullopt) << "step " << step << ", reading " << i;
        }
    }
}

}  // namespace
}  // namespace vintrel
