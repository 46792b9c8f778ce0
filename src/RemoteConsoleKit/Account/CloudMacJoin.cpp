/*
 * Decodes a join request from the account service's JSON and turns its Base64 key text into raw
 * bytes and a display fingerprint. Decoding leaves macKey as the text received; key() is where it
 * is judged, and fingerprint() builds on key(), so a malformed key gives an empty result there and
 * not a decoding failure.
 */
#include "RemoteConsoleKit/Account/CloudMacJoin.h"

#include "RemoteCrypto/Crypto.h"
#include "RemoteCrypto/Identity.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

namespace {

constexpr auto cloudJoinClaimFields = coding::fields(coding::member("macKey", &CloudMacJoin::Claim::macKey),
                                                     coding::member("time", &CloudMacJoin::Claim::time),
                                                     coding::member("signature", &CloudMacJoin::Claim::signature));

constexpr auto cloudMacJoinFields = coding::fields(
    coding::member("id", &CloudMacJoin::id), coding::member("macKey", &CloudMacJoin::macKey),
    coding::member("name", &CloudMacJoin::name), coding::member("status", &CloudMacJoin::status),
    coding::member("createdAt", &CloudMacJoin::createdAt), coding::member("expiresAt", &CloudMacJoin::expiresAt),
    coding::member("claim", &CloudMacJoin::claim));

}  // namespace

std::optional<Bytes> CloudMacJoin::key() const {
    auto bytes = base64::decode(macKey);
    // Refuses both text that does not decode and a decoded key of another length, such as 31
    // bytes.
    if (!bytes || bytes->size() != crypto::keySize) return std::nullopt;
    return bytes;
}

std::optional<std::string> CloudMacJoin::fingerprint() const {
    const auto bytes = key();
    if (!bytes) return std::nullopt;
    return PublicIdentity{*bytes, name}.fingerprint();
}

void from_json(const Json& json, CloudMacJoin::Claim& value) { coding::decodeFields(json, value, cloudJoinClaimFields); }
void from_json(const Json& json, CloudMacJoin& value) { coding::decodeFields(json, value, cloudMacJoinFields); }

}  // namespace vintrel
