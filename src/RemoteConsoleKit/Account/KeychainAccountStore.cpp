/*
 * Keeps account states as JSON items in the secret store. Saving writes the state twice, as the
 * current item and as the user's own item, and then adds the user to the index that loadAll
 * follows to find the other states. Items that do not decode count as absent, while store failures
 * reach the caller except in loadAll. The steps of a save or a removal are separate store calls,
 * so their order decides what is left if one fails.
 */
#include "RemoteConsoleKit/Account/KeychainAccountStore.h"

#include <algorithm>

#include <openssl/crypto.h>

#include "RemoteConsoleKit/Account/SecretCoding.h"

namespace vintrel {

QCoro::Task<std::optional<AccountState>> KeychainAccountStore::read(std::string account) {
    // Stays outside the try block, so that a store failure is thrown and not mistaken for an
    // absent state.
    const std::optional<crypto::SecretBytes> stored = co_await store_.read(service_, std::move(account));
    if (!stored) co_return std::nullopt;
    try {
        co_return decodeJson<AccountState>(textOf(*stored));
    } catch (const std::exception&) {
        // An unreadable item is left as it is; the next save replaces it.
        co_return std::nullopt;
    }
}

QCoro::Task<> KeychainAccountStore::write(const AccountState& state, std::string account) {
    // Encoded first, and stored over the old item in one step: a failure at
    // either point leaves the old state in place rather than none.
    std::string text = encodeJson(state);
    crypto::SecretBytes data(crypto::bytesOf(text));
    // Wiped as soon as the bytes are in `data`, before the coroutine suspends, so that the plain
    // text does not stay in memory during the write.
    OPENSSL_cleanse(text.data(), text.size());
    co_await store_.write(service_, std::move(account), std::move(data));
}

QCoro::Task<std::vector<std::string>> KeychainAccountStore::readIndex() {
    const std::optional<crypto::SecretBytes> stored = co_await store_.read(service_, indexAccount());
    if (!stored) co_return std::vector<std::string>{};
    try {
        co_return decodeJson<std::vector<std::string>>(textOf(*stored));
    } catch (const std::exception&) {
        // With an index that does not decode, loadAll still returns the current state, which it
        // reads without the index.
        co_return std::vector<std::string>{};
    }
}

QCoro::Task<> KeychainAccountStore::writeIndex(const std::vector<std::string>& userIDs) {
    const std::string text = encodeJson(userIDs);
    co_await store_.write(service_, indexAccount(), crypto::SecretBytes(crypto::bytesOf(text)));
}

QCoro::Task<std::optional<AccountState>> KeychainAccountStore::load() { co_return co_await read(account_); }

QCoro::Task<std::vector<AccountState>> KeychainAccountStore::loadAll() {
    std::vector<AccountState> states;
    // The first state for a user wins. The current item is read before the index, so the signed-in
    // user's second item is dropped as a duplicate.
    auto keep = [&states](std::optional<AccountState> state) {
        if (!state) return;
        const bool seen = std::any_of(states.begin(), states.end(),
                                      [&](const AccountState& s) { return s.userID == state->userID; });
        if (!seen) states.push_back(std::move(*state));
    };
    try {
        keep(co_await read(account_));
        for (const std::string& userID : co_await readIndex()) {
            keep(co_await read(userAccount(userID)));
        }
    } catch (const SecretStoreError&) {
        // What could be read stands; the caller treats the rest as absent.
    }
    co_return states;
}

// `state` is held by reference across several suspensions, so the caller must keep it alive until
// the task ends. The current item is written first: if a later write fails, load already gives the
// new state.
QCoro::Task<> KeychainAccountStore::save(const AccountState& state) {
    co_await write(state, account_);
    co_await write(state, userAccount(state.userID));
    std::vector<std::string> index = co_await readIndex();
    if (std::find(index.begin(), index.end(), state.userID) == index.end()) {
        index.push_back(state.userID);
        co_await writeIndex(index);
    }
}

QCoro::Task<> KeychainAccountStore::remove(const std::string& userID) {
    // The item goes before its index entry. If the index write then fails, the leftover id merely
    // leads to an absent item, which loadAll skips.
    co_await store_.remove(service_, userAccount(userID));
    std::vector<std::string> index = co_await readIndex();
    const auto end = std::remove(index.begin(), index.end(), userID);
    if (end != index.end()) {
        index.erase(end, index.end());
        co_await writeIndex(index);
    }
    const std::optional<AccountState> current = co_await load();
    if (current && current->userID == userID) co_await store_.remove(service_, account_);
}

QCoro::Task<> KeychainAccountStore::remove() { co_await store_.remove(service_, account_); }

}  // namespace vintrel
