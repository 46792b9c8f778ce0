/*
 * Gathers one snapshot of containers and virtual machines by running each located tool in turn,
 * and reads one container's log on request. Both snapshot calls go through read, which asks the
 * engines first, then the VM managers, and last the process counters when usage is wanted. A tool
 * that fails leaves a status or a note in the result and the next one is still asked, while
 * cancellation is checked between tools and ends the whole reading. The log path is stricter and
 * throws on the first problem.
 */
#include "ContainerVeskKit/Reading/SystemContainerReader.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "ContainerVeskKit/Parsing/ContainerListParsers.h"
#include "ContainerVeskKit/Parsing/ContainerStatsParsers.h"
#include "ContainerVeskKit/Parsing/VMListParser.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel {

namespace {

using namespace containerTools;

struct VMManager {
    // A pointer to member rather than a locator, so that one shared table serves readers built
    // with different ContainerToolLocators; read applies it to its own tools_.
    const ExecutableLocator ContainerToolLocators::*locator;
    std::string_view label;
    std::vector<std::string> arguments;
    std::vector<VirtualMachine> (*parse)(std::string_view);
};

const std::vector<VMManager>& vmManagers() {
    static const std::vector<VMManager> managers{
        {&ContainerToolLocators::limactl, "Lima", {"list", "--json"}, &VMListParser::lima},
        {&ContainerToolLocators::colima, "Colima", {"list", "--json"}, &VMListParser::colima},
        {&ContainerToolLocators::tart, "Tart", {"list", "--format", "json"}, &VMListParser::tart},
        {&ContainerToolLocators::prlctl, "Parallels Desktop", {"list", "--all", "--json"}, &VMListParser::parallels},
    };
    return managers;
}

constexpr std::int64_t maximumLogLines = 1000;

}  // namespace

ContainerEngineReport SystemContainerReader::engineReport(ContainerEngineKind kind, const std::string& path, bool includeStats,
                                                          std::stop_token cancel) const {
    const bool docker = kind == ContainerEngineKind::docker;
    ContainerEngineReport report;
    report.kind = kind;
    report.executable = path;
    if (docker) {
        // The context is extra information: if this command gives no output or a non-zero status,
        // the field stays unset and the listing goes ahead.
        if (const auto context = attemptCommand(runner_, path, {"context", "show"}, cancel); context && context->status == 0) {
            report.context = toolText::firstLine(context->stdoutText);
        }
    }
    const auto list = attemptCommand(runner_, path, listArguments(kind), cancel);
    // An empty result means the attempt produced no output at all, which is kept apart from a tool
    // that ran and reported an error through its status.
    if (!list) {
        report.status = EngineStatus::failed(engineLabel(kind) + " did not answer in time.");
        return report;
    }
    if (list->status != 0) {
        report.status = failureStatus(kind, *list);
        return report;
    }
    report.status = EngineStatus::running();
    report.containers = parseList(kind, list->stdoutText);
    // Statistics cost a second command, so it is skipped when no listed container is active, even
    // if the caller asked for them.
    const bool anyActive = std::any_of(report.containers.begin(), report.containers.end(),
                                       [](const ContainerInfo& container) { return container.state.isActive(); });
    if (!includeStats || !anyActive) return report;
    throwIfCancelled(cancel);
    const auto stats = attemptCommand(runner_, path,
                               docker ? std::vector<std::string>{"stats", "--no-stream", "--no-trunc", "--format", "{{json .}}"}
                                      : std::vector<std::string>{"stats", "--no-stream", "--format", "json"},
                               cancel);
    if (!stats || stats->status != 0) {
        // The engine stays marked as running and its containers are kept without figures, since
        // the listing itself succeeded.
        report.statsNote = "CPU and memory use could not be read.";
        return report;
    }
    report.containers = ContainerStatsMerge::merge(std::move(report.containers),
                                                   docker ? DockerStatsParser::parse(stats->stdoutText) : PodmanStatsParser::parse(stats->stdoutText));
    return report;
}

ContainerReading::Reading SystemContainerReader::read(const std::optional<ProcessUsageSnapshot>& previous, double interval, bool includeUsage,
                                                      std::stop_token cancel) const {
    ContainerSnapshot snapshot;
    for (const auto kind : allContainerEngineKinds) {
        throwIfCancelled(cancel);
        // An engine that is not located adds no report, so the engines vector may hold fewer
        // entries than there are engine kinds.
        if (const auto path = locator(tools_, kind).locate()) snapshot.engines.push_back(engineReport(kind, *path, includeUsage, cancel));
    }
    for (const auto& manager : vmManagers()) {
        throwIfCancelled(cancel);
        const auto path = (tools_.*manager.locator).locate();
        if (!path) continue;
        const auto output = attemptCommand(runner_, *path, manager.arguments, cancel);
        if (!output) {
            // A manager's failure becomes a note under its label, and the machines already
            // gathered from the others stay in the snapshot.
            snapshot.notes.push_back(std::string(manager.label) + " did not answer.");
        } else if (output->status != 0) {
            snapshot.notes.push_back(std::string(manager.label) + ": " + errorLine(*output));
        } else {
            auto machines = manager.parse(output->stdoutText);
            snapshot.virtualMachines.insert(snapshot.virtualMachines.end(), machines.begin(), machines.end());
        }
    }
    std::optional<ProcessUsageSnapshot> usage;
    if (includeUsage && usage_) {
        try {
            usage = usage_->read(cancel);
            // The fresh counters are compared with the caller's previous ones here, then returned
            // so that the caller can pass them in as previous next time.
            snapshot.vmProcesses = VMHostSampling::hosts(*usage, previous, interval);
        } catch (...) {
            // A cancelled read must not pass for missing counters, so cancellation is thrown on
            // from here; any other failure only costs the usage part.
            throwIfCancelled(cancel);
            // Needed when the counters were read but hosts threw: usage is already set by then,
            // and would otherwise be returned without the process list made from it.
            usage.reset();
        }
    }
    return {std::move(snapshot), std::move(usage)};
}

ContainerReading::Reading SystemContainerReader::snapshot(const std::optional<ProcessUsageSnapshot>& previous, double interval,
                                                          std::stop_token cancel) const {
    return read(previous, interval, true, cancel);
}

// With usage off, previous and interval are not consulted, so empty values do; the pair's second
// half is always empty here and is dropped.
ContainerSnapshot SystemContainerReader::quickSnapshot(std::stop_token cancel) const { return read(std::nullopt, 0, false, cancel).first; }

ContainerLogs SystemContainerReader::logs(const ContainerInfo& container, ContainerEngineKind engine, std::int64_t lines,
                                          std::stop_token cancel) const {
    // Checked before the id becomes a command argument.
    if (!ContainerID::isValid(container.id)) throw ContainerError::invalidID();
    const std::string label = engineLabel(engine);
    const auto path = locator(tools_, engine).locate();
    if (!path) throw ContainerError::toolMissing(label);
    // A request for 0 lines asks for 1, and one for 5000 asks for 1000.
    const std::int64_t count = std::clamp<std::int64_t>(lines, 1, maximumLogLines);
    // This uses run directly, so a timeout or cancellation thrown by the runner reaches the
    // caller, unlike the attempts made for a snapshot.
    const auto output = runner_.run(*path, {"logs", "--tail", decimalText(count), container.id}, cancel);
    if (output.status != 0) {
        throw ContainerError::commandFailed(errorLine(output, label));
    }
    std::string text = output.stdoutText;
    // Drops the closing line break so that the one added before the error text does not produce a
    // blank line between the two.
    if (text.ends_with('\n')) text.pop_back();
    if (!output.stderrText.empty()) {
        if (!text.empty()) text += '\n';
        // The engines replay a container's error stream on their own error stream, so with status
        // 0 this text is log content, not a failure. It is placed after all standard output, so
        // the order in time between the two streams is not kept.
        text += output.stderrText;
    }
    std::vector<std::string> all;
    std::size_t start = 0;
    // For "a\nb\n" the pieces are "a", "b" and, with start equal to the size 4, an empty one that
    // is dropped after the loop. For "a\nb" start becomes 4, past the size 3, and the loop ends.
    // The min turns a search that found nothing into the end of the text.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        all.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (!all.empty() && all.back().empty()) all.pop_back();
    ContainerLogs logs;
    logs.containerID = container.id;
    // With a count of 100, 130 collected lines set this and the first 30 are left out; exactly 100
    // do not set it.
    logs.truncated = static_cast<std::int64_t>(all.size()) > count;
    const std::size_t keep = std::min(all.size(), static_cast<std::size_t>(count));
    logs.lines.assign(std::make_move_iterator(all.end() - static_cast<std::ptrdiff_t>(keep)), std::make_move_iterator(all.end()));
    return logs;
}

}  // namespace vintrel
