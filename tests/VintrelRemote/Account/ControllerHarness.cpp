/*
 * Drives one account controller through a whole sign-in for a test, against a service on loopback
 * and a browser that only records addresses. The environment built here lends the controller the
 * harness's own clock, log, secrets and preferences, and codeForLastPage() plays the web site by
 * trading the recorded page's challenge for a code. A controller must exist before signIn(),
 * signInReady() or settled() is called, since they use it unchecked. Actions finish on the event
 * loop, so the sign-in steps wait for settled() before they judge the outcome.
 */
#include "ControllerHarness.h"

#include <QUrlQuery>

#include "RemoteConsoleKit/Account/KeychainAccountStore.h"
#include "agent/EventLoopWait.h"

namespace vintrel {

QCoro::Task<std::optional<crypto::SecretBytes>> UnreachableSecrets::read(std::string, std::string) {
    throw SecretStoreError(1, "The secret store is not running.");
    // The co_return makes this body a coroutine, so the exception is kept in the task and reaches
    // whoever awaits it instead of leaving the call itself. The two methods below rely on the same
    // rule.
    co_return std::nullopt;
}

QCoro::Task<> UnreachableSecrets::write(std::string, std::string, crypto::SecretBytes) {
    throw SecretStoreError(1, "The secret store is not running.");
    co_return;
}

QCoro::Task<> UnreachableSecrets::remove(std::string, std::string) {
    throw SecretStoreError(1, "The secret store is not running.");
    co_return;
}

ControllerHarness::ControllerHarness(TestAccountService& service, std::string secretsPrefix)
    : service(service), accountSecrets(secrets, std::move(secretsPrefix)) {
    // The store works through accountSecrets, so the clean-up sees only service names with this
    // harness's prefix and leaves the accounts of a second console alone.
    KeychainAccountStore store(accountSecrets);
    for (const AccountState& state : testing::wait(store.loadAll())) testing::wait(store.remove(state.userID));
    testing::wait(store.remove());
}

ControllerHarness::~ControllerHarness() {
    // The secret store's calls under way use this harness's store.
    if (controller) waitUntil([&] { return controller->keychainIdle(); });
    // Reset by hand, so that whatever the controller's end leaves on the event loop runs in the
    // next line while the harness's members still exist.
    controller.reset();
    testing::processFor(20);
}

AccountEnvironment ControllerHarness::accountEnvironment() {
    AccountEnvironment environment;
    environment.folder = dataFolder();
    environment.apiBaseURL = service.baseURL();
    environment.accountSite = QString::fromStdString(service.baseURL() + "/account/");
    environment.clock = &clock;
    environment.log = &log;
    environment.secrets = &accountSecrets;
    environment.preferences = preferences.get();
    environment.hostName = [] { return std::optional<std::string>("Studio"); };
    environment.openURL = [this](const QUrl& url) {
        // The page is recorded even when browserOpens is false, so a test of a browser that fails
        // to open can still read the address.
        opened.push_back(url);
        return browserOpens;
    };
    environment.bringToFront = [this] { ++broughtForward; };
    return environment;
}

AccountController& ControllerHarness::makeController() { return makeController(accountEnvironment()); }

AccountController& ControllerHarness::makeController(AccountEnvironment environment) {
    if (!model) make();
    // The new controller is built before the old one is destroyed, and references from an earlier
    // call dangle afterwards.
    controller = std::make_unique<AccountController>(std::move(environment));
    return *controller;
}

bool ControllerHarness::startBoth() {
    if (!controller) makeController();
    if (!start()) return false;
    controller->start(*model);
    return waitUntil([&] { return controller->keychainIdle(); }) && settled();
}

std::string ControllerHarness::codeForLastPage(const std::string& userID) {
    if (opened.empty()) return {};
    const QString challenge = QUrlQuery(opened.back()).queryItemValue("challenge", QUrl::FullyDecoded);
    return service.browserCode(userID, challenge.toStdString());
}

bool ControllerHarness::signIn(const std::string& userID) {
    controller->signInOnWeb(false);
    // Read without waiting: signInOnWeb() has to have asked for its page by the time it returns.
    const std::string code = codeForLastPage(userID);
    if (code.empty()) return false;
    controller->handleCallback(QString::fromStdString("vintrelremote://connected?code=" + code));
    return settled() && controller->signedIn();
}

bool ControllerHarness::signInReady(const std::string& userID) {
    if (!signIn(userID)) return false;
    if (controller->phase().kind == AccountPhase::Kind::setup &&
        controller->phase().setup.kind == CloudAccount::Setup::Kind::createVault) {
        controller->turnOnSync();
        if (!settled() || controller->phase().kind != AccountPhase::Kind::showRecoveryKey) return false;
        // Copied before savedRecoveryKey() moves the phase on, because the key is read from the
        // phase that shows it.
        recoveryKeyText = controller->phase().recoveryKey;
        controller->savedRecoveryKey();
    }
    return settled() && controller->phase() == AccountPhase::ready() && controller->lastSync();
}

bool ControllerHarness::settled() {
    // All three are tested in one condition, because waiting for them in turn would miss a sync
    // that begins as an action ends. False means the time ran out.
    return waitUntil([&] { return !controller->busy() && !controller->syncing() && controller->keychainIdle(); });
}

bool ControllerHarness::waitUntil(const std::function<bool()>& condition, int milliseconds) {
    return testing::processUntil(condition, milliseconds);
}

std::size_t ControllerHarness::requestCount(const std::string& route) const {
    std::size_t count = 0;
    // Compares with the route pattern, placeholders included, as in recordsRoute. The list belongs
    // to the service, so two consoles on one service are counted together.
    for (const auto& request : service.requests()) count += request.route == route ? 1 : 0;
    return count;
}

std::vector<std::string> ControllerHarness::savedUserIDs() {
    std::vector<std::string> ids;
    for (const AccountState& state : testing::wait(KeychainAccountStore(accountSecrets).loadAll())) {
        ids.push_back(state.userID);
    }
    return ids;
}

bool ControllerHarness::hasCurrentState() {
    return testing::wait(KeychainAccountStore(accountSecrets).load()).has_value();
}

}  // namespace vintrel
