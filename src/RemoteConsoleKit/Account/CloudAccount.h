#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <qcoro/qcorotask.h>

#include "RemoteConsoleKit/Account/AccountState.h"
#include "RemoteConsoleKit/Account/CloudAccountError.h"
#include "RemoteConsoleKit/Account/CloudClient.h"
#include "RemoteConsoleKit/Account/CloudRecords.h"
#include "RemoteConsoleKit/Account/RecoveryKey.h"
#include "RemoteCrypto/MacClaim.h"
#include "RemoteCrypto/RevocationList.h"

namespace vintrel {

// The account engine: one signed-in account's state and the transport to the
// account service. Operations run on a copy that the caller adopts (and
// saves) only when they succeed; each changes the state only after the
// requests it depends on have succeeded. Service errors pass unchanged.
class CloudAccount {
public:
    // What a signed-in console needs next.
    struct Setup {
        enum class Kind { ready, createVault, approveOrRecover };
        Kind kind = Kind::ready;
        std::vector<std::string> words;  // this device's approval words, for approveOrRecover
        friend bool operator==(const Setup&, const Setup&) = default;
    };

    CloudAccount(AccountState state, std::shared_ptr<CloudTransport> transport)
        : state(std::move(state)), transport_(std::move(transport)) {}

    AccountState state;

    // Whole milliseconds since 1970.
    static std::int64_t now();
    void updateName(std::optional<std::string> name) { state.name = std::move(name); }
    // A client of the service signed in as this account's device.
    CloudClient client() const { return CloudClient(transport_, state.token, state.deviceID); }

    // ---- Sign-in ----
    // Re-binds `previous` when it is the same user's (a bind the service
    // answers 404 registers anew), otherwise registers this console as a
    // new device with fresh keys.
    static QCoro::Task<CloudAccount> signIn(std::shared_ptr<CloudTransport> transport, std::string token,
                                            std::string deviceName, std::optional<AccountState> previous);
    // The same, resuming the first saved state of the signed-in user.
    static QCoro::Task<CloudAccount> signInAmong(std::shared_ptr<CloudTransport> transport, std::string token,
                                                 std::string deviceName, std::vector<AccountState> candidates);
    static QCoro::Task<CloudAccount> signInWithCode(std::shared_ptr<CloudTransport> transport, std::string email,
                                                    std::string code, std::optional<std::string> name,
                                                    std::string deviceName, std::optional<AccountState> previous);

    // ---- Vault ----
    QCoro::Task<Setup> setup() const;
    // The first console makes the vault; the recovery key is shown to the
    // user once and not kept.
    QCoro::Task<RecoveryKey> createVault();
    QCoro::Task<> recover(RecoveryKey key);
    QCoro::Task<> finishApproval();

    // Opens the vault box with the vault key and checks that it holds the
    // member key the service lists for the account. Fails with
    // CloudError::invalidResponse for a ciphertext that is not Base64, the
    // box's own error, a decoding error, or untrustedDevice.
    VaultContents openContents(const CloudVault& vault, std::span<const std::uint8_t> vaultKey) const;

    // ---- Workspace keys ----
    QCoro::Task<> ensureWorkspaceKey();
    QCoro::Task<> loadWorkspaceKeys();
    // Device id to signing key of every device whose certificate the member
    // key signed.
    // A device the workspace's verified revocation list names is left out,
    // whatever the service still lists for it. `lastKnown`, the newest list
    // this console verified before, is used when the service's list cannot
    // be read or is older; only unauthenticated ends the call.
    QCoro::Task<std::map<std::string, Bytes>> trustedSigningKeys(
        std::optional<RevocationList> lastKnown = std::nullopt) const;

    // ---- Devices, revocations, Macs ----
    // Newest first, each with the words the device shows while it waits.
    QCoro::Task<std::vector<CloudDeviceEntry>> devices() const;
    // Certifies a waiting device and gives it its copy of the vault key.
    QCoro::Task<> approve(CloudDevice device) const;
    // The list published first when this console can sign one for a device
    // the service lists as active now; none otherwise.
    QCoro::Task<std::optional<RevocationList>> revoke(CloudDevice device) const;
    QCoro::Task<RevocationList> publishRevocation(std::vector<Bytes> adding) const;
    // The workspace's current list when it verifies under our workspace key.
    QCoro::Task<std::optional<RevocationList>> revocations() const;
    // Sent only for this workspace and only when the Mac's signature holds.
    QCoro::Task<> upload(MacClaim claim) const;
    QCoro::Task<> removeClaim(Bytes macKey) const;

    // ---- Sealed records ----
    // One record write, sealed and signed by this device; no payload deletes.
    // notReady when the record's key is not held.
    CloudRecordWrite write(const std::string& id, const std::string& kind, bool personal,
                           const std::optional<Bytes>& payload, std::int64_t baseVersion) const;
    // The record's entry when a trusted device signed it and it opens.
    std::optional<SyncStore::Entry> read(const CloudRecord& record, const std::map<std::string, Bytes>& trusted) const;
    // Every record changed since the store's cursor into the store; the ids
    // stored. A feed that keeps answering 410 ends in resyncRequired.
    // `lastKnown` as for trustedSigningKeys(). A page that says "more"
    // without moving the cursor ends the pull with invalidResponse.
    QCoro::Task<std::set<std::string>> pull(SyncStore& store, std::optional<RevocationList> lastKnown = std::nullopt);
    // One record, retried on a conflict up to three writes in all.
    QCoro::Task<> push(std::string id, std::string kind, bool personal, std::optional<Bytes> payload,
                       SyncStore& store) const;

    // Restarts from cursor 0 one pull makes after 410 before it gives up.
    static constexpr int resyncLimit = 3;

private:
    enum class Unread { unknownSigner, noKey, invalid };
    std::optional<crypto::SecretBytes> recordKey(bool personal, std::int64_t keyVersion) const;
    // The entry, or why there is none.
    std::variant<SyncStore::Entry, Unread> readRecord(const CloudRecord& record,
                                                      const std::map<std::string, Bytes>& trusted) const;

    // signIn once the user is known, so that no caller asks for it twice.
    static QCoro::Task<CloudAccount> signInAs(std::shared_ptr<CloudTransport> transport, std::string token,
                                              CloudMe me, std::string deviceName,
                                              std::optional<AccountState> previous);

    QCoro::Task<> addWorkspaceKey();
    CloudCertificate certificate(const AccountKeys& member) const;
    void adoptContents(VaultContents contents, crypto::SecretBytes vaultKey);

    std::shared_ptr<CloudTransport> transport_;
};

}  // namespace vintrel
