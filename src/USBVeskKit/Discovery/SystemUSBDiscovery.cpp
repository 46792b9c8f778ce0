#include "USBVeskKit/Discovery/SystemUSBDiscovery.h"

#include "USBVeskKit/Parsing/IORegUSBParser.h"
#include "USBVeskKit/Parsing/ThunderboltParser.h"
#include "VintrelCore/Utilities/CommandAttempt.h"
#include "VintrelCore/Utilities/ToolFailure.h"

namespace vintrel {

SystemUSBDiscovery::SystemUSBDiscovery(std::shared_ptr<const CommandRunning> runner) : runner_(std::move(runner)) {}

USBSnapshot SystemUSBDiscovery::snapshot(std::stop_token cancel) const {
    const CommandOutput tree = runner_->run(registryTool, {"-p", "IOUSB", "-l", "-w0"}, cancel);
    if (tree.status != 0) throw USBError::commandFailed(toolFailureMessage(tree, "ioreg"));
    USBSnapshot snapshot;
    snapshot.buses = IORegUSBParser::parse(tree.stdoutText);

    if (cancel.stop_requested()) throw CommandError::cancelled();
    const auto report = attemptCommand(*runner_, profilerTool, {"SPThunderboltDataType", "-json"}, cancel);
    auto ports = report && report->status == 0 ? ThunderboltParser::parse(report->stdoutText) : std::nullopt;
    if (ports) {
        snapshot.thunderboltPorts = std::move(*ports);
    } else {
        snapshot.thunderboltNote = report ? notAvailableText : notReadText;
    }
    return snapshot;
}

}  // namespace vintrel
