#include <gtest/gtest.h>

#include <QTcpServer>

#include <algorithm>
#include <filesystem>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "RemoteConsoleKit/Connection/FramedConnection.h"
#include "RemoteConsoleKit/Connection/TcpTransport.h"
#include "RemoteConsoleKit/RemoteClient/RemoteClient.h"
#include "VintrelLive/VirtualClock.h"
#include "agent/EventLoopWait.h"
#include "agent/TestAgent.h"
#include "../support/BoundUDPSocket.h"

namespace vintrel {
namespace {

using testing::wait;

// Readers that run tools (ps, lsof, docker) may take seconds on a loaded machine.
constexpr int readTimeoutMilliseconds = 60000;

struct LiveHarness {
    VirtualClock clock;
    DeviceIdentity console{"Console"};
    testing::TestAgent agent{DeviceIdentity("This machine")};
    std::shared_ptr<RemoteClient> client;

    LiveHarness() {
        agent.config().live = std::make_shared<testing::LiveReadings>();
        agent.listen();
        std::shared_ptr<TcpTransport> transport = wait(TcpTransport::connect("127.0.0.1", agent.port(), Clock::system(), 5));
        // The client's own 30 s time-out runs on the virtual clock, so slow tools never trip it.
        client = wait(RemoteClient::connect(std::make_shared<FramedConnection>(transport), console, agent.identity(),
                                            std::nullopt, 30, clock));
    }

    template <class T>
    T read(QCoro::Task<T> task) {
        return wait(std::move(task), readTimeoutMilliseconds);
    }
};

bool onMockBus() { return std::getenv("VINTREL_MOCK_SYSTEM_BUS") != nullptr; }

TEST(LiveAgent, ProcessesPortsAndUsageAreThisMachines) {
    LiveHarness h;
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    const auto own = static_cast<std::int64_t>(::getpid());

    const ProcessUsageSnapshot usage = h.read(h.client->processUsage());
    const auto self = std::find_if(usage.usages.begin(), usage.usages.end(), [&](const ProcessUsage& u) { return u.pid == own; });
    ASSERT_NE(self, usage.usages.end());
    EXPECT_GT(self->memoryFootprintBytes, 1024u * 1024u);
    EXPECT_LT(self->memoryFootprintBytes, 64ull * 1024 * 1024 * 1024);
    EXPECT_GT(usage.usages.size(), 1u);

    const ProcessSnapshot processes = h.read(h.client->processes());
    ASSERT_TRUE(processes.byPID.contains(own));
    const ProcessEntry& me = processes.byPID.at(own);
    EXPECT_GE(me.cpuPercent, 0.0);
    EXPECT_GT(me.residentKB, 0);

    const std::vector<PortInfo> ports = h.read(h.client->ports());
    const bool listed = std::any_of(ports.begin(), ports.end(), [&](const PortInfo& port) {
        return port.port == listener.serverPort() && port.pid == own;
    });
    EXPECT_TRUE(listed) << "port " << listener.serverPort() << " of pid " << own;

    const OpenFilesReport files = h.read(h.client->openFiles(me));
    EXPECT_EQ(files.pid, own);
    EXPECT_FALSE(files.files.empty());
    const ProcessOriginReport origin = h.read(h.client->processOrigin(me));
    (void)origin;  // decoding it is the point: its kind depends on how the tests were started
}

TEST(LiveAgent, LoadMemoryDisksAndDevice) {
    LiveHarness h;
    const CPUSnapshot cpu = h.read(h.client->cpuSnapshot());
    EXPECT_EQ(cpu.cores.size(), static_cast<std::size_t>(::sysconf(_SC_NPROCESSORS_CONF)));
    EXPECT_LE(cpu.loadAverage.size(), 3u);
    const CPUTopology topology = h.read(h.client->cpuTopology());
    EXPECT_GE(topology.logicalCores, 1);

    const MemoryStats memory = h.read(h.client->memoryStats());
    EXPECT_GT(memory.physicalBytes, 64ull * 1024 * 1024);
    EXPECT_GT(memory.pageSize, 0u);

    const DeviceInfo device = h.read(h.client->deviceInfo());
    EXPECT_FALSE(device.macOSVersion.empty());
    EXPECT_EQ(h.read(h.client->capabilities()).device, device);

    const std::vector<VolumeCapacity> volumes = h.read(h.client->volumes());
    EXPECT_TRUE(std::any_of(volumes.begin(), volumes.end(), [](const VolumeCapacity& v) { return v.isRoot && v.totalBytes > 0; }));
    h.read(h.client->volumeIO());

    const NetSnapshot network = h.read(h.client->networkSnapshot());
    (void)network;
    h.read(h.client->networkExtras());
    const ModelSnapshot models = h.read(h.client->models());
    for (const LLMRunner& runner : models.runners) EXPECT_FALSE(runner.processes.empty());
}

TEST(LiveAgent, GPUNetworkAndDNSDecode) {
    LiveHarness h;
    for (int round = 0; round < 2; ++round) {
        const GPUSnapshot gpu = h.read(h.client->gpu());
        EXPECT_TRUE(gpu.power || gpu.powerNote);
        for (const GPUProcessUsage& row : gpu.processes) {
            if (row.gpuPercent) {
                EXPECT_GE(*row.gpuPercent, 0.0);
                EXPECT_LE(*row.gpuPercent, 100.0);
            }
        }
    }

    const std::vector<InterfaceCounters> counters = h.read(h.client->networkCounters());
    EXPECT_TRUE(std::any_of(counters.begin(), counters.end(), [](const InterfaceCounters& c) { return c.name == "lo"; }));

    const DNSConfiguration dns = h.read(h.client->dnsConfiguration());
    (void)dns;
    const DNSOverrides overrides = h.read(h.client->dnsOverrides());
    EXPECT_TRUE(overrides.hostsNote || !overrides.hostsEntries.empty());

    // A probe goes to a loopback server only; any other server is refused
    // before a query is sent.
    const ServerProbe probe = h.read(h.client->dnsProbe("127.0.0.1", "example.com"));
    EXPECT_EQ(probe.server, "127.0.0.1");
    try {
        h.read(h.client->dnsProbe("192.0.2.1", "example.com"));
        ADD_FAILURE() << "a probe of a server off this machine was answered";
    } catch (const RemoteError& refusal) {
        EXPECT_EQ(refusal.message, testing::LiveReadings::onlyLoopbackText);
    }
}

// Pipelined requests take a few workers in the order asked; when the
// connection ends, the waiting ones are dropped and the running ones cancelled.
TEST(LiveAgent, ReadingsShareAFewWorkersAndEndWithTheirConnection) {
    if (!std::filesystem::exists("/usr/bin/dig")) GTEST_SKIP() << "dig is not installed";
    // A DNS server that takes queries and never answers, so that each probe
    // runs for dig's whole time-out.
    const char* address = "127.0.0.85";
    const testing::BoundUDPSocket silent(address, 53);
    if (!silent.bound()) GTEST_SKIP() << "cannot bind " << address << ":53 (taken, or binding needs privileges)";
    LiveHarness h;
    const auto live = h.agent.config().live;
    constexpr std::size_t asked = 12;
    std::vector<std::shared_ptr<testing::TaskOutcome<ServerProbe>>> probes;
    for (std::size_t i = 0; i < asked; ++i) probes.push_back(testing::start(h.client->dnsProbe(address, "example.com")));
    ASSERT_TRUE(testing::processUntil([&] { return live->workFigures().started == testing::LiveReadings::workerCount; }));
    testing::processFor(100);
    EXPECT_EQ(live->workFigures().started, testing::LiveReadings::workerCount) << "the rest wait for a worker";

    h.client->close();
    ASSERT_TRUE(testing::processUntil([&] {
        const auto figures = live->workFigures();
        return figures.running == 0 && figures.started + figures.dropped == asked;
    }));
    const auto figures = live->workFigures();
    EXPECT_EQ(figures.asked, asked);
    EXPECT_EQ(figures.started, testing::LiveReadings::workerCount);
    EXPECT_EQ(figures.peakRunning, testing::LiveReadings::workerCount);
    EXPECT_EQ(figures.cancelledWhileRunning, testing::LiveReadings::workerCount);
    EXPECT_EQ(figures.dropped, asked - testing::LiveReadings::workerCount);
    EXPECT_EQ(figures.startOrder, (std::vector<std::size_t>{0, 1, 2, 3}));
    for (const auto& probe : probes) EXPECT_TRUE(probe->done);
}

TEST(LiveAgent, ContainersAndImagesDecodeOrSayWhy) {
    LiveHarness h;
    const ContainerSnapshot containers = h.read(h.client->containers());
    for (const ContainerEngineReport& engine : containers.engines) EXPECT_FALSE(engine.executable.empty());
    try {
        h.read(h.client->images());
    } catch (const RemoteError& refusal) {
        EXPECT_FALSE(refusal.message.empty());  // no image tool here: a sentence, not a broken reply
    }
}

TEST(LiveAgent, SleepAndBluetoothFromTheSystemBus) {
    if (!onMockBus()) GTEST_SKIP() << "run through tests/support/with-mock-system-bus.sh";
    LiveHarness h;
    const SleepSnapshot sleep = h.read(h.client->sleep());
    EXPECT_TRUE(sleep.report.assertions.empty());
    EXPECT_FALSE(sleep.diagnosis.systemSleepBlocked);
    const BluetoothReport bluetooth = h.read(h.client->bluetooth());
    EXPECT_TRUE(bluetooth.devices.empty());
}

TEST(LiveAgent, ActionsStaySimulated) {
    LiveHarness h;
    const ProcessSnapshot processes = h.read(h.client->processes());
    const ProcessEntry me = processes.byPID.at(static_cast<std::int64_t>(::getpid()));
    // Quitting this very process through the agent must leave it running:
    // the fixtures, not this machine, answer actions.
    const TerminationResult result = h.read(h.client->quitProcess(me, true));
    EXPECT_EQ(result, TerminationResult::alreadyExited());
    EXPECT_EQ(::kill(::getpid(), 0), 0);
}

}  // namespace
}  // namespace vintrel
