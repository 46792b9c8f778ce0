#pragma once

#include <memory>

#include "USBVeskKit/Discovery/USBDiscovering.h"
#include "VintrelCore/Utilities/CommandRunning.h"

namespace vintrel {

// USB discovery over the registry tool (the USB tree, essential) and the
// system profiler (Thunderbolt ports, best effort: a note says why they are
// missing). The two tools run one after the other.
class SystemUSBDiscovery : public USBDiscovering {
public:
    static constexpr const char* registryTool = "/usr/sbin/ioreg";
    static constexpr const char* profilerTool = "/usr/sbin/system_profiler";
    static constexpr const char* notAvailableText = "Thunderbolt information is not available on this Mac.";
    static constexpr const char* notReadText = "Thunderbolt information could not be read.";

    explicit SystemUSBDiscovery(std::shared_ptr<const CommandRunning> runner);

    USBSnapshot snapshot(std::stop_token cancel = {}) const override;

private:
    std::shared_ptr<const CommandRunning> runner_;
};

}  // namespace vintrel
