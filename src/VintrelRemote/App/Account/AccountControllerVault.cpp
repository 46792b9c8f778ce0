/*
 * Moves a signed-in account into syncing and manages its devices. A vault is created, opened with
 * a recovery key, or opened after approval from another computer; each way works on a copy of the
 * account inside run() and adopts it only on success. The generation taken at the start is checked
 * after the waits, so an answer for an account since forgotten is dropped. Approving or revoking a
 * device ends by reloading the device list.
 */
#include "VintrelRemote/App/Account/AccountController.h"

#include "RemoteConsoleKit/Account/CloudCryptoError.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"

namespace vintrel {

namespace {

const std::string notAKeyText = "That is not a recovery key. It has eight groups of four letters and digits.";
const std::string wrongKeyText = "That recovery key does not open this account.";
const std::string notApprovedText =
    "Not approved yet. On a computer that already syncs, open Settings \u25B8 Account and approve this one.";

}  // namespace

void AccountController::turnOnSync() {
    if (!account_) return;
    QPointer<AccountController> self(this);
    const CloudAccount copy = *account_;
    const std::uint64_t generation = generation_;
    run([self, copy, generation]() -> QCoro::Task<> {
        CloudAccount working = copy;
        const RecoveryKey key = co_await working.createVault();
        // createVault() works on the copy; if it throws or the account has changed meanwhile, the
        // copy is dropped and no key is shown.
        if (!self || !self->current(generation)) co_return;
        self->adopt(std::move(working));
        self->setPhase(AccountPhase::showing(key.text()));
    });
}

void AccountController::savedRecoveryKey() {
    // turnOnSync() leaves off at showing the key without syncing; this call makes the phase ready
    // and syncs.
    setPhase(AccountPhase::ready());
    syncNow();
}

void AccountController::recover(const QString& text) {
    if (!account_) return;
    QPointer<AccountController> self(this);
    const CloudAccount copy = *account_;
    const std::uint64_t generation = generation_;
    run([self, copy, generation, typed = text.toStdString()]() -> QCoro::Task<> {
        std::optional<RecoveryKey> key;
        try {
            // Text that cannot be parsed throws here and leaves key empty, which keeps a mistyped
            // key apart from a well-formed one that does not open this account.
            key.emplace(typed);
        } catch (const CloudCryptoError&) {
        }
        if (!key) throw AccountProblem(notAKeyText);
        CloudAccount working = copy;
        bool wrongKey = false;
        try {
            co_await working.recover(*key);
        } catch (const CloudAccountError& error) {
            if (error.code() != CloudAccountError::Code::wrongRecoveryKey) throw;
            wrongKey = true;
        }
        if (wrongKey) throw AccountProblem(wrongKeyText);
        if (self) co_await self->adoptAndGoReady(std::move(working), generation);
    });
}

void AccountController::checkApproval() {
    if (!account_) return;
    QPointer<AccountController> self(this);
    const CloudAccount copy = *account_;
    const std::uint64_t generation = generation_;
    run([self, copy, generation]() -> QCoro::Task<> {
        CloudAccount working = copy;
        bool notYet = false;
        try {
            co_await working.finishApproval();
        } catch (const CloudAccountError& error) {
            if (error.code() != CloudAccountError::Code::notApprovedYet) throw;
            notYet = true;
        }
        if (notYet) throw AccountProblem(notApprovedText);
        if (self) co_await self->adoptAndGoReady(std::move(working), generation);
    });
}

QCoro::Task<> AccountController::adoptAndGoReady(CloudAccount changed, std::uint64_t generation) {
    // forget() raises generation_, say from 4 to 5, so a recovery begun under 4 ends here instead
    // of bringing the account back.
    if (!current(generation)) co_return;
    adopt(std::move(changed));
    setPhase(AccountPhase::ready());
    // Awaited within the caller's action, so a sync error surfaces there while the account stays
    // adopted and ready. If a sync is already running, this only asks it for another round.
    co_await sync();
}

void AccountController::approve(const CloudDevice& device) {
    if (!account_) return;
    QPointer<AccountController> self(this);
    const CloudAccount copy = *account_;
    const std::uint64_t generation = generation_;
    // The device is copied because approveDevice() passes a reference into devices_, which
    // setDevices() replaces.
    run([self, copy, generation, device]() -> QCoro::Task<> {
        co_await copy.approve(device);
        std::vector<CloudDeviceEntry> devices = co_await copy.devices();
        if (self && self->current(generation)) self->setDevices(std::move(devices));
    });
}

void AccountController::revoke(const CloudDevice& device) {
    if (!account_) return;
    QPointer<AccountController> self(this);
    const CloudAccount copy = *account_;
    const std::uint64_t generation = generation_;
    run([self, copy, generation, device]() -> QCoro::Task<> {
        std::optional<RevocationList> list = co_await copy.revoke(device);
        // Delivered before the device list is fetched, so the console gets the revocation even if
        // that fetch fails.
        if (list && self && self->current(generation) && self->console_) self->console_->deliver(std::move(*list));
        std::vector<CloudDeviceEntry> devices = co_await copy.devices();
        if (self && self->current(generation)) self->setDevices(std::move(devices));
    });
}

void AccountController::approveDevice(const QString& deviceID) {
    for (const CloudDeviceEntry& entry : devices_) {
        if (entry.device.id == deviceID.toStdString()) return approve(entry.device);
    }
}

void AccountController::revokeDevice(const QString& deviceID) {
    for (const CloudDeviceEntry& entry : devices_) {
        // Returning at the match leaves the loop, so it does not go on over devices_ after the
        // action has replaced the list; an unknown ID does nothing.
        if (entry.device.id == deviceID.toStdString()) return revoke(entry.device);
    }
}

}  // namespace vintrel
