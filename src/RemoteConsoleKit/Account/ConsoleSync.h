#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "RemoteConsoleKit/Fleet/AlertRules.h"
#include "RemoteConsoleKit/Fleet/MacGroups.h"
#include "RemoteConsoleKit/Fleet/PairedMac.h"
#include "VintrelCore/Utilities/Base64.h"
#include "VintrelCore/Utilities/Date.h"

namespace vintrel {

// Payload of a "macSettings" record. Every field is optional both ways; the
// nickname-only form carries just the nickname (or nothing).
struct SyncedMacSettings {
    std::optional<std::string> nickname;
    std::optional<Bytes> macKey;
    std::optional<std::string> macName;
    std::optional<std::string> serviceName;
    std::optional<std::string> workspaceID;
    std::optional<Date> pairedAt;

    // The Mac this record describes for a console of `workspaceID`: only when
    // the record is claimed by that very workspace and names a 32-byte key.
    // `now` stands in for a missing pairing time.
    std::optional<PairedMac> mac(const std::optional<std::string>& workspaceID, Date now) const;

    friend bool operator==(const SyncedMacSettings&, const SyncedMacSettings&) = default;
};

// Payload of a "macGroup" record; the group's id is the record id.
struct SyncedMacGroup {
    std::string name;
    std::int64_t order = 0;
    std::vector<std::string> members;  // Mac record ids

    friend bool operator==(const SyncedMacGroup&, const SyncedMacGroup&) = default;
};

// The three display preferences each user syncs for themselves, as stored:
// absent when never set.
struct ConsolePreferences {
    std::optional<std::string> appearance;
    std::optional<std::string> colorTheme;
    std::optional<double> refreshInterval;

    friend bool operator==(const ConsolePreferences&, const ConsolePreferences&) = default;
};

// The synced part of the console, as one plain value.
struct ConsoleSyncSnapshot {
    std::vector<PairedMac> macs;
    AlertRules rules;
    ConsolePreferences preferences;
    std::optional<std::string> workspaceID;
    MacGroups groups;

    friend bool operator==(const ConsoleSyncSnapshot&, const ConsoleSyncSnapshot&) = default;
};

struct SyncStore;

namespace ConsoleSync {

namespace Kind {
inline constexpr std::string_view macSettings = "macSettings";
inline constexpr std::string_view macGroup = "macGroup";
inline constexpr std::string_view alertRules = "alertRules";
inline constexpr std::string_view preferences = "preferences";
}  // namespace Kind

inline constexpr std::string_view alertRulesID = "alert-rules";
inline constexpr std::string_view preferencesID = "preferences";

// "mac-" and the first 16 bytes of the key's SHA-256 in lower-case hex; the
// same id names the Mac in every group's members.
std::string macRecordID(const Bytes& macKey);

// One record write; no payload deletes the record.
struct Write {
    std::string id;
    std::string kind;
    bool personal = false;
    std::optional<Bytes> payload;

    friend bool operator==(const Write&, const Write&) = default;
};

// Compact JSON with sorted keys, so that equal values give equal bytes; empty
// when the value cannot be encoded (an empty payload never decodes).
Bytes payload(const SyncedMacSettings& value);
Bytes payload(const SyncedMacGroup& value);
Bytes payload(const ConsolePreferences& value);
Bytes payload(const AlertRules& value);

// Throw DecodingError for a payload that does not decode.
SyncedMacSettings macSettings(const Bytes& payload);
SyncedMacGroup macGroup(const Bytes& payload);
ConsolePreferences preferences(const Bytes& payload);
AlertRules alertRules(const Bytes& payload);

// The groups the store's live "macGroup" records describe, by record id.
std::map<std::string, SyncedMacGroup> syncedGroups(const SyncStore& store);

// Shows the records a pull just stored in the snapshot: Mac settings, alert
// rules and preferences as the records say, groups merged three ways with
// `previous` (the store before the pull) as the base, so that what this
// console changed since then survives. `now` stands in for a missing pairing
// time. True when the snapshot changed.
bool apply(const std::set<std::string>& changed, const SyncStore& store, const std::optional<SyncStore>& previous,
           ConsoleSyncSnapshot& snapshot, Date now);
void applyGroups(const std::set<std::string>& changed, const SyncStore& store, const SyncStore& base,
                 MacGroups& groups);

// The record writes that bring the store up to the snapshot, in the order
// they are pushed. A value that cannot be encoded is not written at all:
// an empty payload would overwrite the record for every console.
std::vector<Write> writes(const ConsoleSyncSnapshot& snapshot, const SyncStore& store);

}  // namespace ConsoleSync

void to_json(nlohmann::json& json, const SyncedMacSettings& value);
void from_json(const nlohmann::json& json, SyncedMacSettings& value);
void to_json(nlohmann::json& json, const SyncedMacGroup& value);
void from_json(const nlohmann::json& json, SyncedMacGroup& value);
void to_json(nlohmann::json& json, const ConsolePreferences& value);
void from_json(const nlohmann::json& json, ConsolePreferences& value);

}  // namespace vintrel
