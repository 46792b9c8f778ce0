#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include <qcoro/qcorotask.h>

#include "RemoteCrypto/Crypto.h"

// Here rather than beside the console's other storage: the engine uses it and
// Platform implements it, and the engine already builds on Platform.
namespace vintrel {

// A failure of the secret store: it could not be reached, refused access or
// failed otherwise. `code` is the store's own error number, for the log.
class SecretStoreError : public std::runtime_error {
public:
    SecretStoreError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// The desktop's store of secrets, one item per service and account. Nothing
// read from it is logged or written anywhere else.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The item's bytes; none when there is no such item. Throws SecretStoreError.
    virtual QCoro::Task<std::optional<crypto::SecretBytes>> read(std::string service, std::string account) = 0;
    // Adds the item, replacing one there was. Throws SecretStoreError.
    virtual QCoro::Task<> write(std::string service, std::string account, crypto::SecretBytes data) = 0;
    // Removes the item; a missing item is no error. Throws SecretStoreError.
    virtual QCoro::Task<> remove(std::string service, std::string account) = 0;
};

}  // namespace vintrel
