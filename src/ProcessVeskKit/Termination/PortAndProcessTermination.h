#pragma once

#include <memory>
#include <mutex>
#include <set>

#include "PortVeskKit/Discovery/PortDiscovery.h"
#include "ProcessVeskKit/Models/ProcessEntry.h"
#include "ProcessVeskKit/Termination/ProcessTerminationService.h"
#include "ProcessVeskKit/Termination/TerminationCapability.h"
#include "VintrelCore/Utilities/CommandRunning.h"

namespace vintrel {

ProcessTarget processTarget(const PortInfo& port);
// The row's kernel start time (identityStartTime), not its ps start.
ProcessTarget processTarget(const ProcessEntry& entry);

TerminationCapability capability(const PermissionService& permissions, const PortInfo& port);
TerminationCapability capability(const PermissionService& permissions, const ProcessEntry& entry);

// The sentence the user sees after freeing a port or ending a listed process.
std::string terminationMessage(const TerminationResult& result, const PortInfo& port);
std::string terminationMessage(const TerminationResult& result, const ProcessEntry& entry);

// A listening port as the resource to free: held while any socket of the same
// port and protocol is open, whatever its address. One instance per request.
class PortResource : public TerminationResource {
public:
    PortResource(PortInfo port, std::shared_ptr<const PortDiscoveryProtocol> discovery)
        : port_(std::move(port)), discovery_(std::move(discovery)) {}

    std::string label() const override;
    ResourceCheck check(std::int64_t pid) override;
    // The port counts as freed only when nobody holds it: processes that shared
    // it before the signal and still hold it keep it in use. A failed scan is
    // a failed look, not a holder.
    ReleaseState releaseState(std::int64_t pid) override;

private:
    std::vector<PortInfo> owners(const std::vector<PortInfo>& ports) const;

    PortInfo port_;
    std::shared_ptr<const PortDiscoveryProtocol> discovery_;
    std::mutex lock_;
    std::set<std::int64_t> ownersBefore_;
};

// The process itself as the resource: held while the pid is a live process.
class ProcessResource : public TerminationResource {
public:
    explicit ProcessResource(std::shared_ptr<const CommandRunning> runner) : runner_(std::move(runner)) {}

    std::string label() const override { return "this process"; }
    ResourceCheck check(std::int64_t pid) override;
    // A ps run that fails is a failed look, never a release.
    ReleaseState releaseState(std::int64_t pid) override;

    // The running process's name from `ps -o stat=,comm=`; absent for no
    // process or a zombie. Throws what the runner throws.
    std::optional<std::string> currentName(std::int64_t pid) const;
    // The name part of a `stat=,comm=` line (trimmed); absent when the text
    // is no such line or names a zombie.
    static std::optional<std::string> nameFromStatLine(std::string_view text);

private:
    std::shared_ptr<const CommandRunning> runner_;
};

// Frees a port by ending the process that listens on it.
class KillService {
public:
    KillService(std::shared_ptr<const PortDiscoveryProtocol> discovery, ProcessTerminationService service)
        : discovery_(std::move(discovery)), service_(std::move(service)) {}

    TerminationResult terminate(const PortInfo& port) const;
    TerminationResult forceTerminate(const PortInfo& port) const;

private:
    std::shared_ptr<const PortDiscoveryProtocol> discovery_;
    ProcessTerminationService service_;
};

// Ends a process of the list.
class ProcessTerminator {
public:
    ProcessTerminator(std::shared_ptr<const CommandRunning> runner, ProcessTerminationService service)
        : runner_(std::move(runner)), service_(std::move(service)) {}

    TerminationResult terminate(const ProcessEntry& entry) const;
    TerminationResult forceTerminate(const ProcessEntry& entry) const;

private:
    std::shared_ptr<const CommandRunning> runner_;
    ProcessTerminationService service_;
};

}  // namespace vintrel
