#pragma once

#include <QtGlobal>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vintrel {

// The account service on 127.0.0.1, for tests and manual runs: the HTTP
// endpoints the console calls, kept in memory, and the workspace's
// live-updates WebSocket on the same port. Every request is checked for the
// credentials its route wants ("Authorization: Bearer", "X-Device-Id") and
// logged in order. Fault hooks force a status, delay or spoil a reply, or
// refuse connections. Main thread only.
class TestAccountService {
public:
    struct Request {
        std::string method;
        std::string target;  // as sent: path and query, still percent-encoded
        std::string path;    // without the query, still percent-encoded
        std::string query;
        std::map<std::string, std::string> headers;  // names in lower case
        std::string body;
        std::string route;  // e.g. "POST /v1/devices/{}/bind"; empty when no route matched
        int status = 0;     // 101 for an accepted live-updates socket
    };

    // What a route answers instead of its own reply.
    struct Fault {
        int status = 0;          // non-zero: answer this status with `body`
        std::string body;        // for a forced status; {"error":"forced"} when empty and the status fails
        int delayMilliseconds = 0;
        bool malformed = false;  // the route's own status with a body that is not JSON
        std::map<std::string, std::string> headers;
    };

    struct User {
        std::string id;
        std::string email;
        std::optional<std::string> name;
        std::string workspaceID;  // the user's personal workspace
    };

    TestAccountService();
    ~TestAccountService();
    TestAccountService(const TestAccountService&) = delete;
    TestAccountService& operator=(const TestAccountService&) = delete;

    bool listen(quint16 port = 0);
    quint16 port() const;
    // "http://127.0.0.1:<port>"
    std::string baseURL() const;

    // ---- State a test starts from ----
    User addUser(const std::string& email, std::optional<std::string> name = std::nullopt);
    // The display name the profile reports from now on.
    void setUserName(const std::string& userID, std::optional<std::string> name);
    // A session token for the user, as a finished sign-in gives it.
    std::string signIn(const std::string& userID);
    // The one-time code the account site gives after the user signed in
    // with this challenge (the browser step, without a browser).
    std::string browserCode(const std::string& userID, const std::string& challenge);
    // Every code issued so far stops working.
    void expireCodes();
    // The e-mail code the service "sends".
    std::string emailCode() const;
    // A Mac's request to join; `claim` is the JSON object it reports once joined.
    std::string addJoin(const std::string& workspaceID, const std::string& macKey, const std::string& name,
                        const std::string& status = "pending");
    void completeJoin(const std::string& joinID, const std::string& claimJson);
    std::optional<std::string> grantOf(const std::string& joinID) const;
    std::string joinStatus(const std::string& joinID) const;
    // The join as the Mac's side changes it: its status word, when it asked,
    // or gone from the list. Each tells the workspace's live sockets.
    void setJoinStatus(const std::string& joinID, const std::string& status);
    void setJoinCreatedAt(const std::string& joinID, std::int64_t createdAt);
    void removeJoin(const std::string& joinID);
    // Record cursors older than the newest change now answer 410.
    void compactRecords();
    // Issue reports received, as JSON texts.
    std::vector<std::string> reports() const;
    // The device's status word, or empty for an unknown device.
    std::string deviceStatus(const std::string& deviceID) const;

    // ---- Faults ----
    // `route` as in Request::route.
    void setFault(const std::string& route, Fault fault);
    void clearFaults();
    // While refusing, the port is closed: connections are refused.
    void refuseConnections(bool refusing);

    const std::vector<Request>& requests() const;
    void clearRequests();

    // ---- Live updates ----
    std::size_t liveSockets() const;
    // Text messages the consoles sent ("ping").
    std::vector<std::string> liveMessages() const;
    void sendLiveEvent(const std::string& workspaceID, const std::string& type,
                       const std::optional<std::string>& deviceID = std::nullopt);
    void closeLive(int code, const std::string& reason);

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace vintrel
