#include "ContainerVeskKit/Models/ContainerSnapshot.h"

#include <algorithm>

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

std::vector<ContainerInfo> ContainerSnapshot::allContainers() const {
    std::vector<ContainerInfo> out;
    for (const auto& engine : engines) out.insert(out.end(), engine.containers.begin(), engine.containers.end());
    return out;
}

std::size_t ContainerSnapshot::runningContainers() const {
    std::size_t total = 0;
    for (const auto& engine : engines) total += engine.runningCount();
    return total;
}

std::size_t ContainerSnapshot::runningVMs() const {
    return static_cast<std::size_t>(
        std::count_if(virtualMachines.begin(), virtualMachines.end(), [](const VirtualMachine& vm) { return vm.isRunning; }));
}

bool ContainerSnapshot::nothingInstalled() const {
    return engines.empty() && virtualMachines.empty() && vmProcesses.empty() && notes.empty();
}

std::string ContainerSnapshot::summary() const {
    if (engines.empty() && virtualMachines.empty() && vmProcesses.empty()) return "No engines found";
    const std::size_t containers = runningContainers();
    std::string out = containers == 1 ? "1 container" : decimalText(static_cast<std::uint64_t>(containers)) + " containers";
    const std::size_t vms = runningVMs();
    if (vms == 1) {
        out += ", 1 VM";
    } else if (vms > 0 || !virtualMachines.empty()) {
        out += ", " + decimalText(static_cast<std::uint64_t>(vms)) + " VMs";
    }
    return out + " running";
}

constexpr auto containerSnapshotFields = coding::fields(
    coding::member("engines", &ContainerSnapshot::engines),
    coding::member("virtualMachines", &ContainerSnapshot::virtualMachines),
    coding::member("vmProcesses", &ContainerSnapshot::vmProcesses),
    coding::member("notes", &ContainerSnapshot::notes));

void to_json(Json& json, const ContainerSnapshot& value) {
    coding::encodeFields(json, value, containerSnapshotFields);
}
void from_json(const Json& json, ContainerSnapshot& value) {
    coding::decodeFields(json, value, containerSnapshotFields);
}

}  // namespace vintrel
