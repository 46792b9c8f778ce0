#pragma once

#include <gtest/gtest.h>

#include <QUrl>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ConsoleHarness.h"
#include "account/TestAccountService.h"
#include "VintrelRemote/App/Account/AccountController.h"

namespace vintrel {

// The route every sync pass reads first: one request per pass.
inline const std::string recordsRoute = "GET /v1/workspaces/{}/records";

// The same Secret Service under service names of its own: the secret store
// of another console, so that two consoles in one test keep apart what a
// single desktop would share.
class SeparateSecrets final : public SecretStore {
public:
    SeparateSecrets(SecretStore& inner, std::string prefix) : inner_(inner), prefix_(std::move(prefix)) {}
    QCoro::Task<std::optional<crypto::SecretBytes>> read(std::string service, std::string account) override {
        return inner_.read(prefix_ + service, std::move(account));
    }
    QCoro::Task<> write(std::string service, std::string account, crypto::SecretBytes data) override {
        return inner_.write(prefix_ + service, std::move(account), std::move(data));
    }
    QCoro::Task<> remove(std::string service, std::string account) override {
        return inner_.remove(prefix_ + service, std::move(account));
    }

private:
    SecretStore& inner_;
    std::string prefix_;
};

// A secret store that cannot be reached.
class UnreachableSecrets final : public SecretStore {
public:
    QCoro::Task<std::optional<crypto::SecretBytes>> read(std::string, std::string) override;
    QCoro::Task<> write(std::string, std::string, crypto::SecretBytes) override;
    QCoro::Task<> remove(std::string, std::string) override;
};

// One console (the console harness's model on its virtual clock) with an
// account controller against a test account service on loopback. The
// browser is a list of the pages asked for; nothing opens. Every harness
// starts with no account states in its secret store.
struct ControllerHarness : ConsoleHarness {
    explicit ControllerHarness(TestAccountService& service, std::string secretsPrefix = {});
    ~ControllerHarness();

    AccountEnvironment accountEnvironment();
    AccountController& makeController();
    AccountController& makeController(AccountEnvironment environment);
    // The console model's start, then the controller's.
    bool startBoth();

    // The browser step: the site hands out a code for the page's challenge.
    std::string codeForLastPage(const std::string& userID);
    // The whole browser sign-in, until no action runs.
    bool signIn(const std::string& userID);
    // Signs in and, for an account without a vault, turns sync on and
    // confirms the key, until the account is ready and has synced.
    bool signInReady(const std::string& userID);
    bool settled();
    bool waitUntil(const std::function<bool()>& condition, int milliseconds = 20000);

    std::size_t requestCount(const std::string& route) const;
    std::vector<std::string> savedUserIDs();
    bool hasCurrentState();

    TestAccountService& service;
    SeparateSecrets accountSecrets;
    std::vector<QUrl> opened;
    bool browserOpens = true;
    int broughtForward = 0;
    std::string recoveryKeyText;
    std::unique_ptr<AccountController> controller;
};

// A test against the test account service on loopback, with one user.
class AnnasAccount : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.listen());
        anna = service.addUser("anna@example.com", "Anna");
    }

    TestAccountService service;
    TestAccountService::User anna;
};

}  // namespace vintrel
