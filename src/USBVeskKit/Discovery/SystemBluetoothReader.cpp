#include "USBVeskKit/Discovery/SystemBluetoothReader.h"

#include "USBVeskKit/Parsing/BluetoothParsers.h"
#include "VintrelCore/Utilities/ToolFailure.h"

namespace vintrel {

SystemBluetoothReader::SystemBluetoothReader(std::shared_ptr<const CommandRunning> runner) : runner_(std::move(runner)) {}

BluetoothReport SystemBluetoothReader::bluetooth(std::stop_token cancel) const {
    const CommandOutput output = runner_->run(profilerTool, {"SPBluetoothDataType", "-json"}, cancel);
    if (output.status != 0) throw USBError::commandFailed(toolFailureMessage(output, "system_profiler"));
    auto report = BluetoothParser::parse(output.stdoutText);
    if (!report) throw USBError::commandFailed(unreadableText);
    if (report->connectedWithoutBattery().empty()) return std::move(*report);
    try {
        const CommandOutput levels = runner_->run(registryTool, {"-r", "-a", "-k", "BatteryPercent"}, cancel);
        if (levels.status != 0) return std::move(*report);
        return report->addingBatteries(IORegBatteryParser::parse(levels.stdoutText));
    } catch (...) {
        // The registry's levels are a bonus; the report stands without them.
        // A caller that gave up still hears so, as it would from any tool.
        if (cancel.stop_requested()) throw;
        return std::move(*report);
    }
}

BlueZBluetoothReader::BlueZBluetoothReader(std::shared_ptr<const CommandRunning> runner) : runner_(std::move(runner)) {}

const std::vector<std::string>& BlueZBluetoothReader::arguments() {
    static const std::vector<std::string> list{"--system", "--json=short", "call", "org.bluez", "/",
                                               "org.freedesktop.DBus.ObjectManager", "GetManagedObjects"};
    return list;
}

BluetoothReport BlueZBluetoothReader::bluetooth(std::stop_token cancel) const {
    const CommandOutput output = runner_->run(executable, arguments(), cancel);
    if (output.status != 0) {
        switch (classifyBusToolFailure(output)) {
            case BusToolFailure::noBus: throw USBError::commandFailed(noBusText);
            case BusToolFailure::noService: return BluetoothReport{};
            case BusToolFailure::other: throw USBError::commandFailed(toolFailureMessage(output, "busctl"));
        }
    }
    auto report = BlueZParser::parse(output.stdoutText);
    if (!report) throw USBError::commandFailed(unreadableText);
    return std::move(*report);
}

}  // namespace vintrel
