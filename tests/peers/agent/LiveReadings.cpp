#include "agent/LiveReadings.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <arpa/inet.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <stop_token>
#include <thread>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "CPUVeskKit/Reading/SystemCPUReader.h"
#include "ContainerVeskKit/Reading/SystemContainerReader.h"
#include "ContainerVeskKit/Services/SystemImageReader.h"
#include "DNSVeskKit/Overrides/FileDNSOverridesReader.h"
#include "DNSVeskKit/Reading/SystemDNSReader.h"
#include "DiskVeskKit/Reading/SystemDiskIOReader.h"
#include "DiskVeskKit/Storage/SystemVolumeReaders.h"
#include "GPUVeskKit/Reading/DrmGPUReader.h"
#include "GPUVeskKit/Sampling/RaplPowerSampler.h"
#include "MemoryVeskKit/Reading/SystemMemoryReader.h"
#include "ModelVeskKit/Services/LoopbackAPIClient.h"
#include "ModelVeskKit/Services/SystemModelReader.h"
#include "NetVeskKit/Reading/SystemInterfaceCountersReader.h"
#include "NetVeskKit/Reading/SystemNetworkReader.h"
#include "PortVeskKit/Discovery/PortDiscovery.h"
#include "ProcessVeskKit/Analysis/KillAdvice.h"
#include "ProcessVeskKit/Reading/PSProcessLister.h"
#include "ProcessVeskKit/Reading/ProcessInsightReader.h"
#include "RemoteProtocol/Messages/DNSProbeRequest.h"
#include "RemoteProtocol/Messages/ProcessPayloads.h"
#include "SleepVeskKit/Reading/LogindSleepReader.h"
#include "USBVeskKit/Discovery/SystemBluetoothReader.h"
#include "VintrelCore/Process/SystemProcessInspector.h"
#include "VintrelCore/Process/SystemProcessUsageReader.h"
#include "VintrelCore/System/SystemDeviceInfoReader.h"
#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelCore/Utilities/ShellCommand.h"
#include "VintrelLive/OneShotGate.h"

namespace vintrel::testing {

namespace {

using nlohmann::json;

// Long enough for lsof or ps on a busy machine; a tool that hangs still ends.
constexpr std::chrono::seconds liveToolTimeout{20};
constexpr std::int64_t openFilesLimit = 200;
constexpr std::chrono::seconds runnerAPITimeout{3};

double steadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool isLoopbackAddress(const std::string& server) {
    in_addr v4{};
    if (inet_pton(AF_INET, server.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, server.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

}  // namespace

struct LiveReadings::State {
    using Handler = std::function<json(const json& request, std::stop_token cancel)>;

    std::shared_ptr<ShellCommand> runner = std::make_shared<ShellCommand>(liveToolTimeout);
    std::shared_ptr<SystemProcessInspector> inspector = std::make_shared<SystemProcessInspector>();
    std::shared_ptr<SystemProcessUsageReader> usage = std::make_shared<SystemProcessUsageReader>();
    std::string lsofPath = LsofPortDiscovery::locateLsof().value_or("/usr/bin/lsof");
    std::shared_ptr<LsofPortDiscovery> ports = std::make_shared<LsofPortDiscovery>(runner, lsofPath);
    PSProcessLister processes{runner, ports, inspector};
    SystemProcessInsightReader insight{runner, static_cast<std::int64_t>(::getuid()), lsofPath};
    DrmGPUReader gpu{std::make_shared<RaplPowerSampler>()};
    LogindSleepReader sleep{runner};
    BlueZBluetoothReader bluetooth{runner};
    SystemContainerReader containers{*runner, ContainerToolLocators::standard(), usage.get()};
    SystemImageReader images{*runner, ContainerToolLocators::standard()};
    SystemDNSReader dns{*runner};
    FileDNSOverridesReader overrides{"/etc/hosts", "/etc/resolver"};
    SystemInterfaceCountersReader counters;
    SystemCPUReader cpu;
    SystemMemoryReader memory;
    SystemDeviceInfoReader device;
    SystemVolumeCapacityReader volumes;
    SystemVolumeIOReader volumeIO;
    SystemNetworkReader network{*runner, dns};
    LoopbackAPIClient runnerAPIs{runnerAPITimeout};
    SystemModelReader models{*runner, runnerAPIs, usage.get(), &gpu};

    // What the rate readers carry from one call to the next.
    std::mutex lock;
    std::optional<std::vector<GPUClient>> gpuClients;
    double gpuTime = 0;
    std::optional<ProcessUsageSnapshot> containerUsage;
    double containerTime = 0;
    std::optional<ModelSamplingState> modelState;

    std::map<std::string, Handler> handlers;

    State() {
        handlers[Operation::processUsage.rawValue] = [this](const json&, std::stop_token cancel) {
            return coding::encode(usage->read(cancel));
        };
        handlers[Operation::processes.rawValue] = [this](const json&, std::stop_token cancel) {
            return coding::encode(processes.snapshot(cancel));
        };
        handlers[Operation::ports.rawValue] = [this](const json&, std::stop_token cancel) {
            return coding::encode(PortService{ports, inspector}.scan(cancel));
        };
        handlers[Operation::processOrigin.rawValue] = [this](const json& request, std::stop_token cancel) {
            const auto entry = coding::decode<ProcessRequest>(request).process;
            const ProcessSnapshot snapshot = processes.snapshot(cancel);
            const ProcessOrigin origin = insight.origin(entry, snapshot, cancel);
            const KillAdvice advice = KillAdvice::assess(entry, snapshot, origin, static_cast<std::int64_t>(::getuid()));
            return coding::encode(ProcessOriginReport{origin, advice});
        };
        handlers[Operation::processOpenFiles.rawValue] = [this](const json& request, std::stop_token cancel) {
            return coding::encode(insight.openFiles(coding::decode<ProcessRequest>(request).process, openFilesLimit, cancel));
        };
        handlers[Operation::gpu.rawValue] = [this](const json&, std::stop_token cancel) {
            const std::lock_guard guard(lock);
            const double now = steadyNow();
            auto reading = gpu.snapshot(gpuClients, now - gpuTime, cancel);
            gpuClients = std::move(reading.clients);
            gpuTime = now;
            return coding::encode(reading.snapshot);
        };
        handlers[Operation::sleep.rawValue] = [this](const json&, std::stop_token cancel) {
            return coding::encode(sleep.snapshot(cancel));
        };
        handlers[Operation::bluetooth.rawValue] = [this](const json&, std::stop_token cancel) {
            return coding::encode(bluetooth.bluetooth(cancel));
        };
        handlers[Operation::containers.rawValue] = [this](const json&, std::stop_token cancel) {
            const std::lock_guard guard(lock);
            const double now = steadyNow();
            auto [snapshot, nextUsage] = containers.snapshot(containerUsage, now - containerTime, cancel);
            containerUsage = std::move(nextUsage);
            containerTime = now;
            return coding::encode(snapshot);
        };
        handlers[Operation::images.rawValue] = [this](const json&, std::stop_token cancel) {
            return coding::encode(images.snapshot(cancel));
        };
        handlers[Operation::dnsConfiguration.rawValue] = [this](const json&, std::stop_token cancel) {
            return coding::encode(dns.configuration(cancel));
        };
        handlers[Operation::dnsProbe.rawValue] = [this](const json& request, std::stop_token cancel) {
            const auto probe = coding::decode<DNSProbeRequest>(request);
            // Whatever the console asks, no query leaves this machine.
            if (!isLoopbackAddress(probe.server)) throw RemoteError(RemoteError::Code::notPermitted, onlyLoopbackText);
            return coding::encode(dns.probe(probe.server, probe.name, cancel));
        };
        handlers[Operation::dnsOverrides.rawValue] = [this](const json&, std::stop_token) {
            return coding::encode(overrides.overrides());
        };
        handlers[Operation::networkCounters.rawValue] = [this](const json&, std::stop_token) {
            return coding::encode(counters.read());
        };
        handlers[Operation::cpuSnapshot.rawValue] = [this](const json&, std::stop_token) { return coding::encode(cpu.snapshot()); };
        handlers[Operation::cpuTopology.rawValue] = [this](const json&, std::stop_token) { return coding::encode(cpu.topology()); };
        handlers[Operation::memoryStats.rawValue] = [this](const json&, std::stop_token) { return coding::encode(memory.read()); };
        handlers[Operation::deviceInfo.rawValue] = [this](const json&, std::stop_token) { return coding::encode(device.read()); };
        handlers[Operation::diskVolumes.rawValue] = [this](const json&, std::stop_token) { return coding::encode(volumes.read()); };
        handlers[Operation::diskIO.rawValue] = [this](const json&, std::stop_token) { return coding::encode(volumeIO.read()); };
        handlers[Operation::networkSnapshot.rawValue] = [this](const json&, std::stop_token cancel) {
            return coding::encode(network.snapshot(cancel));
        };
        handlers[Operation::networkExtras.rawValue] = [this](const json&, std::stop_token cancel) {
            return coding::encode(network.extras(std::nullopt, cancel));
        };
        handlers[Operation::models.rawValue] = [this](const json&, std::stop_token cancel) {
            const std::lock_guard guard(lock);
            auto [snapshot, state] = models.snapshot(modelState, cancel);
            modelState = std::move(state);
            return coding::encode(snapshot);
        };
    }
};

// A fixed set of threads taking readings in the order they were asked. A
// reading carries its connection's stop token: one cancelled while waiting is
// dropped, one cancelled while running is told through its own token, which
// the readers pass on to the tools they run.
class LiveReadings::Workers {
public:
    using Job = std::function<void(std::stop_token cancel, bool dropped)>;

    explicit Workers(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) threads_.emplace_back([this] { work(); });
    }

    ~Workers() {
        {
            const std::lock_guard guard(mutex_);
            stopping_ = true;
        }
        shutdown_.request_stop();
        wake_.notify_all();
        for (auto& thread : threads_) thread.join();
    }

    void submit(std::stop_token cancel, Job job) {
        {
            const std::lock_guard guard(mutex_);
            queue_.push_back({figures_.asked++, std::move(cancel), std::move(job)});
        }
        wake_.notify_one();
    }

    WorkFigures figures() const {
        const std::lock_guard guard(mutex_);
        return figures_;
    }

private:
    struct Entry {
        std::size_t order = 0;
        std::stop_token cancel;
        Job job;
    };

    void work() {
        for (;;) {
            Entry entry;
            bool drop = false;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
                if (queue_.empty()) return;
                entry = std::move(queue_.front());
                queue_.pop_front();
                drop = stopping_ || entry.cancel.stop_requested();
                if (drop) {
                    ++figures_.dropped;
                } else {
                    ++figures_.started;
                    figures_.startOrder.push_back(entry.order);
                    figures_.peakRunning = std::max(figures_.peakRunning, ++figures_.running);
                }
            }
            if (drop) {
                entry.job({}, true);
                continue;
            }
            // The reading stops when its connection ends or the agent goes.
            std::stop_source own;
            const std::stop_callback byConnection(entry.cancel, [&own] { own.request_stop(); });
            const std::stop_callback byShutdown(shutdown_.get_token(), [&own] { own.request_stop(); });
            entry.job(own.get_token(), false);
            const std::lock_guard guard(mutex_);
            --figures_.running;
            if (own.stop_requested()) ++figures_.cancelledWhileRunning;
        }
    }

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Entry> queue_;
    bool stopping_ = false;
    std::stop_source shutdown_;
    WorkFigures figures_;
    std::vector<std::thread> threads_;
};

LiveReadings::LiveReadings() : state_(std::make_unique<State>()), workers_(std::make_unique<Workers>(workerCount)) {}

// The workers go first: a reading still running uses the readers' state.
LiveReadings::~LiveReadings() { workers_.reset(); }

LiveReadings::WorkFigures LiveReadings::workFigures() const { return workers_->figures(); }

bool LiveReadings::serves(const Operation& operation) const { return state_->handlers.contains(operation.rawValue); }

LiveReadings::Reply LiveReadings::read(const Operation& operation, const std::optional<Bytes>& body, std::stop_token cancel) {
    const auto handler = state_->handlers.find(operation.rawValue);
    if (handler == state_->handlers.end()) {
        return RemoteError(RemoteError::Code::unknownOperation, "This Mac does not know \"" + operation.rawValue + "\".");
    }
    json request;
    try {
        if (body) request = json::parse(body->begin(), body->end());
    } catch (const std::exception&) {
        return RemoteError(RemoteError::Code::invalidPayload,
                           "The " + operation.rawValue + " message is missing its body or it is malformed.");
    }
    try {
        return handler->second(request, cancel);
    } catch (const RemoteError& refusal) {
        return refusal;
    } catch (const DecodingError&) {
        return RemoteError(RemoteError::Code::invalidPayload,
                           "The " + operation.rawValue + " message is missing its body or it is malformed.");
    } catch (const std::exception& failure) {
        return RemoteError(RemoteError::Code::unavailable, failure.what());
    }
}

QCoro::Task<LiveReadings::Reply> LiveReadings::readInBackground(std::shared_ptr<LiveReadings> live, Operation operation,
                                                               std::optional<Bytes> body, std::stop_token cancel) {
    OneShotGate<Reply> gate;
    LiveReadings* reader = live.get();
    live->workers_->submit(std::move(cancel), [reader, operation, body, gate](std::stop_token stop, bool dropped) {
        Reply reply = dropped ? Reply(RemoteError(RemoteError::Code::unavailable, "The reading was cancelled."))
                              : reader->read(operation, body, std::move(stop));
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app, [gate, reply = std::move(reply)]() mutable { gate.open(std::move(reply)); }, Qt::QueuedConnection);
        }
    });
    co_return co_await gate;
}

}  // namespace vintrel::testing
