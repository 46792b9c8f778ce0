#include "ContainerVeskKit/Parsing/VMListParser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "VintrelCore/Process/ProcessUsageRate.h"
#include "VintrelCore/Utilities/LooseJSON.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel {

namespace {

std::vector<VirtualMachine> limaLike(std::string_view text, VMSource source, std::string_view detailKey) {
    std::vector<VirtualMachine> machines;
    for (const auto& object : LooseJSON::objects(text)) {
        auto name = LooseJSON::text(object, "name");
        if (!name) continue;
        VirtualMachine machine;
        machine.source = source;
        machine.name = std::move(*name);
        machine.state = LooseJSON::text(object, "status").value_or("Unknown");
        machine.isRunning = text::lowercased(machine.state) == "running";
        std::vector<std::string> details;
        if (auto value = LooseJSON::text(object, detailKey)) details.push_back(std::move(*value));
        if (auto value = LooseJSON::text(object, "arch")) details.push_back(std::move(*value));
        if (!details.empty()) machine.detail = details.size() == 1 ? details[0] : details[0] + " \u00B7 " + details[1];
        machine.cpus = LooseJSON::intValue(object, "cpus");
        machine.memoryBytes = LooseJSON::uint64(object, "memory");
        machine.diskBytes = LooseJSON::uint64(object, "disk");
        machines.push_back(std::move(machine));
    }
    return machines;
}

// Tart prints decimal gigabytes; a figure that cannot be a byte count is left out.
std::optional<std::uint64_t> tartDiskBytes(const nlohmann::json& object) {
    const auto gigabytes = LooseJSON::doubleValue(object, "Disk");
    if (!gigabytes) return std::nullopt;
    const double bytes = std::trunc(*gigabytes * 1e9);
    if (!std::isfinite(bytes) || bytes < 0 || bytes >= 18446744073709551616.0) return std::nullopt;
    return static_cast<std::uint64_t>(bytes);
}

struct HostKind {
    enum class Test { prefix, equal };
    Test test;
    std::string_view text;
    std::string_view label;
};

constexpr std::array<HostKind, 11> hostKinds{{
    {HostKind::Test::prefix, "com.apple.virtualization", "Apple Virtualization VM"},
    {HostKind::Test::prefix, "qemu-system", "QEMU VM"},
    {HostKind::Test::prefix, "prl_vm", "Parallels VM"},
    {HostKind::Test::equal, "vmware-vmx", "VMware Fusion VM"},
    {HostKind::Test::prefix, "com.docker.virtualization", "Docker Desktop VM"},
    {HostKind::Test::equal, "com.docker.krun", "Docker Desktop VM"},
    {HostKind::Test::equal, "com.docker.hyperkit", "Docker Desktop VM"},
    {HostKind::Test::equal, "krunkit", "Podman machine VM"},
    {HostKind::Test::equal, "vfkit", "Podman machine VM"},
    {HostKind::Test::equal, "orbstack helper", "OrbStack VM"},
    {HostKind::Test::equal, "orbstack-helper", "OrbStack VM"},
}};

}  // namespace

std::vector<VirtualMachine> VMListParser::lima(std::string_view text) { return limaLike(text, VMSource::lima, "vmType"); }

std::vector<VirtualMachine> VMListParser::colima(std::string_view text) { return limaLike(text, VMSource::colima, "runtime"); }

std::vector<VirtualMachine> VMListParser::tart(std::string_view text) {
    std::vector<VirtualMachine> machines;
    for (const auto& object : LooseJSON::objects(text)) {
        auto name = LooseJSON::text(object, "Name");
        if (!name) continue;
        VirtualMachine machine;
        machine.source = VMSource::tart;
        machine.name = std::move(*name);
        const auto stateText = LooseJSON::text(object, "State");
        if (const auto running = LooseJSON::boolValue(object, "Running")) {
            machine.isRunning = *running;
            machine.state = stateText.value_or(*running ? "running" : "stopped");
        } else {
            machine.isRunning = stateText && text::lowercased(*stateText) == "running";
            machine.state = stateText.value_or("stopped");
        }
        machine.diskBytes = tartDiskBytes(object);
        machine.detail = LooseJSON::text(object, "Source");
        machines.push_back(std::move(machine));
    }
    return machines;
}

std::vector<VirtualMachine> VMListParser::parallels(std::string_view text) {
    std::vector<VirtualMachine> machines;
    for (const auto& object : LooseJSON::objects(text)) {
        auto name = LooseJSON::text(object, "name");
        if (!name) continue;
        VirtualMachine machine;
        machine.source = VMSource::parallels;
        machine.name = std::move(*name);
        machine.state = LooseJSON::text(object, "status").value_or("unknown");
        machine.isRunning = text::lowercased(machine.state) == "running";
        machines.push_back(std::move(machine));
    }
    return machines;
}

std::optional<std::string> VMHostProcessMatcher::kind(std::string_view processName) {
    const std::string lowered = text::lowercased(processName);
    for (const auto& entry : hostKinds) {
        const bool fits = entry.test == HostKind::Test::prefix ? lowered.starts_with(entry.text) : lowered == entry.text;
        if (fits) return std::string(entry.label);
    }
    return std::nullopt;
}

std::vector<VMHostProcess> VMHostSampling::hosts(const ProcessUsageSnapshot& current, const std::optional<ProcessUsageSnapshot>& previous,
                                                 double interval) {
    const auto before = previous ? processUsageRate::indexByPID(previous->usages)
                                 : std::unordered_map<std::int64_t, const ProcessUsage*>{};
    std::vector<VMHostProcess> rows;
    for (const auto& usage : current.usages) {
        auto kind = VMHostProcessMatcher::kind(usage.name);
        if (!kind) continue;
        const auto earlier = before.find(usage.pid);
        rows.push_back({usage.pid, usage.name, std::move(*kind),
                        processUsageRate::cpuPercent(usage, earlier == before.end() ? nullptr : earlier->second, interval),
                        usage.memoryFootprintBytes});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const VMHostProcess& a, const VMHostProcess& b) { return a.memoryFootprintBytes > b.memoryFootprintBytes; });
    return rows;
}

}  // namespace vintrel
