#include "RemoteConsoleKit/Account/KeychainConsoleIdentity.h"

namespace vintrel {

QCoro::Task<DeviceIdentity> KeychainConsoleIdentity::loadOrCreate(std::string name) {
    std::optional<crypto::SecretBytes> stored = co_await store_.read(service_, account_);
    if (stored && crypto::ed25519::isValidPrivateKey(stored->bytes())) {
        co_return DeviceIdentity(std::move(name), stored->bytes());
    }
    DeviceIdentity made(std::move(name));
    // Delete first, then add, so that no second item with the same names can linger.
    co_await store_.remove(service_, account_);
    co_await store_.write(service_, account_, made.privateKeyData());
    co_return made;
}

}  // namespace vintrel
