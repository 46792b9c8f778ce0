#pragma once

#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/TestAccountService.h"

namespace vintrel {

// The service's inner state; shared by its HTTP side (TestAccountService.cpp)
// and its routes (AccountServiceRoutes.cpp).
struct TestAccountService::State {
    using Json = nlohmann::json;

    struct Reply {
        int status = 200;
        std::string body;  // JSON text, or empty
        std::map<std::string, std::string> headers;
    };

    // Which credentials a route wants.
    enum class Credentials {
        none,      // neither header may be sent
        optional,  // either may be sent, and is checked when it is
        session,   // a bearer token; a device id is checked when sent
        device,    // a bearer token and a device id of the token's user
    };

    // Who is asking, once the credentials passed.
    struct Caller {
        std::string userID;
        std::optional<std::string> deviceID;
    };

    using Handler = std::function<Reply(const Request&, const std::vector<std::string>& arguments, const Caller&)>;

    struct Route {
        std::string method;
        std::vector<std::string> pattern;  // "{}" matches one segment
        Credentials credentials;
        Handler handler;
        std::string name;
    };

    struct Code {
        std::string userID;
        std::string challenge;
        bool used = false;
    };

    struct Workspace {
        std::string ownerID;
        std::optional<std::string> signingKey;
        std::int64_t currentKeyVersion = 0;
        std::map<std::int64_t, std::map<std::string, std::string>> wrappedKeys;  // version -> user -> ciphertext
        Json revocations = Json{{"sequence", 0}, {"revokedKeys", Json::array()}};
        std::vector<Json> macs;
        std::vector<Json> joins;
        std::map<std::string, std::string> grants;  // join id -> grant
        std::map<std::string, Json> records;        // record id -> stored record
        std::int64_t seq = 0;
        std::int64_t compactedBefore = 0;
    };

    std::map<std::string, User> users;
    std::map<std::string, std::string> tokens;  // token -> user id
    std::map<std::string, Json> devices;        // id -> device (with "userId" kept aside)
    std::map<std::string, std::string> deviceOwners;
    std::map<std::string, Json> vaults;  // user id -> vault
    std::map<std::string, Workspace> workspaces;
    std::map<std::string, Code> codes;
    std::vector<std::string> reports;
    std::string emailCode = "246810";
    std::uint64_t counter = 0;

    std::vector<Route> routes;
    std::map<std::string, Fault> faults;
    std::vector<Request> log;

    // Live updates: each socket with its workspace.
    QWebSocketServer webSockets{QStringLiteral("vintrel-test-account"), QWebSocketServer::NonSecureMode};
    std::vector<std::pair<QPointer<QWebSocket>, std::string>> live;
    std::vector<std::string> liveMessages;

    quint16 port = 0;
    std::unique_ptr<QTcpServer> server;
    // Parent and receiver of every connection; declared last so that it goes first.
    QObject context;

    State();
    // "/a/b%2Fc/" gives "a", "b%2Fc", "" (still encoded).
    static std::vector<std::string> segmentsOf(const std::string& path);
    void addRoutes();
    std::string nextID(const std::string& prefix);
    std::int64_t nowMilliseconds() const;
    // A user with a personal workspace of their own.
    User addUser(const std::string& email, std::optional<std::string> name);
    // A new session token for the user.
    std::string newToken(const std::string& userID);
    // A live-updates event to every socket of the workspace.
    void notify(const std::string& workspaceID, const std::string& type,
                const std::optional<std::string>& deviceID = std::nullopt);
    // Changes the join with this id wherever it is and tells its workspace.
    void editJoin(const std::string& joinID, const std::function<void(Json&)>& edit);

    static Reply json(int status, const Json& body) { return Reply{status, body.dump(), {}}; }
    // A failure with the service's error word.
    static Reply refusal(int status, const std::string& word) { return json(status, Json{{"error", word}}); }

    // Routing of one complete request.
    Reply answer(Request& request, std::vector<std::string>& segments, bool& upgrade);
};

}  // namespace vintrel
