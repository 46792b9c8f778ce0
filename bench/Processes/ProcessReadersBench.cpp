// One "process.usage" read and one "ports.list" read on this machine while
// 1,000 extra idle processes run beside the usual ones.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "PortVeskKit/Discovery/PortDiscovery.h"
#include "VintrelCore/Process/SystemProcessInspector.h"
#include "VintrelCore/Process/SystemProcessUsageReader.h"
#include "VintrelCore/Utilities/ShellCommand.h"

namespace {

// Times two whole-machine reads, process usage and listening ports, against a process table
// enlarged by forked children. Both benchmarks call idle() before their timed loop; its first call
// forks the children, and later calls share the same set until static destruction. Each loop keeps
// the size of its last result, reported beside the number of children that really started.
constexpr int extraProcesses = 1000;

// Forked children that only wait; ended and reaped at exit.
class IdleProcesses {
public:
    explicit IdleProcesses(int count) {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = ::fork();
            // The child must never leave this loop, or it would go on forking and run the
            // benchmarks itself; pause() returns after a handled signal.
            if (pid == 0) {
                while (true) ::pause();
            }
            // A failed fork returns -1, which must stay out of the list: kill(-1) would signal
            // every process this user may signal.
            if (pid > 0) pids_.push_back(pid);
        }
    }
    ~IdleProcesses() {
        // Killing all before the first wait lets them end side by side.
        for (const pid_t pid : pids_) ::kill(pid, SIGKILL);
        for (const pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
    }
    std::size_t count() const { return pids_.size(); }

private:
    std::vector<pid_t> pids_;
};

IdleProcesses& idle() {
    static IdleProcesses processes(extraProcesses);
    return processes;
}

void processUsageRead(benchmark::State& state) {
    idle();
    const vintrel::SystemProcessUsageReader reader;
    std::size_t listed = 0;
    for (auto _ : state) {
        const auto snapshot = reader.read();
        // Unreadable processes count too: 1,200 usages and 30 unreadable give 1,230.
        listed = snapshot.usages.size() + static_cast<std::size_t>(snapshot.unreadable);
        benchmark::DoNotOptimize(snapshot);
    }
    state.counters["processes"] = static_cast<double>(listed);
    state.counters["extra"] = static_cast<double>(idle().count());
}
BENCHMARK(processUsageRead)->Unit(benchmark::kMillisecond);

// A loopback listener of the benchmark's own, so the scan has a port to report.
int loopbackListener() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 from the zeroed address, so the kernel picks a free one.
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) ::listen(fd, 4);
    return fd;
}

void portsListRead(benchmark::State& state) {
    // Forked before the listener opens, so the children do not inherit its socket.
    idle();
    // Static, because the library may call this function several times while it settles the
    // iteration count.
    static const int listener = loopbackListener();
    benchmark::DoNotOptimize(listener);
    const auto lsof = vintrel::LsofPortDiscovery::locateLsof();
    if (!lsof) {
        state.SkipWithError("lsof is not installed");
        return;
    }
    const vintrel::PortService service{
        std::make_shared<vintrel::LsofPortDiscovery>(std::make_shared<vintrel::ShellCommand>(std::chrono::seconds(60)), *lsof),
        std::make_shared<vintrel::SystemProcessInspector>()};
    std::size_t ports = 0;
    for (auto _ : state) {
        const auto list = service.scan();
        ports = list.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["ports"] = static_cast<double>(ports);
    state.counters["extra"] = static_cast<double>(idle().count());
}
BENCHMARK(portsListRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
