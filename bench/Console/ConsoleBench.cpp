// The console model's minute: one 5-second tick over 1,000 paired Macs that
// are all offline (the most work a tick does: offline time in every history
// and an alert condition per Mac), without and with the hand-off of every
// history to the saver at the 60-second crossing; the ticks between the
// crossings with full histories; and the saver's worker writing 1,000 full
// 30-day histories (total time and bytes written); the bytes written per
// minute over ten minutes of ticks; and the slowest tick of each kind over
// ten minutes, in the main thread's CPU time.
//
//   ConsoleBench --benchmark_filter=Tick
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <stdlib.h>
#include <time.h>

#include "RemoteConsoleKit/Storage/HistoryStore.h"
#include "VintrelLive/VirtualClock.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/App/Console/HistorySaver.h"
#include "Platform/EventLoop/MainEventLoop.h"

namespace {

using namespace vintrel;

const Date benchNow = Date::fromUnix(1714557600);

HistoryPoint benchPoint(Date time, std::optional<double> span, int i) {
    return HistoryPoint{.time = time, .span = span, .onlineSeconds = span.value_or(30), .offlineSeconds = 0, .isOnline = true,
                        .cpu = 0.1 + (i % 80) * 0.01, .cpuPeak = 0.95, .gpu = 0.07, .memory = 0.61234, .swapBytes = 1.5e9,
                        .disk = 0.456, .networkIn = 123456.789, .networkOut = 9876.5, .diskRead = 4096.25, .diskWrite = 65536};
}

// 29 days of 5-minute points and a day of 30-second points: about 11,200.
MacHistory fullBenchHistory(Date now) {
    std::vector<HistoryPoint> points;
    int i = 0;
    for (Date t = now.adding(-MacHistory::retention + 300); t < now.adding(-MacHistory::detailedRetention); t = t.adding(300)) {
        points.push_back(benchPoint(t, 300.0, i++));
    }
    for (Date t = now.adding(-MacHistory::detailedRetention); t < now; t = t.adding(30)) points.push_back(benchPoint(t, std::nullopt, i++));
    return MacHistory(std::move(points));
}

struct BenchFolder {
    std::string path;
    BenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "console-bench-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~BenchFolder() { std::filesystem::remove_all(path); }
};

QCoro::Task<std::shared_ptr<ConsoleTransport>> refuse(std::string, double) {
    throw std::runtime_error("Connection refused");
    co_return std::shared_ptr<ConsoleTransport>();
}

// A model whose Macs all stay offline: their connections are refused at once.
struct BenchConsole {
    BenchFolder folder;
    VirtualClock clock{benchNow};
    ConsoleLog log{clock, nullptr};
    std::unique_ptr<ConsoleModel> model;

    BenchConsole(int macs, bool fullHistories) {
        ConsoleEnvironment environment;
        environment.folder = folder.path;
        environment.clock = &clock;
        environment.log = &log;
        environment.connector.local = refuse;
        environment.connector.relay = nullptr;
        model = std::make_unique<ConsoleModel>(std::move(environment));
        ConsoleSyncSnapshot snapshot = model->syncSnapshot();
        for (int i = 0; i < macs; ++i) {
            PairedMac mac;
            mac.identity = DeviceIdentity("Mac " + std::to_string(i)).publicIdentity();
            mac.serviceName = mac.identity.name;
            mac.pairedAt = benchNow;
            snapshot.macs.push_back(std::move(mac));
        }
        model->applySynced(snapshot);
        // Every (missing) history file read, so the tick saves them all.
        model->waitForHistoryLoads();
        if (fullHistories) {
            // Each its own, as read from its own file: copies of one would
            // share their blocks, and the first change to each would copy.
            for (MacSession* session : model->orderedSessions()) {
                session->updateHistory([&](MacHistory& h) { h = fullBenchHistory(clock.now()); });
            }
        }
        QCoreApplication::processEvents();
    }

    void pass(double seconds) {
        clock.advance(seconds);
        QCoreApplication::processEvents();
    }
};

// A tick with no history save due, once every Mac's offline alert is active.
void Tick(benchmark::State& state) {
    BenchConsole console(static_cast<int>(state.range(0)), false);
    Date lastSave = console.clock.now();
    const auto step = [&] {
        console.pass(5);
        const bool crossing = console.clock.now().since(lastSave) >= ConsoleModel::historySaveInterval;
        if (crossing) lastSave = console.clock.now();
        return crossing;
    };
    for (int i = 0; i < 11 * 12; ++i) {
        step();
        console.model->tick();
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (step()) {
            // The crossing's hand-off is measured on its own below.
            console.model->tick();
            console.model->waitForSaves();
            step();
        }
        state.ResumeTiming();
        console.model->tick();
    }
    state.counters["alerts"] = static_cast<double>(console.model->alerts().size());
}

// The tick at the 60-second crossing, with full histories handed to the
// saver; the saver's own work is not timed here (it runs on its thread). The
// ticks before it run untimed every 5 seconds, as in the console: skipping
// them left the whole last round's hand-off and two bucket closes to this one.
void TickWithHistoryHandOff(benchmark::State& state) {
    BenchConsole console(static_cast<int>(state.range(0)), true);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 1; i < static_cast<int>(ConsoleModel::historySaveSteps); ++i) {
            console.pass(ConsoleModel::tickInterval);
            console.model->tick();
        }
        console.model->waitForSaves();
        console.pass(ConsoleModel::tickInterval);
        state.ResumeTiming();
        console.model->tick();
    }
    console.model->waitForSaves();
}

// Ticks between the crossings with 1,000 full histories, their saves left
// running on the saver's thread: every sixth tick closes a bucket in every
// history (compaction and expiry included) while the saver still holds the
// snapshots of the last crossing.
void TickWithFullHistories(benchmark::State& state) {
    BenchConsole console(static_cast<int>(state.range(0)), true);
    Date lastSave = console.clock.now();
    for (auto _ : state) {
        state.PauseTiming();
        console.pass(5);
        if (console.clock.now().since(lastSave) >= ConsoleModel::historySaveInterval) {
            // The crossing's hand-off is measured on its own above.
            console.model->tick();
            lastSave = console.clock.now();
            console.pass(5);
        }
        state.ResumeTiming();
        console.model->tick();
    }
    console.model->waitForSaves();
}

// The saver's worker writing 1,000 full histories, handed in 50 at a time.
void SaveFullHistories(benchmark::State& state) {
    const MacHistory full = fullBenchHistory(benchNow);
    const int macs = static_cast<int>(state.range(0));
    std::vector<Bytes> ids;
    for (int i = 0; i < macs; ++i) ids.push_back(DeviceIdentity("Mac").publicIdentity().signingKey);
    double bytes = 0;
    for (auto _ : state) {
        BenchFolder folder;
        const HistoryStore store(folder.path);
        HistorySaver saver(store);
        std::chrono::duration<double> elapsed{0};
        for (int from = 0; from < macs; from += 50) {
            // The snapshots are made outside the time: the tick's hand-off makes them.
            std::vector<MacHistory> batch(static_cast<std::size_t>(std::min(macs, from + 50) - from), full);
            const auto started = std::chrono::steady_clock::now();
            for (std::size_t i = 0; i < batch.size(); ++i) saver.save(ids[static_cast<std::size_t>(from) + i], std::move(batch[i]));
            saver.waitUntilIdle();
            elapsed += std::chrono::steady_clock::now() - started;
        }
        state.SetIterationTime(elapsed.count());
        bytes = 0;
        for (const auto& id : ids) bytes += static_cast<double>(std::filesystem::file_size(store.path(id)));
    }
    state.counters["bytes_written"] = bytes;
    state.counters["points_per_history"] = static_cast<double>(full.points().size());
}

// The bytes this process passed to write() so far (files and sockets alike;
// here nearly all of it is the saver's).
double bytesWritten() {
    std::ifstream io("/proc/self/io");
    std::string key;
    double value = 0;
    while (io >> key >> value) {
        if (key == "wchar:") return value;
    }
    return 0;
}

// Ten minutes of ticks over the fleet with full histories: what the saver
// writes per minute once every history has had its turn, and the slowest tick.
void HistoryWritesPerMinute(benchmark::State& state) {
    BenchConsole console(static_cast<int>(state.range(0)), true);
    for (auto _ : state) {
        console.model->waitForSaves();
        const double before = bytesWritten();
        double slowest = 0;
        for (int i = 0; i < 10 * 12; ++i) {
            console.pass(5);
            const auto started = std::chrono::steady_clock::now();
            console.model->tick();
            slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        }
        console.model->waitForSaves();
        state.counters["GB_per_minute"] = (bytesWritten() - before) / 10 / 1e9;
        state.counters["slowest_tick_ms"] = slowest;
    }
}

// The main thread's own CPU time (others' load and the saver's thread left out).
double threadMilliseconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Ten minutes of ticks over an offline fleet with full histories, timed one by one
// in the main thread's CPU time: the slowest of the ticks that close a
// 30-second bucket, of those at a 5-minute compaction step, of the
// 60-second hand-offs and of the ticks between (which file the points the
// closes set aside), and the mean of all.
void TicksOverTenMinutes(benchmark::State& state) {
    BenchConsole console(static_cast<int>(state.range(0)), true);
    // Past the tick that raises every Mac's offline alert at once, at the
    // pace the measured ticks keep (see below): ticks at once would leave
    // the first measured one to pay for what the saver still held.
    for (int i = 0; i < 11 * 12; ++i) {
        console.model->waitForSaves();
        console.pass(5);
        console.model->tick();
    }
    for (auto _ : state) {
        double bucket = 0;
        double compaction = 0;
        double handOff = 0;
        double between = 0;
        double total = 0;
        int slow = 0;
        const int ticks = 10 * 12;
        for (int i = 0; i < ticks; ++i) {
            // Five seconds pass between ticks, in which the saver writes what
            // the last one handed over; ticking at once would leave every
            // history's blocks shared with a snapshot still queued, which
            // the running console never sees.
            console.model->waitForSaves();
            console.pass(5);
            const double started = threadMilliseconds();
            console.model->tick();
            const double took = threadMilliseconds() - started;
            total += took;
            if (took > 4) ++slow;
            const auto seconds = static_cast<std::int64_t>(console.clock.now().secondsSince2001);
            if (seconds % 300 == 0) {
                compaction = std::max(compaction, took);
            } else if (seconds % 60 == 0) {
                handOff = std::max(handOff, took);
            } else if (seconds % 30 == 0) {
                bucket = std::max(bucket, took);
            } else {
                between = std::max(between, took);
            }
        }
        console.model->waitForSaves();
        state.counters["bucket_ms"] = bucket;
        state.counters["handoff_ms"] = handOff;
        state.counters["compaction_ms"] = compaction;
        state.counters["between_ms"] = between;
        state.counters["mean_ms"] = total / ticks;
        // How many of the ticks went over a frame's share of 4 ms.
        state.counters["over_4ms"] = slow;
    }
}

BENCHMARK(Tick)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(TickWithHistoryHandOff)->Arg(1000)->Arg(2000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(TickWithFullHistories)->Arg(1000)->Arg(2000)->Iterations(24)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveFullHistories)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(TicksOverTenMinutes)->Arg(1000)->Arg(2000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(HistoryWritesPerMinute)->Arg(1000)->Arg(2000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    vintrel::installMainEventLoop();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
