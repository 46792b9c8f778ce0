#include "ContainerVeskKit/Models/VirtualMachine.h"

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

std::string_view displayName(VMSource source) {
    switch (source) {
    case VMSource::lima: return "Lima";
    case VMSource::colima: return "Colima";
    case VMSource::tart: return "Tart";
    case VMSource::parallels: return "Parallels Desktop";
    }
    return {};
}

std::string VirtualMachine::id() const { return std::string(rawValue(source)) + ":" + name; }

constexpr auto virtualMachineFields = coding::fields(
    coding::member("source", &VirtualMachine::source),
    coding::member("name", &VirtualMachine::name),
    coding::member("state", &VirtualMachine::state),
    coding::member("isRunning", &VirtualMachine::isRunning),
    coding::member("cpus", &VirtualMachine::cpus),
    coding::member("memoryBytes", &VirtualMachine::memoryBytes),
    coding::member("diskBytes", &VirtualMachine::diskBytes),
    coding::member("detail", &VirtualMachine::detail));

void to_json(Json& json, const VirtualMachine& value) { coding::encodeFields(json, value, virtualMachineFields); }
void from_json(const Json& json, VirtualMachine& value) { coding::decodeFields(json, value, virtualMachineFields); }

constexpr auto vmHostProcessFields = coding::fields(
    coding::member("pid", &VMHostProcess::pid),
    coding::member("name", &VMHostProcess::name),
    coding::member("kind", &VMHostProcess::kind),
    coding::member("cpuPercent", &VMHostProcess::cpuPercent),
    coding::member("memoryFootprintBytes", &VMHostProcess::memoryFootprintBytes));

void to_json(Json& json, const VMHostProcess& value) { coding::encodeFields(json, value, vmHostProcessFields); }
void from_json(const Json& json, VMHostProcess& value) { coding::decodeFields(json, value, vmHostProcessFields); }

}  // namespace vintrel
