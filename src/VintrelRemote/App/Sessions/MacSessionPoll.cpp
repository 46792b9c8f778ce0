/*
 * Runs the polling loop of one connection and spreads each round's readings over the session. A
 * round asks the cadence what is due, sends the requests together, awaits them, feeds the sampler
 * and publishes vitals, ports, capabilities and the GPU state. It then waits until the next
 * reading is due, in short slices so that a changed pace takes effect early. The loop ends when
 * the session is gone or the token is cancelled, and a failed CPU snapshot ends it with an
 * exception. GPU readings share the panel's tickets, so a poll and a panel load do not overwrite
 * newer data.
 */
#include <algorithm>
#include <cmath>

#include "RemoteConsoleKit/Fleet/ReadingPace.h"
#include "RemoteConsoleKit/RemoteClient/RemoteClient.h"
#include "VintrelLive/Sleep.h"
#include "VintrelRemote/App/Sessions/MacSession.h"

namespace vintrel {

namespace {

// Every round is followed by this pause, in seconds, so a round that overran its due time does not
// run straight into the next.
constexpr double settlePause = 0.05;
constexpr double longestWaitSlice = 1;

// A reading that may be missing this round: not asked for, or failed.
template <class T>
QCoro::Task<std::optional<T>> optionalReading(QCoro::Task<T> task) {
    // Any exception becomes an empty result, so one failed optional reading does not end the
    // round.
    try {
        co_return co_await std::move(task);
    } catch (...) {
        co_return std::nullopt;
    }
}

// Finishes at once with nothing, which lets the round await skipped and requested readings in the
// same way.
template <class T>
QCoro::Task<std::optional<T>> notAsked() {
    co_return std::nullopt;
}

// Starts the request now when it is wanted; the result is awaited later.
template <class T, class Call>
QCoro::Task<std::optional<T>> askIf(bool wanted, Call call) {
    // This is a plain function, not a coroutine: call runs before askIf returns, so the callers'
    // lambdas may capture by reference.
    return wanted ? optionalReading<T>(call()) : notAsked<T>();
}

}  // namespace

// The session must exist at the call, since its clock is read before the first test of self. After
// each wait self is tested again before it is used.
QCoro::Task<> MacSession::poll(QPointer<MacSession> self, std::shared_ptr<RemoteClient> client, CancelToken token) {
    Clock& clock = *self->environment_.clock;
    // Local to the connection: a new one starts with no noted times, so its first round takes each
    // optional reading the Mac supports.
    ReadingCadence cadence;
    while (self && !token.isCancelled()) {
        const Date now = clock.now();
        const RoundPlan plan =
            cadence.plan(self->isFocused_, self->supports(Operation::diskIO), self->supports(Operation::gpu), now);

        // Every request of the round is under way before the first is
        // awaited, and all of them go out in one write.
        client->holdWrites();
        // Not wrapped like the others, so that its failure arrives here as an exception.
        auto cpu = client->cpuSnapshot();
        auto memory = optionalReading(client->memoryStats());
        auto network = optionalReading(client->networkCounters());
        auto usage = askIf<ProcessUsageSnapshot>(plan.processUsage, [&] { return client->processUsage(); });
        auto volumes = askIf<std::vector<VolumeCapacity>>(plan.volumes, [&] { return client->volumes(); });
        auto volumeIO = askIf<std::vector<VolumeIOCounters>>(plan.volumeIO, [&] { return client->volumeIO(); });
        auto gpu = askIf<GPUSnapshot>(plan.gpu, [&] { return client->gpu(); });
        // The poll's GPU reading is one more request for the GPU panel's state.
        const std::uint64_t gpuTicket = plan.gpu ? self->takeTicket(&self->gpu_, false) : 0;
        auto ports = askIf<std::vector<PortInfo>>(plan.ports, [&] { return client->ports(); });
        auto capabilities = askIf<Capabilities>(plan.capabilities, [&] { return client->capabilities(); });
        client->releaseWrites();

        std::optional<CPUSnapshot> cpuReading;
        std::exception_ptr cpuFailure;
        try {
            cpuReading = co_await std::move(cpu);
        } catch (...) {
            cpuFailure = std::current_exception();
        }
        // The CPU snapshot is the round's one required reading: without it the
        // connection ends, and ending it now makes the other requests fail fast.
        if (cpuFailure) client->close();
        auto memoryReading = co_await std::move(memory);
        auto networkReading = co_await std::move(network);
        auto usageReading = co_await std::move(usage);
        auto volumesReading = co_await std::move(volumes);
        auto volumeIOReading = co_await std::move(volumeIO);
        auto gpuReading = co_await std::move(gpu);
        auto portsReading = co_await std::move(ports);
        auto capabilitiesReading = co_await std::move(capabilities);
        // Thrown only after the other requests have ended, so none is left running when the
        // exception leaves the loop.
        if (cpuFailure) std::rethrow_exception(cpuFailure);
        if (!self || token.isCancelled()) co_return;

        VitalsSampler& sampler = self->sampler_;
        // All readings of a round get the time it began, not their own arrival times, so they line
        // up in the sampler.
        sampler.add(*cpuReading, now);
        if (memoryReading) sampler.add(*memoryReading, now);
        if (networkReading) sampler.add(*networkReading, now);
        if (usageReading) sampler.add(*usageReading, now);
        if (volumesReading) sampler.add(*volumesReading, now);
        if (volumeIOReading) sampler.add(*volumeIOReading, now);
        if (gpuReading) {
            sampler.add(*gpuReading, now);
            // The sampler takes the reading either way; the panel and its trails take it only if
            // no newer outcome is shown already.
            if (self->mayShow(&self->gpu_, gpuTicket, true)) self->received(*gpuReading, now);
        }
        if (portsReading) self->publish(&MacSession::ports_, std::move(*portsReading), &MacSession::portsChanged);
        if (capabilitiesReading) {
            self->publish(&MacSession::capabilities_, OptionalCapabilities(std::move(capabilitiesReading)),
                          &MacSession::capabilitiesChanged);
        }

        // Worked out anew at each call, because the refresh interval, the route and the live state
        // can change during the wait. It reads through self, so test self before calling it.
        const auto dueTime = [&] {
            return ReadingPace::nextReading(now, self->environment_.refreshInterval(),
                                            self->route_ == ConnectionRoute::relay, self->isLive_());
        };
        Date due = dueTime();
        // While the sampler has no vitals yet, nothing is recorded in the history, but the Mac
        // still counts as seen.
        if (const auto& vitals = sampler.vitals()) {
            self->publish(&MacSession::vitals_, OptionalVitals(*vitals), &MacSession::vitalsChanged);
            const HistorySample sample = vitals->historySample();
            self->updateHistory([&](MacHistory& history) { history.record(sample, due); });
        }
        self->publish(&MacSession::lastSeen_, OptionalDate(now), &MacSession::lastSeenChanged);

        auto pausing = cancellableSleep(clock, token, settlePause);
        if (!co_await std::move(pausing) || !self) co_return;
        // With 2.4 s left the waits are 1, 1 and about 0.4 s. The due time is compared again
        // before each slice, so a new pace is noticed within about a second.
        for (;;) {
            const Date next = dueTime();
            if (next != due) {
                due = next;
                const Date changed = clock.now();
                self->updateHistory([due, changed](MacHistory& history) { history.rescheduleNextReading(due, changed); });
            }
            const double remaining = due.since(clock.now());
            if (remaining <= 0) break;
            auto waiting = cancellableSleep(clock, token, std::min(longestWaitSlice, remaining));
            if (!co_await std::move(waiting) || !self) co_return;
        }
    }
}

// Each call adds a sample to the trails, so call it once per reading. A GPU missing from the
// snapshot keeps its old trail.
void MacSession::received(const GPUSnapshot& snapshot, Date at) {
    publish(&MacSession::gpu_, GPULoad::loaded(snapshot, at), &MacSession::gpuChanged);
    Trails trails = gpuHistory_;
    bool changed = false;
    for (const GPUInfo& info : snapshot.gpus) {
        if (!info.deviceUtilization) continue;
        // Percent becomes a fraction: 45 gives 0.45 and 130 gives 1. std::clamp lets NaN through,
        // so NaN is turned into 0 below.
        const double value = std::clamp(*info.deviceUtilization / 100, 0.0, 1.0);
        Trail& trail = trails[info.registryClass + ":" + info.name];
        trail = appendingToTrail(std::isnan(value) ? 0 : value, std::move(trail));
        changed = true;
    }
    if (changed) publish(&MacSession::gpuHistory_, std::move(trails), &MacSession::gpuHistoryChanged);
    // Watts go on this trail as they are, neither scaled nor clamped.
    if (snapshot.power && snapshot.power->neuralEngineWatts) {
        publish(&MacSession::neuralEngineHistory_,
                appendingToTrail(*snapshot.power->neuralEngineWatts, neuralEngineHistory_),
                &MacSession::neuralEngineHistoryChanged);
    }
}

}  // namespace vintrel
