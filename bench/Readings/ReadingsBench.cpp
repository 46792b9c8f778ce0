// The console decodes a "process.usage" reply and steps the per-process CPU
// sampler for every watched Mac on every reading, and decodes each Mac's CPU,
// memory and network replies every second; all on the main thread.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CPUVeskKit/Models/CPUSnapshot.h"
#include "CPUVeskKit/Sampling/ProcessCPUSampler.h"
#include "MemoryVeskKit/Models/MemoryStats.h"
#include "NetVeskKit/Models/InterfaceCounters.h"
#include "VintrelCore/Process/ProcessCounterSampler.h"
#include "VintrelCore/Process/ProcessUsage.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {
namespace {

constexpr int processCount = 1000;

// A reply shaped like a busy Mac's: real-looking names, large counters, an
// age on most processes, and a tick that advances every counter.
ProcessUsageSnapshot reading(int tick) {
    ProcessUsageSnapshot snapshot;
    snapshot.unreadable = 12;
    snapshot.usages.reserve(processCount);
    for (int i = 0; i < processCount; ++i) {
        const auto step = static_cast<std::uint64_t>(tick) * static_cast<std::uint64_t>(i % 7) * 1'000'000;
        ProcessUsage usage;
        usage.pid = 100 + i;
        usage.name = "com.apple.WebKit.WebContent-" + std::to_string(i);
        usage.generation = 7'000'000'000ull + static_cast<std::uint64_t>(i) * 13;
        if (i % 10 != 0) usage.ageNanoseconds = 3'600'000'000'000ull + static_cast<std::uint64_t>(tick) * 5'000'000'000ull;
        usage.cpuTimeNanoseconds = 90'000'000'000ull + static_cast<std::uint64_t>(i) * 1'000'003 + step;
        usage.memoryFootprintBytes = 150'000'000ull + static_cast<std::uint64_t>(i) * 4096;
        usage.diskBytesRead = 2'000'000'000ull + step;
        usage.diskBytesWritten = 700'000'000ull + step / 2;
        snapshot.usages.push_back(std::move(usage));
    }
    return snapshot;
}

void DecodeProcessUsageReply(benchmark::State& state) {
    const std::string text = encodeJson(reading(1));
    for (auto _ : state) {
        auto snapshot = decodeJson<ProcessUsageSnapshot>(text);
        benchmark::DoNotOptimize(snapshot);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(DecodeProcessUsageReply)->Unit(benchmark::kMicrosecond);

// The records' own share of the decoding: from an already parsed JSON value.
void DecodeProcessUsageFromParsedJson(benchmark::State& state) {
    const Json json = coding::parse(encodeJson(reading(1)));
    for (auto _ : state) {
        auto snapshot = coding::decode<ProcessUsageSnapshot>(json);
        benchmark::DoNotOptimize(snapshot);
    }
}
BENCHMARK(DecodeProcessUsageFromParsedJson)->Unit(benchmark::kMicrosecond);

// Steps a sampler that already holds a baseline of the same processes,
// alternating between two readings.
template <class Sampler, class Reading>
void stepAlternately(benchmark::State& state, const Reading (&readings)[2]) {
    Sampler sampler;
    double now = 0;
    sampler.ingest(readings[0], Date{now});
    int next = 1;
    for (auto _ : state) {
        now += 5;
        auto result = sampler.ingest(readings[next], Date{now});  // copies, as an owner that keeps its list would
        benchmark::DoNotOptimize(result);
        next ^= 1;
    }
}

void ProcessCPUSamplerStep(benchmark::State& state) {
    const std::vector<ProcessUsage> readings[2] = {reading(1).usages, reading(2).usages};
    stepAlternately<ProcessCPUSampler>(state, readings);
}
BENCHMARK(ProcessCPUSamplerStep)->Unit(benchmark::kMicrosecond);

void ProcessCounterSamplerStep(benchmark::State& state) {
    std::vector<ProcessCounterSampler::Sample> readings[2];
    for (int r = 0; r < 2; ++r) {
        for (const auto& usage : reading(r + 1).usages) {
            readings[r].push_back({usage.pid, usage.generation, usage.ageNanoseconds, {usage.cpuTimeNanoseconds}});
        }
    }
    stepAlternately<ProcessCounterSampler>(state, readings);
}
BENCHMARK(ProcessCounterSamplerStep)->Unit(benchmark::kMicrosecond);

// The same step with 40,000 pids a Mac chose to fall into one bucket of a
// hash table keyed by the pid: it must cost what ordinary pids cost.
void ProcessCounterSamplerStepWithCollidingPids(benchmark::State& state) {
    constexpr std::int64_t count = 40000;
    constexpr std::int64_t stride = 1 << 20;
    std::vector<ProcessCounterSampler::Sample> readings[2];
    for (int r = 0; r < 2; ++r) {
        for (std::int64_t i = 0; i < count; ++i) {
            readings[r].push_back({i * stride, 1, std::nullopt, {static_cast<std::uint64_t>(i + r)}});
        }
    }
    stepAlternately<ProcessCounterSampler>(state, readings);
}
BENCHMARK(ProcessCounterSamplerStepWithCollidingPids)->Unit(benchmark::kMicrosecond);

// What the console does per reading: decode the reply, then step the sampler.
void DecodeAndSample(benchmark::State& state) {
    const std::string texts[2] = {encodeJson(reading(1)), encodeJson(reading(2))};
    ProcessCPUSampler sampler;
    double now = 0;
    sampler.ingest(decodeJson<ProcessUsageSnapshot>(texts[0]).usages, Date{now});
    int next = 1;
    for (auto _ : state) {
        now += 5;
        auto rows = sampler.ingest(decodeJson<ProcessUsageSnapshot>(texts[next]).usages, Date{now});
        benchmark::DoNotOptimize(rows);
        next ^= 1;
    }
}
BENCHMARK(DecodeAndSample)->Unit(benchmark::kMicrosecond);

// The replies every Mac sends every second, shaped like a 16-core Mac's with
// a dozen interfaces.
CPUSnapshot cpuReading() {
    CPUSnapshot snapshot;
    for (std::uint32_t core = 0; core < 16; ++core) {
        snapshot.cores.push_back({4'000'000'000u - core * 7919, 1'200'000 + core * 31, 90'000'000 + core * 101, core});
    }
    snapshot.loadAverage = {3.41, 2.87, 2.5};
    snapshot.thermal = ThermalLevel::nominal;
    return snapshot;
}

MemoryStats memoryReading() {
    return {34'359'738'368, 16'384, 210'345, 51'234, 1'024, 301'987, 903'456, 1'073'741'824, MemoryPressure::normal,
            2'147'483'648};
}

std::vector<InterfaceCounters> networkReading() {
    std::vector<InterfaceCounters> counters;
    for (const char* name : {"lo0", "gif0", "stf0", "anpi0", "en0", "en1", "en2", "ap1", "awdl0", "llw0", "bridge0", "utun0"}) {
        counters.push_back({name, 18'000'000'000ull + counters.size() * 977, 4'000'000'000ull + counters.size() * 131});
    }
    return counters;
}

template <class Reply>
void decodeReply(benchmark::State& state, const Reply& reply) {
    const std::string text = encodeJson(reply);
    for (auto _ : state) {
        auto decoded = decodeJson<Reply>(text);
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}

void DecodeCPUSnapshotReply(benchmark::State& state) { decodeReply(state, cpuReading()); }
BENCHMARK(DecodeCPUSnapshotReply);

void DecodeMemoryStatsReply(benchmark::State& state) { decodeReply(state, memoryReading()); }
BENCHMARK(DecodeMemoryStatsReply);

void DecodeInterfaceCountersReply(benchmark::State& state) { decodeReply(state, networkReading()); }
BENCHMARK(DecodeInterfaceCountersReply);

}  // namespace
}  // namespace vintrel

BENCHMARK_MAIN();
