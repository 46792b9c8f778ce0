#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "ProcessVeskKit/Termination/ProcessTarget.h"
#include "ProcessVeskKit/Termination/TerminationResult.h"
#include "VintrelCore/Process/ProcessInspecting.h"

namespace vintrel {

// Whether the resource the user wants freed is still held by the process.
struct ResourceCheck {
    enum class Kind { owned, gone, changed, unavailable };
    Kind kind = Kind::gone;
    // The holder's name as the resource sees it (owned), or a sentence (unavailable).
    std::string text;

    static ResourceCheck owned(std::string processName) { return {Kind::owned, std::move(processName)}; }
    static ResourceCheck gone() { return {Kind::gone, {}}; }
    static ResourceCheck changed() { return {Kind::changed, {}}; }
    static ResourceCheck unavailable(std::string sentence) { return {Kind::unavailable, std::move(sentence)}; }
    friend bool operator==(const ResourceCheck&, const ResourceCheck&) = default;
};

// Who holds the resource after the process exited. `unavailable` means the
// look failed: that is neither a release nor a holder.
struct ReleaseState {
    enum class Kind { released, takenOver, stillHeld, unavailable };
    Kind kind = Kind::released;
    std::int64_t pid = 0;  // the new holder (takenOver)
    std::string reason;    // why the look failed (unavailable)

    static ReleaseState released() { return {Kind::released, 0, {}}; }
    static ReleaseState takenOver(std::int64_t pid) { return {Kind::takenOver, pid, {}}; }
    static ReleaseState stillHeld() { return {Kind::stillHeld, 0, {}}; }
    static ReleaseState unavailable(std::string reason) { return {Kind::unavailable, 0, std::move(reason)}; }
    friend bool operator==(const ReleaseState&, const ReleaseState&) = default;
};

void to_json(nlohmann::json& json, const ResourceCheck& value);
void from_json(const nlohmann::json& json, ResourceCheck& value);
void to_json(nlohmann::json& json, const ReleaseState& value);
void from_json(const nlohmann::json& json, ReleaseState& value);

// What is to be freed by ending a process: a port, or the process itself.
class TerminationResource {
public:
    virtual ~TerminationResource() = default;
    // Names the resource in sentences ("port 8080", "this process").
    virtual std::string label() const = 0;
    virtual ResourceCheck check(std::int64_t pid) = 0;
    virtual ReleaseState releaseState(std::int64_t pid) = 0;
};

// The one place that sends a signal to end a process. It holds the process,
// then signals only after confirming it is the process the user saw (same
// pid, name and start time within a second) and still holds the resource,
// waits for that process's exit and checks the resource was really released. It never throws and cannot be
// cancelled half-way: a signal once sent is followed through.
struct ProcessTerminationService {
    std::shared_ptr<const ProcessInspecting> inspector;
    double gracePeriod = 0;    // seconds to wait after SIGTERM
    double forceTimeout = 0;   // seconds to wait after SIGKILL
    double pollInterval = 0;   // seconds between looks; finite, not negative
    std::int64_t ownPID = 0;   // never signalled

    TerminationResult terminate(const ProcessTarget& target, TerminationResource& resource) const;
    TerminationResult forceTerminate(const ProcessTarget& target, TerminationResource& resource) const;

private:
    TerminationResult send(int signalNumber, const ProcessTarget& target, TerminationResource& resource, double wait) const;
    std::optional<TerminationResult> validateTarget(const ProcessTarget& target, TerminationResource& resource) const;
    std::optional<TerminationResult> validateIdentity(const ProcessTarget& target, const HeldProcess& held) const;
    ReleaseState verifyReleased(std::int64_t pid, TerminationResource& resource) const;
};

}  // namespace vintrel
