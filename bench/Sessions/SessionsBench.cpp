// One console process watching N test agents over loopback at a 1 s pace,
// pages not shown. The agents run in a child process (this program started
// with --serve-agents N), so the CPU time and memory measured are the
// console's alone.
//
//   SessionsBench                        N = 100, 500 and 2,000, 60 s each
//   VINTREL_BENCH_SECONDS=20 SessionsBench --benchmark_filter=/100
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "VintrelRemote/App/Sessions/MacSession.h"
#include "../Support/ChildAgents.h"
#include "Platform/EventLoop/MainEventLoop.h"

namespace {

using namespace vintrel;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

void WatchAgents(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const char* configured = std::getenv("VINTREL_BENCH_SECONDS");
    const double seconds = configured ? std::atof(configured) : 60;

    QProcess child;
    const std::vector<bench::AgentPeer> peers = bench::startAgents(child, count);
    if (peers.empty()) {
        state.SkipWithError("the agents did not start");
        return;
    }
    for (auto _ : state) {
        const DeviceIdentity console("Console");
        const double baseline = residentBytes();
        std::vector<std::unique_ptr<MacSession>> sessions;
        for (const bench::AgentPeer& peer : peers) {
            PairedMac mac;
            mac.identity = peer.identity;
            mac.serviceName = std::to_string(peer.port);
            mac.pairedAt = Clock::system().now();
            SessionEnvironment environment;
            environment.connector.local = bench::loopbackOpener();
            environment.log = nullptr;
            environment.refreshInterval = [] { return 1.0; };
            auto session = std::make_unique<MacSession>(mac, console, MacHistory(), nullptr, nullptr, nullptr, environment);
            session->connect();
            sessions.push_back(std::move(session));
        }
        // Let every session come online and settle, then measure. Thousands of
        // handshakes at once take the agents' one thread many seconds, and a
        // measure that starts before they end counts them as polling.
        const auto countOnline = [&sessions] {
            int online = 0;
            for (const auto& session : sessions) online += session->status().isOnline();
            return online;
        };
        QElapsedTimer connecting;
        connecting.start();
        int online = 0;
        while ((online = countOnline()) < count && connecting.elapsed() < 120000) bench::turnFor(1);
        const double secondsToOnline = static_cast<double>(connecting.elapsed()) / 1000;
        bench::turnFor(5);
        online = countOnline();
        // Poll rounds completed while measuring: about one per Mac per second
        // when the agents keep up, so that the figures are for the full pace.
        std::int64_t rounds = 0;
        for (const auto& session : sessions) {
            QObject::connect(session.get(), &MacSession::vitalsChanged, [&rounds] { ++rounds; });
        }
        const double cpuBefore = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        bench::turnFor(seconds);
        const double cpu = cpuSeconds() - cpuBefore;
        const double elapsed = static_cast<double>(wall.elapsed()) / 1000;
        const double resident = residentBytes();

        state.counters["macs_online"] = online;
        state.counters["seconds_to_online"] = secondsToOnline;
        state.counters["rounds_per_mac_second"] = static_cast<double>(rounds) / elapsed / count;
        state.counters["main_thread_busy_percent"] = 100 * cpu / elapsed;
        state.counters["cpu_s_per_mac_hour"] = cpu / elapsed * 3600 / count;
        state.counters["bytes_per_mac"] = (resident - baseline) / count;
        state.SetIterationTime(elapsed);
        sessions.clear();
        bench::turnFor(1);
    }
    child.closeWriteChannel();
    child.waitForFinished(10000);
}

BENCHMARK(WatchAgents)->Arg(100)->Arg(500)->Arg(2000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    vintrel::installMainEventLoop();
    QCoreApplication app(argc, argv);
    if (const auto child = bench::serveAgentsIfAsked(argc, argv)) return *child;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
