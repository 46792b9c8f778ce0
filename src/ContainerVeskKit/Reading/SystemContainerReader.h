#pragma once

#include <optional>
#include <stop_token>
#include <utility>

#include "ContainerVeskKit/Models/ContainerSnapshot.h"
#include "ContainerVeskKit/Reading/ContainerTools.h"
#include "VintrelCore/Process/ProcessUsageReading.h"

namespace vintrel {

class ContainerReading {
public:
    using Reading = std::pair<ContainerSnapshot, std::optional<ProcessUsageSnapshot>>;

    virtual ~ContainerReading() = default;

    // The snapshot and this call's per-process counters, which the caller
    // hands back as `previous` next time with the seconds in between. Fails
    // only with CommandError::cancelled.
    virtual Reading snapshot(const std::optional<ProcessUsageSnapshot>& previous, double interval, std::stop_token cancel = {}) const = 0;
    // The last `lines` lines of one container's log. Fails with ContainerError
    // or the runner's errors.
    virtual ContainerLogs logs(const ContainerInfo& container, ContainerEngineKind engine, std::int64_t lines,
                               std::stop_token cancel = {}) const = 0;
    // A snapshot without statistics or counters.
    virtual ContainerSnapshot quickSnapshot(std::stop_token cancel = {}) const { return snapshot(cancel); }

    ContainerSnapshot snapshot(std::stop_token cancel = {}) const { return snapshot(std::nullopt, 0, cancel).first; }
};

// Reads the installed engines (Docker, then Podman), the four VM managers and
// the processes hosting virtual machines, each tool found at fixed places. A
// missing tool is left out, not reported.
class SystemContainerReader : public ContainerReading {
public:
    // Without a usage reader there are no VM host processes.
    SystemContainerReader(const CommandRunning& runner, ContainerToolLocators tools, const ProcessUsageReading* usage)
        : runner_(runner), tools_(std::move(tools)), usage_(usage) {}

    using ContainerReading::snapshot;
    Reading snapshot(const std::optional<ProcessUsageSnapshot>& previous, double interval, std::stop_token cancel = {}) const override;
    ContainerLogs logs(const ContainerInfo& container, ContainerEngineKind engine, std::int64_t lines,
                       std::stop_token cancel = {}) const override;
    ContainerSnapshot quickSnapshot(std::stop_token cancel = {}) const override;

private:
    Reading read(const std::optional<ProcessUsageSnapshot>& previous, double interval, bool includeUsage, std::stop_token cancel) const;
    ContainerEngineReport engineReport(ContainerEngineKind kind, const std::string& path, bool includeStats, std::stop_token cancel) const;

    const CommandRunning& runner_;
    ContainerToolLocators tools_;
    const ProcessUsageReading* usage_;
};

}  // namespace vintrel
