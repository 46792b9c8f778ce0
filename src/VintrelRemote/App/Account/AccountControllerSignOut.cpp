#include "VintrelRemote/App/Account/AccountController.h"

#include <QSignalBlocker>

#include <algorithm>

#include "VintrelLive/Sleep.h"
#include "VintrelRemote/App/Account/AccountKeychain.h"
#include "VintrelRemote/App/Account/LiveUpdates.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"

namespace vintrel {

void AccountController::signOut() {
    QPointer<AccountController> self(this);
    std::optional<CloudAccount> copy = account_;
    const std::shared_ptr<AccountKeychain> keychain = keychain_;
    const std::shared_ptr<CloudTransport> transport = transport_;
    run([self, copy, keychain, transport]() -> QCoro::Task<> {
        if (!self) co_return;
        co_await self->flushSync();
        if (copy) {
            try {
                const CloudClient client(transport, copy->state.token, copy->state.deviceID);
                co_await client.signOut();
            } catch (...) {
                // Signed out here whatever the service says.
            }
        }
        if (!self) co_return;
        self->forget();
        // The next start must not sign this account back in; the user's own
        // item stays, so signing in again resumes this console's device.
        if (copy && keychain) co_await AccountKeychain::removeCurrent(keychain);
    });
}

QCoro::Task<> AccountController::flushSync() {
    if (!account_ || phase_.kind != AccountPhase::Kind::ready) co_return;
    QPointer<AccountController> self(this);
    if (pendingSync_) pendingSync_->cancel();
    pendingSync_.reset();
    Clock& clock = clock_;
    const CancelToken uncancelled;
    while (syncing_) {
        co_await cancellableSleep(clock, uncancelled, flushPollInterval);
        if (!self) co_return;
    }
    bool failed = false;
    try {
        co_await sync();
    } catch (...) {
        failed = true;
    }
    if (failed && self) setSettingsNotSent(true);
}

void AccountController::removeThisMac() {
    if (!account_) {
        forget();
        return;
    }
    QPointer<AccountController> self(this);
    const CloudAccount copy = *account_;
    const std::uint64_t generation = generation_;
    const std::shared_ptr<AccountKeychain> keychain = keychain_;
    const std::shared_ptr<CloudTransport> transport = transport_;
    run([self, copy, generation, keychain, transport]() -> QCoro::Task<> {
        const AccountState& state = copy.state;
        if (state.workspaceSigningKey) {
            std::vector<Bytes> adding;
            adding.push_back(state.deviceKeys.signingKey());
            RevocationList list = co_await copy.publishRevocation(std::move(adding));
            if (self && self->console_) self->console_->deliver(std::move(list));
        }
        const CloudClient client(transport, state.token, state.deviceID);
        co_await client.revoke(state.deviceID);
        if (!self || !self->current(generation)) co_return;
        // The service refuses this device from now on: work still under way
        // must neither save the account again nor end it as a refused session.
        self->leaving_ = true;
        const std::uint64_t leaving = ++self->generation_;
        std::exception_ptr failure;
        try {
            if (keychain) co_await AccountKeychain::remove(keychain, state.userID);
        } catch (...) {
            failure = std::current_exception();
        }
        if (self && self->generation_ == leaving) self->forget();
        if (failure) std::rethrow_exception(failure);
    });
}

void AccountController::sessionEnded() {
    if (account_) {
        if (console_) {
            const std::vector<ConsoleSync::Write> writes = ConsoleSync::writes(console_->syncSnapshot(), store_);
            const bool unsent = std::any_of(writes.begin(), writes.end(), [](const ConsoleSync::Write& write) {
                return write.id == ConsoleSync::alertRulesID || write.id == ConsoleSync::preferencesID;
            });
            if (unsent) setSettingsNotSent(true);
        }
        // The service only refused the session: the Macs' histories stay on
        // disk for when this account signs in again.
        forget(true);
    }
    setProblem(sessionEndedText);
}

void AccountController::forget(bool keepingHistories) {
    ++generation_;
    leaving_ = false;
    if (loop_) loop_->cancel();
    {
        // Its socket ending would restart the join polling being stopped here.
        const QSignalBlocker quiet(live_);
        live_->stop();
    }
    stopJoins();
    if (pendingSync_) pendingSync_->cancel();
    pendingSync_.reset();
    if (console_) {
        QPointer<ConsoleModel> console = console_;
        console->setWorkspace(std::nullopt, std::nullopt);
        if (console) console->setRelay(std::nullopt);
        if (console) console->dropAccountMacs(std::nullopt, keepingHistories);
        if (console) console->updateAccess(clock_.now(), false);
    }
    // The console's calls may have asked for a sync meanwhile.
    if (pendingSync_) pendingSync_->cancel();
    pendingSync_.reset();
    lastRefresh_.reset();
    claimed_.clear();
    account_.reset();
    setDevices({});
    setLastSync(std::nullopt);
    setIdentity(std::nullopt, std::nullopt);
    store_ = SyncStore();
    try {
        storeFile_.save(store_);
    } catch (const std::exception&) {
    }
    setPhase(AccountPhase::signedOut());
}

}  // namespace vintrel
