#pragma once

#include <span>

#include "RemoteConsoleKit/Account/AccountState.h"
#include "RemoteConsoleKit/Account/CloudAccountError.h"
#include "RemoteConsoleKit/Account/CloudRecords.h"

namespace vintrel {

// The account engine: one signed-in account's state and the operations that
// change it. Each operation changes the state only after the requests it
// depends on have succeeded.
class CloudAccount {
public:
    explicit CloudAccount(AccountState state) : state_(std::move(state)) {}

    const AccountState& state() const { return state_; }

    // Opens the vault box with the vault key and checks that it holds the
    // member key the service lists for the account. Fails with
    // CloudError::invalidResponse for a ciphertext that is not Base64, the
    // box's own error, a decoding error, or untrustedDevice.
    VaultContents openContents(const CloudVault& vault, std::span<const std::uint8_t> vaultKey) const;

private:
    AccountState state_;
};

}  // namespace vintrel
