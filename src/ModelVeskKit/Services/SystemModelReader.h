#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <utility>
#include <vector>

#include "GPUVeskKit/Reading/GPUReading.h"
#include "ModelVeskKit/Models/ModelModels.h"
#include "ModelVeskKit/Services/LoopbackAPIClient.h"
#include "VintrelCore/Process/ProcessUsageReading.h"
#include "VintrelCore/Utilities/CommandRunning.h"

namespace vintrel {

// The model reader's failure; its description is the text it carries.
class ModelError : public std::runtime_error {
public:
    static ModelError commandFailed(const std::string& message) { return ModelError(message); }
    std::string description() const { return what(); }
    friend bool operator==(const ModelError& a, const ModelError& b) { return a.description() == b.description(); }

private:
    explicit ModelError(const std::string& message) : std::runtime_error(message) {}
};

// What one reading hands to the next, in memory only.
struct ModelSamplingState {
    std::optional<ProcessUsageSnapshot> usage;
    std::optional<std::vector<GPUClient>> gpuClients;
    std::chrono::steady_clock::time_point date;
};

class ModelReading {
public:
    using Reading = std::pair<ModelSnapshot, ModelSamplingState>;
    virtual ~ModelReading() = default;
    virtual Reading snapshot(const std::optional<ModelSamplingState>& previous, std::stop_token cancel = {}) const = 0;
    ModelSnapshot snapshot(std::stop_token cancel = {}) const { return snapshot(std::nullopt, cancel).first; }
};

// The local model runners of this machine: their processes found by two ps
// listings, their figures from the usage and GPU readers, and their loaded
// models from their loopback APIs or their command lines.
class SystemModelReader : public ModelReading {
public:
    using Now = std::function<std::chrono::steady_clock::time_point()>;

    SystemModelReader(const CommandRunning& runner, const LocalAPIFetching& api, const ProcessUsageReading* usage, const GPUReading* gpu,
                      Now now = std::chrono::steady_clock::now)
        : runner_(runner), api_(api), usage_(usage), gpu_(gpu), now_(std::move(now)) {}

    using ModelReading::snapshot;
    // Fails with ModelError when the process listing fails, with the
    // runner's errors, or with CommandError::cancelled.
    Reading snapshot(const std::optional<ModelSamplingState>& previous, std::stop_token cancel = {}) const override;

    static constexpr int ollamaPort = 11434;
    static constexpr int lmStudioPort = 1234;
    static constexpr std::size_t maximumListedCandidates = 200;

private:
    const CommandRunning& runner_;
    const LocalAPIFetching& api_;
    const ProcessUsageReading* usage_;
    const GPUReading* gpu_;
    Now now_;
};

}  // namespace vintrel
