/*
 * Stores and reads the account's vault and its keys, and each workspace's keys and revocations.
 * Ciphertexts and signatures arrive ready-made: the calls only turn bytes into Base64 and send
 * them, with no encryption, signing or checking here. Apart from vault(), which reads a 404 as no
 * vault, a refused status reaches the caller as send() throws it.
 */
#include "RemoteConsoleKit/Account/AccountKeys.h"
#include "RemoteConsoleKit/Account/CloudClient.h"
#include "RemoteConsoleKit/Account/CloudReplies.h"
#include "RemoteCrypto/RevocationList.h"

namespace vintrel {

QCoro::Task<std::optional<CloudVault>> CloudClient::vault() const {
    auto pending = send(request("GET", "/v1/vault", std::nullopt));
    std::optional<CloudResponse> response;
    try {
        response = co_await std::move(pending);
    } catch (const CloudError& error) {
        // A 404 is swallowed and leaves response empty, which the next test turns into an absent
        // vault; other errors go on unchanged.
        if (!error.isRefused(404)) throw;
    }
    if (!response) co_return std::nullopt;
    // The second way to an absent vault: a successful reply whose body is JSON null.
    co_return cloudReplies::decode<std::optional<CloudVault>>(response->body);
}

QCoro::Task<> CloudClient::createVault(Bytes ciphertext, const AccountKeys& memberKeys,
                                       std::vector<CloudWrappedKey> keys, CloudCertificate certificate) const {
    // memberKeys is a reference and is read here, before the first wait; the task does not need it
    // afterwards.
    const Json body{{"ciphertext", base64::encode(ciphertext)},
                    {"memberSigningKey", base64::encode(memberKeys.signingKey())},
                    {"memberAgreementKey", base64::encode(memberKeys.agreementKey())},
                    {"keys", coding::encode(keys)},
                    {"certificate", coding::encode(certificate)}};
    co_await send(request("POST", "/v1/vault", cloudReplies::text(body)));
}

QCoro::Task<> CloudClient::putVault(Bytes ciphertext, std::int64_t baseVersion) const {
    const Json body{{"ciphertext", base64::encode(ciphertext)}, {"baseVersion", baseVersion}};
    // A 409 is not allowed through, so a version conflict answered that way arrives as refused
    // with status 409.
    co_await send(request("PUT", "/v1/vault", cloudReplies::text(body)));
}

QCoro::Task<> CloudClient::putVaultKey(std::string kind, std::string ref, Bytes ciphertext) const {
    const Json body{{"ciphertext", base64::encode(ciphertext)}};
    // Each part is encoded separately, so kind "a/b" with ref "c" gives "a%2Fb/c", still two
    // segments.
    co_await send(request("PUT", "/v1/vault/keys/" + pathSegment(kind) + "/" + pathSegment(ref), cloudReplies::text(body)));
}

QCoro::Task<> CloudClient::resetVault() const { co_await send(request("DELETE", "/v1/vault", std::nullopt)); }

QCoro::Task<> CloudClient::putWorkspaceKey(std::string workspaceID, Bytes signingKey) const {
    const Json body{{"signingKey", base64::encode(signingKey)}};
    // "/key" takes the one signing key; addWorkspaceKey and workspaceKeys use "/keys".
    co_await send(request("PUT", workspacePath(workspaceID, "/key"), cloudReplies::text(body)));
}

QCoro::Task<> CloudClient::addWorkspaceKey(std::string workspaceID, std::int64_t version,
                                           std::vector<std::pair<std::string, Bytes>> wrapped) const {
    // Started as an array, since a default Json is null: with no members the body holds [], not
    // null.
    Json members = Json::array();
    for (const auto& [userID, ciphertext] : wrapped) {
        members.push_back(Json{{"userId", userID}, {"ciphertext", base64::encode(ciphertext)}});
    }
    const Json body{{"version", version}, {"wrapped", std::move(members)}};
    co_await send(request("PUT", workspacePath(workspaceID, "/keys"), cloudReplies::text(body)));
}

QCoro::Task<CloudWorkspaceKeys> CloudClient::workspaceKeys(std::string workspaceID) const {
    const CloudResponse response = co_await send(request("GET", workspacePath(workspaceID, "/keys"), std::nullopt));
    co_return cloudReplies::decode<CloudWorkspaceKeys>(response.body);
}

QCoro::Task<CloudRevocations> CloudClient::revocations(std::string workspaceID) const {
    const CloudResponse response =
        co_await send(request("GET", workspacePath(workspaceID, "/revocations"), std::nullopt));
    co_return cloudReplies::decode<CloudRevocations>(response.body);
}

QCoro::Task<> CloudClient::putRevocations(std::string workspaceID, const RevocationList& list) const {
    // As in addWorkspaceKey, an empty list goes out as []. The keys keep the list's order, and the
    // signature is sent as it stands.
    Json keys = Json::array();
    for (const auto& key : list.revokedKeys) keys.push_back(base64::encode(key));
    const Json body{{"sequence", list.sequence}, {"revokedKeys", std::move(keys)}, {"signature", base64::encode(list.signature)}};
    co_await send(request("PUT", workspacePath(workspaceID, "/revocations"), cloudReplies::text(body)));
}

}  // namespace vintrel
