#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

#include "RemoteConsoleKit/Account/CloudError.h"
#include "RemoteConsoleKit/Account/CloudMacJoin.h"
#include "RemoteConsoleKit/Account/CloudRecords.h"
#include "RemoteConsoleKit/Account/CloudTransport.h"
#include "VintrelCore/Utilities/Base64.h"

namespace vintrel {

struct AccountKeys;
struct MacClaim;
struct RevocationList;

// The account service's endpoints, one call each, over a transport that the
// caller keeps. The client holds only the credentials; callers make a fresh
// one per use. Statuses: 2xx succeeds, 401 is CloudError::unauthenticated,
// everything else is CloudError::refused with the service's error word (a
// 409 only for putRecord is a normal answer). Replies that do not decode are
// CloudError::invalidResponse. Nothing is retried.
//
// Every call copies what it needs before it first waits, so a task may
// outlive the client that started it. Ids placed in a path are
// percent-encoded as one path segment.
class CloudClient {
public:
    struct WriteResult {
        enum class Kind { written, conflict };
        Kind kind = Kind::written;
        // written: the record as stored; conflict: the current one, if sent.
        std::optional<CloudRecord> record;
        friend bool operator==(const WriteResult&, const WriteResult&) = default;
    };

    explicit CloudClient(std::shared_ptr<CloudTransport> transport, std::optional<std::string> token = std::nullopt,
                         std::optional<std::string> deviceID = std::nullopt);

    std::optional<std::string> token;
    std::optional<std::string> deviceID;

    // ---- Sign-in, profile, devices ----
    QCoro::Task<std::string> exchange(std::string code, std::string verifier) const;
    QCoro::Task<> signOut() const;
    QCoro::Task<> sendCode(std::string email, bool creating) const;
    QCoro::Task<std::string> signIn(std::string email, std::string code, std::optional<std::string> name) const;
    QCoro::Task<CloudMe> me() const;
    QCoro::Task<CloudDevice> registerDevice(std::string name, const AccountKeys& keys) const;
    QCoro::Task<> bind(std::string deviceID, std::int64_t timestamp, Bytes signature) const;
    QCoro::Task<> certify(std::string deviceID, CloudCertificate certificate,
                          std::optional<Bytes> wrappedVaultKey) const;
    QCoro::Task<std::vector<CloudDevice>> devices() const;
    QCoro::Task<> revoke(std::string deviceID) const;
    QCoro::Task<> deleteAccount() const;

    // ---- Vault, workspace keys, revocations ----
    // Absent when the account has no vault yet (null, or a 404).
    QCoro::Task<std::optional<CloudVault>> vault() const;
    QCoro::Task<> createVault(Bytes ciphertext, const AccountKeys& memberKeys, std::vector<CloudWrappedKey> keys,
                              CloudCertificate certificate) const;
    QCoro::Task<> putVault(Bytes ciphertext, std::int64_t baseVersion) const;
    QCoro::Task<> putVaultKey(std::string kind, std::string ref, Bytes ciphertext) const;
    QCoro::Task<> resetVault() const;
    QCoro::Task<> putWorkspaceKey(std::string workspaceID, Bytes signingKey) const;
    // One (user id, wrapped key) per member, in order.
    QCoro::Task<> addWorkspaceKey(std::string workspaceID, std::int64_t version,
                                  std::vector<std::pair<std::string, Bytes>> wrapped) const;
    QCoro::Task<CloudWorkspaceKeys> workspaceKeys(std::string workspaceID) const;
    QCoro::Task<CloudRevocations> revocations(std::string workspaceID) const;
    QCoro::Task<> putRevocations(std::string workspaceID, const RevocationList& list) const;

    // ---- Macs, joins, records, issue reports ----
    QCoro::Task<> claimMac(std::string workspaceID, const MacClaim& claim) const;
    QCoro::Task<> deleteMac(std::string workspaceID, std::string macID) const;
    QCoro::Task<std::vector<CloudMac>> macs(std::string workspaceID) const;
    QCoro::Task<std::vector<CloudMacJoin>> macJoins(std::string workspaceID) const;
    QCoro::Task<> approveJoin(std::string workspaceID, std::string joinID, std::string grant) const;
    QCoro::Task<> declineJoin(std::string workspaceID, std::string joinID) const;
    // 410 is CloudError::resyncRequired.
    QCoro::Task<CloudRecordPage> records(std::string workspaceID, std::int64_t after) const;
    // A reply that does not decode throws the decoder's own error.
    QCoro::Task<WriteResult> putRecord(std::string workspaceID, std::string recordID, CloudRecordWrite write) const;
    QCoro::Task<> reportIssue(std::string category, std::string message, std::optional<std::string> email,
                              std::string appVersion, std::string system,
                              std::optional<std::string> diagnostics) const;

    // The status rule every reply goes through: nothing for a reply the
    // caller reads, else the error to throw.
    static std::optional<CloudError> statusError(const CloudResponse& response, bool allowConflict);
    // The token of a sign-in reply ("set-auth-token"); invalidResponse when
    // missing or empty.
    static std::string bearer(const CloudResponse& response);
    // One path segment: "/", "?", "#", "%", blanks, controls and non-ASCII
    // bytes are percent-encoded, and "." and ".." are encoded whole; the
    // other characters a segment may hold (":" and "@" among them) stay.
    static std::string pathSegment(std::string_view id);
    // "/v1/workspaces/", the workspace's segment, then `rest` as it is.
    static std::string workspacePath(std::string_view workspaceID, std::string_view rest);

private:
    CloudRequest request(std::string method, std::string path, std::optional<std::string> body,
                         bool authorized = true) const;
    QCoro::Task<CloudResponse> send(CloudRequest request, bool allowConflict = false) const;

    std::shared_ptr<CloudTransport> transport_;
};

}  // namespace vintrel
