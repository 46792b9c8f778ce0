#include "ModelVeskKit/Models/ModelModels.h"

#include <algorithm>

#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelCore/Utilities/Numeric.h"

namespace vintrel {

std::string_view displayName(RunnerKind kind) {
    switch (kind) {
    case RunnerKind::ollama: return "Ollama";
    case RunnerKind::lmStudio: return "LM Studio";
    case RunnerKind::mlx: return "MLX";
    case RunnerKind::llamaCpp: return "llama.cpp";
    case RunnerKind::llamafile: return "llamafile";
    }
    return {};
}

std::optional<std::string> LoadedModel::processorSplit() const {
    if (!sizeBytes || *sizeBytes == 0 || !gpuBytes) return std::nullopt;
    const double share = static_cast<double>(std::min(*gpuBytes, *sizeBytes)) / static_cast<double>(*sizeBytes) * 100.0;
    const auto gpu = saturatingCast<std::int64_t>(roundHalfAwayFromZero(share));
    if (gpu >= 100) return "100% GPU";
    if (gpu <= 0) return "100% CPU";
    return decimalText(gpu) + "% GPU / " + decimalText(100 - gpu) + "% CPU";
}

std::optional<std::uint64_t> LLMRunner::memoryFootprintBytes() const {
    std::optional<std::uint64_t> total;
    for (const auto& process : processes) {
        // Figures come from the peer: a sum past the type's range stays at its top.
        if (process.memoryFootprintBytes) total = saturatingAdd(total.value_or(0), *process.memoryFootprintBytes);
    }
    return total;
}

std::optional<double> LLMRunner::cpuPercent() const {
    std::optional<double> total;
    for (const auto& process : processes) {
        if (process.cpuPercent) total = total.value_or(0) + *process.cpuPercent;
    }
    return total;
}

std::optional<double> LLMRunner::gpuPercent() const {
    std::optional<double> total;
    for (const auto& process : processes) {
        if (process.gpuPercent) total = total.value_or(0) + *process.gpuPercent;
    }
    if (total) total = std::min(*total, 100.0);
    return total;
}

std::size_t ModelSnapshot::loadedModelCount() const {
    std::size_t count = 0;
    for (const auto& runner : runners) count += runner.models.size();
    return count;
}

std::string ModelSnapshot::summary() const {
    if (runners.empty()) return "No runners";
    const std::size_t models = loadedModelCount();
    if (models == 1) return "1 model loaded";
    if (models > 1) return decimalText(static_cast<std::uint64_t>(models)) + " models loaded";
    if (runners.size() == 1) return std::string(displayName(runners.front().kind)) + " running";
    return decimalText(static_cast<std::uint64_t>(runners.size())) + " runners";
}

// ---- JSON ----

constexpr auto loadedModelFields = coding::fields(
    coding::member("name", &LoadedModel::name),
    coding::member("sizeBytes", &LoadedModel::sizeBytes),
    coding::member("gpuBytes", &LoadedModel::gpuBytes),
    coding::member("contextLength", &LoadedModel::contextLength),
    coding::member("quantization", &LoadedModel::quantization),
    coding::member("parameterSize", &LoadedModel::parameterSize),
    coding::member("family", &LoadedModel::family),
    coding::member("expiresAt", &LoadedModel::expiresAt),
    coding::member("source", &LoadedModel::source));

void to_json(Json& json, const LoadedModel& value) { coding::encodeFields(json, value, loadedModelFields); }
void from_json(const Json& json, LoadedModel& value) { coding::decodeFields(json, value, loadedModelFields); }

constexpr auto runnerProcessFields = coding::fields(
    coding::member("pid", &RunnerProcess::pid),
    coding::member("name", &RunnerProcess::name),
    coding::member("role", &RunnerProcess::role),
    coding::member("memoryFootprintBytes", &RunnerProcess::memoryFootprintBytes),
    coding::member("cpuPercent", &RunnerProcess::cpuPercent),
    coding::member("gpuPercent", &RunnerProcess::gpuPercent));

void to_json(Json& json, const RunnerProcess& value) { coding::encodeFields(json, value, runnerProcessFields); }
void from_json(const Json& json, RunnerProcess& value) { coding::decodeFields(json, value, runnerProcessFields); }

constexpr auto llmRunnerFields = coding::fields(
    coding::member("kind", &LLMRunner::kind),
    coding::member("processes", &LLMRunner::processes),
    coding::member("models", &LLMRunner::models),
    coding::member("note", &LLMRunner::note));

void to_json(Json& json, const LLMRunner& value) { coding::encodeFields(json, value, llmRunnerFields); }
void from_json(const Json& json, LLMRunner& value) { coding::decodeFields(json, value, llmRunnerFields); }

constexpr auto modelSnapshotFields = coding::fields(coding::member("runners", &ModelSnapshot::runners));

void to_json(Json& json, const ModelSnapshot& value) { coding::encodeFields(json, value, modelSnapshotFields); }
void from_json(const Json& json, ModelSnapshot& value) { coding::decodeFields(json, value, modelSnapshotFields); }

}  // namespace vintrel
