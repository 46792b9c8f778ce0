/*
 * Signs in through the browser and turns the returned address into an account. signInOnWeb() opens
 * the page and keeps the attempt with its verifier; handleCallback() matches the returning address
 * to it and passes code and verifier to exchange(), whose token goes to finishSignIn(). That
 * adopts the account, refreshes its setup and starts the loops last. After a wait, the steps test
 * self or the generation before going on with the controller, since it may be gone or hold another
 * account by then.
 */
#include "VintrelRemote/App/Account/AccountController.h"

#include <QLoggingCategory>

#include "VintrelRemote/App/Account/AccountKeychain.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"

namespace vintrel {

namespace {

// Off unless asked for (QT_LOGGING_RULES="com.vintrel.remote.account.debug=true"):
// tells whether the desktop's callback addresses reach the account at all,
// without the one-time code they carry.
Q_LOGGING_CATEGORY(callbackCategory, "com.vintrel.remote.account", QtInfoMsg)

constexpr const char* callbackHost = "connected";

bool hasCallbackScheme(const QString& address) {
    // QUrl folds the scheme to lower case; the scheme has to match as sent.
    const QString prefix = QString::fromLatin1(WebSignIn::callbackScheme.data(), qsizetype(WebSignIn::callbackScheme.size()));
    return address.startsWith(prefix + QLatin1Char(':'), Qt::CaseSensitive);
}

// The host exactly as sent ("vintrelremote://connected?code=…"): QUrl would
// fold its case too.
bool namesCallbackHost(const QString& address) {
    const QString prefix = QString::fromLatin1(WebSignIn::callbackScheme.data(), qsizetype(WebSignIn::callbackScheme.size())) +
                           QStringLiteral("://") + QLatin1String(callbackHost);
    if (!address.startsWith(prefix, Qt::CaseSensitive)) return false;
    if (address.size() == prefix.size()) return true;
    const QChar next = address.at(prefix.size());
    // A longer host must not pass as this one: connected?code=x and connected/ match, connected2
    // and connected:80 do not.
    return next == QLatin1Char('/') || next == QLatin1Char('?') || next == QLatin1Char('#');
}

}  // namespace

void AccountController::signInOnWeb(bool creating) {
    WebSignIn attempt;
    const QUrl site = accountSite();
    const QUrl page = attempt.connectURL(site, QString::fromStdString(deviceName()), creating);
    setProblem(std::nullopt);
    setNotice(std::nullopt);
    if (!environment_.openURL(page)) {
        setProblem("Could not open your browser. Open " + site.toString(QUrl::FullyEncoded).toStdString() +
                   " yourself and sign in there.");
        return;
    }
    // Reached only when the browser opened, so a failed start leaves no new attempt waiting for a
    // callback.
    setWaiting(std::move(attempt), page);
}

void AccountController::cancelWebSignIn() { setWaiting(std::nullopt, std::nullopt); }

void AccountController::handleCallback(const QString& address) {
    if (!hasCallbackScheme(address)) return;
    qCDebug(callbackCategory) << (namesCallbackHost(address) ? "Sign-in callback received." : "Callback address received.");
    environment_.bringToFront();
    if (!namesCallbackHost(address)) {
        // Another address of this scheme is no sign-in: it raises the window and may refresh, but
        // leaves a pending attempt alone.
        refreshIfStale();
        return;
    }
    if (!pendingSignIn_) {
        setProblem("That sign-in was started before Vintrel Remote was last opened. Choose Sign In again.");
        return;
    }
    const std::optional<std::string> code = WebSignIn::code(address);
    // A callback without a code returns before the attempt is cleared, so a later callback with
    // one can still finish it.
    if (!code) {
        setProblem("The account site did not finish signing in. Try again.");
        return;
    }
    // Cleared before the exchange, so the same address delivered twice
    // finds nothing pending the second time.
    std::string verifier = pendingSignIn_->verifier;
    setWaiting(std::nullopt, std::nullopt);
    QPointer<AccountController> self(this);
    run([self, code = *code, verifier = std::move(verifier)]() -> QCoro::Task<> {
        if (self) co_await self->exchange(code, verifier);
    });
}

QCoro::Task<> AccountController::exchange(std::string code, std::string verifier) {
    QPointer<AccountController> self(this);
    const std::shared_ptr<CloudTransport> transport = transport_;
    std::string token;
    bool expired = false;
    try {
        const CloudClient client(transport);
        token = co_await client.exchange(std::move(code), std::move(verifier));
    } catch (const CloudError& error) {
        // Only a refusal with 400 is told as an expired or used code; other errors pass to the
        // caller unchanged.
        if (!error.isRefused(400)) throw;
        expired = true;
    }
    if (expired) throw AccountProblem("That sign-in took too long or was already used. Try again.");
    if (!self) co_return;
    co_await finishSignIn(std::move(token));
}

QCoro::Task<> AccountController::finishSignIn(std::string token) {
    QPointer<AccountController> self(this);
    const std::shared_ptr<CloudTransport> transport = transport_;
    const std::shared_ptr<AccountKeychain> keychain = keychain_;
    std::string device = deviceName();
    std::vector<AccountState> candidates;
    // Saved accounts are offered as candidates, which lets a user who signed out earlier resume
    // the same device; without a keychain the list stays empty.
    if (keychain) candidates = co_await AccountKeychain::loadAll(keychain);
    CloudAccount signedIn =
        co_await CloudAccount::signInAmong(transport, std::move(token), std::move(device), std::move(candidates));
    if (!self) co_return;
    const std::string workspaceID = signedIn.state.workspaceID;
    adopt(std::move(signedIn));
    // Taken after adopt(), so the checks below ask about the account just signed in.
    const std::uint64_t generation = generation_;
    if (console_) console_->dropAccountMacs(workspaceID);
    if (console_) console_->updateAccess(clock_.now(), false);
    // From here on the action works for the new session: a refusal is
    // judged against it, not against the generation the action began in.
    bool refused = false;
    try {
        co_await refreshSetup();
    } catch (const CloudError& error) {
        // Only a refused session is handled here; another error leaves the account adopted but
        // ends the action before the loops start.
        if (error.kind() != CloudError::Kind::unauthenticated) throw;
        refused = true;
    }
    if (!self) co_return;
    if (refused) {
        sessionRefused(generation);
        co_return;
    }
    if (!current(generation)) co_return;
    startLoop();
}

void AccountController::openAccountSite(const QString& tab) {
    QUrl address = accountSite();
    if (!tab.isEmpty()) {
        // The tab becomes the fragment, so devices gives an address ending in #devices; if the
        // result is not valid, the plain site opens.
        QUrl withFragment = address;
        withFragment.setFragment(tab);
        if (withFragment.isValid()) address = withFragment;
    }
    environment_.openURL(address);
}

}  // namespace vintrel
