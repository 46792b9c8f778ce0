#pragma once

// Secret bytes as Base64 text in the account's JSON. Include only from .cpp
// files, after JsonCoding.h is available.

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
