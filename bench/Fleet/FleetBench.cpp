// The fleet data's hot paths: saving and loading a full 30-day history (and
// the room one takes in memory),
// recording one sample, evaluating the alerts of 1,000 Macs and filtering
// 1,000 Macs with a query.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include <stdlib.h>

#include "RemoteConsoleKit/Fleet/AlertEvaluator.h"
#include "RemoteConsoleKit/Fleet/FleetQuery.h"
#include "RemoteConsoleKit/Fleet/MacHistory.h"
#include "RemoteConsoleKit/Storage/HistoryFileCoding.h"
#include "RemoteConsoleKit/Storage/HistoryStore.h"

namespace vintrel {
namespace {

// Times work on synthetic Mac data built relative to one fixed moment, so the inputs are the same
// on each run. The helpers first build a regular month of points, then a noisy copy of it, and the
// benchmarks encode, save, decode, load or extend these histories. The last two benchmarks build a
// fleet of 1,000 Macs in memory and pass it to the alert evaluator and the query matcher. Setup
// stays outside the timed loops, and results other than time go out through state.counters.
const Date now = Date::fromUnix(1714557600);

// A point without a span counts as 30 online seconds, one with a span as that whole span. Only the
// CPU figure varies, in a cycle of 80: i = 0 gives 0.10, i = 79 gives 0.89 and i = 80 is back at
// 0.10.
HistoryPoint pointAt(Date time, std::optional<double> span, int i) {
    return HistoryPoint{.time = time, .span = span, .onlineSeconds = span.value_or(30), .offlineSeconds = 0, .isOnline = true,
                        .cpu = 0.1 + (i % 80) * 0.01, .cpuPeak = 0.95, .gpu = 0.07, .memory = 0.61234, .swapBytes = 1.5e9,
                        .disk = 0.456, .networkIn = 123456.789, .networkOut = 9876.5, .diskRead = 4096.25, .diskWrite = 65536};
}

// 29 days of 5-minute points and a day of 30-second points: about 11,200.
MacHistory fullHistory() {
    std::vector<HistoryPoint> points;
    const Date start = now.adding(-MacHistory::retention + 300);
    int i = 0;
    // Starting one step inside the retention limit gives 29 × 288 − 1 = 8,351 coarse points; the
    // day after it adds 2,880 detailed ones, 11,231 in all. The index runs on through both loops,
    // so the CPU cycle doesn't restart between them.
    for (Date t = start; t < now.adding(-MacHistory::detailedRetention); t = t.adding(300)) points.push_back(pointAt(t, 300.0, i++));
    for (Date t = now.adding(-MacHistory::detailedRetention); t < now; t = t.adding(30)) points.push_back(pointAt(t, std::nullopt, i++));
    return MacHistory(std::move(points));
}

// The same month with every figure noisy, as a busy Mac's would be: nothing
// repeats from one point to the next.
MacHistory noisyHistory() {
    std::vector<HistoryPoint> points;
    // The fixed seed makes the noise identical on every call, so timings and sizes can be compared
    // between runs.
    std::uint64_t noise = 1;
    const auto next = [&] {
        noise = noise * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift keeps the upper 53 bits, which a double holds exactly; scaling by 2^-53 then
        // gives a value from 0 up to but not including 1.
        return static_cast<double>(noise >> 11) * 0x1.0p-53;
    };
    const MacHistory plain = fullHistory();
    for (const HistoryPoint& p : plain.points()) {
        // Time, span and online seconds are kept from the plain point, so both histories have the
        // same number of points at the same times and differ only in their figures.
        HistoryPoint q = p;
        q.cpu = next();
        q.cpuPeak = next();
        q.gpu = next();
        q.memory = next();
        q.swapBytes = std::floor(next() * 1e10);
        q.disk = next();
        q.networkIn = next() * 1e6;
        q.networkOut = next() * 1e5;
        q.diskRead = next() * 1e7;
        q.diskWrite = next() * 1e7;
        points.push_back(q);
    }
    return MacHistory(std::move(points));
}

struct Folder {
    std::string path;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "fleet-bench-XXXXXX").string();
        // mkdtemp replaces the X's in the buffer itself, so it needs the writable string rather
        // than a constant.
        path = ::mkdtemp(pattern.data());
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

void encodeHistory(benchmark::State& state) {
    const MacHistory history = fullHistory();
    state.counters["points"] = static_cast<double>(history.points().size());
    for (auto _ : state) benchmark::DoNotOptimize(historyFile::encode(history));
}

void encodeNoisyHistory(benchmark::State& state) {
    const MacHistory history = noisyHistory();
    for (auto _ : state) benchmark::DoNotOptimize(historyFile::encode(history));
}

// What a month of points takes in memory, as loaded from a file.
void historyMemory(benchmark::State& state) {
    const MacHistory plain = fullHistory();
    const MacHistory noisy = noisyHistory();
    // The loop only reads sizes already in place; the result of this benchmark is in the counters,
    // not in its time.
    for (auto _ : state) benchmark::DoNotOptimize(plain.points().storedBytes() + noisy.points().storedBytes());
    state.counters["points"] = static_cast<double>(plain.points().size());
    state.counters["KB_per_history"] = static_cast<double>(plain.points().storedBytes()) / 1024;
    state.counters["KB_per_noisy_history"] = static_cast<double>(noisy.points().storedBytes()) / 1024;
    // What the same points would take as a plain array of HistoryPoint, as a measure for the
    // stored size.
    state.counters["KB_whole_points"] = static_cast<double>(plain.points().size() * sizeof(HistoryPoint)) / 1024;
}

void saveHistory(benchmark::State& state) {
    const MacHistory history = fullHistory();
    // Declared before the store, so the directory is removed only after the store is gone.
    Folder folder;
    const HistoryStore store(folder.path);
    const Bytes mac(32, 7);
    for (auto _ : state) store.save(history, mac);
    // Read while the folder still exists; its destructor deletes the file on return.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(store.path(mac)));
}

void decodeHistory(benchmark::State& state) {
    const std::string text = historyFile::encode(fullHistory());
    for (auto _ : state) benchmark::DoNotOptimize(historyFile::decode(text));
}

void loadHistory(benchmark::State& state) {
    Folder folder;
    const HistoryStore store(folder.path);
    const Bytes mac(32, 7);
    store.save(fullHistory(), mac);
    // The moment the points were built back from, so their ages at loading don't depend on the
    // real clock.
    for (auto _ : state) benchmark::DoNotOptimize(store.load(mac, now));
}

void recordSample(benchmark::State& state) {
    MacHistory history = fullHistory();
    // The newest point of the full history is 30 seconds before this, so the samples carry on from
    // it in time order.
    Date t = now;
    for (auto _ : state) {
        history.record(HistorySample{.time = t, .cpu = 0.5, .memory = 0.6, .networkIn = 1000}, t.adding(1));
        t = t.adding(1);
    }
}

// Five minutes of readings, one a second: the mean per reading, the slowest
// one and how many take over 50 µs (every Mac reaches its slow seconds at the
// same moment: when ten detailed points are merged, and when a full store
// erases its expired points).
void recordFiveMinutes(benchmark::State& state) {
    // One history serves all iterations: the second starts at now + 300, so each pass records new
    // seconds instead of repeating old ones.
    MacHistory history = fullHistory();
    Date t = now;
    double total = 0;
    double slowest = 0;
    std::int64_t readings = 0;
    std::int64_t over50 = 0;
    for (auto _ : state) {
        for (int i = 0; i < 300; ++i) {
            const auto started = std::chrono::steady_clock::now();
            history.record(HistorySample{.time = t, .cpu = 0.5, .memory = 0.6, .networkIn = 1000}, t.adding(1));
            // Timed one by one, because the time per iteration covers 300 readings together and
            // would hide a single slow one.
            const double took = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count();
            total += took;
            slowest = std::max(slowest, took);
            over50 += took > 50;
            ++readings;
            t = t.adding(1);
        }
    }
    state.counters["mean_us"] = total / static_cast<double>(readings);
    state.counters["slowest_us"] = slowest;
    // Scaled to 300 readings whatever the iteration count: 8 slow ones in 1,200 readings give 8 ×
    // 300 / 1,200 = 2.
    state.counters["over50us_per5min"] = static_cast<double>(over50) * 300 / static_cast<double>(readings);
}

// Spreads the load by index: CPU from 0 to 0.9, critical memory pressure on every fiftieth Mac,
// and free disk space from 0 to 190 GB of 1 TB, so 0 to 19 percent.
MacVitals busyVitals(int i) {
    MacVitals vitals = MacVitals::empty(now);
    vitals.cpu = CPUUsage{.total = (i % 10) / 10.0};
    vitals.memoryPressure = i % 50 == 0 ? MemoryPressure::critical : MemoryPressure::normal;
    VolumeCapacity disk;
    disk.name = "Macintosh HD";
    disk.totalBytes = 1'000'000'000'000;
    disk.strictlyFreeBytes = (i % 20) * 10'000'000'000;
    disk.isRoot = true;
    vitals.disk = disk;
    return vitals;
}

void evaluateAlerts(benchmark::State& state) {
    std::vector<AlertEvaluator::Observation> observations;
    for (int i = 0; i < 1000; ++i) {
        Bytes id(32, 0);
        // Two bytes are needed to keep 1,000 ids distinct; one would repeat after 256. Index 999
        // becomes 231 and 3, as 3 × 256 + 231 = 999.
        id[0] = static_cast<std::uint8_t>(i);
        id[1] = static_cast<std::uint8_t>(i >> 8);
        observations.push_back({.macID = id, .macName = "Mac " + std::to_string(i), .isOnline = i % 7 != 0, .vitals = busyVitals(i)});
    }
    // Kept across the iterations while t moves on five seconds each time, so later rounds run on
    // the state earlier ones left.
    AlertEvaluator evaluator;
    Date t = now;
    for (auto _ : state) {
        benchmark::DoNotOptimize(evaluator.evaluate(observations, AlertRules{}, t));
        t = t.adding(5);
    }
    state.counters["active"] = static_cast<double>(evaluator.active().size());
}

void queryFleet(benchmark::State& state) {
    std::vector<FleetQuery::Subject> fleet;
    for (int i = 0; i < 1000; ++i) {
        FleetQuery::Subject s;
        s.name = "Build Mac " + std::to_string(i) + (i % 3 == 0 ? " Studio" : " mini");
        s.isOnline = i % 5 != 0;
        s.cpu = (i % 100) / 100.0;
        s.memory = 0.5;
        s.ports = {22, 3000 + i % 10};
        // Multiples of four stay without a group; of the rest, the even indexes go to Home Lab
        // (250 Macs) and the odd ones to Office (500).
        if (i % 4 != 0) s.group = i % 2 == 0 ? "Home Lab" : "Office";
        fleet.push_back(std::move(s));
    }
    for (auto _ : state) {
        // Built inside the loop, so the time covers parsing the text once as well as matching it
        // against 1,000 Macs.
        const FleetQuery query("studio cpu>50 port:3003 group:home online");
        int matched = 0;
        for (const auto& s : fleet) matched += query.matches(s);
        benchmark::DoNotOptimize(matched);
    }
}

BENCHMARK(encodeHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(encodeNoisyHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(historyMemory)->Unit(benchmark::kMicrosecond);
BENCHMARK(saveHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(loadHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(recordSample)->Unit(benchmark::kMicrosecond);
BENCHMARK(recordFiveMinutes)->Unit(benchmark::kMicrosecond);
BENCHMARK(evaluateAlerts)->Unit(benchmark::kMicrosecond);
BENCHMARK(queryFleet)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vintrel

// Defines main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
