/*
 * Runs CloudClient first on hand-built responses, to pin how a status, body or header becomes an
 * error or a token, and then over HTTP and WebSocket against the fixture's test account service.
 * In the second part a reply is either the service's own or a fault set on a route, which stays in
 * force over repeated calls until it is replaced or cleared. wait gives the value of a finished
 * call, while failure<E> gives its error and is empty when the error is of another type. Steps
 * within a test share the service's state, so their order matters.
 */
#include <QWebSocket>

#include "CloudServiceFixture.h"
#include "RemoteConsoleKit/Account/WebSignIn.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

// Google Test finds this through the argument's namespace, so it has to stay outside the anonymous
// namespace below. Without it a failed comparison would not show the error's text.
void PrintTo(const CloudError& error, std::ostream* out) { *out << error.what(); }

namespace {

using testing::processUntil;
using testing::wait;
using Fault = TestAccountService::Fault;

TEST(CloudStatus, StatusesBecomeErrorsInOnePlace) {
    // allowConflict is off by default, so a case passes true only where it is about a caller that
    // reads a 409 as a result.
    const auto error = [](int status, std::string body, bool allowConflict = false) {
        return CloudClient::statusError(CloudResponse{status, std::move(body), {}}, allowConflict);
    };
    // Success is the whole range 200 to 299: both ends pass here, and the neighbours 199 and 300
    // are refused below.
    for (const int status : {200, 201, 204, 299}) EXPECT_FALSE(error(status, "")) << status;
    EXPECT_EQ(error(199, ""), CloudError::refused(199, "HTTP 199"));
    EXPECT_EQ(error(300, ""), CloudError::refused(300, "HTTP 300"));
    EXPECT_EQ(error(401, ""), CloudError::unauthenticated());
    // Allowing conflicts changes only the 409: a 401 still means that the sign-in no longer holds.
    EXPECT_EQ(error(401, "", true), CloudError::unauthenticated());
    EXPECT_FALSE(error(409, "{}", true));
    EXPECT_EQ(error(409, "{}"), CloudError::refused(409, "HTTP 409"));
    // The reason is the text of "error", then of "code", then "HTTP" with the status. An "error"
    // that is present decides alone: an empty text gives an empty reason, and the number 5 gives
    // "HTTP 400" although "code" holds a usable "x".
    EXPECT_EQ(error(409, R"({"error":"stale_sequence","code":"other"})"), CloudError::refused(409, "stale_sequence"));
    EXPECT_EQ(error(409, R"({"code":"key_exists"})"), CloudError::refused(409, "key_exists"));
    EXPECT_EQ(error(400, R"({"error":""})"), CloudError::refused(400, ""));
    EXPECT_EQ(error(400, R"({"error":5,"code":"x"})"), CloudError::refused(400, "HTTP 400"));
    // A body that is not JSON, such as a gateway's HTML page, must not throw while the error is
    // being built; it falls back to the status text.
    EXPECT_EQ(error(502, "<html><body>Bad gateway</body></html>"), CloudError::refused(502, "HTTP 502"));
    EXPECT_EQ(error(503, ""), CloudError::refused(503, "HTTP 503"));

    // The token is read from the set-auth-token header alone. An empty header throws like a
    // missing one, so a caller never goes on with an empty token, and a token in the body does not
    // count.
    EXPECT_EQ(CloudClient::bearer(CloudResponse{200, "", {{"set-auth-token", "t1"}}}), "t1");
    EXPECT_THROW(CloudClient::bearer(CloudResponse{200, "", {{"set-auth-token", ""}}}), CloudError);
    EXPECT_THROW(CloudClient::bearer(CloudResponse{200, R"({"token":"t"})", {}}), CloudError);
}

class CloudStatuses : public testing::CloudServiceFixture {};

// A code can be exchanged once, before it expires, and only with the verifier that belongs to its
// challenge. All three failures give the same invalid_code, so each step is built to have just one
// possible cause.
TEST_F(CloudStatuses, BrowserCodesAreSingleUseAndBoundToTheChallenge) {
    const WebSignIn browser;
    const std::string code = service.browserCode(user.id, browser.challenge);
    // A new WebSignIn has a verifier of its own, which does not fit the challenge the code was
    // issued for.
    EXPECT_EQ(failure<CloudError>(signedOut().exchange(code, WebSignIn().verifier)),
              CloudError::refused(400, "invalid_code"));
    // A new code is issued here, so the result does not depend on whether the failed attempt used
    // up the first one.
    const std::string second = service.browserCode(user.id, browser.challenge);
    const std::string token = wait(signedOut().exchange(second, browser.verifier));
    EXPECT_EQ(wait(CloudClient(transport, token).me()).user.id, user.id);
    // The verifier is right and the code worked a moment ago, so only its earlier use can explain
    // the refusal.
    EXPECT_EQ(failure<CloudError>(signedOut().exchange(second, browser.verifier)),
              CloudError::refused(400, "invalid_code"));
    const std::string expired = service.browserCode(user.id, browser.challenge);
    service.expireCodes();
    EXPECT_EQ(failure<CloudError>(signedOut().exchange(expired, browser.verifier)),
              CloudError::refused(400, "invalid_code"));

    // The connect page of the site answers with the callback address.
    const QUrl site(QString::fromStdString(service.baseURL() + "/account/"));
    const QUrl connect = browser.connectURL(site, "Studio", false);
    service.clearRequests();
    // The transport already holds the base URL, so that many characters are cut from the front and
    // the path with its query remains. FullyEncoded keeps the percent escapes that toString would
    // otherwise partly undo.
    const auto page = wait(transport->send(CloudRequest{"GET", connect.toString(QUrl::FullyEncoded).mid(
                                                                 QString::fromStdString(service.baseURL()).size()).toStdString()}));
    // The transport has to hand over the redirect instead of following it, because the code is in
    // the location header.
    EXPECT_EQ(page.status, 302);
    const auto callback = WebSignIn::code(QString::fromStdString(page.headers.at("location")));
    ASSERT_TRUE(callback);
    EXPECT_FALSE(wait(signedOut().exchange(*callback, browser.verifier)).empty());
}

TEST_F(CloudStatuses, TheServiceStatusesTheConsoleReliesOn) {
    const auto c = signedIn();
    const std::string ws = user.workspaceID;
    EXPECT_EQ(failure<CloudError>(CloudClient(transport, "stale-token").me()), CloudError::unauthenticated());
    // This has to run before createVault below: an account without a vault is an empty value, not
    // an error.
    EXPECT_EQ(wait(c.vault()), std::nullopt);
    // Both bind calls send the same 64-byte signature and differ only in the device. The unknown
    // device gives 404 and the known one 403, so the answer tells a missing device from a bad
    // signature.
    EXPECT_EQ(failure<CloudError>(signingIn().bind("device-unknown", 1, Bytes(64))),
              CloudError::refused(404, "unknown_device"));
    EXPECT_EQ(failure<CloudError>(signingIn().bind(deviceID, 1, Bytes(64))), CloudError::refused(403, "bad_signature"));

    const AccountKeys member = AccountKeys::generate();
    wait(c.createVault(Bytes{1}, member, {}, {1, "c2ln"}));
    // Creating is not repeatable: even the identical request is refused once a vault exists. The
    // workspace key below is likewise kept, not replaced.
    EXPECT_EQ(failure<CloudError>(c.createVault(Bytes{1}, member, {}, {1, "c2ln"})),
              CloudError::refused(409, "vault_exists"));
    wait(c.putWorkspaceKey(ws, Bytes(32, 1)));
    EXPECT_EQ(failure<CloudError>(c.putWorkspaceKey(ws, Bytes(32, 2))), CloudError::refused(409, "key_exists"));

    // Records: written, then a stale write conflicts with the current record.
    const CloudRecordWrite write{"preferences", true, false, 0, 0, "Y3Q=", "c2ln"};
    const auto written = wait(c.putRecord(ws, "prefs", write));
    ASSERT_EQ(written.kind, CloudClient::WriteResult::Kind::written);
    EXPECT_EQ(written.record->version, 1);
    EXPECT_EQ(written.record->deviceId, deviceID);
    // The same write is sent again, but the record has moved on to version 1. That is a normal
    // result and not an error, and it carries the current record, so the caller can merge without
    // another read.
    EXPECT_EQ(wait(c.putRecord(ws, "prefs", write)),
              (CloudClient::WriteResult{CloudClient::WriteResult::Kind::conflict, written.record}));
    // A base version of 5 for a record the service does not have is also a conflict, this time
    // with no record to return.
    auto unseen = write;
    unseen.baseVersion = 5;
    EXPECT_EQ(wait(c.putRecord(ws, "other", unseen)),
              (CloudClient::WriteResult{CloudClient::WriteResult::Kind::conflict, std::nullopt}));
    const auto page = wait(c.records(ws, 0));
    ASSERT_EQ(page.records.size(), 1u);
    EXPECT_EQ(page.cursor, page.records[0].seq);
    // This write comes after page.cursor was taken, so that cursor is behind when the records are
    // compacted. It then gives resyncRequired, while reading from 0 still lists both records.
    wait(c.putRecord(ws, "second", write));
    service.compactRecords();
    EXPECT_EQ(failure<CloudError>(c.records(ws, page.cursor)), CloudError::resyncRequired());
    EXPECT_EQ(wait(c.records(ws, 0)).records.size(), 2u);
}

TEST_F(CloudStatuses, ForcedAndSpoiledReplies) {
    const auto c = signedIn();
    const std::string ws = user.workspaceID;
    const std::string records = "GET /v1/workspaces/{}/records";
    const std::string putRecord = "PUT /v1/workspaces/{}/records/{}";
    const CloudRecordWrite write{"preferences", true, false, 0, 0, "", "c2ln"};

    // Reading records has no conflict result, so a 409 is an ordinary refusal here, unlike in
    // putRecord.
    service.setFault(records, Fault{409, R"({"error":"conflict"})"});
    EXPECT_EQ(failure<CloudError>(c.records(ws, 0)), CloudError::refused(409, "conflict"));
    service.setFault(records, Fault{429, R"({"error":"rate_limited"})"});
    EXPECT_EQ(failure<CloudError>(c.records(ws, 0)), CloudError::refused(429, "rate_limited"));
    service.setFault(records, Fault{502, "<html>Bad gateway</html>", 0, false, {{"Content-Type", "text/html"}}});
    EXPECT_EQ(failure<CloudError>(c.records(ws, 0)), CloudError::refused(502, "HTTP 502"));
    service.setFault(records, Fault{0, "", 0, true});
    EXPECT_EQ(failure<CloudError>(c.records(ws, 0)), CloudError::invalidResponse());

    service.setFault(putRecord, Fault{401});
    EXPECT_EQ(failure<CloudError>(c.putRecord(ws, "p", write)), CloudError::unauthenticated());
    // The status is a success, but the record lacks most of its fields. The next two checks
    // together show that the failure is a DecodingError and does not also count as a CloudError.
    service.setFault(putRecord, Fault{200, R"({"id":"p"})"});
    EXPECT_TRUE(failure<DecodingError>(c.putRecord(ws, "p", write)));
    EXPECT_FALSE(failure<CloudError>(c.putRecord(ws, "p", write)));
    // The same fault gave invalidResponse from records above but gives a DecodingError here, so a
    // caller of putRecord has to handle both error types.
    service.setFault(putRecord, Fault{0, "", 0, true});
    EXPECT_TRUE(failure<DecodingError>(c.putRecord(ws, "p", write)));

    // "No vault" is either a 200 with null or a 404. An object without its fields and an empty 204
    // are invalid instead, so a damaged reply is not mistaken for an account that has no vault
    // yet.
    const struct {
        std::string body;
        int status;
        bool absent;
    } vaults[] = {{"null", 200, true}, {"", 404, true}, {"{}", 200, false}, {"", 204, false}, {"", 403, false}};
    for (const auto& v : vaults) {
        SCOPED_TRACE(v.body + " " + std::to_string(v.status));
        service.setFault("GET /v1/vault", Fault{v.status, v.body});
        if (v.absent) {
            EXPECT_EQ(wait(c.vault()), std::nullopt);
        } else {
            EXPECT_EQ(failure<CloudError>(c.vault()),
                      v.status == 403 ? CloudError::refused(403, "forced") : CloudError::invalidResponse());
        }
    }

    // A 204 passes the status check, but me() has to read a body, so the missing one is an invalid
    // response.
    service.setFault("GET /v1/me", Fault{204});
    EXPECT_EQ(failure<CloudError>(c.me()), CloudError::invalidResponse());
    // An object without its list is invalid; only a list that is present and empty means that
    // there are no devices.
    service.setFault("GET /v1/devices", Fault{200, "{}"});
    EXPECT_EQ(failure<CloudError>(c.devices()), CloudError::invalidResponse());
    service.setFault("GET /v1/devices", Fault{200, R"({"devices":[]})"});
    EXPECT_TRUE(wait(c.devices()).empty());
    service.setFault("GET /v1/workspaces/{}/mac-joins", Fault{200, R"({"joins":[]})"});
    EXPECT_TRUE(wait(c.macJoins(ws)).empty());
    // The join lacks expiresAt, and one incomplete entry fails the whole list instead of being
    // left out.
    service.setFault("GET /v1/workspaces/{}/mac-joins",
                     Fault{200, R"({"joins":[{"id":"j","macKey":"k","name":"n","status":"pending","createdAt":1}]})"});
    EXPECT_EQ(failure<CloudError>(c.macJoins(ws)), CloudError::invalidResponse());
    service.setFault("POST /app/exchange", Fault{200, "{}"});
    EXPECT_EQ(failure<CloudError>(signedOut().exchange("c", "v")), CloudError::invalidResponse());
    service.setFault("POST /auth/sign-in/email-otp", Fault{200, R"({"token":"t"})"});
    EXPECT_EQ(failure<CloudError>(signedOut().signIn("a@example.com", "1", std::nullopt)), CloudError::invalidResponse());
    // The mixed-case header name is still found, and the empty body does not matter, since the
    // token comes from the header.
    service.setFault("POST /auth/sign-in/email-otp", Fault{200, "", 0, false, {{"Set-Auth-Token", "t2"}}});
    EXPECT_EQ(wait(signedOut().signIn("a@example.com", "1", std::nullopt)), "t2");
    // An empty reply is success where nothing is read.
    service.setFault("POST /auth/sign-out", Fault{200, ""});
    wait(c.signOut());
}

TEST_F(CloudStatuses, NetworkFailuresPassOnAsThemselves) {
    // The limit of 1500 ms runs out well before the delayed reply arrives, so the call ends as a
    // time-out and the test stays short.
    const auto quick = std::make_shared<NetworkCloudTransport>(QString::fromStdString(service.baseURL()),
                                                               std::chrono::milliseconds(1500));
    service.setFault("GET /v1/me", Fault{0, "", 15000});
    EXPECT_TRUE(failure<CloudNetworkError>(CloudClient(quick, token).me()));
    service.clearFaults();
    // The same transport is used again, to show that a time-out does not leave it unusable.
    EXPECT_EQ(wait(CloudClient(quick, token).me()).user.id, user.id);

    service.refuseConnections(true);
    const auto error = failure<CloudNetworkError>(signedIn().me());
    ASSERT_TRUE(error);
    // Error texts tend to end up in logs and on screen, so this one must not contain the bearer
    // token.
    EXPECT_EQ(std::string(error->what()).find(token), std::string::npos);
    service.refuseConnections(false);
    EXPECT_EQ(wait(signedIn().me()).user.id, user.id);
}

TEST_F(CloudStatuses, LiveUpdatesSocket) {
    const QString address = QString::fromStdString("ws://127.0.0.1:" + std::to_string(service.port()) +
                                                   "/v1/workspaces/" + user.workspaceID + "/live");
    QWebSocket refused;
    bool refusedClosed = false;
    // The handler is connected before open, so the signal cannot be missed. This socket sends no
    // Authorization header, and the service answers the handshake with 401.
    QObject::connect(&refused, &QWebSocket::disconnected, [&] { refusedClosed = true; });
    refused.open(QUrl(address));
    ASSERT_TRUE(processUntil([&] { return refusedClosed; }));
    EXPECT_EQ(service.requests().back().status, 401);

    // The braces matter: with round brackets this line would declare a function instead of a
    // request.
    QNetworkRequest request{QUrl(address)};
    request.setRawHeader("Authorization", QByteArray::fromStdString("Bearer " + token));
    request.setRawHeader("X-Device-Id", QByteArray::fromStdString(deviceID));
    QWebSocket socket;
    std::vector<std::string> events;
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString& text) { events.push_back(text.toStdString()); });
    socket.open(request);
    // The wait is for the service's count of sockets, so that the socket is registered there
    // before the events below are sent.
    ASSERT_TRUE(processUntil([&] { return service.liveSockets() == 1; }));
    EXPECT_EQ(service.requests().back().status, 101);

    wait(signedIn().putRecord(user.workspaceID, "prefs", {"preferences", true, false, 0, 0, "", "c2ln"}));
    service.sendLiveEvent(user.workspaceID, "session", "device-9");
    // Both events are awaited before either is read, and the indexes rely on their arriving in the
    // order they were caused: the record write first, then the session event.
    ASSERT_TRUE(processUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(Json::parse(events[0]), (Json{{"type", "records"}}));
    EXPECT_EQ(Json::parse(events[1]), (Json{{"type", "session"}, {"deviceId", "device-9"}}));

    socket.sendTextMessage("ping");
    ASSERT_TRUE(processUntil([&] { return service.liveMessages().size() == 1; }));
    EXPECT_EQ(service.liveMessages()[0], "ping");
    service.closeLive(4001, "signed out");
    // The close code and reason are read only after the socket has reached its final state. Codes
    // from 4000 to 4999 are left to applications by the WebSocket protocol, so 4001 passes through
    // unchanged.
    ASSERT_TRUE(processUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(socket.closeCode(), 4001);
    EXPECT_EQ(socket.closeReason(), "signed out");
}

}  // namespace
}  // namespace vintrel
