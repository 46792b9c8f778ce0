#pragma once

#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "ProcessVeskKit/Models/OpenFilesReport.h"
#include "ProcessVeskKit/Models/ProcessOrigin.h"
#include "ProcessVeskKit/Models/ProcessSnapshot.h"
#include "VintrelCore/Utilities/CommandRunning.h"

namespace vintrel {

// Where a listed process comes from, and which files it holds open.
class ProcessInsightReading {
public:
    virtual ~ProcessInsightReading() = default;
    // Never fails: a job list that cannot be read counts as empty.
    virtual ProcessOrigin origin(const ProcessEntry& entry, const ProcessSnapshot& snapshot, std::stop_token cancel = {}) const = 0;
    // Fails only as the runner does.
    virtual OpenFilesReport openFiles(const ProcessEntry& entry, std::int64_t limit, std::stop_token cancel = {}) const = 0;
};

// `launchctl list`: one job per line, tab-separated pid, last status, label.
namespace LaunchctlListParser {
std::vector<LaunchdJob> parse(std::string_view text);
}
// `launchctl print`: the path and properties lines of one job.
namespace LaunchctlPrintParser {
std::optional<LaunchdJobDetails> parse(std::string_view text);
}
// lsof's f, t and n fields for one process.
namespace LsofOpenFilesParser {
std::vector<OpenFile> parse(std::string_view text);
}

class SystemProcessInsightReader : public ProcessInsightReading {
public:
    // `lsofPath` is where lsof is installed (LsofPortDiscovery::locateLsof()).
    SystemProcessInsightReader(std::shared_ptr<const CommandRunning> runner, std::int64_t uid, std::string lsofPath)
        : runner_(std::move(runner)), uid_(uid), lsofPath_(std::move(lsofPath)) {}

    ProcessOrigin origin(const ProcessEntry& entry, const ProcessSnapshot& snapshot, std::stop_token cancel = {}) const override;
    OpenFilesReport openFiles(const ProcessEntry& entry, std::int64_t limit, std::stop_token cancel = {}) const override;

private:
    std::optional<LaunchdJobDetails> details(const LaunchdJob& job, std::stop_token cancel) const;
    std::optional<Date> startTime(std::int64_t pid, std::stop_token cancel) const;

    std::shared_ptr<const CommandRunning> runner_;
    std::int64_t uid_;
    std::string lsofPath_;
};

}  // namespace vintrel
