/*
 * Runs the registry tool, has its output parsed, and builds finished readings. Every public query
 * goes through read, which starts the tool afresh and either returns a parsed result or throws.
 * snapshot hands that result to assembleGPUReading, which adds usage per process, power and device
 * facts and is independent of how the lists were obtained. clients and gpus each run the tool and
 * keep one half of the result, so calling both gives two separate observations.
 */
#include "GPUVeskKit/Reading/SystemGPUReader.h"

#include "GPUVeskKit/Sampling/GPUClientSampling.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/ToolFailure.h"

namespace vintrel {

GPUReading::Reading assembleGPUReading(std::vector<GPUInfo> gpus, std::vector<GPUClient> clients,
                                       const std::optional<std::vector<GPUClient>>& previousClients, double interval,
                                       PowerSampling* power, bool hasNeuralEngine, const GPUDeviceFactsReading* deviceFacts) {
    GPUSnapshot snapshot;
    // Has to run before the client list is moved into the returned reading.
    snapshot.processes = GPUClientSampling::usage(clients, previousClients, interval);
    std::optional<std::string> reason = SystemGPUReader::noSamplerText;
    if (power != nullptr) {
        // Sampled once per reading, since a sample covers the time since the one before. A first
        // sample can leave both the power and the reason absent; the note is then absent too.
        snapshot.power = power->sample();
        reason = power->unavailableReason();
    }
    if (!snapshot.power) snapshot.powerNote = reason;
    snapshot.hasNeuralEngine = hasNeuralEngine;
    const std::vector<GPUDeviceFacts> facts = deviceFacts != nullptr ? deviceFacts->facts() : std::vector<GPUDeviceFacts>{};
    if (!facts.empty()) {
        // The first entry is the default, replaced by the first one whose name equals that of the
        // first GPU.
        snapshot.device = facts.front();
        if (!gpus.empty()) {
            for (const GPUDeviceFacts& entry : facts) {
                if (entry.name == gpus.front().name) {
                    snapshot.device = entry;
                    break;
                }
            }
        }
    }
    // Moved only now because the name match above still reads the list.
    snapshot.gpus = std::move(gpus);
    return {std::move(snapshot), std::move(clients)};
}

const std::vector<std::string>& SystemGPUReader::arguments() {
    static const std::vector<std::string> list{"-r", "-d", "2", "-c", "IOAccelerator", "-a", "-w0"};
    return list;
}

SystemGPUReader::SystemGPUReader(std::shared_ptr<const CommandRunning> runner, std::shared_ptr<PowerSampling> power,
                                 bool hasNeuralEngine, std::shared_ptr<const GPUDeviceFactsReading> deviceFacts)
    : runner_(std::move(runner)),
      power_(std::move(power)),
      hasNeuralEngine_(hasNeuralEngine),
      deviceFacts_(std::move(deviceFacts)) {}

IORegGPUParser::Result SystemGPUReader::read(std::stop_token cancel) const {
    const CommandOutput output = runner_->run(executable, arguments(), cancel);
    // Checked before the output, so that a failed run with no output is not taken for a machine
    // without GPUs.
    if (output.status != 0) throw GPUError::commandFailed(toolFailureMessage(output, "ioreg"));
    // Blank output from a successful run means no accelerators; handing it to the parser could end
    // in the unreadable error instead.
    if (text::trimmed(output.stdoutText).empty()) return {};
    auto parsed = IORegGPUParser::parse(output.stdoutText);
    if (!parsed) throw GPUError::unreadable();
    return std::move(*parsed);
}

GPUReading::Reading SystemGPUReader::snapshot(const std::optional<std::vector<GPUClient>>& previousClients,
                                              double interval, std::stop_token cancel) const {
    auto result = read(cancel);
    return assembleGPUReading(std::move(result.gpus), std::move(result.clients), previousClients, interval, power_.get(),
                              hasNeuralEngine_, deviceFacts_.get());
}

std::vector<GPUClient> SystemGPUReader::clients(std::stop_token cancel) const { return read(cancel).clients; }

std::vector<GPUInfo> SystemGPUReader::gpus(std::stop_token cancel) const { return read(cancel).gpus; }

}  // namespace vintrel
