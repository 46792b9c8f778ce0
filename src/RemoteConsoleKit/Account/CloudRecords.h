/*
 * Plain value types for what the account service sends and accepts, with the JSON converters
 * declared at the end. The structs nest as the replies do: a user with workspaces, a vault with
 * wrapped keys, a page with records. They hold text and numbers as received and check neither keys
 * nor signatures; that is left to the code that uses them. Equality is memberwise throughout, so
 * two values are equal only when every field is, timestamps included.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// The account service's JSON records. Members are named as the fields; a
// required member that is missing, null or of another type fails the whole
// record; optional members are left out when absent. Byte strings stay as
// the Base64 text received: their readers decide what bad text means.
namespace vintrel {

struct CloudWorkspace {
    std::string id;
    std::string name;
    std::string kind;  // "personal" marks the user's own workspace
    std::string role;
    friend bool operator==(const CloudWorkspace&, const CloudWorkspace&) = default;
};

struct CloudMe {
    struct User {
        std::string id;
        std::string email;
        // Absent and empty are different values here: a user without a name does not compare equal
        // to one whose name is "".
        std::optional<std::string> name;
        friend bool operator==(const User&, const User&) = default;
    };
    User user;
    std::vector<CloudWorkspace> workspaces;

    // The first workspace of kind exactly "personal".
    std::optional<CloudWorkspace> personalWorkspace() const;
    friend bool operator==(const CloudMe&, const CloudMe&) = default;
};

struct CloudCertificate {
    std::int64_t issuedAt = 0;  // milliseconds since 1970
    std::string signature;
    friend bool operator==(const CloudCertificate&, const CloudCertificate&) = default;
};

// One console device of an account. It has two separate public keys, one for signing and one for
// key agreement, and both go into the text that its certificate signs.
struct CloudDevice {
    std::string id;
    std::string name;
    std::string platform;
    std::string signingKey;
    std::string agreementKey;
    std::string status;  // "pending", "active", "revoked", or what the service sends
    // Being present says only that the service sent one; its signature has not been checked by
    // decoding.
    std::optional<CloudCertificate> certificate;
    std::optional<std::string> approvedBy;
    std::int64_t createdAt = 0;
    std::int64_t lastSeenAt = 0;
    bool current = false;

    // An exact match on the text, so a status this code does not know makes both isActive() and
    // isPending() false, as "revoked" does. Do not treat "not pending" as active.
    bool isActive() const { return status == "active"; }
    bool isPending() const { return status == "pending"; }
    friend bool operator==(const CloudDevice&, const CloudDevice&) = default;
};

// One sealed copy of a key, told apart from the others by kind and ref together. Both are also
// inputs of CloudContext::vaultKey, so a copy moved to another slot has another context.
struct CloudWrappedKey {
    std::string kind;  // "device" or "recovery"
    std::string ref;   // the device id, or "recovery"
    std::string ciphertext;
    friend bool operator==(const CloudWrappedKey&, const CloudWrappedKey&) = default;
};

// The sealed vault with the wrapped keys that go with it. The member keys are optional, so a
// reader has to handle a vault that names neither, or just one.
struct CloudVault {
    std::int64_t version = 0;
    std::string ciphertext;
    std::optional<std::string> memberSigningKey;
    std::optional<std::string> memberAgreementKey;
    std::vector<CloudWrappedKey> keys;
    friend bool operator==(const CloudVault&, const CloudVault&) = default;
};

// All versions of a workspace's key that the service sent, each still sealed. The version is also
// part of CloudContext::workspaceKey, so it is needed to open the entry.
struct CloudWorkspaceKeys {
    struct Key {
        std::int64_t version = 0;
        std::string ciphertext;
        friend bool operator==(const Key&, const Key&) = default;
    };
    // Refers to an entry by its version number, not by its index in keys; look it up by comparing
    // versions and allow for no match.
    std::int64_t currentVersion = 0;
    std::vector<Key> keys;
    friend bool operator==(const CloudWorkspaceKeys&, const CloudWorkspaceKeys&) = default;
};

// A numbered list of revoked keys. The signature may be absent, so a reader must test for it
// before using the list as a signed one.
struct CloudRevocations {
    std::int64_t sequence = 0;
    std::vector<std::string> revokedKeys;
    std::optional<std::string> signature;
    friend bool operator==(const CloudRevocations&, const CloudRevocations&) = default;
};

struct CloudMac {
    std::string id;
    std::string macKey;
    std::int64_t claimTime = 0;
    std::int64_t claimedAt = 0;
    friend bool operator==(const CloudMac&, const CloudMac&) = default;
};

// One sealed record as the service stores it. version, seq and keyVersion are separate numbers and
// must not be swapped: keyVersion is the one that enters the signed text of CloudMessage::record.
struct CloudRecord {
    std::string id;
    std::string kind;
    bool personal = false;
    std::int64_t version = 0;
    std::int64_t seq = 0;
    std::int64_t keyVersion = 0;
    std::string ciphertext;
    std::string signature;
    std::string deviceId;
    bool deleted = false;
    std::int64_t updatedAt = 0;
    friend bool operator==(const CloudRecord&, const CloudRecord&) = default;
};

// One stretch of a longer listing, with the position and the flag a caller needs to ask for the
// rest. An empty records list does not by itself mean the end; more says that.
struct CloudRecordPage {
    std::vector<CloudRecord> records;
    std::int64_t cursor = 0;
    bool more = false;
    friend bool operator==(const CloudRecordPage&, const CloudRecordPage&) = default;
};

// The body for writing a record. The fields that CloudMessage::record also takes must hold the
// same values as when the text was signed, or the signature will not match; baseVersion is not
// among them.
struct CloudRecordWrite {
    std::string kind;
    bool personal = false;
    bool deleted = false;
    std::int64_t baseVersion = 0;
    std::int64_t keyVersion = 0;
    std::string ciphertext;
    std::string signature;
    friend bool operator==(const CloudRecordWrite&, const CloudRecordWrite&) = default;
};

// Only the forward declaration of nlohmann::json is included here, which is enough for references.
// Code that calls these or builds a JSON value needs the full header.
void to_json(nlohmann::json& json, const CloudWorkspace& value);
void from_json(const nlohmann::json& json, CloudWorkspace& value);
void to_json(nlohmann::json& json, const CloudMe::User& value);
void from_json(const nlohmann::json& json, CloudMe::User& value);
void to_json(nlohmann::json& json, const CloudMe& value);
void from_json(const nlohmann::json& json, CloudMe& value);
void to_json(nlohmann::json& json, const CloudCertificate& value);
void from_json(const nlohmann::json& json, CloudCertificate& value);
void to_json(nlohmann::json& json, const CloudDevice& value);
void from_json(const nlohmann::json& json, CloudDevice& value);
void to_json(nlohmann::json& json, const CloudWrappedKey& value);
void from_json(const nlohmann::json& json, CloudWrappedKey& value);
void to_json(nlohmann::json& json, const CloudVault& value);
void from_json(const nlohmann::json& json, CloudVault& value);
void to_json(nlohmann::json& json, const CloudWorkspaceKeys::Key& value);
void from_json(const nlohmann::json& json, CloudWorkspaceKeys::Key& value);
void to_json(nlohmann::json& json, const CloudWorkspaceKeys& value);
void from_json(const nlohmann::json& json, CloudWorkspaceKeys& value);
void to_json(nlohmann::json& json, const CloudRevocations& value);
void from_json(const nlohmann::json& json, CloudRevocations& value);
void to_json(nlohmann::json& json, const CloudMac& value);
void from_json(const nlohmann::json& json, CloudMac& value);
void to_json(nlohmann::json& json, const CloudRecord& value);
void from_json(const nlohmann::json& json, CloudRecord& value);
void to_json(nlohmann::json& json, const CloudRecordPage& value);
void from_json(const nlohmann::json& json, CloudRecordPage& value);
void to_json(nlohmann::json& json, const CloudRecordWrite& value);
void from_json(const nlohmann::json& json, CloudRecordWrite& value);

}  // namespace vintrel
