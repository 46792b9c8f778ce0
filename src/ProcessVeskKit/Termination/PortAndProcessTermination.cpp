#include "ProcessVeskKit/Termination/PortAndProcessTermination.h"

#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel {

namespace {

std::string portLabel(const PortInfo& port) { return "port " + decimalText(port.port); }

}  // namespace

ProcessTarget processTarget(const PortInfo& port) { return ProcessTarget{port.pid, port.processName, port.startTime}; }

ProcessTarget processTarget(const ProcessEntry& entry) { return ProcessTarget{entry.pid, entry.name(), entry.identityStartTime}; }

TerminationCapability capability(const PermissionService& permissions, const PortInfo& port) {
    return permissions.capability(port.pid, port.user);
}

TerminationCapability capability(const PermissionService& permissions, const ProcessEntry& entry) {
    return permissions.capability(entry.pid, entry.uid, entry.user);
}

std::string terminationMessage(const TerminationResult& result, const PortInfo& port) {
    return result.message(processTarget(port), portLabel(port));
}

std::string terminationMessage(const TerminationResult& result, const ProcessEntry& entry) {
    const std::string name = entry.name();
    const std::string who = name + " (PID " + decimalText(entry.pid) + ")";
    switch (result.kind()) {
    case TerminationResult::Kind::terminated: return "\u2713 Terminated " + who + ".";
    case TerminationResult::Kind::alreadyExited:
    case TerminationResult::Kind::resourceAlreadyReleased: return who + " is no longer running.";
    case TerminationResult::Kind::targetChanged:
        return "PID " + decimalText(entry.pid) + " now belongs to a different process than " + name +
               ". Nothing was killed. Refresh and try again.";
    default: return result.message(processTarget(entry), "this process");
    }
}

std::string PortResource::label() const { return portLabel(port_); }

std::vector<PortInfo> PortResource::owners(const std::vector<PortInfo>& ports) const {
    std::vector<PortInfo> out;
    for (const auto& candidate : ports) {
        if (candidate.port == port_.port && candidate.protocolType == port_.protocolType) out.push_back(candidate);
    }
    return out;
}

ResourceCheck PortResource::check(std::int64_t pid) {
    std::vector<PortInfo> found;
    try {
        found = owners(discovery_->discover());
    } catch (const std::exception& error) {
        return ResourceCheck::unavailable(error.what());
    }
    {
        std::lock_guard guard(lock_);
        ownersBefore_.clear();
        for (const auto& owner : found) ownersBefore_.insert(owner.pid);
    }
    if (found.empty()) return ResourceCheck::gone();
    for (const auto& owner : found) {
        if (owner.pid == pid && owner.address == port_.address) return ResourceCheck::owned(owner.processName);
    }
    return ResourceCheck::changed();
}

ReleaseState PortResource::releaseState(std::int64_t pid) {
    std::vector<PortInfo> found;
    try {
        found = owners(discovery_->discover());
    } catch (const std::exception& error) {
        return ReleaseState::unavailable(error.what());
    }
    if (found.empty()) return ReleaseState::released();
    for (const auto& owner : found) {
        if (owner.pid == pid) return ReleaseState::stillHeld();
    }
    std::set<std::int64_t> before;
    {
        std::lock_guard guard(lock_);
        before = ownersBefore_;
    }
    for (const auto& owner : found) {
        if (!before.contains(owner.pid)) return ReleaseState::takenOver(owner.pid);
    }
    return ReleaseState::stillHeld();
}

std::optional<std::string> ProcessResource::nameFromStatLine(std::string_view text) {
    const std::string trimmed = text::trimmed(text);
    std::size_t split = 0;
    while (split < trimmed.size() && !text::isWhiteSpace(static_cast<unsigned char>(trimmed[split]))) ++split;
    std::size_t rest = split;
    while (rest < trimmed.size() && text::isWhiteSpace(static_cast<unsigned char>(trimmed[rest]))) ++rest;
    if (split == 0 || rest >= trimmed.size()) return std::nullopt;
    if (trimmed[0] == 'Z') return std::nullopt;
    // Named as the process list names it, so the name checked before the
    // signal is the name the user chose to end.
    return ProcessEntry::nameOf(trimmed.substr(rest));
}

std::optional<std::string> ProcessResource::currentName(std::int64_t pid) const {
    const auto output =
        runner_->runToCompletion("/usr/bin/env", {"LC_ALL=C", "/bin/ps", "-o", "stat=,comm=", "-p", decimalText(pid)});
    if (output.status != 0) return std::nullopt;
    return nameFromStatLine(output.stdoutText);
}

ResourceCheck ProcessResource::check(std::int64_t pid) {
    try {
        const auto name = currentName(pid);
        return name ? ResourceCheck::owned(*name) : ResourceCheck::gone();
    } catch (const std::exception& error) {
        return ResourceCheck::unavailable(error.what());
    }
}

ReleaseState ProcessResource::releaseState(std::int64_t pid) {
    try {
        return currentName(pid) ? ReleaseState::stillHeld() : ReleaseState::released();
    } catch (const std::exception& error) {
        return ReleaseState::unavailable(error.what());
    }
}

TerminationResult KillService::terminate(const PortInfo& port) const {
    PortResource resource(port, discovery_);
    return service_.terminate(processTarget(port), resource);
}

TerminationResult KillService::forceTerminate(const PortInfo& port) const {
    PortResource resource(port, discovery_);
    return service_.forceTerminate(processTarget(port), resource);
}

TerminationResult ProcessTerminator::terminate(const ProcessEntry& entry) const {
    ProcessResource resource(runner_);
    return service_.terminate(processTarget(entry), resource);
}

TerminationResult ProcessTerminator::forceTerminate(const ProcessEntry& entry) const {
    ProcessResource resource(runner_);
    return service_.forceTerminate(processTarget(entry), resource);
}

}  // namespace vintrel
