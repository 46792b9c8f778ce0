#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ContainerVeskKit/Models/VirtualMachine.h"
#include "VintrelCore/Process/ProcessUsage.h"

namespace vintrel {

// The JSON list output of the four VM managers, in input order; machines
// without a name are skipped and nothing here fails.
namespace VMListParser {
std::vector<VirtualMachine> lima(std::string_view text);
std::vector<VirtualMachine> colima(std::string_view text);
std::vector<VirtualMachine> tart(std::string_view text);
std::vector<VirtualMachine> parallels(std::string_view text);
}  // namespace VMListParser

// Processes that host virtual machines, told by their names.
namespace VMHostProcessMatcher {
// "QEMU VM", "Docker Desktop VM" and the like; absent for any other process.
std::optional<std::string> kind(std::string_view processName);
}  // namespace VMHostProcessMatcher

namespace VMHostSampling {
// The VM host processes of `current`, largest memory footprint first, with
// CPU percent against `previous` where the same process was seen before.
std::vector<VMHostProcess> hosts(const ProcessUsageSnapshot& current, const std::optional<ProcessUsageSnapshot>& previous,
                                 double interval);
}  // namespace VMHostSampling

}  // namespace vintrel
