/*
 * Maps the account service's records to and from JSON. Each struct has one constexpr table pairing
 * a JSON name with a member pointer, and its to_json and from_json both walk that table, so
 * reading and writing agree on the names. Nested structs and lists are converted through the
 * overloads of their own element types. The one piece of logic besides is the search for the
 * personal workspace.
 */
#include "RemoteConsoleKit/Account/CloudRecords.h"

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

namespace {

// The quoted names are the wire format, while the member pointers follow the C++ side: renaming a
// member is harmless as long as its string stays. A member added to a struct but not to its table
// is neither read nor written, though the defaulted operator== still compares it.
constexpr auto cloudWorkspaceFields = coding::fields(
    coding::member("id", &CloudWorkspace::id),
    coding::member("name", &CloudWorkspace::name),
    coding::member("kind", &CloudWorkspace::kind),
    coding::member("role", &CloudWorkspace::role));
constexpr auto cloudUserFields = coding::fields(
    coding::member("id", &CloudMe::User::id),
    coding::member("email", &CloudMe::User::email),
    coding::member("name", &CloudMe::User::name));
// Both entries hold other records: the user goes through cloudUserFields and each workspace
// through cloudWorkspaceFields. A change to either of those tables therefore changes this reply
// too.
constexpr auto cloudMeFields = coding::fields(
    coding::member("user", &CloudMe::user),
    coding::member("workspaces", &CloudMe::workspaces));
constexpr auto cloudCertificateFields = coding::fields(
    coding::member("issuedAt", &CloudCertificate::issuedAt),
    coding::member("signature", &CloudCertificate::signature));
// Of these, certificate and approvedBy are optional, so a device without them still decodes. The
// others are required, including current and both timestamps; their defaults in the struct do not
// stand in for an absent field.
constexpr auto cloudDeviceFields = coding::fields(
    coding::member("id", &CloudDevice::id),
    coding::member("name", &CloudDevice::name),
    coding::member("platform", &CloudDevice::platform),
    coding::member("signingKey", &CloudDevice::signingKey),
    coding::member("agreementKey", &CloudDevice::agreementKey),
    coding::member("status", &CloudDevice::status),
    coding::member("certificate", &CloudDevice::certificate),
    coding::member("approvedBy", &CloudDevice::approvedBy),
    coding::member("createdAt", &CloudDevice::createdAt),
    coding::member("lastSeenAt", &CloudDevice::lastSeenAt),
    coding::member("current", &CloudDevice::current));
constexpr auto cloudWrappedKeyFields = coding::fields(
    coding::member("kind", &CloudWrappedKey::kind),
    coding::member("ref", &CloudWrappedKey::ref),
    coding::member("ciphertext", &CloudWrappedKey::ciphertext));
// The two member keys are optional and may be absent, but keys is a plain vector: a vault without
// wrapped keys has to send an empty array, not leave the field out.
constexpr auto cloudVaultFields = coding::fields(
    coding::member("version", &CloudVault::version),
    coding::member("ciphertext", &CloudVault::ciphertext),
    coding::member("memberSigningKey", &CloudVault::memberSigningKey),
    coding::member("memberAgreementKey", &CloudVault::memberAgreementKey),
    coding::member("keys", &CloudVault::keys));
// Describes one entry of the keys list below, a version with its ciphertext; the table that
// follows describes the object around that list.
constexpr auto cloudWorkspaceKeyFields = coding::fields(
    coding::member("version", &CloudWorkspaceKeys::Key::version),
    coding::member("ciphertext", &CloudWorkspaceKeys::Key::ciphertext));
constexpr auto cloudWorkspaceKeysFields = coding::fields(
    coding::member("currentVersion", &CloudWorkspaceKeys::currentVersion),
    coding::member("keys", &CloudWorkspaceKeys::keys));
// Here signature is optional, unlike in cloudCertificateFields and cloudRecordFields, where a
// record without one fails to decode.
constexpr auto cloudRevocationsFields = coding::fields(
    coding::member("sequence", &CloudRevocations::sequence),
    coding::member("revokedKeys", &CloudRevocations::revokedKeys),
    coding::member("signature", &CloudRevocations::signature));
constexpr auto cloudMacFields = coding::fields(
    coding::member("id", &CloudMac::id),
    coding::member("macKey", &CloudMac::macKey),
    coding::member("claimTime", &CloudMac::claimTime),
    coding::member("claimedAt", &CloudMac::claimedAt));
// The wire name "deviceId" is spelled with a small d at the end, matching the member; the C++
// functions that take such an id call it deviceID. The JSON spelling is the one to keep.
constexpr auto cloudRecordFields = coding::fields(
    coding::member("id", &CloudRecord::id),
    coding::member("kind", &CloudRecord::kind),
    coding::member("personal", &CloudRecord::personal),
    coding::member("version", &CloudRecord::version),
    coding::member("seq", &CloudRecord::seq),
    coding::member("keyVersion", &CloudRecord::keyVersion),
    coding::member("ciphertext", &CloudRecord::ciphertext),
    coding::member("signature", &CloudRecord::signature),
    coding::member("deviceId", &CloudRecord::deviceId),
    coding::member("deleted", &CloudRecord::deleted),
    coding::member("updatedAt", &CloudRecord::updatedAt));
// The cursor and the more flag are required alongside the records, so a page with an empty array
// must still carry both.
constexpr auto cloudRecordPageFields = coding::fields(
    coding::member("records", &CloudRecordPage::records),
    coding::member("cursor", &CloudRecordPage::cursor),
    coding::member("more", &CloudRecordPage::more));
// Shares kind, personal, deleted, keyVersion, ciphertext and signature with cloudRecordFields. It
// has baseVersion where a stored record has version, and carries no record id, so the id has to
// reach the service outside this object.
constexpr auto cloudRecordWriteFields = coding::fields(
    coding::member("kind", &CloudRecordWrite::kind),
    coding::member("personal", &CloudRecordWrite::personal),
    coding::member("deleted", &CloudRecordWrite::deleted),
    coding::member("baseVersion", &CloudRecordWrite::baseVersion),
    coding::member("keyVersion", &CloudRecordWrite::keyVersion),
    coding::member("ciphertext", &CloudRecordWrite::ciphertext),
    coding::member("signature", &CloudRecordWrite::signature));

}  // namespace

// Returns a copy, so the result stays valid after this CloudMe changes or goes away. An empty
// list, or one with no such workspace, gives nothing.
std::optional<CloudWorkspace> CloudMe::personalWorkspace() const {
    for (const auto& workspace : workspaces) {
        // Compared byte for byte: "Personal" does not match. With two matches the earlier one in
        // the service's order wins.
        if (workspace.kind == "personal") return workspace;
    }
    return std::nullopt;
}

// These overloads must stay in namespace vintrel, outside the unnamed namespace: nlohmann::json
// finds them by argument-dependent lookup from the type being converted. Each pair must name the
// same table, or a value written here would not read back.
void to_json(Json& json, const CloudWorkspace& value) { coding::encodeFields(json, value, cloudWorkspaceFields); }
void from_json(const Json& json, CloudWorkspace& value) { coding::decodeFields(json, value, cloudWorkspaceFields); }
// For a nested type such as CloudMe::User the lookup still reaches vintrel, the namespace around
// the outer struct, so its converters stand here as free functions too.
void to_json(Json& json, const CloudMe::User& value) { coding::encodeFields(json, value, cloudUserFields); }
void from_json(const Json& json, CloudMe::User& value) { coding::decodeFields(json, value, cloudUserFields); }
void to_json(Json& json, const CloudMe& value) { coding::encodeFields(json, value, cloudMeFields); }
void from_json(const Json& json, CloudMe& value) { coding::decodeFields(json, value, cloudMeFields); }
void to_json(Json& json, const CloudCertificate& value) { coding::encodeFields(json, value, cloudCertificateFields); }
void from_json(const Json& json, CloudCertificate& value) { coding::decodeFields(json, value, cloudCertificateFields); }
void to_json(Json& json, const CloudDevice& value) { coding::encodeFields(json, value, cloudDeviceFields); }
void from_json(const Json& json, CloudDevice& value) { coding::decodeFields(json, value, cloudDeviceFields); }
void to_json(Json& json, const CloudWrappedKey& value) { coding::encodeFields(json, value, cloudWrappedKeyFields); }
void from_json(const Json& json, CloudWrappedKey& value) { coding::decodeFields(json, value, cloudWrappedKeyFields); }
void to_json(Json& json, const CloudVault& value) { coding::encodeFields(json, value, cloudVaultFields); }
void from_json(const Json& json, CloudVault& value) { coding::decodeFields(json, value, cloudVaultFields); }
// Converts a single key entry; the pair for CloudWorkspaceKeys relies on it for each element of
// its vector.
void to_json(Json& json, const CloudWorkspaceKeys::Key& value) { coding::encodeFields(json, value, cloudWorkspaceKeyFields); }
void from_json(const Json& json, CloudWorkspaceKeys::Key& value) { coding::decodeFields(json, value, cloudWorkspaceKeyFields); }
void to_json(Json& json, const CloudWorkspaceKeys& value) { coding::encodeFields(json, value, cloudWorkspaceKeysFields); }
void from_json(const Json& json, CloudWorkspaceKeys& value) { coding::decodeFields(json, value, cloudWorkspaceKeysFields); }
void to_json(Json& json, const CloudRevocations& value) { coding::encodeFields(json, value, cloudRevocationsFields); }
void from_json(const Json& json, CloudRevocations& value) { coding::decodeFields(json, value, cloudRevocationsFields); }
void to_json(Json& json, const CloudMac& value) { coding::encodeFields(json, value, cloudMacFields); }
void from_json(const Json& json, CloudMac& value) { coding::decodeFields(json, value, cloudMacFields); }
void to_json(Json& json, const CloudRecord& value) { coding::encodeFields(json, value, cloudRecordFields); }
void from_json(const Json& json, CloudRecord& value) { coding::decodeFields(json, value, cloudRecordFields); }
void to_json(Json& json, const CloudRecordPage& value) { coding::encodeFields(json, value, cloudRecordPageFields); }
void from_json(const Json& json, CloudRecordPage& value) { coding::decodeFields(json, value, cloudRecordPageFields); }
// Writes every field whatever its value: a deletion still carries its ciphertext field, as an
// empty string when there is none.
void to_json(Json& json, const CloudRecordWrite& value) { coding::encodeFields(json, value, cloudRecordWriteFields); }
void from_json(const Json& json, CloudRecordWrite& value) { coding::decodeFields(json, value, cloudRecordWriteFields); }

}  // namespace vintrel
