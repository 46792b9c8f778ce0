#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "PortVeskKit/Discovery/PortDiscovery.h"
#include "ProcessVeskKit/Models/ProcessSnapshot.h"
#include "ProcessVeskKit/Reading/RecentCPUMeter.h"
#include "VintrelCore/Process/ProcessInspecting.h"
#include "VintrelCore/Utilities/CommandRunning.h"
#include "VintrelCore/Utilities/Date.h"

namespace vintrel {

// The full command line and listening ports of one listed process, gathered
// only while its pid still names that process.
struct ProcessDetails {
    std::int64_t pid = 0;
    // The pid no longer names the listed process (or it exited); the other
    // fields are then empty.
    bool processChanged = false;
    std::optional<std::string> commandLine;
    std::vector<PortInfo> listeningPorts;
    // Set only when the port scan failed.
    std::optional<std::string> portsNote;

    friend bool operator==(const ProcessDetails&, const ProcessDetails&) = default;
};

void to_json(nlohmann::json& json, const ProcessDetails& value);
void from_json(const nlohmann::json& json, ProcessDetails& value);

// ps failed or printed what cannot be read; the description is the sentence.
class ProcessListError : public std::runtime_error {
public:
    static ProcessListError commandFailed(const std::string& text) { return ProcessListError(text); }
    std::string description() const { return what(); }

private:
    explicit ProcessListError(const std::string& text) : std::runtime_error(text) {}
};

class ProcessListing {
public:
    virtual ~ProcessListing() = default;
    virtual ProcessSnapshot snapshot(std::stop_token cancel = {}) const = 0;
    virtual ProcessDetails details(const ProcessEntry& entry, std::stop_token cancel = {}) const = 0;
};

// The text of `ps -axo pid,ppid,uid,user,state,lstart,etime,%cpu,rss,comm`.
namespace PSParser {
// Rows in output order; lines that do not read (the header) are skipped.
std::vector<ProcessEntry> parse(std::string_view text);
// An lstart text ("Wed Dec  3 09:05:01 2025") in the machine's time zone;
// runs of white space count as one blank.
std::optional<Date> date(std::string_view text);
// The answer of `ps -o lstart=,args=`: the start text, then the command line
// (which may hold line breaks of its own), trimmed.
std::optional<std::pair<std::string, std::string>> startAndArguments(std::string_view text);
}  // namespace PSParser

class PSProcessLister : public ProcessListing {
public:
    // `recentCPU` turns ps's lifetime %cpu into the use since the previous
    // listing; without one, the lifetime figure stands.
    PSProcessLister(std::shared_ptr<const CommandRunning> runner, std::shared_ptr<const PortDiscoveryProtocol> ports,
                    std::shared_ptr<const ProcessInspecting> inspector,
                    std::shared_ptr<RecentCPUMeter> recentCPU = std::make_shared<RecentCPUMeter>())
        : runner_(std::move(runner)), ports_(std::move(ports)), inspector_(std::move(inspector)), recentCPU_(std::move(recentCPU)) {}

    ProcessSnapshot snapshot(std::stop_token cancel = {}) const override;
    ProcessDetails details(const ProcessEntry& entry, std::stop_token cancel = {}) const override;

    // Two start times name one process only when both are known and less
    // than 1.5 s apart (ps prints whole seconds).
    static bool sameProcess(const std::optional<Date>& a, const std::optional<Date>& b);

private:
    struct Identity {
        std::optional<Date> startTime;
        std::string commandLine;
    };
    std::optional<Identity> identityAndCommandLine(std::int64_t pid, std::stop_token cancel) const;

    std::shared_ptr<const CommandRunning> runner_;
    std::shared_ptr<const PortDiscoveryProtocol> ports_;
    std::shared_ptr<const ProcessInspecting> inspector_;
    std::shared_ptr<RecentCPUMeter> recentCPU_;
};

}  // namespace vintrel
