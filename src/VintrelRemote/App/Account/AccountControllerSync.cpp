#include "VintrelRemote/App/Account/AccountController.h"

#include "VintrelLive/Sleep.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"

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

bool AccountController::unchangedSince(const SyncStore& before, const SyncStore& after, const std::string& id) {
    const auto held = before.entries.find(id);
    const auto read = after.entries.find(id);
    return held != before.entries.end() && read != after.entries.end() && held->second == read->second;
}

void AccountController::keepIdentity(CloudAccount& copy) const {
    // A profile refresh may have stored a new name while the pass waited.
    if (!account_) return;
    copy.state.email = account_->state.email;
    copy.state.name = account_->state.name;
}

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
    if (!account_ || !account_->state.isReady() || !console_ || leaving_) co_return;
    QPointer<AccountController> self(this);
    const std::uint64_t generation = generation_;
    // Each step below resumes only while the account is still the one the
    // pass began with: a pass must never bring a forgotten account back.
    const auto stillCurrent = [&] { return self && current(generation) && console_; };
    CloudAccount copy = *account_;

    co_await copy.ensureWorkspaceKey();
    if (!stillCurrent()) co_return;
    keepIdentity(copy);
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
    std::optional<RevocationList> lastKnown = console_->revocations();
    if (lastKnown && lastKnown->workspaceID != copy.state.workspaceID) lastKnown.reset();
    std::set<std::string> changed = co_await copy.pull(pulled, std::move(lastKnown));
    if (!stillCurrent()) co_return;
    const bool sameWorkspace = store_.workspaceID == pulled.workspaceID;
    // A record read back as the store already held it (this console's own
    // write coming back) changes nothing: applying it would undo an edit
    // made since that write.
    if (sameWorkspace) std::erase_if(changed, [&](const std::string& id) { return unchangedSince(store_, pulled, id); });
    // Settings this console could not send before it signed out win over
    // the account's copies of them.
    const bool keepOwn = settingsNotSent();
    if (keepOwn) {
        changed.erase(std::string(ConsoleSync::alertRulesID));
        changed.erase(std::string(ConsoleSync::preferencesID));
    }
    // Kinds whose file did not load take the account's copy back whole, as
    // if this console had never synced them.
    const std::set<std::string> takingBack = console_->syncedKindsToTakeBack();
    for (const auto& [id, entry] : pulled.entries) {
        if (takingBack.contains(entry.kind)) changed.insert(id);
    }
    ConsoleSyncSnapshot snapshot = console_->syncSnapshot();
    std::optional<SyncStore> previous;
    if (sameWorkspace) {
        previous = store_;
        std::erase_if(previous->entries, [&](const auto& entry) { return takingBack.contains(entry.second.kind); });
    }
    if (ConsoleSync::apply(changed, pulled, previous, snapshot, clock_.now())) console_->applySynced(snapshot);
    if (!stillCurrent()) co_return;
    if (!takingBack.empty()) console_->tookBackSyncedKinds();
    if (!stillCurrent()) co_return;

    // Until its file is written again, a kind's empty or default value here
    // must not replace or delete the account's records.
    std::vector<ConsoleSync::Write> writes = ConsoleSync::writes(console_->syncSnapshot(), pulled);
    const std::set<std::string> heldBack = console_->syncedKindsToTakeBack();
    std::erase_if(writes, [&](const ConsoleSync::Write& write) { return heldBack.contains(write.kind); });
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
    keepIdentity(copy);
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
    const std::uint64_t generation = self->generation_;
    bool refusedSession = false;
    try {
        co_await self->sync();
    } catch (const CloudError& error) {
        refusedSession = error.kind() == CloudError::Kind::unauthenticated;
    } catch (...) {
    }
    if (refusedSession && self) self->sessionRefused(generation);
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
