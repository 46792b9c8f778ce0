#pragma once

// Secret bytes as Base64 text in the account's JSON, and JSON held in secret
// bytes. Include only from .cpp files.

#include <string_view>

#include <openssl/crypto.h>

#include "RemoteCrypto/Crypto.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel::coding {

template <>
struct Coder<crypto::SecretBytes> {
    static crypto::SecretBytes decode(const Json& json) {
        Bytes bytes = Coder<Bytes>::decode(json);
        crypto::SecretBytes secret(bytes);
        OPENSSL_cleanse(bytes.data(), bytes.size());
        return secret;
    }
    static Json encode(const crypto::SecretBytes& value) { return base64::encode(value.bytes()); }
};

}  // namespace vintrel::coding

namespace vintrel {

// The JSON text a secret holds, read in place: no copy of the keys in it is
// left behind.
inline std::string_view textOf(const crypto::SecretBytes& secret) {
    return {reinterpret_cast<const char*>(secret.data()), secret.size()};
}

}  // namespace vintrel
