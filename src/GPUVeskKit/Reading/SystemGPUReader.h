#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GPUVeskKit/Parsing/IORegGPUParser.h"
#include "GPUVeskKit/Reading/GPUReading.h"
#include "GPUVeskKit/Sampling/PowerSampling.h"
#include "VintrelCore/Utilities/CommandRunning.h"

namespace vintrel {

// Builds one GPU reading from the GPUs and client connections found: GPU time
// per process since the previous list, power from the sampler (or the reason
// there is none) and the device facts of the first GPU.
GPUReading::Reading assembleGPUReading(std::vector<GPUInfo> gpus, std::vector<GPUClient> clients,
                                       const std::optional<std::vector<GPUClient>>& previousClients, double interval,
                                       PowerSampling* power, bool hasNeuralEngine, const GPUDeviceFactsReading* deviceFacts);

// The GPU reader over the registry tool's property-list dump of the
// accelerators and their user clients.
class SystemGPUReader : public GPUReading {
public:
    static constexpr const char* executable = "/usr/sbin/ioreg";
    static const std::vector<std::string>& arguments();
    static constexpr const char* noSamplerText = "Power counters are not read on this Mac.";

    SystemGPUReader(std::shared_ptr<const CommandRunning> runner, std::shared_ptr<PowerSampling> power,
                    bool hasNeuralEngine, std::shared_ptr<const GPUDeviceFactsReading> deviceFacts);

    Reading snapshot(const std::optional<std::vector<GPUClient>>& previousClients, double interval,
                     std::stop_token cancel = {}) const override;
    std::vector<GPUClient> clients(std::stop_token cancel = {}) const override;
    std::vector<GPUInfo> gpus(std::stop_token cancel = {}) const override;

private:
    IORegGPUParser::Result read(std::stop_token cancel) const;

    std::shared_ptr<const CommandRunning> runner_;
    std::shared_ptr<PowerSampling> power_;
    bool hasNeuralEngine_;
    std::shared_ptr<const GPUDeviceFactsReading> deviceFacts_;
};

}  // namespace vintrel
