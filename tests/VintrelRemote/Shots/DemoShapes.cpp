/*
 * Fills a session's panels with lists of very different lengths, to exercise screens as rows
 * appear, vanish and are replaced. `showShape` picks one of four shapes by step; a builder for
 * each panel turns that shape into data by simple arithmetic, and the results are published
 * through `DemoSeam`. The builders share the shape's salt, so names and pids change between steps
 * yet agree between panels within a step. GPU readings, CPU topology and recorded history are left
 * as they are.
 */
#include "DemoShapes.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "DemoSeam.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {
namespace {

// How many entries each list holds at each step, and whether names run long.
struct Shape {
    // The pid of row n is 1000 + salt + n in several panels. No shape has more ports or blockers
    // than processes, so each port and each blocker belongs to a pid in the process list.
    int processes;
    int cores;
    int volumes;
    int ports;
    int servers;
    int devices;
    int blockers;
    int containers;
    // Besides the names, this switches to long user names, IPv6 addresses and a long resolver
    // interface name.
    bool longNames;
    // Replaced lists take other names and ids than the step before.
    int salt;
};

// From empty to crowded, then nearly empty, then few rows with long names. The salts lie 100 apart
// and no list exceeds 60 entries, so pids never overlap between steps: 1100 to 1159, then 1200 and
// 1201, then 1300 to 1311. A longer list needs wider gaps.
constexpr Shape shapes[] = {
    {.processes = 0, .cores = 8, .volumes = 0, .ports = 0, .servers = 0, .devices = 0, .blockers = 0, .containers = 0,
     .longNames = false, .salt = 0},
    {.processes = 60, .cores = 24, .volumes = 6, .ports = 14, .servers = 6, .devices = 10, .blockers = 5, .containers = 9,
     .longNames = false, .salt = 100},
    {.processes = 2, .cores = 4, .volumes = 1, .ports = 1, .servers = 1, .devices = 1, .blockers = 1, .containers = 1,
     .longNames = false, .salt = 200},
    {.processes = 12, .cores = 64, .volumes = 3, .ports = 4, .servers = 2, .devices = 3, .blockers = 2, .containers = 3,
     .longNames = true, .salt = 300},
};

std::string named(const Shape& shape, const char* base, int index) {
    // Row 3 of the second shape becomes "worker-103". The number stands before the long suffix, so
    // names still differ where the end is cut off.
    std::string name = std::string(base) + "-" + std::to_string(shape.salt + index);
    if (shape.longNames) {
        name += " with a name far longer than any row was drawn for, to see it cut short instead of pushing its "
                "figures away";
    }
    return name;
}

MacVitals vitalsOf(const Shape& shape, Date now) {
    MacVitals vitals = MacVitals::empty(now);
    std::vector<double> cores;
    // Multiplying by 37 scatters the loads so that neighbouring cores differ: cores 1, 2 and 3 of
    // any shape here get 0.383, 0.716 and 0.149. The result stays from 0.05 to below 0.95, and up
    // to 100 cores get distinct values because 37 and 100 share no factor.
    for (int core = 0; core < shape.cores; ++core) cores.push_back(0.05 + 0.9 * ((core * 37 + shape.salt) % 100) / 100.0);
    // The total is user plus system, 0.4 + 0.15; it is not the mean of the cores.
    vitals.cpu = CPUUsage{.total = 0.55, .user = 0.4, .system = 0.15, .perCore = cores};
    vitals.thermal = ThermalLevel::nominal;
    for (int row = 0; row < shape.processes; ++row) {
        const std::int64_t pid = 1'000 + shape.salt + row;
        // Dividing by the row number plus one lists the busiest first: 180, 90, 60 and so on.
        vitals.topCPU.push_back({pid, named(shape, "worker", row), 180.0 / (row + 1)});
        vitals.topMemory.push_back({pid, named(shape, "worker", row), 900'000'000ull / static_cast<unsigned>(row + 1)});
        vitals.diskActivity.push_back({pid, named(shape, "writer", row), 4'000'000.0 / (row + 1), 1'000'000.0, 0, 0});
    }
    constexpr std::int64_t gigabyte = 1'000'000'000;
    for (int volume = 0; volume < shape.volumes; ++volume) {
        // Volume 0 is the root and keeps the path "/" at every step, while the others get new
        // paths. Free space grows by 60 GB a volume: 40, 100, 160, up to 340 of 500 with six. A
        // ninth volume would have 520 GB free, more than its size. Volume 2 is external without
        // being removable, so longer lists show all three kinds.
        VolumeCapacity capacity{.name = volume == 0 ? named(shape, "Macintosh HD", 0) : named(shape, "Volume", volume),
                                .path = volume == 0 ? "/" : "/Volumes/" + std::to_string(shape.salt + volume),
                                .totalBytes = 500 * gigabyte,
                                .strictlyFreeBytes = (40 + 60 * volume) * gigabyte,
                                .availableForImportantUsageBytes = std::nullopt,
                                .isRoot = volume == 0,
                                .isInternal = volume < 2,
                                .isRemovable = volume >= 3};
        vitals.volumes.push_back(capacity);
        // Rates are keyed by path, so two volumes with the same path would share one entry.
        vitals.volumeIO[capacity.path] = VolumeIORate{capacity.path, named(shape, "disk", volume), 2'000'000, 500'000};
    }
    // The first volume is the root, so it stands for the Mac's disk. With no volumes, `disk` keeps
    // what `MacVitals::empty` gave it.
    if (!vitals.volumes.empty()) vitals.disk = vitals.volumes.front();
    // The overall rates are set only when some process is listed with disk activity, so the empty
    // shape shows no traffic without a source.
    if (!vitals.diskActivity.empty()) {
        vitals.diskReadPerSecond = 12'000'000;
        vitals.diskWritePerSecond = 3'000'000;
    }
    return vitals;
}

std::vector<ProcessEntry> processesOf(const Shape& shape) {
    std::vector<ProcessEntry> entries;
    for (int row = 0; row < shape.processes; ++row) {
        ProcessEntry entry;
        // The same pids and "worker" names as the top lists in `vitalsOf`, so both describe the
        // same processes.
        entry.pid = 1'000 + shape.salt + row;
        entry.ppid = 1;
        entry.user = shape.longNames ? "a-service-account-with-a-long-name" : "dana";
        entry.elapsed = "01:02:03";
        entry.cpuPercent = 90.0 / (row + 1);
        entry.residentKB = 400'000 / (row + 1);
        entry.executable = "/Applications/" + named(shape, "Worker", row) + ".app/Contents/MacOS/" + named(shape, "worker", row);
        entries.push_back(std::move(entry));
    }
    return entries;
}

MacSession::Ports portsOf(const Shape& shape) {
    MacSession::Ports ports;
    for (int row = 0; row < shape.ports; ++row) {
        ports.emplace_back(3'000 + shape.salt + row, PortProtocol::tcp, shape.longNames ? "fe80::1c2b:4aff:fe31:9d07%en0" : "*",
                           named(shape, "server", row), 1'000 + shape.salt + row, "dana", PortState::listen(), std::nullopt);
    }
    return ports;
}

DNSConfiguration dnsOf(const Shape& shape) {
    DNSResolver primary;
    primary.id = "resolver-" + std::to_string(shape.salt);
    for (int server = 0; server < shape.servers; ++server) {
        primary.nameservers.push_back(shape.longNames ? "2001:db8:85a3::8a2e:370:" + std::to_string(7'334 + server)
                                                      : "10.0." + std::to_string(shape.salt % 250) + "." + std::to_string(server + 1));
    }
    primary.interface = shape.longNames ? "utun-with-a-long-interface-name" : "en0";
    primary.searchDomains = {named(shape, "corp.example", 0)};
    DNSConfiguration config;
    // With no servers the resolver is dropped altogether, so the empty shape has no resolvers
    // instead of one without servers. `networkOf` relies on this when it reads the first resolver.
    if (shape.servers > 0) config.resolvers.push_back(primary);
    return config;
}

MacSession::DNSProbes probesOf(const DNSConfiguration& config) {
    MacSession::DNSProbes probes;
    for (const DNSResolver& resolver : config.resolvers) {
        for (const std::string& server : resolver.nameservers) {
            // Every server gets the same finished answer. The address is the key, so a server
            // named by two resolvers has one entry.
            probes.insert_or_assign(server, DNSProbeState::done(ServerProbe{server, ServerProbe::Outcome::answered(12, "NOERROR", 3)}));
        }
    }
    return probes;
}

NetSnapshot networkOf(const Shape& shape) {
    NetSnapshot snapshot;
    // The shape has no count of interfaces, so the port count serves: 14 gives en0 as the primary
    // and 13 others, and 0 leaves the primary unset, which also turns `hasDefaultRoute` off below.
    for (int port = 0; port < shape.ports; ++port) {
        NetInterface interface{.name = "en" + std::to_string(port),
                               .hardwarePort = named(shape, "Ethernet", port),
                               .ipv4Addresses = {"10.1." + std::to_string(port) + ".24"},
                               .ipv6Addresses = {},
                               .reachability = "Reachable"};
        if (port == 0) snapshot.primary = interface;
        else snapshot.otherInterfaces.push_back(interface);
    }
    snapshot.gateway = "10.1.0.1";
    // `dnsOf` depends only on the shape, so calling it again yields the same servers as the DNS
    // panel. The check must come first, since the empty shape has no element 0.
    snapshot.dnsServers = dnsOf(shape).resolvers.empty() ? std::vector<std::string>{} : dnsOf(shape).resolvers[0].nameservers;
    snapshot.hasDefaultRoute = snapshot.primary.has_value();
    return snapshot;
}

BluetoothReport bluetoothOf(const Shape& shape) {
    BluetoothReport report;
    report.poweredOn = true;
    for (int device = 0; device < shape.devices; ++device) {
        // Every second device is connected, starting with the first, and the battery levels run
        // from 20 upwards, so rows can be told apart.
        report.devices.push_back(
            {.name = named(shape, "Keyboard", device), .connected = device % 2 == 0, .kind = "Keyboard", .batteryMain = 20 + device});
    }
    return report;
}

SleepSnapshot sleepOf(const Shape& shape) {
    SleepSnapshot snapshot;
    snapshot.diagnosis.systemSleepBlocked = shape.blockers > 0;
    for (int blocker = 0; blocker < shape.blockers; ++blocker) {
        SleepBlocker held;
        held.assertion.id = "0x" + std::to_string(shape.salt + blocker);
        held.assertion.pid = 1'000 + shape.salt + blocker;
        held.assertion.processName = named(shape, "helper", blocker);
        held.assertion.type = "PreventUserIdleSystemSleep";
        held.assertion.name = named(shape, "Keeping awake", blocker);
        held.assertion.heldFor = "00:12:00";
        snapshot.diagnosis.blockers.push_back(std::move(held));
        // The same name as the blocker's process, so the list macOS reports agrees with the
        // assertions above.
        snapshot.diagnosis.macOSReportedBlockers.push_back(named(shape, "helper", blocker));
    }
    // The optional has to be given a value before `->` reaches into it. The settings are the same
    // at every step, even with no blockers.
    snapshot.settings = PowerSettings{};
    snapshot.settings->values = {{"sleep", 10}, {"displaysleep", 5}};
    return snapshot;
}

ModelSnapshot modelsOf(const Shape& shape) {
    // Models borrow the container count. At zero there is no runner at all, rather than a runner
    // with nothing loaded.
    if (shape.containers == 0) return {};
    LLMRunner runner;
    runner.kind = RunnerKind::ollama;
    runner.processes = {{1'000 + shape.salt, "ollama", "server", 1ull << 30, 3.0, 1.0}};
    for (int model = 0; model < shape.containers; ++model) {
        runner.models.push_back({.name = named(shape, "llama", model), .sizeBytes = 1ull << 32, .quantization = "Q4_K_M"});
    }
    return ModelSnapshot{{runner}};
}

ContainerSnapshot containersOf(const Shape& shape) {
    // Built as JSON and decoded at the end, so the keys here have to be the ones the decoder of
    // `ContainerSnapshot` reads.
    nlohmann::json containers = nlohmann::json::array();
    for (int row = 0; row < shape.containers; ++row) {
        // A braced list of string-and-value pairs becomes a JSON object, hence the doubled braces
        // around the state: it is an object whose single key names the case, such as {"running":
        // {}}. Containers alternate between running and exited. The memory product is computed as
        // an `int`, which holds up to 42 rows.
        containers.push_back({{"id", std::to_string(100'000'000 + shape.salt + row)},
                              {"name", named(shape, "service", row)},
                              {"image", named(shape, "registry.example/image", row) + ":1"},
                              {"state", {{row % 2 == 0 ? "running" : "exited", nlohmann::json::object()}}},
                              {"status", row % 2 == 0 ? "Up 5 minutes" : "Exited (0)"},
                              {"ports", nlohmann::json::array()},
                              {"stats", {{"cpuPercent", 1.5 * row}, {"memoryUsedBytes", 50'000'000 * (row + 1)}}}});
    }
    // All four lists are present at every step, empty where there is nothing to show.
    nlohmann::json snapshot = {{"engines", nlohmann::json::array()}, {"virtualMachines", nlohmann::json::array()},
                               {"vmProcesses", nlohmann::json::array()}, {"notes", nlohmann::json::array()}};
    // Without containers the engine and the virtual machine go too, so the first step has no
    // engine rather than an idle one.
    if (shape.containers > 0) {
        snapshot["engines"].push_back({{"kind", "docker"}, {"executable", "/usr/local/bin/docker"},
                                       {"status", {{"running", nlohmann::json::object()}}}, {"containers", containers}});
        snapshot["virtualMachines"].push_back({{"source", "colima"}, {"name", named(shape, "machine", 0)}, {"state", "Running"},
                                               {"isRunning", true}, {"cpus", 4}, {"memoryBytes", 8'589'934'592}});
    }
    return decodeJson<ContainerSnapshot>(snapshot.dump());
}

ImageSnapshot imagesOf(const Shape& shape) {
    nlohmann::json images = nlohmann::json::array();
    for (int row = 0; row < shape.containers; ++row) {
        // Repository and tag give the same name that `containersOf` puts in a container's image,
        // so row n of one matches row n of the other.
        images.push_back({{"imageID", "sha256:" + std::to_string(900'000'000 + shape.salt + row)},
                          {"repository", named(shape, "registry.example/image", row)},
                          {"tag", "1"},
                          {"sizeText", "120MB"},
                          {"createdSince", "2 weeks ago"},
                          {"usedBy", nlohmann::json::array()}});
    }
    // The engine is reported as running even with no images, so the empty shape is a working
    // engine with an empty list.
    return decodeJson<ImageSnapshot>(nlohmann::json{{"executable", "/usr/local/bin/docker"},
                                                    {"status", {{"running", nlohmann::json::object()}}},
                                                    {"images", images}}
                                         .dump());
}

}  // namespace

void showShape(MacSession& session, Date now, int step) {
    // In C++ the remainder of a negative number is negative or zero, so 4 is added before taking
    // it again: step 5 gives shape 1, step -1 gives -1, then 3. The 4 has to match the number of
    // shapes.
    const Shape& shape = shapes[((step % 4) + 4) % 4];
    // The loads are stamped slightly before `now`, while the vitals carry `now` itself.
    const Date loaded = now.adding(-1);
    DemoSeam::publishVitals(session, vitalsOf(shape, now));
    DemoSeam::publishProcesses(session, MacSession::ProcessesLoad::loaded(ProcessSnapshot(processesOf(shape)), loaded));
    DemoSeam::publishPorts(session, portsOf(shape));
    DemoSeam::publishNetwork(session, MacSession::NetworkLoad::loaded(networkOf(shape), loaded),
                             MacSession::NetworkExtrasLoad::loaded(NetExtras{}, loaded));
    // Kept so that the probes are made from the very configuration that is published and their
    // keys match its servers.
    const DNSConfiguration dns = dnsOf(shape);
    DemoSeam::publishDNS(session, MacSession::DNSLoad::loaded(dns, loaded),
                         MacSession::DNSOverridesLoad::loaded(DNSOverrides{}, loaded), probesOf(dns));
    DemoSeam::publishBluetooth(session, MacSession::BluetoothLoad::loaded(bluetoothOf(shape), loaded));
    DemoSeam::publishSleep(session, MacSession::SleepLoad::loaded(sleepOf(shape), loaded));
    DemoSeam::publishModels(session, MacSession::ModelsLoad::loaded(modelsOf(shape), loaded));
    DemoSeam::publishContainers(session, MacSession::ContainersLoad::loaded(containersOf(shape), loaded));
    DemoSeam::publishImages(session, MacSession::ImagesLoad::loaded(imagesOf(shape), loaded));
}

}  // namespace vintrel
