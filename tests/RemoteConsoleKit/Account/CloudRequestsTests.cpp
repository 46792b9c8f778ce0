/*
 * Runs CloudClient against the test account service and checks both the requests that arrive there
 * and the results that come back. The service logs its requests, so a test makes a call, waits for
 * it and then reads the method, target, headers or body from the log. One long table covers the
 * calls row by row; the other tests look at body values, the escaping of ids in paths and the
 * joining of the base address. Calls change what the service stores, so their order within a test
 * matters.
 */
#include <functional>
#include <set>

#include "CloudServiceFixture.h"
#include "RemoteConsoleKit/Account/CloudMessage.h"
#include "RemoteConsoleKit/Account/WebSignIn.h"
#include "RemoteCrypto/Identity.h"
#include "RemoteCrypto/MacClaim.h"
#include "RemoteCrypto/RevocationList.h"
#include "RemoteCrypto/WorkspaceGrant.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {
namespace {

using testing::wait;

// The headers a call must carry: neither, authorization alone, or authorization with x-device-id.
// The table test also checks that a header not called for is absent.
enum class Creds { none, bearer, bearerAndDevice };

// One row of the table test: a call and what the service must have logged for it. run is a
// function so that the request goes out inside the loop, after the log has been cleared, and not
// while the table is being built.
struct Expected {
    std::string call;
    std::function<void()> run;
    std::string method;
    std::string target;
    Creds credentials;
    // An empty set is not the same as nothing: it demands a JSON body without keys, which is what
    // signOut sends.
    std::optional<std::set<std::string>> bodyKeys;  // nothing: no body at all
};

// Gathers top-level keys only, so nested values need checks of their own. Parsing throws on text
// that is not JSON, an empty body included, and that fails the test.
std::set<std::string> keysOf(const std::string& body) {
    std::set<std::string> keys;
    const Json json = Json::parse(body);
    for (const auto& [key, value] : json.items()) keys.insert(key);
    return keys;
}

class CloudRequests : public testing::CloudServiceFixture {};

TEST_F(CloudRequests, EveryCallSendsItsMethodPathHeadersAndBody) {
    const AccountKeys member = AccountKeys::generate();
    const AccountKeys other = AccountKeys::generate();
    // A second device, so that revoke does not hit the one whose id later rows still send in
    // x-device-id.
    const std::string otherDevice = wait(signingIn().registerDevice("Laptop", other)).id;
    const WebSignIn browser;
    // The code is issued for this object's challenge and the exchange row sends its verifier, so
    // both have to come from the same WebSignIn.
    const std::string code = service.browserCode(user.id, browser.challenge);
    const std::string ws = user.workspaceID;
    const DeviceIdentity mac("Mac mini");
    const MacClaim claim = MacClaim::sign(mac, ws, 1700000000);
    // The path of deleteMac names a Mac by the SHA-256 hex digest of its raw key, not of the
    // base64 text that the joins below are given.
    const std::string macID = Digest::sha256Hex(claim.macKey);
    // Two joins for the same key, because one row approves a join and another declines one.
    const std::string join = service.addJoin(ws, base64::encode(claim.macKey), "Mac mini");
    const std::string join2 = service.addJoin(ws, base64::encode(claim.macKey), "Mac mini");
    const auto workspaceKey = WorkspaceKeys::newPrivateKey();
    const RevocationList revocations =
        RevocationList::issue(ws, 1, {other.signingKey()}, workspaceKey.bytes());
    const CloudCertificate certificate{1700000000000, base64::encode(member.sign("certificate"))};
    const std::string otp = service.emailCode();
    // A separate session for the signOut row, so that it does not end the one behind token, which
    // deleteAccount still uses.
    const std::string secondToken = service.signIn(user.id);
    // The signature below covers the user, the device and this time, so the bind row must send the
    // same deviceID and bindTime.
    const std::int64_t bindTime = 1700000000123;
    const Bytes bindSignature = deviceKeys.sign(CloudMessage::deviceBind(user.id, deviceID, bindTime));
    service.clearRequests();

    // The rows capture this client and the other locals by reference, so they have to run before
    // the test returns.
    const auto c = signedIn();
    const std::string wsPath = "/v1/workspaces/" + ws;
    // Rows run from top to bottom and share the service's state. putVault names version 1, which
    // is what createVault leaves behind; revoke follows the rows that address otherDevice; and
    // deleteAccount is followed only by a signed-out call. A new row that needs the account
    // belongs before deleteAccount.
    const std::vector<Expected> table{
        {"exchange", [&] { wait(signedOut().exchange(code, browser.verifier)); }, "POST", "/app/exchange", Creds::none,
         std::set<std::string>{"code", "verifier"}},
        {"sendCode", [&] { wait(signedOut().sendCode("anna@example.com", true)); }, "POST", "/account/code",
         Creds::none, std::set<std::string>{"email", "intent"}},
        {"signIn", [&] { wait(signedOut().signIn("anna@example.com", otp, "  Anna  ")); }, "POST",
         "/auth/sign-in/email-otp", Creds::none, std::set<std::string>{"email", "otp", "name"}},
        {"me", [&] { wait(signingIn().me()); }, "GET", "/v1/me", Creds::bearer, std::nullopt},
        {"registerDevice", [&] { wait(signingIn().registerDevice("Spare", AccountKeys::generate())); }, "POST",
         "/v1/devices", Creds::bearer, std::set<std::string>{"name", "platform", "signingKey", "agreementKey"}},
        {"bind", [&] { wait(signingIn().bind(deviceID, bindTime, bindSignature)); }, "POST",
         "/v1/devices/" + deviceID + "/bind", Creds::bearer, std::set<std::string>{"timestamp", "signature"}},
        {"devices", [&] { wait(c.devices()); }, "GET", "/v1/devices", Creds::bearerAndDevice, std::nullopt},
        {"createVault",
         [&] { wait(c.createVault(Bytes{1, 2}, member, {{"recovery", "recovery", "d3I="}}, certificate)); }, "POST",
         "/v1/vault", Creds::bearerAndDevice,
         std::set<std::string>{"ciphertext", "memberSigningKey", "memberAgreementKey", "keys", "certificate"}},
        {"vault", [&] { wait(c.vault()); }, "GET", "/v1/vault", Creds::bearerAndDevice, std::nullopt},
        {"putVault", [&] { wait(c.putVault(Bytes{3}, 1)); }, "PUT", "/v1/vault", Creds::bearerAndDevice,
         std::set<std::string>{"ciphertext", "baseVersion"}},
        {"putVaultKey", [&] { wait(c.putVaultKey("device", otherDevice, Bytes{4})); }, "PUT",
         "/v1/vault/keys/device/" + otherDevice, Creds::bearerAndDevice, std::set<std::string>{"ciphertext"}},
        {"certify", [&] { wait(c.certify(otherDevice, certificate, std::nullopt)); }, "POST",
         "/v1/devices/" + otherDevice + "/certificate", Creds::bearerAndDevice, std::set<std::string>{"certificate"}},
        {"putWorkspaceKey", [&] { wait(c.putWorkspaceKey(ws, WorkspaceKeys::publicKey(workspaceKey.bytes()))); },
         "PUT", wsPath + "/key", Creds::bearerAndDevice, std::set<std::string>{"signingKey"}},
        {"addWorkspaceKey", [&] { wait(c.addWorkspaceKey(ws, 1, {{user.id, Bytes{5}}})); }, "PUT", wsPath + "/keys",
         Creds::bearerAndDevice, std::set<std::string>{"version", "wrapped"}},
        {"workspaceKeys", [&] { wait(c.workspaceKeys(ws)); }, "GET", wsPath + "/keys", Creds::bearerAndDevice,
         std::nullopt},
        {"revocations", [&] { wait(c.revocations(ws)); }, "GET", wsPath + "/revocations", Creds::bearerAndDevice,
         std::nullopt},
        {"putRevocations", [&] { wait(c.putRevocations(ws, revocations)); }, "PUT", wsPath + "/revocations",
         Creds::bearerAndDevice, std::set<std::string>{"sequence", "revokedKeys", "signature"}},
        {"claimMac", [&] { wait(c.claimMac(ws, claim)); }, "POST", wsPath + "/macs", Creds::bearerAndDevice,
         std::set<std::string>{"macKey", "time", "signature"}},
        {"macs", [&] { wait(c.macs(ws)); }, "GET", wsPath + "/macs", Creds::bearerAndDevice, std::nullopt},
        {"deleteMac", [&] { wait(c.deleteMac(ws, macID)); }, "DELETE", wsPath + "/macs/" + macID,
         Creds::bearerAndDevice, std::nullopt},
        {"macJoins", [&] { wait(c.macJoins(ws)); }, "GET", wsPath + "/mac-joins", Creds::bearerAndDevice,
         std::nullopt},
        {"approveJoin", [&] { wait(c.approveJoin(ws, join, "{}")); }, "POST",
         wsPath + "/mac-joins/" + join + "/approve", Creds::bearerAndDevice, std::set<std::string>{"grant"}},
        {"declineJoin", [&] { wait(c.declineJoin(ws, join2)); }, "POST", wsPath + "/mac-joins/" + join2 + "/decline",
         Creds::bearerAndDevice, std::nullopt},
        {"records", [&] { wait(c.records(ws, 0)); }, "GET", wsPath + "/records?after=0", Creds::bearerAndDevice,
         std::nullopt},
        {"putRecord", [&] { wait(c.putRecord(ws, "prefs", {"preferences", true, false, 0, 0, "Y3Q=", "c2ln"})); },
         "PUT", wsPath + "/records/prefs", Creds::bearerAndDevice,
         std::set<std::string>{"kind", "personal", "deleted", "baseVersion", "keyVersion", "ciphertext", "signature"}},
        {"reportIssue",
         [&] { wait(c.reportIssue("bug", "It broke", std::nullopt, "1.0", "Debian 12", std::nullopt)); }, "POST",
         "/support/report", Creds::bearerAndDevice, std::set<std::string>{"category", "message", "appVersion", "system"}},
        {"revoke", [&] { wait(c.revoke(otherDevice)); }, "POST", "/v1/devices/" + otherDevice + "/revoke",
         Creds::bearerAndDevice, std::nullopt},
        {"resetVault", [&] { wait(c.resetVault()); }, "DELETE", "/v1/vault", Creds::bearerAndDevice, std::nullopt},
        {"signOut", [&] { wait(CloudClient(transport, secondToken, deviceID).signOut()); }, "POST", "/auth/sign-out",
         Creds::bearerAndDevice, std::set<std::string>{}},
        {"deleteAccount", [&] { wait(c.deleteAccount()); }, "DELETE", "/v1/me", Creds::bearerAndDevice, std::nullopt},
        {"reportIssue signed out",
         [&] { wait(signedOut().reportIssue("bug", "It broke", "a@example.com", "dev", "Debian 12", "log")); }, "POST",
         "/support/report", Creds::none,
         std::set<std::string>{"category", "message", "email", "appVersion", "system", "diagnostics"}},
    };

    for (const auto& row : table) {
        SCOPED_TRACE(row.call);
        // Clearing right before the call makes front() this row's request, and a count of one
        // shows that the call sent nothing else. The ASSERT checks end the whole test, since later
        // rows may build on this one.
        service.clearRequests();
        ASSERT_NO_THROW(row.run());
        ASSERT_EQ(service.requests().size(), 1u);
        const auto& sent = service.requests().front();
        EXPECT_EQ(sent.method, row.method);
        EXPECT_EQ(sent.target, row.target);
        EXPECT_GE(sent.status, 200);
        EXPECT_LE(sent.status, 299);
        // Gives nothing for an absent header, so one comparison covers both an expected value and
        // an expected absence.
        const auto header = [&](const char* name) -> std::optional<std::string> {
            const auto found = sent.headers.find(name);
            return found == sent.headers.end() ? std::nullopt : std::optional(found->second);
        };
        // signOut is the one row whose client holds secondToken. It is found by its call text, so
        // renaming that row means changing this line too.
        const std::string expectedToken = row.call == "signOut" ? secondToken : token;
        EXPECT_EQ(header("authorization"),
                  row.credentials == Creds::none ? std::nullopt : std::optional("Bearer " + expectedToken));
        EXPECT_EQ(header("x-device-id"),
                  row.credentials == Creds::bearerAndDevice ? std::optional(deviceID) : std::nullopt);
        if (row.bodyKeys) {
            EXPECT_EQ(header("content-type"), std::optional<std::string>("application/json"));
            EXPECT_EQ(keysOf(sent.body), *row.bodyKeys);
        } else {
            // Calls without a body must not announce a content type either, and that includes POST
            // calls such as revoke and declineJoin.
            EXPECT_EQ(header("content-type"), std::nullopt);
            EXPECT_TRUE(sent.body.empty());
        }
    }
}

TEST_F(CloudRequests, BodiesCarryTheirValuesAsTheServiceReadsThem) {
    const auto c = signedIn();
    // The name is sent with its outer spaces; the client does not trim it.
    wait(signedOut().signIn("anna@example.com", service.emailCode(), "  Anna  "));
    EXPECT_EQ(Json::parse(service.requests().back().body)["name"], "  Anna  ");
    // A name made only of spaces, tabs and the ideographic space U+3000 is left out of the body,
    // just like one that was not given.
    for (const std::optional<std::string>& blank : {std::optional<std::string>(" \t\u3000 "), std::optional<std::string>()}) {
        wait(signedOut().signIn("anna@example.com", service.emailCode(), blank));
        EXPECT_EQ(keysOf(service.requests().back().body), (std::set<std::string>{"email", "otp"}));
    }
    // A line feed does not count as blank, so here the name is sent. Treating all whitespace alike
    // would break this case.
    wait(signedOut().signIn("anna@example.com", service.emailCode(), "\n"));
    EXPECT_EQ(keysOf(service.requests().back().body), (std::set<std::string>{"email", "otp", "name"}));

    const AccountKeys member = AccountKeys::generate();
    // An empty key list must be sent as an empty array and not left out. The bytes 1, 2, 3 travel
    // as the base64 text AQID.
    wait(c.createVault(Bytes{1, 2, 3}, member, {}, CloudCertificate{7, "c2ln"}));
    // Read before the next call, because back() would then be the request of c.vault().
    const Json vault = Json::parse(service.requests().back().body);
    EXPECT_EQ(vault["keys"], Json::array());
    EXPECT_EQ(vault["memberAgreementKey"], base64::encode(member.agreementKey()));
    EXPECT_EQ(vault["certificate"], (Json{{"issuedAt", 7}, {"signature", "c2ln"}}));
    EXPECT_EQ(vault["ciphertext"], "AQID");
    const auto stored = wait(c.vault());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->version, 1);
    EXPECT_EQ(stored->memberSigningKey, base64::encode(member.signingKey()));

    // The last argument is optional. Given the single byte 9, the body gains wrappedVaultKey as
    // "CQ=="; the table test passes nothing and expects certificate as the only key.
    wait(c.certify(deviceID, {8, "c2ln"}, Bytes{9}));
    EXPECT_EQ(Json::parse(service.requests().back().body)["wrappedVaultKey"], "CQ==");
    wait(c.addWorkspaceKey(user.workspaceID, 2, {}));
    EXPECT_EQ(Json::parse(service.requests().back().body)["wrapped"], Json::array());
    const auto key = WorkspaceKeys::newPrivateKey();
    wait(c.putRevocations(user.workspaceID, RevocationList::issue(user.workspaceID, 1, {}, key.bytes())));
    const Json list = Json::parse(service.requests().back().body);
    EXPECT_EQ(list["revokedKeys"], Json::array());
    EXPECT_EQ(list["sequence"], 1);
    // The signature is compared with the text that was sent, so it has to survive storing and
    // reading unaltered.
    const auto revocations = wait(c.revocations(user.workspaceID));
    EXPECT_EQ(revocations.sequence, 1);
    EXPECT_EQ(revocations.signature, list["signature"].get<std::string>());
}

// Ids are escaped byte by byte in UTF-8, so "é" becomes %C3%A9. A percent sign is escaped as well:
// "50%" becomes "50%25", which decodes back to the id and not to something else.
TEST_F(CloudRequests, IdsTravelAsOnePathSegment) {
    const struct {
        std::string id;
        std::string segment;
    } cases[] = {{"a/b", "a%2Fb"},
                 {"x?y", "x%3Fy"},
                 {"50%", "50%25"},
                 {"dev-7_A.b~", "dev-7_A.b~"},
                 {"a b#c", "a%20b%23c"},
                 {"é", "%C3%A9"},
                 {"tab\tnl\n", "tab%09nl%0A"},
                 // What a segment may hold stays as it is, so that a service
                 // routing on the raw path sees the id itself.
                 {"ws:1@a!", "ws:1@a!"},
                 {"$&'()*+,;=", "$&'()*+,;="}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(CloudClient::pathSegment(c.id), c.segment);
        service.clearRequests();
        // No device has these ids, so the service's own unknown_device answer shows that the
        // request arrived and reached the bind route.
        const auto refused = failure<CloudError>(signingIn().bind(c.id, 1, Bytes(64)));
        ASSERT_TRUE(refused);
        EXPECT_EQ(*refused, CloudError::refused(404, "unknown_device"));
        ASSERT_EQ(service.requests().size(), 1u);
        // The route has a single placeholder for the id, so even "a/b" was taken as one segment;
        // the target shows the escaped spelling that was sent.
        EXPECT_EQ(service.requests()[0].route, "POST /v1/devices/{}/bind");
        EXPECT_EQ(service.requests()[0].target, "/v1/devices/" + c.segment + "/bind");
    }
    // A dot segment would be removed on the way (Qt decodes %2E and
    // normalises the path), so such a request is never sent.
    service.clearRequests();
    for (const std::string dots : {".", ".."}) {
        // pathSegment itself still returns an escaped form for dots. The refusal comes when a call
        // is made with such an id, and it ends in invalidResponse.
        EXPECT_EQ(CloudClient::pathSegment(dots), dots == "." ? "%2E" : "%2E%2E");
        EXPECT_EQ(failure<CloudError>(signingIn().bind(dots, 1, Bytes(64))), CloudError::invalidResponse());
        EXPECT_EQ(failure<CloudError>(signedIn().revocations(dots)), CloudError::invalidResponse());
    }
    // The error alone would not show whether a request had gone out; the empty log does.
    EXPECT_TRUE(service.requests().empty());
    // Dots within a longer id do not stop the request, because ws%2F..%2Fx as a whole is not a dot
    // segment. The result of the call is ignored, as only the target matters here.
    failure<CloudError>(signedIn().deleteMac("ws/../x", "m?after=1"));
    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(service.requests()[0].target, "/v1/workspaces/ws%2F..%2Fx/macs/m%3Fafter=1");
}

TEST_F(CloudRequests, TheBaseAddressIsJoinedAsText) {
    // The base ends in a slash and the path begins with one, so the joined text holds two in a
    // row. The request must still arrive at the usual path.
    const auto slashed = std::make_shared<NetworkCloudTransport>(QString::fromStdString(service.baseURL() + "/"));
    failure<CloudError>(CloudClient(slashed, token).me());
    ASSERT_EQ(service.requests().size(), 1u);
    // Qt's HTTP stack merges the two slashes on the way.
    EXPECT_EQ(service.requests()[0].path, "/v1/me");

    // A malformed base is accepted when the transport is built and shows up only when a call is
    // made. The count stays at one, from the call above, so nothing was sent.
    const auto broken = std::make_shared<NetworkCloudTransport>(QStringLiteral("not a url"));
    EXPECT_EQ(failure<CloudError>(CloudClient(broken, token).me()), CloudError::invalidResponse());
    EXPECT_EQ(service.requests().size(), 1u);
}

}  // namespace
}  // namespace vintrel
