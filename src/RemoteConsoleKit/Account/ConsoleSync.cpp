/*
 * Turns the synced values into record payloads and back. One field table per struct drives both
 * directions, so each value is read under the names it was written with. Writing goes through
 * syncPayload, which turns an encoding failure into empty bytes, while reading goes through
 * fromSyncPayload, which lets exceptions out to the caller. The same code rebuilds a paired Mac
 * from a settings record and derives the record id that links a Mac to its record.
 */
#include "RemoteConsoleKit/Account/ConsoleSync.h"

#include <nlohmann/json.hpp>

#include "RemoteCrypto/Crypto.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

namespace {

// The quoted names are the keys inside stored payloads. A C++ member can be renamed freely, but a
// changed key would no longer match the records already written.
constexpr auto syncedMacSettingsFields = coding::fields(
    coding::member("nickname", &SyncedMacSettings::nickname), coding::member("macKey", &SyncedMacSettings::macKey),
    coding::member("macName", &SyncedMacSettings::macName), coding::member("serviceName", &SyncedMacSettings::serviceName),
    coding::member("workspaceID", &SyncedMacSettings::workspaceID), coding::member("pairedAt", &SyncedMacSettings::pairedAt));

constexpr auto syncedMacGroupFields =
    coding::fields(coding::member("name", &SyncedMacGroup::name), coding::member("order", &SyncedMacGroup::order),
                   coding::member("members", &SyncedMacGroup::members));

constexpr auto consolePreferencesFields = coding::fields(
    coding::member("appearance", &ConsolePreferences::appearance),
    coding::member("colorTheme", &ConsolePreferences::colorTheme),
    coding::member("refreshInterval", &ConsolePreferences::refreshInterval));

template <class T>
Bytes syncPayload(const T& value) {
    try {
        // The coding layer's objects keep their keys sorted and it writes
        // without blanks, so equal values give equal bytes.
        const std::string text = encodeJson(value);
        return Bytes(text.begin(), text.end());
    } catch (const std::exception&) {
        // Empty bytes can stand for failure because no JSON text is empty: even an object without
        // fields takes two bytes, "{}".
        return {};
    }
}

// Views the bytes as text without copying them, so the view must not outlive `payload`; here it is
// used only during the decode.
template <class T>
T fromSyncPayload(const Bytes& payload) {
    return decodeJson<T>(std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()));
}

}  // namespace

std::optional<PairedMac> SyncedMacSettings::mac(const std::optional<std::string>& consoleWorkspace, Date now) const {
    // An unset console workspace is refused first. Two unset optionals compare equal, so without
    // this check an unclaimed record would produce a Mac for a console that has no workspace.
    if (!consoleWorkspace || workspaceID != consoleWorkspace) return std::nullopt;
    if (!macKey || macKey->size() != crypto::keySize) return std::nullopt;
    // The names fall back in turn: a record with only macName "Studio" gives "Studio" for both
    // identity and service, and one with neither name gives "Mac" for both.
    const std::string identityName = macName.value_or("Mac");
    return PairedMac{.identity = PublicIdentity{.signingKey = *macKey, .name = identityName},
                     .serviceName = serviceName.value_or(identityName),
                     .pairedAt = pairedAt.value_or(now),
                     .lastConnected = std::nullopt,
                     .nickname = nickname,
                     .workspaceID = consoleWorkspace};
}

namespace ConsoleSync {

// Uses the group code's own id function, so that a Mac's record id and its entry in a group's
// members are the same string.
std::string macRecordID(const Bytes& macKey) { return MacGroups::memberID(macKey); }

Bytes payload(const SyncedMacSettings& value) { return syncPayload(value); }
Bytes payload(const SyncedMacGroup& value) { return syncPayload(value); }
Bytes payload(const ConsolePreferences& value) { return syncPayload(value); }
Bytes payload(const AlertRules& value) { return syncPayload(value); }

SyncedMacSettings macSettings(const Bytes& payload) { return fromSyncPayload<SyncedMacSettings>(payload); }
SyncedMacGroup macGroup(const Bytes& payload) { return fromSyncPayload<SyncedMacGroup>(payload); }
ConsolePreferences preferences(const Bytes& payload) { return fromSyncPayload<ConsolePreferences>(payload); }
AlertRules alertRules(const Bytes& payload) { return fromSyncPayload<AlertRules>(payload); }

}  // namespace ConsoleSync

void to_json(nlohmann::json& json, const SyncedMacSettings& value) { coding::encodeFields(json, value, syncedMacSettingsFields); }
void from_json(const nlohmann::json& json, SyncedMacSettings& value) { coding::decodeFields(json, value, syncedMacSettingsFields); }
void to_json(nlohmann::json& json, const SyncedMacGroup& value) { coding::encodeFields(json, value, syncedMacGroupFields); }
void from_json(const nlohmann::json& json, SyncedMacGroup& value) { coding::decodeFields(json, value, syncedMacGroupFields); }
void to_json(nlohmann::json& json, const ConsolePreferences& value) { coding::encodeFields(json, value, consolePreferencesFields); }
void from_json(const nlohmann::json& json, ConsolePreferences& value) {
    coding::decodeFields(json, value, consolePreferencesFields);
}

}  // namespace vintrel
