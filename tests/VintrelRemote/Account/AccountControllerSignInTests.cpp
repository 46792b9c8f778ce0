/*
 * Follows a browser sign-in from the page the controller opens, through the callback address that
 * brings a code back, to the signed-in account or a sentence saying why it failed. One sign-in can
 * be pending at a time: a callback needs it, and a newer sign-in, a cancel or a usable code ends
 * it. The harness records the opened pages and gets codes for them, so no real browser is
 * involved. The last two tests cover the service address taken from the environment and the
 * wording of refusals.
 */
#include <gtest/gtest.h>

#include <QUrlQuery>

#include <thread>

#include "ControllerHarness.h"
#include "RemoteConsoleKit/Account/NetworkCloudTransport.h"
#include "VintrelRemote/App/Account/AccountAddress.h"
#include "VintrelRemote/App/Account/CallbackAddresses.h"
#include "agent/EventLoopWait.h"

namespace vintrel {
namespace {

using testing::processUntil;

class AccountSignIn : public AnnasAccount {};

TEST_F(AccountSignIn, StartingWithoutASavedAccountStaysSignedOutAndStartsNothing) {
    // In the second turn the secret store cannot be reached. That must look just like having no
    // saved account: signed out and without a problem shown.
    for (const bool reachable : {true, false}) {
        ControllerHarness h(service);
        UnreachableSecrets unreachable;
        AccountEnvironment environment = h.accountEnvironment();
        if (!reachable) environment.secrets = &unreachable;
        h.makeController(std::move(environment));
        ASSERT_TRUE(h.startBoth());
        EXPECT_EQ(h.controller->phase(), AccountPhase::signedOut()) << reachable;
        EXPECT_FALSE(h.controller->problem());
        EXPECT_FALSE(h.model->workspace());
        EXPECT_FALSE(h.model->relay());
        // Moves time on far enough for a periodic request to show itself; the service must have
        // seen none at all.
        h.runFor(120);
        EXPECT_TRUE(service.requests().empty()) << "no loop runs while signed out";
        EXPECT_EQ(h.controller->liveConnected(), false);
    }
}

TEST_F(AccountSignIn, ABrowserSignInFromTheCallbackAddressMakesTheAccountReady) {
    ControllerHarness h(service);
    ASSERT_TRUE(h.startBoth());
    // The true argument is what puts start=create into the page's query.
    h.controller->signInOnWeb(true);
    ASSERT_EQ(h.opened.size(), 1u);
    const QUrl page = h.opened.back();
    EXPECT_EQ(page.path(), "/account/connect/");
    const QUrlQuery query(page);
    EXPECT_EQ(query.queryItemValue("device"), "Studio");
    EXPECT_EQ(query.queryItemValue("start"), "create");
    EXPECT_TRUE(h.controller->waitingForBrowser());
    EXPECT_EQ(h.controller->pendingSignInUrl(), page);

    // The code belongs to the page just opened, so it has to be fetched after signInOnWeb and
    // before another page opens.
    const std::string code = h.codeForLastPage(anna.id);
    h.controller->handleCallback(QString::fromStdString("vintrelremote://connected?state=x&code=" + code));
    // The pending sign-in is used up as soon as the code is accepted, while its exchange with the
    // service still runs. That is why waiting is already false and busy is true.
    EXPECT_FALSE(h.controller->waitingForBrowser());
    EXPECT_TRUE(h.controller->busy());
    ASSERT_TRUE(h.settled());
    EXPECT_EQ(h.broughtForward, 1);
    EXPECT_EQ(h.controller->email(), "anna@example.com");
    EXPECT_EQ(h.controller->name(), "Anna");
    // Anna has no vault yet, so her first sign-in ends in the setup step that creates one. The
    // user's state and the workspace are already kept at this point.
    EXPECT_EQ(h.controller->phase(), AccountPhase::setupWith({CloudAccount::Setup::Kind::createVault, {}}));
    EXPECT_EQ(h.savedUserIDs(), std::vector<std::string>{anna.id});
    EXPECT_EQ(h.controller->store().workspaceID, anna.workspaceID);

    // The same address again finds nothing pending.
    h.controller->handleCallback(QString::fromStdString("vintrelremote://connected?code=" + code));
    EXPECT_EQ(h.controller->problem(),
              "That sign-in was started before Vintrel Remote was last opened. Choose Sign In again.");
}

TEST_F(AccountSignIn, CallbackAddressesHeldBeforeAttachOrHandedOverByASecondProcessSignIn) {
    // One turn hands the address over from a second caller through a local server; the other
    // delivers it before a handler is attached.
    for (const bool handedOver : {false, true}) {
        ControllerHarness h(service);
        ASSERT_TRUE(h.startBoth());
        CallbackAddresses callbacks;
        h.controller->signInOnWeb(false);
        const QString address = QString::fromStdString("vintrelremote://connected?code=" + h.codeForLastPage(anna.id));
        if (handedOver) {
            // The process id in the name keeps test processes running at the same time from
            // reaching each other's server.
            const QString server = QStringLiteral("vintrel-test-callbacks-%1").arg(QCoreApplication::applicationPid());
            ASSERT_TRUE(callbacks.listen(server));
            callbacks.attach([&](const QString& delivered) { h.controller->handleCallback(delivered); });
            bool taken = false;
            bool finished = false;
            // The hand-off runs on its own thread because this one has to keep processing events
            // to receive the address. Called here directly, it would wait for a listener that
            // never gets its turn.
            std::thread second([&] {
                taken = CallbackAddresses::handOff(server, {address}) == CallbackAddresses::HandOff::taken;
                finished = true;
            });
            const bool done = processUntil([&] { return finished; });
            // Joined before the ASSERT: a failed ASSERT returns at once, and destroying a
            // std::thread that is still joinable terminates the process.
            second.join();
            ASSERT_TRUE(done);
            EXPECT_TRUE(taken);
        } else {
            // Nothing is attached yet, so the address is only kept. Attaching afterwards passes it
            // on, and no second delivery is needed.
            callbacks.deliver(address);
            EXPECT_TRUE(h.controller->waitingForBrowser()) << "held until the controller is attached";
            callbacks.attach([&](const QString& delivered) { h.controller->handleCallback(delivered); });
        }
        ASSERT_TRUE(h.settled());
        EXPECT_TRUE(h.controller->signedIn()) << handedOver;
        EXPECT_EQ(h.controller->email(), "anna@example.com");
    }
}

TEST_F(AccountSignIn, CallbacksThatCannotFinishASignInSaySo) {
    ControllerHarness h(service);
    ASSERT_TRUE(h.startBoth());

    // Another scheme is not ours at all.
    h.controller->handleCallback("https://connected?code=abc");
    // The scheme is compared with its case, so the upper-case form is ignored like a foreign one
    // and does not even bring the console forward.
    h.controller->handleCallback("VINTRELREMOTE://connected?code=abc");
    EXPECT_EQ(h.broughtForward, 0);
    EXPECT_FALSE(h.controller->problem());

    // Another host only brings the console forward.
    h.controller->handleCallback("vintrelremote://settings");
    EXPECT_EQ(h.broughtForward, 1);
    EXPECT_FALSE(h.controller->problem());

    // The address is well formed, but no sign-in was started in this console, so there is no
    // verifier to go with the code.
    h.controller->handleCallback("vintrelremote://connected?code=abc");
    EXPECT_EQ(h.controller->problem(),
              "That sign-in was started before Vintrel Remote was last opened. Choose Sign In again.");

    h.controller->signInOnWeb(false);
    // A missing code and an empty one are treated alike. Neither uses up the pending sign-in, so a
    // proper callback could still finish it, and the expired code below relies on that same
    // sign-in.
    for (const char* address : {"vintrelremote://connected", "vintrelremote://connected?code="}) {
        h.controller->handleCallback(address);
        EXPECT_EQ(h.controller->problem(), "The account site did not finish signing in. Try again.") << address;
        EXPECT_TRUE(h.controller->waitingForBrowser()) << address;
    }

    // A used or expired code reads as such, and the console stays signed out.
    const std::string code = h.codeForLastPage(anna.id);
    // The code is made first and expired afterwards, so the refusal comes from the service and not
    // from the console's own checks.
    service.expireCodes();
    h.controller->handleCallback(QString::fromStdString("vintrelremote://connected?code=" + code));
    ASSERT_TRUE(h.settled());
    EXPECT_EQ(h.controller->problem(), "That sign-in took too long or was already used. Try again.");
    EXPECT_FALSE(h.controller->signedIn());
    EXPECT_EQ(h.controller->phase(), AccountPhase::signedOut());

    // A cancelled sign-in leaves nothing to finish.
    h.controller->signInOnWeb(false);
    // Cancelling drops the pending sign-in, so even a code made for the last page is answered as
    // if none had been started.
    h.controller->cancelWebSignIn();
    EXPECT_FALSE(h.controller->waitingForBrowser());
    h.controller->handleCallback(QString::fromStdString("vintrelremote://connected?code=" + h.codeForLastPage(anna.id)));
    EXPECT_EQ(h.controller->problem(),
              "That sign-in was started before Vintrel Remote was last opened. Choose Sign In again.");
}

TEST_F(AccountSignIn, ABrowserThatDoesNotOpenNamesTheSiteAndKeepsTheEarlierSignIn) {
    ControllerHarness h(service);
    ASSERT_TRUE(h.startBoth());
    h.controller->signInOnWeb(false);
    const QUrl first = h.controller->pendingSignInUrl();
    h.browserOpens = false;
    // The failed attempt must not replace the pending sign-in: the first page may still be open in
    // the browser, and its code would otherwise have no verifier to match.
    h.controller->signInOnWeb(true);
    EXPECT_EQ(h.controller->problem(),
              "Could not open your browser. Open " + service.baseURL() + "/account/ yourself and sign in there.");
    EXPECT_TRUE(h.controller->waitingForBrowser());
    EXPECT_EQ(h.controller->pendingSignInUrl(), first);

    h.browserOpens = true;
    // The argument becomes the address's fragment; without one, as below, the address ends at the
    // path.
    h.controller->openAccountSite("account");
    EXPECT_EQ(h.opened.back().toString(), QString::fromStdString(service.baseURL() + "/account/#account"));
    h.controller->openAccountSite();
    EXPECT_EQ(h.opened.back().toString(), QString::fromStdString(service.baseURL() + "/account/"));
}

TEST_F(AccountSignIn, ASecondSignInReplacesTheVerifier) {
    ControllerHarness h(service);
    ASSERT_TRUE(h.startBoth());
    h.controller->signInOnWeb(false);
    // Fetched before the second sign-in, while the first page is still the last one opened.
    const std::string firstCode = h.codeForLastPage(anna.id);
    h.controller->signInOnWeb(false);
    // The first page's code was made for the first challenge: the newer
    // verifier does not match it.
    h.controller->handleCallback(QString::fromStdString("vintrelremote://connected?code=" + firstCode));
    // The service refuses the mismatch, and the user reads the same sentence as for an expired or
    // used code.
    ASSERT_TRUE(h.settled());
    EXPECT_FALSE(h.controller->signedIn());
    EXPECT_EQ(h.controller->problem(), "That sign-in took too long or was already used. Try again.");
}

TEST_F(AccountSignIn, TheDesktopsServiceAddressNeverSendsTheTokenInTheClear) {
    ControllerHarness h(service);
    const std::vector<std::pair<std::string, std::string>> table{
        {"http://api.example.com", std::string(AccountAddress::builtIn)},
        {"HTTP://api.example.com", std::string(AccountAddress::builtIn)},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"https://api.example.com", "https://api.example.com"},
        {"", std::string(AccountAddress::builtIn)},
    };
    // An empty variable is set here rather than removed, and it must give the built-in address
    // just the same.
    for (const auto& [environment, chosen] : table) {
        qputenv("VINTREL_API_URL", QByteArray::fromStdString(environment));
        const std::size_t logged = h.log.entries().size();
        const AccountEnvironment desktop = AccountEnvironment::desktop(h.dataFolder(), h.secrets, *h.preferences, h.log);
        EXPECT_EQ(desktop.apiBaseURL, chosen) << environment;
        // A refused address is named in the log; an empty one is simply unset.
        EXPECT_EQ(h.log.entries().size() > logged, !environment.empty() && chosen != environment) << environment;
    }
    qunsetenv("VINTREL_API_URL");
}

TEST_F(AccountSignIn, RefusalsReadAsSentences) {
    // The device limit is recognised by its code, whether the status is 429 or 403. Any other code
    // with 429 reads as too many tries, and the remaining rows show their code in brackets.
    const std::vector<std::tuple<int, std::string, std::string>> table{
        {429, "too_many_devices", "This account has too many devices. Remove one you no longer use."},
        {403, "too_many_devices", "This account has too many devices. Remove one you no longer use."},
        {429, "slow_down", "Too many tries. Wait a minute and try again."},
        {400, "invalid_request", "Vintrel refused that (invalid_request)."},
        {500, "HTTP 500", "Vintrel refused that (HTTP 500)."},
    };
    for (const auto& [status, code, sentence] : table) EXPECT_EQ(AccountController::message(status, code), sentence);
    EXPECT_EQ(AccountController::problemSentence(std::make_exception_ptr(CloudError::refused(429, "x"))),
              "Too many tries. Wait a minute and try again.");
    EXPECT_EQ(AccountController::problemSentence(std::make_exception_ptr(CloudNetworkError(1, "Connection refused"))),
              "Could not reach Vintrel (Connection refused). Check your connection and try again.");
    // An AccountProblem already carries a sentence meant for the user, so its text passes through
    // unchanged.
    EXPECT_EQ(AccountController::problemSentence(std::make_exception_ptr(AccountProblem("As it stands."))),
              "As it stands.");
    // Only the opening words are fixed here; the rest comes from the error's own text, which this
    // test leaves open.
    EXPECT_TRUE(AccountController::problemSentence(std::make_exception_ptr(CloudError::invalidResponse()))
                    .starts_with("Something went wrong: "));
    EXPECT_EQ(AccountController::problemSentence(
                  std::make_exception_ptr(CloudAccountError(CloudAccountError::Code::vaultExists))),
              "Something went wrong: the account could not do that (vaultExists).");
}

}  // namespace
}  // namespace vintrel
