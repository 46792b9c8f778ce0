#include "VintrelRemote/App/Account/AccountController.h"

#include "VintrelLive/Sleep.h"
#include "VintrelRemote/App/ConsoleModel.h"

namespace vintrel {

namespace {

QCoro::Task<> uploadClaim(QPointer<AccountController> self, CloudAccount account, MacClaim claim,
                          std::function<void()> failed) {
    bool uploaded = false;
    try {
        co_await account.upload(claim);
        uploaded = true;
    } catch (...) {
    }
    if (!uploaded && self) failed();
}

QCoro::Task<> removeClaimQuietly(CloudAccount account, Bytes macKey) {
    try {
        co_await account.removeClaim(std::move(macKey));
    } catch (...) {
    }
}

}  // namespace

QCoro::Task<> AccountController::sync() {
    if (syncing_) {
        syncAgain_ = true;
        co_return;
    }
    QPointer<AccountController> self(this);
    syncing_ = true;
    syncAgain_ = false;
    std::exception_ptr failure;
    try {
        co_await syncOnce();
        while (self && self->syncAgain_) {
            self->syncAgain_ = false;
            co_await self->syncOnce();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) syncing_ = false;
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> AccountController::syncOnce() {
    if (!account_ || !account_->state.isReady() || !console_) co_return;
    QPointer<AccountController> self(this);
    const std::uint64_t generation = generation_;
    // Each step below resumes only while the account is still the one the
    // pass began with: a pass must never bring a forgotten account back.
    const auto stillCurrent = [&] { return self && current(generation) && console_; };
    CloudAccount copy = *account_;

    co_await copy.ensureWorkspaceKey();
    if (!stillCurrent()) co_return;
    adopt(copy);
    const std::optional<WorkspaceCredentials> credentials = credentialsOf(copy.state);
    std::optional<RevocationList> revocations;
    try {
        revocations = co_await copy.revocations();
    } catch (...) {
        // Without a list the sessions keep the one they have.
    }
    if (!stillCurrent()) co_return;
    console_->setWorkspace(credentials, std::move(revocations));
    if (!stillCurrent()) co_return;
    console_->setRelay(RelayAccess{apiBaseURL(), copy.state.token, copy.state.deviceID});

    SyncStore pulled = store_;
    std::set<std::string> changed = co_await copy.pull(pulled);
    if (!stillCurrent()) co_return;
    // Settings this console could not send before it signed out win over
    // the account's copies of them.
    const bool keepOwn = settingsNotSent();
    if (keepOwn) {
        changed.erase(std::string(ConsoleSync::alertRulesID));
        changed.erase(std::string(ConsoleSync::preferencesID));
    }
    ConsoleSyncSnapshot snapshot = console_->syncSnapshot();
    std::optional<SyncStore> previous;
    if (store_.workspaceID == pulled.workspaceID) previous = store_;
    if (ConsoleSync::apply(changed, pulled, previous, snapshot, clock_.now())) console_->applySynced(snapshot);
    if (!stillCurrent()) co_return;

    const std::vector<ConsoleSync::Write> writes = ConsoleSync::writes(console_->syncSnapshot(), pulled);
    for (const ConsoleSync::Write& write : writes) {
        co_await copy.push(write.id, write.kind, write.personal, write.payload, pulled);
        if (!stillCurrent()) co_return;
    }
    if (keepOwn) setSettingsNotSent(false);

    std::vector<CloudDeviceEntry> devices = co_await copy.devices();
    if (!stillCurrent()) co_return;
    setDevices(std::move(devices));
    store_ = std::move(pulled);
    try {
        storeFile_.save(store_);
    } catch (const std::exception&) {
    }
    adopt(std::move(copy));
    setLastSync(clock_.now());
}

void AccountController::syncNow() {
    QPointer<AccountController> self(this);
    run([self]() -> QCoro::Task<> {
        if (self) co_await self->sync();
    });
}

void AccountController::syncSoon() {
    if (!account_ || phase_.kind != AccountPhase::Kind::ready) return;
    if (pendingSync_) pendingSync_->cancel();
    pendingSync_ = CancelToken();
    const QPointer<AccountController> self(this);
    const CancelToken token = *pendingSync_;
    debouncedSync(self, token);
}

QCoro::Task<> AccountController::debouncedSync(QPointer<AccountController> self, CancelToken token) {
    co_await cancellableSleep(self->clock_, token, syncDebounce);
    if (token.isCancelled() || !self) co_return;
    self->pendingSync_.reset();
    co_await syncInBackground(self);
}

QCoro::Task<> AccountController::syncInBackground(QPointer<AccountController> self) {
    bool refusedSession = false;
    try {
        co_await self->sync();
    } catch (const CloudError& error) {
        refusedSession = error.kind() == CloudError::Kind::unauthenticated;
    } catch (...) {
    }
    if (refusedSession && self) self->sessionEnded();
}

QCoro::Task<> AccountController::periodicSync(QPointer<AccountController> self, CancelToken token, Clock& clock) {
    // Ends only when cancelled: a turn while signed out, busy or not ready
    // does nothing and the next one looks again.
    for (;;) {
        if (token.isCancelled()) co_return;
        co_await cancellableSleep(clock, token, syncInterval);
        if (token.isCancelled()) co_return;
        if (self && self->account_ && !self->busy() && self->phase_.kind == AccountPhase::Kind::ready) {
            co_await syncInBackground(self);
        }
    }
}

void AccountController::startLoop() {
    startLive();
    startJoinLoop();
    if (loop_) loop_->cancel();
    loop_ = CancelToken();
    const QPointer<AccountController> self(this);
    const CancelToken token = *loop_;
    periodicSync(self, token, clock_);
}

void AccountController::record(const Bytes& reportingMacID, const MacClaim& claim) {
    if (!account_ || !account_->state.isReady()) return;
    if (claim.workspaceID != account_->state.workspaceID || claimed_.contains(claim.macKey)) return;
    // Only the Mac's own, valid statement goes to the account: a session must
    // not be able to claim another Mac for the workspace.
    if (claim.macKey != reportingMacID || !claim.isValid()) return;
    claimed_.insert(claim.macKey);
    const std::uint64_t generation = generation_;
    QPointer<AccountController> self(this);
    const std::function<void()> failed = [self, generation, key = claim.macKey] {
        // Reported again later, it is tried again.
        if (self && self->generation_ == generation) self->claimed_.erase(key);
    };
    const CloudAccount copy = *account_;
    uploadClaim(self, copy, claim, failed);
}

void AccountController::forgetClaim(const PairedMac& mac) {
    if (!account_ || !mac.workspaceID || *mac.workspaceID != account_->state.workspaceID) return;
    claimed_.erase(mac.identity.signingKey);
    const CloudAccount copy = *account_;
    removeClaimQuietly(copy, mac.identity.signingKey);
}

}  // namespace vintrel
