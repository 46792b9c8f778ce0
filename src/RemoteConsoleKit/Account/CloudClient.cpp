/*
 * Turns account calls into HTTP requests and reads the replies. Each endpoint builds its path and
 * JSON body, lets request() attach the credentials, then awaits send(), which throws for a status
 * that statusError() does not accept, so code after that await sees an accepted reply. The sign-in
 * calls (exchange, sendCode, signIn) go without credentials; the two that yield a token return it
 * and leave the client's own token unchanged.
 */
#include "RemoteConsoleKit/Account/CloudClient.h"

#include "RemoteConsoleKit/Account/AccountKeys.h"
#include "RemoteConsoleKit/Account/CloudReplies.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Text.h"

#include <string_view>

namespace vintrel {

namespace {

// What may stand in a path segment as it is (RFC 3986 pchar less
// percent-encodings): a service that routes on the raw path sees the id
// exactly as it was chosen.
bool isSegmentCharacter(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    // "%" is not in the list, so an id that already holds "%2F" goes out as "%252F" and decodes
    // back to the same text.
    return std::string_view("-._~!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos;
}

// The failure body's word: "error", else "code", else the status. A body
// that is not such an object (an HTML page, an "error" that is a number)
// gives the status.
std::string refusalText(const CloudResponse& response) {
    const std::string fallback = "HTTP " + decimalText(static_cast<std::int64_t>(response.status));
    try {
        const Json json = coding::parse(response.body);
        const auto error = coding::optional<std::string>(json, "error");
        const auto code = coding::optional<std::string>(json, "code");
        if (error) return *error;
        if (code) return *code;
    } catch (const DecodingError&) {
    } catch (const Json::exception&) {
    }
    return fallback;
}

// Only the space separators and the tab count as blank: a name of line
// breaks is still given. Bytes that are not UTF-8 count as text.
bool isBlankName(std::string_view name) { return text::trimmed(name, text::TrimSet::spacesAndTabs).empty(); }

}  // namespace

CloudClient::CloudClient(std::shared_ptr<CloudTransport> transport, std::optional<std::string> token,
                         std::optional<std::string> deviceID)
    : token(std::move(token)), deviceID(std::move(deviceID)), transport_(std::move(transport)) {}

// Works byte by byte: "a/b" becomes "a%2Fb", and a two-byte UTF-8 letter becomes two escapes. An
// empty id gives an empty segment.
std::string CloudClient::pathSegment(std::string_view id) {
    static constexpr char hex[] = "0123456789ABCDEF";
    // A dot passes isSegmentCharacter, but a segment that is just "." or ".." means a step in the
    // path and could be resolved away, so those ids become "%2E" and "%2E%2E"; "a.b" stays.
    const bool dots = id == "." || id == "..";
    std::string out;
    for (const char c : id) {
        // Where char is signed, a byte from 0x80 up would be negative and index hex out of range.
        const auto byte = static_cast<unsigned char>(c);
        if (isSegmentCharacter(byte) && !dots) {
            out += c;
        } else {
            out += '%';
            // High four bits first: "/" is 0x2F, giving hex[2] and hex[15], so "2F".
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    return out;
}

std::optional<CloudError> CloudClient::statusError(const CloudResponse& response, bool allowConflict) {
    if (response.status >= 200 && response.status <= 299) return std::nullopt;
    // Tested ahead of the general refusal, so the body of a 401 is not read and its error word is
    // dropped.
    if (response.status == 401) return CloudError::unauthenticated();
    // A caller that allows a 409 gets it as a normal reply and must look at the status itself.
    if (response.status == 409 && allowConflict) return std::nullopt;
    return CloudError::refused(response.status, refusalText(response));
}

std::string CloudClient::bearer(const CloudResponse& response) {
    const auto found = response.headers.find("set-auth-token");
    if (found == response.headers.end() || found->second.empty()) throw CloudError::invalidResponse();
    return found->second;
}

std::string CloudClient::workspacePath(std::string_view workspaceID, std::string_view rest) {
    // Only the id is encoded; rest may carry slashes and a query, so ids inside it must already
    // have gone through pathSegment.
    return "/v1/workspaces/" + pathSegment(workspaceID) + std::string(rest);
}

CloudRequest CloudClient::request(std::string method, std::string path, std::optional<std::string> body,
                                  bool authorized) const {
    CloudRequest out{std::move(method), std::move(path), std::move(body), std::nullopt, std::nullopt, {}};
    if (authorized) {
        // Copied, so a later change to the client's public fields does not reach a request already
        // built. Either may be absent; nothing here checks.
        out.token = token;
        out.deviceID = deviceID;
    }
    return out;
}

QCoro::Task<CloudResponse> CloudClient::send(CloudRequest request, bool allowConflict) const {
    // Held by the task, so that it outlives a client that goes first.
    const std::shared_ptr<CloudTransport> transport = transport_;
    CloudResponse response = co_await transport->send(std::move(request));
    // The client may be gone after the wait, so nothing from here on may touch a member;
    // statusError is static.
    if (auto error = statusError(response, allowConflict)) throw *error;
    co_return response;
}

QCoro::Task<std::string> CloudClient::exchange(std::string code, std::string verifier) const {
    const Json body{{"code", std::move(code)}, {"verifier", std::move(verifier)}};
    const CloudResponse response = co_await send(request("POST", "/app/exchange", cloudReplies::text(body), false));
    try {
        co_return coding::required<std::string>(coding::parse(response.body), "token");
    } catch (const DecodingError&) {
    } catch (const Json::exception&) {
    }
    throw CloudError::invalidResponse();
}

// Sends an empty JSON object as the body. The client still holds its token afterwards.
QCoro::Task<> CloudClient::signOut() const {
    co_await send(request("POST", "/auth/sign-out", cloudReplies::text(Json::object())));
}

QCoro::Task<> CloudClient::sendCode(std::string email, bool creating) const {
    const Json body{{"email", std::move(email)}, {"intent", creating ? "create" : "sign-in"}};
    co_await send(request("POST", "/account/code", cloudReplies::text(body), false));
}

QCoro::Task<std::string> CloudClient::signIn(std::string email, std::string code,
                                             std::optional<std::string> name) const {
    Json body{{"email", std::move(email)}, {"otp", std::move(code)}};
    // Blankness only decides whether the field is sent: "  " is left out, while " Ann " goes with
    // its spaces.
    if (name && !isBlankName(*name)) body["name"] = *name;
    const CloudResponse response =
        co_await send(request("POST", "/auth/sign-in/email-otp", cloudReplies::text(body), false));
    co_return bearer(response);
}

QCoro::Task<CloudMe> CloudClient::me() const {
    const CloudResponse response = co_await send(request("GET", "/v1/me", std::nullopt));
    co_return cloudReplies::decode<CloudMe>(response.body);
}

QCoro::Task<CloudDevice> CloudClient::registerDevice(std::string name, const AccountKeys& keys) const {
    // keys is a reference, so it is read into the body before the first wait; after the co_await
    // the caller's object may be gone.
    const Json body{{"name", std::move(name)},
                    {"platform", "mac"},
                    {"signingKey", base64::encode(keys.signingKey())},
                    {"agreementKey", base64::encode(keys.agreementKey())}};
    const CloudResponse response = co_await send(request("POST", "/v1/devices", cloudReplies::text(body)));
    co_return cloudReplies::decode<CloudDevice>(response.body);
}

// The deviceID parameter hides the member of that name: the path names the device given here,
// while request() still attaches the client's own id.
QCoro::Task<> CloudClient::bind(std::string deviceID, std::int64_t timestamp, Bytes signature) const {
    const Json body{{"timestamp", timestamp}, {"signature", base64::encode(signature)}};
    co_await send(request("POST", "/v1/devices/" + pathSegment(deviceID) + "/bind", cloudReplies::text(body)));
}

QCoro::Task<> CloudClient::certify(std::string deviceID, CloudCertificate certificate,
                                   std::optional<Bytes> wrappedVaultKey) const {
    Json body{{"certificate", coding::encode(certificate)}};
    // Without a key the field is left out, not sent as null.
    if (wrappedVaultKey) body["wrappedVaultKey"] = base64::encode(*wrappedVaultKey);
    co_await send(request("POST", "/v1/devices/" + pathSegment(deviceID) + "/certificate", cloudReplies::text(body)));
}

QCoro::Task<std::vector<CloudDevice>> CloudClient::devices() const {
    const CloudResponse response = co_await send(request("GET", "/v1/devices", std::nullopt));
    co_return cloudReplies::decodeList<CloudDevice>(response.body, "devices");
}

QCoro::Task<> CloudClient::revoke(std::string deviceID) const {
    co_await send(request("POST", "/v1/devices/" + pathSegment(deviceID) + "/revoke", std::nullopt));
}

QCoro::Task<> CloudClient::deleteAccount() const { co_await send(request("DELETE", "/v1/me", std::nullopt)); }

}  // namespace vintrel
