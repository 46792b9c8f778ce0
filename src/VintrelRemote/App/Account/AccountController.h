#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "RemoteConsoleKit/Account/CloudAccount.h"
#include "RemoteConsoleKit/Account/CloudMacJoin.h"
#include "RemoteConsoleKit/Account/WebSignIn.h"
#include "RemoteConsoleKit/Fleet/PairedMac.h"
#include "RemoteConsoleKit/Storage/DataFile.h"
#include "RemoteCrypto/MacClaim.h"
#include "VintrelLive/CancelToken.h"
#include "VintrelLive/Clock.h"

namespace vintrel {

class AccountJoins;
class AccountKeychain;
class ConsoleLog;
class ConsoleModel;
class LiveUpdates;
class Preferences;
class SecretStore;

// What the account controller needs from its surroundings. The app passes
// the desktop's services; tests pass a temporary folder, a virtual clock, the
// test account service's address and a URL opener that opens nothing.
struct AccountEnvironment {
    std::string folder;      // the console's data folder ("sync-store.json" goes here)
    std::string apiBaseURL;  // the account service, already checked (AccountAddress)
    // The account web site when it is set apart from the built-in one.
    std::optional<QString> accountSite;
    Clock* clock = &Clock::system();
    ConsoleLog* log = nullptr;
    SecretStore* secrets = nullptr;
    // Holds the "settings not sent" flag; none keeps no flag.
    Preferences* preferences = nullptr;
    std::function<std::optional<std::string>()> hostName = [] { return std::optional<std::string>(); };
    // True when the browser took the address.
    std::function<bool(const QUrl&)> openURL = [](const QUrl&) { return false; };
    std::function<void()> bringToFront = [] {};
    // None: HTTP to apiBaseURL.
    std::shared_ptr<CloudTransport> transport;

    // The desktop's services, the service address chosen from this process's
    // environment and VINTREL_ACCOUNT_URL as the site.
    static AccountEnvironment desktop(std::string folder, SecretStore& secrets, Preferences& preferences,
                                      ConsoleLog& log);
};

// Where the account stands.
struct AccountPhase {
    enum class Kind { setup, showRecoveryKey, signedOut, ready };
    Kind kind = Kind::signedOut;
    CloudAccount::Setup setup;  // what comes next, while `setup`
    std::string recoveryKey;    // the key's text, while `showRecoveryKey`

    static AccountPhase signedOut() { return {}; }
    static AccountPhase ready() { return {Kind::ready, {}, {}}; }
    static AccountPhase setupWith(CloudAccount::Setup next) { return {Kind::setup, std::move(next), {}}; }
    static AccountPhase showing(std::string key) { return {Kind::showRecoveryKey, {}, std::move(key)}; }

    friend bool operator==(const AccountPhase&, const AccountPhase&) = default;
};

// A failure whose sentence the user sees as it stands.
class AccountProblem : public std::runtime_error {
public:
    explicit AccountProblem(const std::string& message) : std::runtime_error(message) {}
};

// The app's one account object: what the screens show of the account, and
// everything the account does in the background (browser sign-in and its
// callback, the vault and device approvals, the settings sync and its
// schedule, Mac claims, the live-updates socket, Mac joins, sign-out and
// issue reports). Every user-started action runs through run(), background
// work through quietly(); a refused session signs the console out.
// Main thread only; every task holds the controller weakly, and work that
// finishes after the account was forgotten or replaced changes nothing.
class AccountController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(Phase phase READ phaseKind NOTIFY phaseChanged)
    Q_PROPERTY(SetupStep setupStep READ setupStep NOTIFY phaseChanged)
    Q_PROPERTY(QStringList words READ words NOTIFY phaseChanged)
    Q_PROPERTY(QString recoveryKey READ recoveryKey NOTIFY phaseChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString problem READ problemText NOTIFY problemChanged)
    Q_PROPERTY(QString notice READ noticeText NOTIFY noticeChanged)
    Q_PROPERTY(QString email READ emailText NOTIFY emailChanged)
    Q_PROPERTY(QString name READ nameText NOTIFY nameChanged)
    Q_PROPERTY(QVariantList devices READ deviceList NOTIFY devicesChanged)
    Q_PROPERTY(QDateTime lastSync READ lastSyncTime NOTIFY lastSyncChanged)
    Q_PROPERTY(bool waitingForBrowser READ waitingForBrowser NOTIFY waitingForBrowserChanged)
    Q_PROPERTY(QUrl pendingSignInUrl READ pendingSignInUrl NOTIFY waitingForBrowserChanged)
    Q_PROPERTY(QVariant joinPrompt READ joinPromptValue NOTIFY joinPromptChanged)
    Q_PROPERTY(QVariantList pendingJoins READ pendingJoinList NOTIFY pendingJoinsChanged)

public:
    enum class Phase { setup, showRecoveryKey, signedOut, ready };
    Q_ENUM(Phase)
    enum class SetupStep { ready, createVault, approveOrRecover };
    Q_ENUM(SetupStep)

    static constexpr double staleProfileAfter = 60;
    static constexpr double syncDebounce = 0.7;
    static constexpr double syncInterval = 30;
    static constexpr double flushPollInterval = 0.05;
    static constexpr const char* settingsNotSentKey = "settingsNotSentBeforeSignOut";
    static constexpr const char* fallbackDeviceName = "Vintrel Remote";
    static constexpr const char* logSource = "Account";
    static constexpr const char* sessionEndedText =
        "You were signed out of your Vintrel account. Sign in again to continue.";

    explicit AccountController(AccountEnvironment environment, QObject* parent = nullptr);
    ~AccountController() override;

    // ---- Published state
    const AccountPhase& phase() const { return phase_; }
    Phase phaseKind() const;
    SetupStep setupStep() const;
    QStringList words() const;
    QString recoveryKey() const { return QString::fromStdString(phase_.recoveryKey); }
    // The time the controller runs on; its screens time their own steps by it.
    Clock& clock() const { return clock_; }
    bool busy() const { return running_ > 0; }
    const std::optional<std::string>& problem() const { return problem_; }
    QString problemText() const { return QString::fromStdString(problem_.value_or("")); }
    const std::optional<std::string>& notice() const { return notice_; }
    QString noticeText() const { return QString::fromStdString(notice_.value_or("")); }
    const std::optional<std::string>& email() const { return email_; }
    QString emailText() const { return QString::fromStdString(email_.value_or("")); }
    const std::optional<std::string>& name() const { return name_; }
    QString nameText() const { return QString::fromStdString(name_.value_or("")); }
    const std::vector<CloudDeviceEntry>& devices() const { return devices_; }
    QVariantList deviceList() const;
    const std::optional<Date>& lastSync() const { return lastSync_; }
    QDateTime lastSyncTime() const;
    bool waitingForBrowser() const { return waitingForBrowser_; }
    QUrl pendingSignInUrl() const { return pendingSignInURL_.value_or(QUrl()); }
    std::optional<CloudMacJoin> joinPrompt() const;
    QVariant joinPromptValue() const;
    std::vector<CloudMacJoin> pendingJoins() const;
    QVariantList pendingJoinList() const;

    // ---- Other state that callers and tests read
    const std::optional<CloudAccount>& account() const { return account_; }
    bool signedIn() const { return account_.has_value(); }
    const SyncStore& store() const { return store_; }
    const std::string& apiBaseURL() const { return environment_.apiBaseURL; }
    // The account web site, with the staging site for a staging service.
    QUrl accountSite() const;
    std::string deviceName() const;
    bool liveConnected() const;
    // The live-updates socket's loop, whose signals tests follow.
    LiveUpdates& liveUpdates() { return *live_; }
    // Nothing waits for the secret store.
    bool keychainIdle() const;
    // A sequence of sync passes is running.
    bool syncing() const { return syncing_; }

    // The window is made after the controller: the app hands in how to raise it.
    void setBringToFront(std::function<void()> bringToFront) { environment_.bringToFront = std::move(bringToFront); }

    // ---- Start-up and refreshes
    // Installs the console's hooks, restores the saved account and starts its
    // background work. Called once, after the console model's own start.
    void start(ConsoleModel& console);
    Q_INVOKABLE void refreshIfStale();

    // ---- Browser sign-in
    Q_INVOKABLE void signInOnWeb(bool creating);
    Q_INVOKABLE void cancelWebSignIn();
    // A "vintrelremote:" address the desktop delivered.
    Q_INVOKABLE void handleCallback(const QString& address);
    // The account web site, at `tab` when given.
    Q_INVOKABLE void openAccountSite(const QString& tab = QString());

    // ---- Leaving the account
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void removeThisMac();

    // ---- Vault, recovery key and devices
    Q_INVOKABLE void turnOnSync();
    Q_INVOKABLE void savedRecoveryKey();
    Q_INVOKABLE void recover(const QString& text);
    Q_INVOKABLE void checkApproval();
    void approve(const CloudDevice& device);
    void revoke(const CloudDevice& device);
    // The device of `devices` with this id; nothing when there is none.
    Q_INVOKABLE void approveDevice(const QString& deviceID);
    Q_INVOKABLE void revokeDevice(const QString& deviceID);

    // ---- Settings sync
    Q_INVOKABLE void syncNow();
    void syncSoon();

    // ---- Mac joins (nothing means the prompt's join)
    void approveJoin(std::optional<CloudMacJoin> join = std::nullopt);
    void declineJoin(std::optional<CloudMacJoin> join = std::nullopt);
    Q_INVOKABLE void approveJoinWithID(const QString& joinID);
    Q_INVOKABLE void declineJoinWithID(const QString& joinID);
    Q_INVOKABLE void dismissJoin();

    // ---- Issue reports
    // Sends the report with this console's versions and, when agreed, the
    // connection log's tail; returning means the service took it.
    QCoro::Task<> reportIssue(std::string category, std::string message, std::optional<std::string> email,
                              bool includeLog);

    // How a refusal of the service reads.
    static std::string message(int status, const std::string& code);
    // The sentence run() shows for a failure other than a refused session.
    static std::string problemSentence(const std::exception_ptr& failure);

signals:
    void phaseChanged();
    void busyChanged();
    void problemChanged();
    void noticeChanged();
    void emailChanged();
    void nameChanged();
    void devicesChanged();
    void lastSyncChanged();
    void waitingForBrowserChanged();
    void joinPromptChanged();
    void pendingJoinsChanged();

private:
    // The screen tests and pictures publish a fixed phase and name through
    // it; nothing in the app uses it.
    friend class DemoSeam;

    using Action = std::function<QCoro::Task<>()>;

    // ---- Published state, each set in one place
    void setPhase(AccountPhase phase, bool always = false);
    void setProblem(std::optional<std::string> problem);
    void setNotice(std::optional<std::string> notice);
    void setIdentity(std::optional<std::string> email, std::optional<std::string> name);
    void setDevices(std::vector<CloudDeviceEntry> devices);
    void setLastSync(std::optional<Date> date);
    void setWaiting(std::optional<WebSignIn> signIn, std::optional<QUrl> page);

    // ---- Runners
    void run(Action action);
    static QCoro::Task<> runAction(QPointer<AccountController> self, Action action);
    static QCoro::Task<> quietly(QPointer<AccountController> self, Action body);
    // The current account while it is still the one of `generation`.
    bool current(std::uint64_t generation) const { return account_ && generation_ == generation; }
    // A 401 for work begun in `generation`: only the current session ends.
    void sessionRefused(std::uint64_t generation);
    CloudClient clientOf(const CloudAccount& account) const;
    std::int64_t nowMilliseconds() const;
    std::optional<WorkspaceCredentials> credentialsOf(const AccountState& state) const;

    // ---- Start-up and refreshes
    static QCoro::Task<> restore(QPointer<AccountController> self);
    QCoro::Task<> refreshSetup();
    QCoro::Task<> refreshProfile();
    void refreshProfileQuietly();
    void handToConsole(const AccountState& state, std::optional<RevocationList> revocations);

    // ---- Sign-in
    QCoro::Task<> exchange(std::string code, std::string verifier);
    QCoro::Task<> finishSignIn(std::string token);
    void adopt(CloudAccount account);

    // ---- Leaving
    QCoro::Task<> flushSync();
    void sessionEnded();
    // `keepingHistories`: the Macs' stored histories stay on disk.
    void forget(bool keepingHistories = false);
    void setSettingsNotSent(bool notSent);
    bool settingsNotSent() const;

    // ---- Vault
    QCoro::Task<> adoptAndGoReady(CloudAccount changed, std::uint64_t generation);

    // ---- Sync
    QCoro::Task<> sync();
    QCoro::Task<> syncOnce();
    // The record `id` is the same in both stores.
    static bool unchangedSince(const SyncStore& before, const SyncStore& after, const std::string& id);
    // The account's current e-mail and name into a pass's copy before it is adopted.
    void keepIdentity(CloudAccount& copy) const;
    static QCoro::Task<> debouncedSync(QPointer<AccountController> self, CancelToken token);
    static QCoro::Task<> periodicSync(QPointer<AccountController> self, CancelToken token, Clock& clock);
    // Awaits sync() for a background caller: a refused session ends it,
    // every other failure is dropped.
    static QCoro::Task<> syncInBackground(QPointer<AccountController> self);
    void startLoop();
    void record(const Bytes& reportingMacID, const MacClaim& claim);
    void forgetClaim(const PairedMac& mac);

    // ---- Live updates and joins
    void makeLiveUpdates();
    void makeJoins();
    void startLive();
    void startJoinLoop();
    QCoro::Task<> checkJoins();
    void stopJoins();

    AccountEnvironment environment_;
    Clock& clock_;
    ConsoleLog& log_;
    std::shared_ptr<CloudTransport> transport_;
    std::shared_ptr<AccountKeychain> keychain_;
    DataFile<SyncStore> storeFile_;
    QPointer<ConsoleModel> console_;
    LiveUpdates* live_ = nullptr;
    // Built beside this controller; none until it is wired in.
    AccountJoins* joins_ = nullptr;

    AccountPhase phase_;
    int running_ = 0;
    std::optional<std::string> problem_;
    std::optional<std::string> notice_;
    std::optional<std::string> email_;
    std::optional<std::string> name_;
    std::vector<CloudDeviceEntry> devices_;
    std::optional<Date> lastSync_;
    bool waitingForBrowser_ = false;

    std::optional<CloudAccount> account_;
    // Raised whenever the account is forgotten or another one signs in, so
    // that work begun for the old one changes nothing when it resumes.
    std::uint64_t generation_ = 0;
    // This Mac's device was revoked on the way out: nothing saves the
    // account again, and its end is the removal's own.
    bool leaving_ = false;
    SyncStore store_;
    std::optional<CancelToken> loop_;
    std::optional<CancelToken> pendingSync_;
    bool syncing_ = false;
    bool syncAgain_ = false;
    std::set<Bytes> claimed_;
    std::optional<Date> lastRefresh_;
    std::optional<WebSignIn> pendingSignIn_;
    std::optional<QUrl> pendingSignInURL_;
};

}  // namespace vintrel
