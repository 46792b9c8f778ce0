#pragma once

#include "Platform/Secrets/SecretStore.h"

namespace vintrel {

// The desktop's Secret Service (gnome-keyring, KWallet) through QtKeychain.
// There is no fallback to a plain file: a desktop without a secret store
// makes every call fail, and the caller reports that.
class SecretServiceStore final : public SecretStore {
public:
    QCoro::Task<std::optional<crypto::SecretBytes>> read(std::string service, std::string account) override;
    QCoro::Task<> write(std::string service, std::string account, crypto::SecretBytes data) override;
    QCoro::Task<> remove(std::string service, std::string account) override;
};

}  // namespace vintrel
