#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "RemoteConsoleKit/Account/AccountKeys.h"
#include "RemoteConsoleKit/Account/CloudRecords.h"
#include "RemoteConsoleKit/Account/WorkspaceCredentials.h"

namespace vintrel {

// What the account engine keeps between runs: the session, the account and
// this console's device, and once the vault is open its keys. Saved only in
// the secret store; every key is wiped when the value goes.
struct AccountState {
    std::string email;
    std::optional<std::string> name;
    std::string token;
    std::string userID;
    std::string workspaceID;
    std::string deviceID;
    AccountKeys deviceKeys;
    std::optional<crypto::SecretBytes> vaultKey;
    std::optional<AccountKeys> memberKeys;
    // Record keys by version, the version written in decimal ("1", "2").
    std::map<std::string, crypto::SecretBytes> workspaceKeys;
    std::int64_t currentKeyVersion = 0;
    std::optional<crypto::SecretBytes> workspaceSigningKey;
    std::optional<Bytes> publishedWorkspaceKey;  // raw Ed25519 public key

    // The vault is open on this console.
    bool isReady() const { return vaultKey.has_value() && memberKeys.has_value(); }

    // Fresh certificates for this console as a member of the workspace, or
    // none when the state lacks the keys or they do not serve. Never throws.
    std::optional<WorkspaceCredentials> workspaceCredentials(const std::string& deviceName, std::int64_t now) const;

    friend bool operator==(const AccountState&, const AccountState&) = default;
};

// The console's mirror of one workspace's synced records, with the feed
// position of the next pull.
struct SyncStore {
    struct Entry {
        std::string kind;
        bool personal = false;
        std::int64_t version = 0;
        bool deleted = false;
        std::optional<Bytes> payload;  // the opened payload; none when deleted
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // A record left out of a pull because its signer or its key was not
    // known yet; the feed is read again from it once both are.
    struct Deferred {
        std::int64_t seq = 0;
        std::string deviceId;
        bool personal = false;
        std::int64_t keyVersion = 0;
        friend bool operator==(const Deferred&, const Deferred&) = default;
    };

    std::optional<std::string> workspaceID;
    std::int64_t cursor = 0;
    std::map<std::string, Entry> entries;
    // Left out of the file when there are none.
    std::optional<std::map<std::string, Deferred>> deferred;

    SyncStore() = default;
    explicit SyncStore(std::optional<std::string> workspace) : workspaceID(std::move(workspace)) {}

    friend bool operator==(const SyncStore&, const SyncStore&) = default;
};

// The plaintext sealed in the account's vault.
struct VaultContents {
    AccountKeys memberKeys;
    std::optional<crypto::SecretBytes> workspaceSigningKey;
    friend bool operator==(const VaultContents&, const VaultContents&) = default;
};

// One row of the account's device list with its approval words (none when
// the device's keys do not decode).
struct CloudDeviceEntry {
    CloudDevice device;
    std::vector<std::string> words;

    const std::string& id() const { return device.id; }
    friend bool operator==(const CloudDeviceEntry&, const CloudDeviceEntry&) = default;
};

void to_json(nlohmann::json& json, const AccountState& value);
void from_json(const nlohmann::json& json, AccountState& value);
void to_json(nlohmann::json& json, const SyncStore::Entry& value);
void from_json(const nlohmann::json& json, SyncStore::Entry& value);
void to_json(nlohmann::json& json, const SyncStore::Deferred& value);
void from_json(const nlohmann::json& json, SyncStore::Deferred& value);
void to_json(nlohmann::json& json, const SyncStore& value);
void from_json(const nlohmann::json& json, SyncStore& value);
void to_json(nlohmann::json& json, const VaultContents& value);
void from_json(const nlohmann::json& json, VaultContents& value);

}  // namespace vintrel
