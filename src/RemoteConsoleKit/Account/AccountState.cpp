#include "RemoteConsoleKit/Account/AccountState.h"

#include "RemoteConsoleKit/Account/SecretCoding.h"
#include "RemoteCrypto/WorkspaceGrant.h"

namespace vintrel {

namespace {

constexpr auto accountStateFields = coding::fields(
    coding::member("email", &AccountState::email),
    coding::member("name", &AccountState::name),
    coding::member("token", &AccountState::token),
    coding::member("userID", &AccountState::userID),
    coding::member("workspaceID", &AccountState::workspaceID),
    coding::member("deviceID", &AccountState::deviceID),
    coding::member("deviceKeys", &AccountState::deviceKeys),
    coding::member("vaultKey", &AccountState::vaultKey),
    coding::member("memberKeys", &AccountState::memberKeys),
    coding::member("workspaceKeys", &AccountState::workspaceKeys),
    coding::member("currentKeyVersion", &AccountState::currentKeyVersion),
    coding::member("workspaceSigningKey", &AccountState::workspaceSigningKey),
    coding::member("publishedWorkspaceKey", &AccountState::publishedWorkspaceKey));
constexpr auto syncEntryFields = coding::fields(
    coding::member("kind", &SyncStore::Entry::kind),
    coding::member("personal", &SyncStore::Entry::personal),
    coding::member("version", &SyncStore::Entry::version),
    coding::member("deleted", &SyncStore::Entry::deleted),
    coding::member("payload", &SyncStore::Entry::payload));
constexpr auto syncDeferredFields = coding::fields(
    coding::member("seq", &SyncStore::Deferred::seq),
    coding::member("deviceId", &SyncStore::Deferred::deviceId),
    coding::member("personal", &SyncStore::Deferred::personal),
    coding::member("keyVersion", &SyncStore::Deferred::keyVersion));
constexpr auto syncStoreFields = coding::fields(
    coding::member("workspaceID", &SyncStore::workspaceID),
    coding::member("cursor", &SyncStore::cursor),
    coding::member("entries", &SyncStore::entries),
    coding::member("deferred", &SyncStore::deferred));
constexpr auto vaultContentsFields = coding::fields(
    coding::member("memberKeys", &VaultContents::memberKeys),
    coding::member("workspaceSigningKey", &VaultContents::workspaceSigningKey));

}  // namespace

void to_json(Json& j, const AccountState& v) { coding::encodeFields(j, v, accountStateFields); }
void from_json(const Json& j, AccountState& v) { coding::decodeFields(j, v, accountStateFields); }
void to_json(Json& j, const SyncStore::Entry& v) { coding::encodeFields(j, v, syncEntryFields); }
void from_json(const Json& j, SyncStore::Entry& v) { coding::decodeFields(j, v, syncEntryFields); }
void to_json(Json& j, const SyncStore::Deferred& v) { coding::encodeFields(j, v, syncDeferredFields); }
void from_json(const Json& j, SyncStore::Deferred& v) { coding::decodeFields(j, v, syncDeferredFields); }
void to_json(Json& j, const SyncStore& v) { coding::encodeFields(j, v, syncStoreFields); }
void from_json(const Json& j, SyncStore& v) { coding::decodeFields(j, v, syncStoreFields); }
void to_json(Json& j, const VaultContents& v) { coding::encodeFields(j, v, vaultContentsFields); }
void from_json(const Json& j, VaultContents& v) { coding::decodeFields(j, v, vaultContentsFields); }

std::optional<WorkspaceCredentials> AccountState::workspaceCredentials(const std::string& deviceName,
                                                                       std::int64_t now) const {
    if (!workspaceSigningKey || !memberKeys) return std::nullopt;
    try {
        Bytes workspacePublicKey = WorkspaceKeys::publicKey(workspaceSigningKey->bytes());
        DeviceIdentity identity(deviceName, deviceKeys.signingPrivateKey.bytes());
        // A member key that does not serve fails here as well; the console
        // then runs without credentials rather than with a broken chain.
        MemberCertificate member = MemberCertificate::issue(workspaceID, userID, memberKeys->signingKey(),
                                                            WorkspaceRole::owner, now, workspaceSigningKey->bytes());
        DeviceCertificate device =
            DeviceCertificate::issue(workspaceID, userID, deviceID, identity.publicIdentity().signingKey, deviceName,
                                     now, memberKeys->signingPrivateKey.bytes());
        return WorkspaceCredentials{workspaceID,
                                    std::move(workspacePublicKey),
                                    *workspaceSigningKey,
                                    email,
                                    std::move(identity),
                                    WorkspaceChain{{std::move(member)}, std::move(device)}};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace vintrel
