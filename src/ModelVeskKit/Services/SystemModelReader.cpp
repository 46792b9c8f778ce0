/*
 * Builds a snapshot of the local model runners in narrowing steps: a short ps listing of the whole
 * system, a long one for the candidates, then matching, figures and loaded models. Rates need two
 * readings, so a caller passes the state returned by one snapshot into the next. A failed short
 * listing ends the reading, while a non-zero status from the long listing or a failed usage, GPU
 * or API call only leaves gaps.
 */
#include "ModelVeskKit/Services/SystemModelReader.h"

#include <algorithm>
#include <array>
#include <set>
#include <unordered_map>

#include "GPUVeskKit/Sampling/GPUClientSampling.h"
#include "ModelVeskKit/Parsing/RunnerAPIParsers.h"
#include "ModelVeskKit/Parsing/RunnerMatcher.h"
#include "VintrelCore/Process/ProcessUsageRate.h"
#include "VintrelCore/Utilities/CommandAttempt.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/ToolFailure.h"

namespace vintrel {

namespace {

struct Matched {
    ProcessLine line;
    RunnerMatcher::Match match;
};

// Runs twice on the same short listing: first without arguments, to choose the pids for the long
// listing, then with them, to build the lines that are matched.
std::vector<ProcessLine> candidatesOf(std::string_view comm, std::string_view args) {
    auto lines = ProcessLineParser::parse(comm, args);
    std::erase_if(lines, [](const ProcessLine& line) { return !RunnerMatcher::isCandidate(line.command); });
    return lines;
}

struct RunnerModels {
    std::vector<LoadedModel> models;
    std::optional<std::string> note;
};

// The body of an API call, or absent when the call failed; a cancel escapes.
std::optional<std::string> fetch(const LocalAPIFetching& api, int port, const std::string& path, std::stop_token cancel) {
    return attempting(cancel, [&] { return api.get(port, path); });
}

RunnerModels ollamaModels(const LocalAPIFetching& api, std::stop_token cancel) {
    const auto body = fetch(api, SystemModelReader::ollamaPort, "/api/ps", cancel);
    if (!body) {
        return {{}, "Ollama's API on port " + decimalText(SystemModelReader::ollamaPort) + " did not answer, so loaded models are not known."};
    }
    return {OllamaPSParser::parse(*body).value_or(std::vector<LoadedModel>{}), std::nullopt};
}

// No answer and an unknown format each give an empty list with a note; an understood reply with
// nothing loaded gives an empty list and no note.
RunnerModels lmStudioModels(const LocalAPIFetching& api, std::stop_token cancel) {
    const auto body = fetch(api, SystemModelReader::lmStudioPort, "/api/v0/models", cancel);
    if (!body) {
        return {{}, "LM Studio's local server is off, so loaded models are not known. Turn it on in LM Studio's Developer tab to see them."};
    }
    auto models = LMStudioModelsParser::parse(*body);
    if (!models) return {{}, "LM Studio's server answered in a format Vintrel does not understand."};
    return {std::move(*models), std::nullopt};
}

// Several processes may name the same model; it is listed once, in the order first met. The set
// takes its own copy before the name is moved into the model.
RunnerModels commandLineModels(const std::vector<const Matched*>& matches) {
    RunnerModels result;
    std::set<std::string> seen;
    for (const Matched* matched : matches) {
        auto name = RunnerMatcher::modelArgument(matched->line);
        if (!name || !seen.insert(*name).second) continue;
        LoadedModel model;
        model.name = std::move(*name);
        model.source = ModelSource::commandLine;
        result.models.push_back(std::move(model));
    }
    if (result.models.empty()) result.note = "The model is not named on the command line.";
    return result;
}

}  // namespace

ModelReading::Reading SystemModelReader::snapshot(const std::optional<ModelSamplingState>& previous, std::stop_token cancel) const {
    // The equals signs leave the column titles blank, so ps prints no header line that would have
    // to be skipped.
    const auto shortListing = runner_.run("/bin/ps", {"-axo", "pid=,ppid=,comm="}, cancel);
    if (shortListing.status != 0) throw ModelError::commandFailed(toolFailureMessage(shortListing, "ps"));

    const auto candidates = candidatesOf(shortListing.stdoutText, "");
    std::string arguments;
    if (!candidates.empty()) {
        std::string pids;
        // Candidates beyond the cap are still matched below, but on the executable alone, since
        // their arguments stay empty.
        for (std::size_t i = 0; i < candidates.size() && i < maximumListedCandidates; ++i) {
            pids += (i == 0 ? "" : ",") + decimalText(candidates[i].pid);
        }
        const auto longListing = runner_.run("/bin/ps", {"-ww", "-o", "pid=,args=", "-p", pids}, cancel);
        // With no arguments, runners known by name or path are still found, while MLX under a
        // Python interpreter is missed.
        if (longListing.status == 0) arguments = longListing.stdoutText;
    }
    std::vector<Matched> matches;
    for (auto& line : candidatesOf(shortListing.stdoutText, arguments)) {
        if (auto match = RunnerMatcher::match(line)) matches.push_back({std::move(line), std::move(*match)});
    }

    ModelSamplingState state;
    state.date = now_();
    // With no match the readers are not called, and the returned state holds the time without
    // figures.
    if (!matches.empty()) {
        throwIfCancelled(cancel);
        // Figures that cannot be read leave the runners listed without them.
        if (usage_ != nullptr) state.usage = attempting(cancel, [&] { return usage_->read(cancel); });
        if (gpu_ != nullptr) state.gpuClients = attempting(cancel, [&] { return gpu_->clients(cancel); });
    }

    const std::optional<double> interval =
        previous ? std::optional<double>(std::chrono::duration<double>(state.date - previous->date).count()) : std::nullopt;
    // The indexes are read through pointers to the entries, so the vectors behind them must live
    // on. This shared empty vector lets both conditionals below stay references; a temporary in
    // its place would make each a copy that dies at the end of its statement.
    static const std::vector<ProcessUsage> noUsages;
    const auto current = processUsageRate::indexByPID(state.usage ? state.usage->usages : noUsages);
    const auto before = processUsageRate::indexByPID(previous && previous->usage ? previous->usage->usages : noUsages);
    std::unordered_map<std::int64_t, GPUProcessUsage> gpuByPID;
    for (auto& row : GPUClientSampling::usage(state.gpuClients.value_or(std::vector<GPUClient>{}),
                                              previous ? previous->gpuClients : std::nullopt, interval.value_or(0))) {
        gpuByPID.emplace(row.pid, std::move(row));
    }

    ModelSnapshot snapshot;
    for (const auto kind : allRunnerKinds) {
        // Points into `matches`, which must not grow or be reordered from here on.
        std::vector<const Matched*> ofKind;
        for (const auto& matched : matches) {
            if (matched.match.kind == kind) ofKind.push_back(&matched);
        }
        if (ofKind.empty()) continue;
        LLMRunner runner;
        runner.kind = kind;
        for (const Matched* matched : ofKind) {
            RunnerProcess process{matched->line.pid, matched->line.name(), matched->match.role, std::nullopt, std::nullopt, std::nullopt};
            // A process the usage reader did not report keeps absent figures. One with no earlier
            // entry, for instance started since the last reading, passes a null earlier usage.
            if (const auto now = current.find(process.pid); now != current.end()) {
                process.memoryFootprintBytes = now->second->memoryFootprintBytes;
                const auto earlier = before.find(process.pid);
                process.cpuPercent =
                    processUsageRate::cpuPercent(*now->second, earlier == before.end() ? nullptr : earlier->second, interval.value_or(0));
            }
            if (const auto gpu = gpuByPID.find(process.pid); gpu != gpuByPID.end()) process.gpuPercent = gpu->second.gpuPercent;
            runner.processes.push_back(std::move(process));
        }
        // Largest memory first; an unknown footprint counts as zero, and equal ones keep the order
        // of the listing.
        std::stable_sort(runner.processes.begin(), runner.processes.end(), [](const RunnerProcess& a, const RunnerProcess& b) {
            return a.memoryFootprintBytes.value_or(0) > b.memoryFootprintBytes.value_or(0);
        });
        // An API is asked only when a process of its kind was found, so no request goes out for a
        // runner that is not there.
        auto models = kind == RunnerKind::ollama     ? ollamaModels(api_, cancel)
                      : kind == RunnerKind::lmStudio ? lmStudioModels(api_, cancel)
                                                     : commandLineModels(ofKind);
        runner.models = std::move(models.models);
        runner.note = std::move(models.note);
        snapshot.runners.push_back(std::move(runner));
    }
    return {std::move(snapshot), std::move(state)};
}

}  // namespace vintrel
