#include "VintrelRemote/App/Account/AccountController.h"

#include <cmath>

#include "Platform/Preferences/Preferences.h"
#include "RemoteConsoleKit/Account/CloudCryptoError.h"
#include "RemoteConsoleKit/Account/NetworkCloudTransport.h"
#include "VintrelRemote/App/Account/AccountAddress.h"
#include "VintrelRemote/App/Account/AccountJoins.h"
#include "VintrelRemote/App/Account/AccountKeychain.h"
#include "VintrelRemote/App/Account/LiveUpdates.h"
#include "VintrelRemote/App/Console/ConsoleLog.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"

namespace vintrel {

namespace {

constexpr std::string_view syncStoreName = "sync-store.json";

QStringList textList(const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts) list.push_back(QString::fromStdString(text));
    return list;
}

}  // namespace

AccountEnvironment AccountEnvironment::desktop(std::string folder, SecretStore& secrets, Preferences& preferences,
                                               ConsoleLog& log) {
    AccountEnvironment environment;
    environment.folder = std::move(folder);
    // No bundle setting on this desktop: the environment, else the built-in address.
    environment.apiBaseURL = AccountAddress::current(std::nullopt, log);
    if (qEnvironmentVariableIsSet("VINTREL_ACCOUNT_URL")) environment.accountSite = qEnvironmentVariable("VINTREL_ACCOUNT_URL");
    environment.log = &log;
    environment.secrets = &secrets;
    environment.preferences = &preferences;
    return environment;
}

AccountController::AccountController(AccountEnvironment environment, QObject* parent)
    : QObject(parent),
      environment_(std::move(environment)),
      clock_(*environment_.clock),
      log_(environment_.log ? *environment_.log : ConsoleLog::shared()),
      transport_(environment_.transport),
      storeFile_(environment_.folder, syncStoreName) {
    if (!transport_) transport_ = std::make_shared<NetworkCloudTransport>(QString::fromStdString(environment_.apiBaseURL));
    if (environment_.secrets) keychain_ = std::make_shared<AccountKeychain>(*environment_.secrets);
    LoadedFile<SyncStore> loaded = storeFile_.load(clock_.now());
    if (loaded.value) store_ = std::move(*loaded.value);
    if (loaded.unreadable) log_.add(LogLevel::warning, logSource, loaded.unreadable->description());

    makeLiveUpdates();
    makeJoins();
}

AccountController::~AccountController() {
    if (loop_) loop_->cancel();
    if (pendingSync_) pendingSync_->cancel();
    // Ended while the fields their hooks read are still there.
    delete joins_;
    joins_ = nullptr;
    delete live_;
    live_ = nullptr;
}

// ---- Published state

AccountController::Phase AccountController::phaseKind() const {
    switch (phase_.kind) {
    case AccountPhase::Kind::setup: return Phase::setup;
    case AccountPhase::Kind::showRecoveryKey: return Phase::showRecoveryKey;
    case AccountPhase::Kind::signedOut: return Phase::signedOut;
    case AccountPhase::Kind::ready: return Phase::ready;
    }
    return Phase::signedOut;
}

AccountController::SetupStep AccountController::setupStep() const {
    switch (phase_.setup.kind) {
    case CloudAccount::Setup::Kind::ready: return SetupStep::ready;
    case CloudAccount::Setup::Kind::createVault: return SetupStep::createVault;
    case CloudAccount::Setup::Kind::approveOrRecover: return SetupStep::approveOrRecover;
    }
    return SetupStep::ready;
}

QStringList AccountController::words() const { return textList(phase_.setup.words); }

QVariantList AccountController::deviceList() const {
    QVariantList list;
    for (const CloudDeviceEntry& entry : devices_) {
        const CloudDevice& device = entry.device;
        list.push_back(QVariantMap{{"id", QString::fromStdString(device.id)},
                                   {"name", QString::fromStdString(device.name)},
                                   {"platform", QString::fromStdString(device.platform)},
                                   {"status", QString::fromStdString(device.status)},
                                   {"pending", device.isPending()},
                                   {"active", device.isActive()},
                                   {"current", device.current},
                                   {"words", textList(entry.words)},
                                   {"createdAt", QDateTime::fromMSecsSinceEpoch(device.createdAt, QTimeZone::utc())},
                                   {"lastSeenAt", QDateTime::fromMSecsSinceEpoch(device.lastSeenAt, QTimeZone::utc())}});
    }
    return list;
}

QDateTime AccountController::lastSyncTime() const {
    if (!lastSync_) return {};
    return QDateTime::fromMSecsSinceEpoch(std::llround(lastSync_->unixTime() * 1000), QTimeZone::utc());
}

void AccountController::setPhase(AccountPhase phase, bool always) {
    if (!always && phase == phase_) return;
    phase_ = std::move(phase);
    emit phaseChanged();
}

void AccountController::setProblem(std::optional<std::string> problem) {
    if (problem == problem_) return;
    problem_ = std::move(problem);
    emit problemChanged();
}

void AccountController::setNotice(std::optional<std::string> notice) {
    if (notice == notice_) return;
    notice_ = std::move(notice);
    emit noticeChanged();
}

void AccountController::setIdentity(std::optional<std::string> email, std::optional<std::string> name) {
    if (email != email_) {
        email_ = std::move(email);
        emit emailChanged();
    }
    if (name != name_) {
        name_ = std::move(name);
        emit nameChanged();
    }
}

void AccountController::setDevices(std::vector<CloudDeviceEntry> devices) {
    if (devices == devices_) return;
    devices_ = std::move(devices);
    emit devicesChanged();
}

void AccountController::setLastSync(std::optional<Date> date) {
    if (date == lastSync_) return;
    lastSync_ = date;
    emit lastSyncChanged();
}

void AccountController::setWaiting(std::optional<WebSignIn> signIn, std::optional<QUrl> page) {
    const bool waiting = signIn.has_value();
    const bool changed = waiting != waitingForBrowser_ || page != pendingSignInURL_;
    pendingSignIn_ = std::move(signIn);
    pendingSignInURL_ = std::move(page);
    waitingForBrowser_ = waiting;
    if (changed) emit waitingForBrowserChanged();
}

// ---- Helpers

QUrl AccountController::accountSite() const { return WebSignIn::accountURL(apiBaseURL(), environment_.accountSite); }

std::string AccountController::deviceName() const {
    std::optional<std::string> host = environment_.hostName ? environment_.hostName() : std::nullopt;
    if (!host || host->empty()) return fallbackDeviceName;
    return *host;
}

bool AccountController::liveConnected() const { return live_ && live_->connected(); }

bool AccountController::keychainIdle() const { return !keychain_ || keychain_->idle(); }

CloudClient AccountController::clientOf(const CloudAccount& account) const {
    return CloudClient(transport_, account.state.token, account.state.deviceID);
}

std::int64_t AccountController::nowMilliseconds() const {
    return static_cast<std::int64_t>(std::floor(clock_.now().unixTime() * 1000));
}

std::optional<WorkspaceCredentials> AccountController::credentialsOf(const AccountState& state) const {
    return state.workspaceCredentials(deviceName(), nowMilliseconds());
}

bool AccountController::settingsNotSent() const {
    Preferences* preferences = environment_.preferences;
    return preferences && preferences->value(QString::fromLatin1(settingsNotSentKey)).toBool();
}

void AccountController::setSettingsNotSent(bool notSent) {
    Preferences* preferences = environment_.preferences;
    if (!preferences) return;
    if (notSent) {
        preferences->setValue(QString::fromLatin1(settingsNotSentKey), true);
    } else {
        preferences->remove(QString::fromLatin1(settingsNotSentKey));
    }
}

void AccountController::adopt(CloudAccount account) {
    const AccountState& state = account.state;
    if (!store_.workspaceID || *store_.workspaceID != state.workspaceID) {
        store_ = SyncStore(state.workspaceID);
        try {
            storeFile_.save(store_);
        } catch (const std::exception&) {
        }
    }
    // Another user or device: work begun for the one before must not land.
    if (!account_ || account_->state.userID != state.userID || account_->state.deviceID != state.deviceID) {
        ++generation_;
        leaving_ = false;
    }
    if (keychain_) AccountKeychain::save(keychain_, state);
    setIdentity(state.email, state.name);
    account_ = std::move(account);
}

// ---- Start-up and refreshes

void AccountController::start(ConsoleModel& console) {
    console_ = &console;
    QPointer<AccountController> self(this);
    console.onClaim = [self](const Bytes& macID, const MacClaim& claim) {
        if (self) self->record(macID, claim);
    };
    console.onRemoveMac = [self](const PairedMac& mac) {
        if (self) self->forgetClaim(mac);
    };
    console.onSettingsChanged = [self] {
        if (self) self->syncSoon();
    };
    restore(self);
}

QCoro::Task<> AccountController::restore(QPointer<AccountController> self) {
    std::optional<AccountState> saved;
    if (self->keychain_) {
        try {
            saved = co_await AccountKeychain::load(self->keychain_);
        } catch (const std::exception&) {
            // A store that cannot be read counts as no saved account.
        }
    }
    if (!self) co_return;
    ConsoleModel* console = self->console_;
    // A sign-in that finished while the store was read wins.
    if (!saved || self->account_) {
        if (console) console->updateAccess(self->clock_.now(), false);
        co_return;
    }
    const bool ready = saved->isReady();
    self->account_ = CloudAccount(std::move(*saved), self->transport_);
    ++self->generation_;
    const AccountState& state = self->account_->state;
    self->setIdentity(state.email, state.name);
    if (console) console->updateAccess(self->clock_.now(), false);
    // The console has its workspace before anyone sees the phase.
    if (ready) self->handToConsole(state, std::nullopt);
    self->setPhase(ready ? AccountPhase::ready()
                         : AccountPhase::setupWith({CloudAccount::Setup::Kind::approveOrRecover, {}}));
    self->run([self]() -> QCoro::Task<> {
        if (self) co_await self->refreshSetup();
    });
    self->refreshProfileQuietly();
    self->startLoop();
}

void AccountController::handToConsole(const AccountState& state, std::optional<RevocationList> revocations) {
    if (!console_) return;
    console_->setWorkspace(credentialsOf(state), std::move(revocations));
    console_->setRelay(RelayAccess{apiBaseURL(), state.token, state.deviceID});
}

void AccountController::refreshIfStale() {
    if (!account_) return;
    if (lastRefresh_ && clock_.now().since(*lastRefresh_) <= staleProfileAfter) return;
    refreshProfileQuietly();
}

void AccountController::refreshProfileQuietly() {
    const QPointer<AccountController> self(this);
    const Action refresh = [self]() -> QCoro::Task<> {
        if (self) co_await self->refreshProfile();
    };
    quietly(self, refresh);
}

QCoro::Task<> AccountController::refreshProfile() {
    if (!account_) co_return;
    QPointer<AccountController> self(this);
    const std::uint64_t generation = generation_;
    const CloudAccount copy = *account_;
    // Named: g++ 12 mishandles a temporary awaited in the same expression.
    const CloudClient client = clientOf(copy);
    const CloudMe me = co_await client.me();
    if (!self || !current(generation)) co_return;
    lastRefresh_ = clock_.now();
    const AccountState& state = account_->state;
    if (state.userID != copy.state.userID || state.deviceID != copy.state.deviceID) co_return;
    if (me.user.name == state.name) co_return;
    CloudAccount renamed = *account_;
    renamed.updateName(me.user.name);
    adopt(std::move(renamed));
}

QCoro::Task<> AccountController::refreshSetup() {
    if (!account_) co_return;
    QPointer<AccountController> self(this);
    const std::uint64_t generation = generation_;
    const CloudAccount copy = *account_;
    const CloudAccount::Setup next = co_await copy.setup();
    if (!self || !current(generation)) co_return;
    if (next.kind != CloudAccount::Setup::Kind::ready) {
        setPhase(AccountPhase::setupWith(next), true);
        co_return;
    }
    setPhase(AccountPhase::ready());
    co_await sync();
}

// ---- Runners

void AccountController::run(Action action) {
    if (running_++ == 0) emit busyChanged();
    setProblem(std::nullopt);
    setNotice(std::nullopt);
    const QPointer<AccountController> self(this);
    runAction(self, action);
}

QCoro::Task<> AccountController::runAction(QPointer<AccountController> self, Action action) {
    const std::uint64_t generation = self->generation_;
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        bool refusedSession = false;
        try {
            std::rethrow_exception(failure);
        } catch (const CloudError& error) {
            refusedSession = error.kind() == CloudError::Kind::unauthenticated;
        } catch (...) {
        }
        if (refusedSession) {
            self->sessionRefused(generation);
        } else {
            self->setProblem(problemSentence(failure));
        }
    }
    if (--self->running_ == 0) emit self->busyChanged();
}

QCoro::Task<> AccountController::quietly(QPointer<AccountController> self, Action body) {
    const std::uint64_t generation = self->generation_;
    bool refusedSession = false;
    try {
        co_await body();
    } catch (const CloudError& error) {
        refusedSession = error.kind() == CloudError::Kind::unauthenticated;
    } catch (...) {
    }
    if (refusedSession && self) self->sessionRefused(generation);
}

void AccountController::sessionRefused(std::uint64_t generation) {
    // A reply can outlive its session: one that began before a sign-out, a
    // sign-in or this Mac's removal says nothing about the session now.
    if (generation != generation_ || leaving_) return;
    sessionEnded();
}

std::string AccountController::message(int status, const std::string& code) {
    if (code == "too_many_devices") return "This account has too many devices. Remove one you no longer use.";
    if (status == 429) return "Too many tries. Wait a minute and try again.";
    return "Vintrel refused that (" + code + ").";
}

std::string AccountController::problemSentence(const std::exception_ptr& failure) {
    const std::string somethingWrong = "Something went wrong: ";
    try {
        std::rethrow_exception(failure);
    } catch (const AccountProblem& problem) {
        return problem.what();
    } catch (const CloudNetworkError& error) {
        return "Could not reach Vintrel (" + std::string(error.what()) + "). Check your connection and try again.";
    } catch (const CloudError& error) {
        if (error.kind() == CloudError::Kind::refused) return message(error.status(), error.code());
        return somethingWrong + error.what();
    } catch (const CloudAccountError& error) {
        return somethingWrong + "the account could not do that (" + error.what() + ").";
    } catch (const CloudCryptoError& error) {
        return somethingWrong + "an account key did not work (" + error.what() + ").";
    } catch (const std::exception& error) {
        return somethingWrong + error.what();
    } catch (...) {
    }
    return somethingWrong + "an unknown error.";
}

}  // namespace vintrel
