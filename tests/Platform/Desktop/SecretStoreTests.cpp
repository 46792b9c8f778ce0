#include <gtest/gtest.h>

#include "Platform/Secrets/SecretServiceStore.h"
#include "RemoteConsoleKit/Account/KeychainConsoleIdentity.h"
#include "agent/EventLoopWait.h"

// Against the gnome-keyring of the private session bus the test runs on.

namespace vintrel {
namespace {

using testing::wait;

std::optional<Bytes> storedBytes(SecretStore& store, const std::string& service, const std::string& account) {
    const auto secret = wait(store.read(service, account));
    if (!secret) return std::nullopt;
    return Bytes(secret->bytes().begin(), secret->bytes().end());
}

TEST(SecretServiceStore, KeepsOneItemPerServiceAndAccount) {
    SecretServiceStore store;
    const std::string service = "com.vintrel.remote.tests";
    EXPECT_FALSE(storedBytes(store, service, "first"));
    const Bytes data{0, 1, 2, 0xff, 0, 10, 13};  // binary, with zeros and line breaks
    wait(store.write(service, "first", crypto::SecretBytes(data)));
    EXPECT_EQ(storedBytes(store, service, "first"), data);
    EXPECT_FALSE(storedBytes(store, service, "second"));
    EXPECT_FALSE(storedBytes(store, "com.vintrel.remote.other", "first"));

    wait(store.write(service, "first", crypto::SecretBytes(Bytes{7})));
    EXPECT_EQ(storedBytes(store, service, "first"), Bytes{7});
    wait(store.remove(service, "first"));
    EXPECT_FALSE(storedBytes(store, service, "first"));
    wait(store.remove(service, "first"));  // a missing item is no error
}

TEST(KeychainConsoleIdentity, MakesTheKeyOnceAndReplacesOnlyAnUnusableOne) {
    SecretServiceStore store;
    const std::string service = "com.vintrel.remote.console.tests";
    KeychainConsoleIdentity keychain(store, service, "console-identity");

    const DeviceIdentity first = wait(keychain.loadOrCreate("Studio"));
    EXPECT_EQ(first.name(), "Studio");
    const auto stored = storedBytes(store, service, "console-identity");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 32u);
    EXPECT_EQ(*stored, Bytes(first.privateKeyData().bytes().begin(), first.privateKeyData().bytes().end()));

    // Second start: the same key under the name given now.
    const DeviceIdentity second = wait(keychain.loadOrCreate("Renamed"));
    EXPECT_EQ(second.privateKeyData(), first.privateKeyData());
    EXPECT_EQ(second.name(), "Renamed");

    // 31 bytes are no key: a new one takes the item's place.
    wait(store.write(service, "console-identity", crypto::SecretBytes(Bytes(31, 1))));
    const DeviceIdentity third = wait(keychain.loadOrCreate("Studio"));
    EXPECT_FALSE(third.privateKeyData() == first.privateKeyData());
    EXPECT_EQ(storedBytes(store, service, "console-identity")->size(), 32u);
    wait(store.remove(service, "console-identity"));
}

}  // namespace
}  // namespace vintrel
