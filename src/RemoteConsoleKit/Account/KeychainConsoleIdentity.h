#pragma once

#include <string>

#include <qcoro/qcorotask.h>

#include "Platform/Secrets/SecretStore.h"
#include "RemoteCrypto/Identity.h"

namespace vintrel {

// This console's long-lived signing key, kept as one secret-store item of
// exactly the 32 raw private-key bytes. The name is not stored: the caller
// passes it anew at each start.
class KeychainConsoleIdentity {
public:
    static constexpr const char* consoleService = "com.vintrel.remote.console";
    static constexpr const char* consoleAccount = "console-identity";

    KeychainConsoleIdentity(SecretStore& store, std::string service = consoleService, std::string account = consoleAccount)
        : store_(store), service_(std::move(service)), account_(std::move(account)) {}

    // The stored identity, or a new one saved first when there is none or
    // the stored bytes are no usable key. A store that cannot be read fails
    // with SecretStoreError and nothing is written: a key that merely could
    // not be read must never be replaced.
    QCoro::Task<DeviceIdentity> loadOrCreate(std::string name);

private:
    SecretStore& store_;
    std::string service_;
    std::string account_;
};

}  // namespace vintrel
