#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "RemoteConsoleKit/Account/KeychainAccountStore.h"
#include "VintrelLive/OneShotGate.h"

namespace vintrel {

// The account states in the secret store, one call at a time in the order
// they were asked for: a save started before a removal can never land after
// it and bring a signed-out account back at the next start. Shared by the
// controller and the calls still under way, so that those may outlive it.
// Main thread only.
class AccountKeychain {
public:
    explicit AccountKeychain(SecretStore& secrets) : store_(secrets) {}

    // The current state; throws when the store cannot be read.
    static QCoro::Task<std::optional<AccountState>> load(std::shared_ptr<AccountKeychain> self);
    static QCoro::Task<std::vector<AccountState>> loadAll(std::shared_ptr<AccountKeychain> self);
    // These three never throw: a store that fails keeps what it had.
    static QCoro::Task<> save(std::shared_ptr<AccountKeychain> self, AccountState state);
    // The current item only; every user's own item stays.
    static QCoro::Task<> removeCurrent(std::shared_ptr<AccountKeychain> self);
    // The user's item, and the current one when it is that user's.
    static QCoro::Task<> remove(std::shared_ptr<AccountKeychain> self, std::string userID);

    // No call running or waiting.
    bool idle() const { return !busy_; }

private:
    QCoro::Task<> acquire();
    void release();

    KeychainAccountStore store_;
    bool busy_ = false;
    std::deque<OneShotGate<bool>> waiting_;
};

}  // namespace vintrel
