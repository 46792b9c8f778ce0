#include "RemoteConsoleKit/Account/KeychainConsoleIdentity.h"

namespace vintrel {

QCoro::Task<DeviceIdentity> KeychainConsoleIdentity::loadOrCreate(std::string name) {
    std::optional<crypto::SecretBytes> stored = co_await store_.read(service_, account_);
    if (stored && crypto::ed25519::isValidPrivateKey(stored->bytes())) {
        co_return DeviceIdentity(std::move(name), stored->bytes());
    }
    DeviceIdentity made(std::move(name));
    // The write replaces any item of the same names in one step: deleting
    // first would lose the old item whenever the write then failed.
    co_await store_.write(service_, account_, made.privateKeyData());
    co_return made;
}

}  // namespace vintrel
