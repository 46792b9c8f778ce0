#pragma once

#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "RemoteConsoleKit/Account/AccountState.h"
#include "Platform/Secrets/SecretStore.h"

namespace vintrel {

// The signed-in account's state in the secret store, never in a file: the
// current state under the base account name, and each user's last state
// under the base name, ".", and the user id, so that signing in again as that
// user resumes this console's device. The secret store cannot list items, so
// an index item (the base name and "-index") holds the user ids that have one.
class KeychainAccountStore {
public:
    static constexpr const char* accountService = "com.vintrel.remote.account";
    static constexpr const char* accountName = "account-state";

    KeychainAccountStore(SecretStore& store, std::string service = accountService, std::string account = accountName)
        : store_(store), service_(std::move(service)), account_(std::move(account)) {}

    // The current state; none when there is none or it does not decode.
    // Throws SecretStoreError.
    QCoro::Task<std::optional<AccountState>> load();
    // One state per user, the current one first; never throws (a store that
    // cannot be read gives what could be read, or nothing).
    QCoro::Task<std::vector<AccountState>> loadAll();
    // Writes the current item and the user's item. Throws SecretStoreError.
    QCoro::Task<> save(const AccountState& state);
    // Removes the user's item, and the current item when it is that user's.
    QCoro::Task<> remove(const std::string& userID);
    // Removes the current item only.
    QCoro::Task<> remove();

private:
    std::string userAccount(const std::string& userID) const { return account_ + "." + userID; }
    std::string indexAccount() const { return account_ + "-index"; }
    QCoro::Task<std::optional<AccountState>> read(std::string account);
    QCoro::Task<std::vector<std::string>> readIndex();
    QCoro::Task<> writeIndex(const std::vector<std::string>& userIDs);
    QCoro::Task<> write(const AccountState& state, std::string account);

    SecretStore& store_;
    std::string service_;
    std::string account_;
};

}  // namespace vintrel
