#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "VintrelCore/Utilities/Base64.h"

namespace vintrel {

// A Mac's request to join the workspace, as the account service lists it.
// Only decoded: the console never sends one.
struct CloudMacJoin {
    struct Claim {
        std::string macKey;  // Base64 of the claiming Mac's key
        std::int64_t time = 0;
        std::string signature;  // Base64
        friend bool operator==(const Claim&, const Claim&) = default;
    };

    std::string id;
    std::string macKey;  // Base64 of the Mac's raw Ed25519 public key
    std::string name;
    std::string status;  // "joined" once the Mac took the grant
    std::int64_t createdAt = 0;
    std::int64_t expiresAt = 0;
    std::optional<Claim> claim;

    // The Mac's key when it is 32 bytes of Base64, else nothing.
    std::optional<Bytes> key() const;
    // The key's fingerprint for display, when there is a key.
    std::optional<std::string> fingerprint() const;

    friend bool operator==(const CloudMacJoin&, const CloudMacJoin&) = default;
};

void from_json(const nlohmann::json& json, CloudMacJoin::Claim& value);
void from_json(const nlohmann::json& json, CloudMacJoin& value);

}  // namespace vintrel
