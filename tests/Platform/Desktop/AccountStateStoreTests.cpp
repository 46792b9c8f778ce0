#include <gtest/gtest.h>

#include "Platform/Secrets/SecretServiceStore.h"
#include "RemoteConsoleKit/Account/KeychainAccountStore.h"
#include "agent/EventLoopWait.h"

// Against the gnome-keyring of the private session bus the test runs on.

namespace vintrel {
namespace {

using testing::wait;

AccountState stateOf(const std::string& userID, const std::string& token) {
    AccountState state;
    state.email = userID + "@example.com";
    state.token = token;
    state.userID = userID;
    state.workspaceID = "ws-" + userID;
    state.deviceID = "device-" + userID;
    state.deviceKeys = AccountKeys::generate();
    state.vaultKey = crypto::randomSecret(32);
    state.memberKeys = AccountKeys::generate();
    return state;
}

TEST(KeychainAccountStore, OneStatePerUserLoadedTogetherAndRemovedPerUser) {
    SecretServiceStore secrets;
    KeychainAccountStore store(secrets, "com.vintrel.remote.account.tests", "account-state");
    EXPECT_FALSE(wait(store.load()));
    EXPECT_TRUE(wait(store.loadAll()).empty());

    const AccountState ann = stateOf("ann", "t1");
    wait(store.save(ann));
    EXPECT_EQ(wait(store.load()), ann);
    EXPECT_EQ(wait(store.loadAll()), std::vector<AccountState>{ann});

    // A newer state of the same user replaces the older one.
    AccountState annLater = ann;
    annLater.token = "t2";
    wait(store.save(annLater));
    EXPECT_EQ(wait(store.loadAll()), std::vector<AccountState>{annLater});

    const AccountState bob = stateOf("bob", "t3");
    wait(store.save(bob));
    EXPECT_EQ(wait(store.load()), bob);
    EXPECT_EQ(wait(store.loadAll()), (std::vector<AccountState>{bob, annLater}));

    // Removing a user who is not the current one leaves the current state.
    wait(store.remove("ann"));
    EXPECT_EQ(wait(store.load()), bob);
    EXPECT_EQ(wait(store.loadAll()), std::vector<AccountState>{bob});
    wait(store.remove("ann"));  // nothing left of ann: no error

    wait(store.save(annLater));
    wait(store.remove("ann"));  // the current user: both items go
    EXPECT_FALSE(wait(store.load()));
    EXPECT_EQ(wait(store.loadAll()), std::vector<AccountState>{bob});
    wait(store.remove("bob"));
    EXPECT_TRUE(wait(store.loadAll()).empty());
}

TEST(KeychainAccountStore, UnreadableItemsAreNoStateAndAreReplacedBySave) {
    SecretServiceStore secrets;
    const std::string service = "com.vintrel.remote.account.broken";
    KeychainAccountStore store(secrets, service, "account-state");
    wait(secrets.write(service, "account-state", crypto::SecretBytes(Bytes{'{', 'x'})));
    wait(secrets.write(service, "account-state-index", crypto::SecretBytes(Bytes{'[', '1'})));
    EXPECT_FALSE(wait(store.load()));
    EXPECT_TRUE(wait(store.loadAll()).empty());

    const AccountState ann = stateOf("ann", "t1");
    wait(store.save(ann));
    EXPECT_EQ(wait(store.load()), ann);
    EXPECT_EQ(wait(store.loadAll()), std::vector<AccountState>{ann});
    wait(store.remove("ann"));
    wait(secrets.remove(service, "account-state-index"));
}

}  // namespace
}  // namespace vintrel
