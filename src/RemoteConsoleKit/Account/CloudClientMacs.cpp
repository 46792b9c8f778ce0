/*
 * Sends the workspace calls for Macs, join requests and records, and the issue report. Ids become
 * path segments, payloads become JSON, and send() throws for a refused status before a reply is
 * read. Two calls give a status their own meaning: records() turns a 410 into resyncRequired, and
 * putRecord() takes a 409 as a conflict result instead of an error.
 */
#include "RemoteConsoleKit/Account/CloudClient.h"
#include "RemoteConsoleKit/Account/CloudReplies.h"
#include "RemoteCrypto/MacClaim.h"
#include "VintrelCore/Utilities/Numeric.h"

namespace vintrel {

namespace {

// A 409 reply of a record write: the service's current record, if any.
std::optional<CloudRecord> conflictingRecord(std::string_view body) {
    // A body without "current" gives no record; one that does not parse throws, and putRecord lets
    // that through.
    return coding::optional<CloudRecord>(coding::parse(body), "current");
}

}  // namespace

QCoro::Task<> CloudClient::claimMac(std::string workspaceID, const MacClaim& claim) const {
    // claim is a reference, so its fields are copied into the body before the first wait.
    const Json body{{"macKey", base64::encode(claim.macKey)},
                    {"time", claim.time},
                    {"signature", base64::encode(claim.signature)}};
    co_await send(request("POST", workspacePath(workspaceID, "/macs"), cloudReplies::text(body)));
}

QCoro::Task<> CloudClient::deleteMac(std::string workspaceID, std::string macID) const {
    co_await send(request("DELETE", workspacePath(workspaceID, "/macs/" + pathSegment(macID)), std::nullopt));
}

QCoro::Task<std::vector<CloudMac>> CloudClient::macs(std::string workspaceID) const {
    const CloudResponse response = co_await send(request("GET", workspacePath(workspaceID, "/macs"), std::nullopt));
    co_return cloudReplies::decodeList<CloudMac>(response.body, "macs");
}

QCoro::Task<std::vector<CloudMacJoin>> CloudClient::macJoins(std::string workspaceID) const {
    const CloudResponse response = co_await send(request("GET", workspacePath(workspaceID, "/mac-joins"), std::nullopt));
    // The list stands under "joins", unlike the path's "mac-joins".
    co_return cloudReplies::decodeList<CloudMacJoin>(response.body, "joins");
}

QCoro::Task<> CloudClient::approveJoin(std::string workspaceID, std::string joinID, std::string grant) const {
    const Json body{{"grant", std::move(grant)}};
    // joinID is encoded on its own, so a slash in it cannot shift the "/approve" that follows.
    co_await send(request("POST", workspacePath(workspaceID, "/mac-joins/" + pathSegment(joinID) + "/approve"),
                          cloudReplies::text(body)));
}

QCoro::Task<> CloudClient::declineJoin(std::string workspaceID, std::string joinID) const {
    co_await send(
        request("POST", workspacePath(workspaceID, "/mac-joins/" + pathSegment(joinID) + "/decline"), std::nullopt));
}

QCoro::Task<CloudRecordPage> CloudClient::records(std::string workspaceID, std::int64_t after) const {
    // The number is plain decimal text, so the query needs no encoding: an after of 41 gives
    // "/records?after=41".
    auto pending = send(request("GET", workspacePath(workspaceID, "/records?after=" + decimalText(after)), std::nullopt));
    std::optional<CloudResponse> response;
    try {
        response = co_await std::move(pending);
    } catch (const CloudError& error) {
        // Only 410 is translated; any other CloudError is rethrown as it came. Both ways leave the
        // function, so response is set once the try block is passed.
        if (error.isRefused(410)) throw CloudError::resyncRequired();
        throw;
    }
    co_return cloudReplies::decode<CloudRecordPage>(response->body);
}

QCoro::Task<CloudClient::WriteResult> CloudClient::putRecord(std::string workspaceID, std::string recordID,
                                                             CloudRecordWrite write) const {
    // The final true lets a 409 through send(); other refusals still throw.
    const CloudResponse response =
        co_await send(request("PUT", workspacePath(workspaceID, "/records/" + pathSegment(recordID)),
                              cloudReplies::text(coding::encode(write))),
                      true);
    // The decoder's own error passes on here: the push reports it as it is.
    if (response.status == 409) co_return WriteResult{WriteResult::Kind::conflict, conflictingRecord(response.body)};
    co_return WriteResult{WriteResult::Kind::written, decodeJson<CloudRecord>(response.body)};
}

QCoro::Task<> CloudClient::reportIssue(std::string category, std::string message, std::optional<std::string> email,
                                       std::string appVersion, std::string system,
                                       std::optional<std::string> diagnostics) const {
    Json body{{"category", std::move(category)},
              {"message", std::move(message)},
              {"appVersion", std::move(appVersion)},
              {"system", std::move(system)}};
    // Only presence is tested, so an empty address or text is sent as given, and an absent one
    // leaves the field out.
    if (email) body["email"] = *email;
    if (diagnostics) body["diagnostics"] = *diagnostics;
    co_await send(request("POST", "/support/report", cloudReplies::text(body)));
}

}  // namespace vintrel
