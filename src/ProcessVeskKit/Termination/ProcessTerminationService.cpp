#include "ProcessVeskKit/Termination/ProcessTerminationService.h"

#include <signal.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelCore/Utilities/Numeric.h"

namespace vintrel {

namespace {

using TerminationClock = std::chrono::steady_clock;

constexpr std::array<std::pair<ResourceCheck::Kind, std::string_view>, 4> checkCaseNames = {{
    {ResourceCheck::Kind::owned, "owned"},
    {ResourceCheck::Kind::gone, "gone"},
    {ResourceCheck::Kind::changed, "changed"},
    {ResourceCheck::Kind::unavailable, "unavailable"},
}};

constexpr std::array<std::pair<ReleaseState::Kind, std::string_view>, 4> releaseCaseNames = {{
    {ReleaseState::Kind::released, "released"},
    {ReleaseState::Kind::takenOver, "takenOver"},
    {ReleaseState::Kind::stillHeld, "stillHeld"},
    {ReleaseState::Kind::unavailable, "unavailable"},
}};

template <class Kind, std::size_t N>
Kind keyedKind(const Json& json, const std::array<std::pair<Kind, std::string_view>, N>& table, Json& payload) {
    std::array<std::string_view, N> names{};
    for (std::size_t i = 0; i < N; ++i) names[i] = table[i].second;
    const auto found = coding::keyedCase(json, names);
    payload = found.payload;
    return *detail::caseNamed<Kind>(table, found.name);
}

// The owner's settings, held to what a wait can use: not a number or below
// zero is no wait, and no wait lasts beyond an hour.
double boundedSeconds(double seconds) { return seconds > 0 ? std::min(seconds, 3600.0) : 0.0; }

void sleepFor(double seconds) {
    if (boundedSeconds(seconds) > 0) std::this_thread::sleep_for(std::chrono::duration<double>(boundedSeconds(seconds)));
}

const char* const unverifiedSentence = "Could not verify the process identity, so nothing was killed. Refresh and try again.";

}  // namespace

void to_json(Json& json, const ResourceCheck& value) {
    const auto name = detail::caseName(checkCaseNames, value.kind);
    Json payload = Json::object();
    if (value.kind == ResourceCheck::Kind::owned) coding::put(payload, "processName", value.text);
    if (value.kind == ResourceCheck::Kind::unavailable) coding::put(payload, "_0", value.text);
    json = coding::keyed(name, std::move(payload));
}

void from_json(const Json& json, ResourceCheck& value) {
    Json payload;
    const auto kind = keyedKind(json, checkCaseNames, payload);
    std::string text;
    if (kind == ResourceCheck::Kind::owned) text = coding::required<std::string>(payload, "processName");
    if (kind == ResourceCheck::Kind::unavailable) text = coding::required<std::string>(payload, "_0");
    value = ResourceCheck{kind, std::move(text)};
}

void to_json(Json& json, const ReleaseState& value) {
    const auto name = detail::caseName(releaseCaseNames, value.kind);
    Json payload = Json::object();
    if (value.kind == ReleaseState::Kind::takenOver) coding::put(payload, "pid", value.pid);
    if (value.kind == ReleaseState::Kind::unavailable) coding::put(payload, "_0", value.reason);
    json = coding::keyed(name, std::move(payload));
}

void from_json(const Json& json, ReleaseState& value) {
    Json payload;
    const auto kind = keyedKind(json, releaseCaseNames, payload);
    value = ReleaseState{kind, 0, {}};
    if (kind == ReleaseState::Kind::takenOver) value.pid = coding::required<std::int64_t>(payload, "pid");
    if (kind == ReleaseState::Kind::unavailable) value.reason = coding::required<std::string>(payload, "_0");
}

TerminationResult ProcessTerminationService::terminate(const ProcessTarget& target, TerminationResource& resource) const {
    return send(SIGTERM, target, resource, gracePeriod);
}

TerminationResult ProcessTerminationService::forceTerminate(const ProcessTarget& target, TerminationResource& resource) const {
    return send(SIGKILL, target, resource, forceTimeout);
}

std::optional<TerminationResult> ProcessTerminationService::validateTarget(const ProcessTarget& target,
                                                                           TerminationResource& resource) const {
    const auto check = resource.check(target.pid);
    switch (check.kind) {
    case ResourceCheck::Kind::unavailable: return TerminationResult::failed(check.text);
    case ResourceCheck::Kind::gone:
        return inspector->isAlive(target.pid) ? TerminationResult::resourceAlreadyReleased() : TerminationResult::alreadyExited();
    case ResourceCheck::Kind::changed: return TerminationResult::targetChanged();
    case ResourceCheck::Kind::owned: break;
    }
    if (check.text != target.processName) return TerminationResult::targetChanged();
    if (!target.startTime) return TerminationResult::failed(unverifiedSentence);
    return std::nullopt;
}

std::optional<TerminationResult> ProcessTerminationService::validateIdentity(const ProcessTarget& target, const HeldProcess& held) const {
    const auto actual = held.startTime();
    if (!actual) {
        return inspector->isAlive(target.pid) ? TerminationResult::failed(unverifiedSentence) : TerminationResult::alreadyExited();
    }
    if (!(std::fabs(*actual - *target.startTime) <= 1.0)) return TerminationResult::targetChanged();
    return std::nullopt;
}

ReleaseState ProcessTerminationService::verifyReleased(std::int64_t pid, TerminationResource& resource) const {
    const auto deadline = TerminationClock::now() + std::chrono::seconds(1);
    while (true) {
        auto state = resource.releaseState(pid);
        // A failed look is retried like a port still held: the next one may work.
        if (state.kind != ReleaseState::Kind::stillHeld && state.kind != ReleaseState::Kind::unavailable) return state;
        sleepFor(pollInterval);
        if (TerminationClock::now() >= deadline) return state;
    }
}

TerminationResult ProcessTerminationService::send(int signalNumber, const ProcessTarget& target, TerminationResource& resource,
                                                  double wait) const {
    if (target.pid < 2 || target.pid == ownPID) return TerminationResult::failed("Refusing to signal a protected process.");
    if (auto refusal = validateTarget(target, resource)) return *refusal;

    // The process is held before its identity is checked, so that the check,
    // the signal and the wait all concern the one process, even if the pid is
    // given to another meanwhile.
    int holdError = 0;
    const auto held = inspector->hold(target.pid, pollInterval, holdError);
    if (!held) return holdError == ESRCH ? TerminationResult::alreadyExited() : TerminationResult::failed(std::strerror(holdError));
    if (auto refusal = validateIdentity(target, *held)) return *refusal;

    switch (const int error = held->signal(signalNumber)) {
    case 0: break;
    case ESRCH: return TerminationResult::alreadyExited();
    case EPERM: return TerminationResult::permissionDenied();
    default: return TerminationResult::failed(std::strerror(error));
    }
    if (!held->waitForExit(boundedSeconds(wait))) return TerminationResult::stillRunning();

    const auto label = resource.label();
    const auto state = verifyReleased(target.pid, resource);
    switch (state.kind) {
    case ReleaseState::Kind::released: return TerminationResult::terminated();
    case ReleaseState::Kind::stillHeld: return TerminationResult::failed("The process exited but " + label + " is still in use.");
    case ReleaseState::Kind::takenOver:
        return TerminationResult::failed("The process exited, but " + label + " is now in use by another process (PID " +
                                         decimalText(state.pid) + ").");
    case ReleaseState::Kind::unavailable: break;
    }
    return TerminationResult::failed("The process exited, but whether " + label + " is free could not be checked: " + state.reason);
}

}  // namespace vintrel
