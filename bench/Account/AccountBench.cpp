/*
 * Measures account sync through a test account service that this process serves itself: pulling
 * and applying 1000 records, and pushing 100 changed ones. main sets up one account service with
 * two clients of the same user and fills it with 1000 records before the benchmarks run. The
 * reader then pulls them into empty stores, while the writer compares new snapshots with a store
 * and pushes the differences. Both benchmarks reach this shared state through a global pointer, so
 * it must be set and filled first.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <memory>

#include "account/TestAccountService.h"
#include "agent/EventLoopWait.h"
#include "RemoteConsoleKit/Account/CloudAccount.h"
#include "RemoteConsoleKit/Account/ConsoleSync.h"
#include "RemoteConsoleKit/Account/NetworkCloudTransport.h"
#include "Platform/EventLoop/MainEventLoop.h"

namespace vintrel {
namespace {

using testing::wait;

struct Setup {
    // Members are destroyed in reverse order, so both accounts go before the transport they share
    // and the service behind it.
    TestAccountService service;
    std::shared_ptr<NetworkCloudTransport> transport;
    std::optional<CloudAccount> writer;
    std::optional<CloudAccount> reader;
};
Setup* setup = nullptr;

// A snapshot of `count` Macs claimed by the workspace; the nicknames of the
// first `changing` carry `round`, so that each round changes those records.
ConsoleSyncSnapshot snapshotOf(const std::string& workspaceID, int count, int round, int changing = 0) {
    ConsoleSyncSnapshot snapshot;
    snapshot.workspaceID = workspaceID;
    for (int i = 0; i < count; ++i) {
        // The index goes into the first two bytes, low byte first, so 300 gives 44 and 1. Keys
        // stay distinct up to 65536 Macs.
        Bytes key(32, 0);
        key[0] = static_cast<std::uint8_t>(i & 0xff);
        key[1] = static_cast<std::uint8_t>(i >> 8);
        snapshot.macs.push_back(PairedMac{.identity = PublicIdentity{.signingKey = key, .name = "Mac"},
                                          .serviceName = "Mac",
                                          .pairedAt = Date{1},
                                          .lastConnected = std::nullopt,
                                          .nickname = "Desk " + std::to_string(i) + "/" + std::to_string(i < changing ? round : 0),
                                          .workspaceID = workspaceID});
    }
    return snapshot;
}

// Returns false only when the service cannot listen; later failures throw and are caught in main.
// The writer must create the vault first, since the reader recovers with the key that this
// returns.
bool prepare(Setup& s) {
    if (!s.service.listen()) return false;
    s.transport = std::make_shared<NetworkCloudTransport>(QString::fromStdString(s.service.baseURL()));
    const auto user = s.service.addUser("bench@example.com");
    s.writer.emplace(wait(CloudAccount::signIn(s.transport, s.service.signIn(user.id), "A", std::nullopt)));
    const RecoveryKey recovery = wait(s.writer->createVault());
    s.reader.emplace(wait(CloudAccount::signIn(s.transport, s.service.signIn(user.id), "B", std::nullopt)));
    wait(s.reader->recover(recovery));
    SyncStore store(s.writer->state.workspaceID);
    for (const auto& w : ConsoleSync::writes(snapshotOf(s.writer->state.workspaceID, 1000, 0), store)) {
        wait(s.writer->push(w.id, w.kind, w.personal, w.payload, store), 60000);
    }
    return true;
}

void PullAndApply1000Records(benchmark::State& state) {
    for (auto _ : state) {
        // A new store for each iteration, so that no pull starts from what an earlier one left.
        SyncStore store;
        const auto changed = wait(setup->reader->pull(store), 60000);
        ConsoleSyncSnapshot snapshot;
        snapshot.workspaceID = setup->reader->state.workspaceID;
        ConsoleSync::apply(changed, store, std::nullopt, snapshot, Date{2});
        if (snapshot.macs.size() != 1000) state.SkipWithError("not every record was applied");
        benchmark::DoNotOptimize(snapshot);
    }
}

void Push100ChangedSettings(benchmark::State& state) {
    CloudAccount& account = *setup->writer;
    SyncStore store;
    // Filling the store first, outside the timed loop, leaves only real changes for writes() to
    // find.
    wait(account.pull(store), 60000);
    // The framework may call this more than once: each round must be new.
    static int round = 1;
    for (auto _ : state) {
        // In round 3, Mac 5 becomes "Desk 5/3" while Mac 100 keeps "Desk 100/0" as first pushed,
        // hence 100 writes.
        const auto list = ConsoleSync::writes(snapshotOf(account.state.workspaceID, 1000, round++, 100), store);
        if (list.size() != 100) state.SkipWithError("expected 100 writes");
        for (const auto& w : list) wait(account.push(w.id, w.kind, w.personal, w.payload, store));
    }
}

// Real time counts the waiting on the service, which CPU time would leave out.
BENCHMARK(PullAndApply1000Records)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Push100ChangedSettings)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vintrel

int main(int argc, char** argv) {
    vintrel::installMainEventLoop();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Declared after the application object, so it is destroyed while that still exists.
    vintrel::Setup s;
    vintrel::setup = &s;
    try {
        if (!vintrel::prepare(s)) {
            std::fputs("the test account service did not start\n", stderr);
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "setting up failed: %s\n", error.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
