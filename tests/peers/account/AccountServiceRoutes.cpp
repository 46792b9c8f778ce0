/*
 * Matches one parsed request to a route, checks its credentials and produces the reply, and lets a
 * test seed or inspect the state behind it. answer() works in a fixed order: route, forced fault,
 * credentials, handler, then the fault's changes to the finished reply. The set-up methods act
 * directly on the State that answer() consults, so a token from signIn() is accepted by the next
 * request. Edits to joins end in State::notify(), which tells the workspace's live sockets.
 */
#include <QByteArray>
#include <QDateTime>

#include "account/AccountServiceState.h"

namespace vintrel {

namespace {

using Json = TestAccountService::State::Json;
using Reply = TestAccountService::State::Reply;
using Credentials = TestAccountService::State::Credentials;

// An absent header and an empty one both come back as an empty string, so answer() tests presence
// separately.
std::string header(const TestAccountService::Request& request, const std::string& name) {
    const auto found = request.headers.find(name);
    return found == request.headers.end() ? std::string() : found->second;
}

}  // namespace

std::string TestAccountService::State::nextID(const std::string& prefix) { return prefix + std::to_string(++counter); }

std::int64_t TestAccountService::State::nowMilliseconds() const { return QDateTime::currentMSecsSinceEpoch(); }

TestAccountService::User TestAccountService::State::addUser(const std::string& email, std::optional<std::string> name) {
    // Braces evaluate left to right and both ids draw on one counter: starting from 0, the user
    // becomes "user-1" and the workspace "ws-2".
    User user{nextID("user-"), email, std::move(name), nextID("ws-")};
    users[user.id] = user;
    workspaces[user.workspaceID].ownerID = user.id;
    return user;
}

std::string TestAccountService::State::newToken(const std::string& userID) {
    // The counter keeps two tokens made in the same millisecond apart.
    const std::string token = nextID("token-") + "-" + std::to_string(nowMilliseconds());
    tokens[token] = userID;
    return token;
}

// Expects segments already percent-decoded. Early returns leave upgrade untouched, so the caller
// must set it to false first, and request.route is filled in only once a route has matched.
TestAccountService::State::Reply TestAccountService::State::answer(Request& request, std::vector<std::string>& segments,
                                                                   bool& upgrade) {
    const Route* route = nullptr;
    std::vector<std::string> arguments;
    bool pathKnown = false;
    for (const auto& candidate : routes) {
        // "{}" stands for exactly one segment, even an empty one, so the lengths must agree: "/a/"
        // has two segments and can't match a pattern of one.
        if (candidate.pattern.size() != segments.size()) continue;
        std::vector<std::string> found;
        bool matches = true;
        for (std::size_t i = 0; i < segments.size() && matches; ++i) {
            if (candidate.pattern[i] == "{}") {
                found.push_back(segments[i]);
            } else {
                matches = candidate.pattern[i] == segments[i];
            }
        }
        if (!matches) continue;
        pathKnown = true;
        // The search goes on, as a later route may have the same path with this method; if none
        // does, pathKnown turns the 404 into a 405.
        if (candidate.method != request.method) continue;
        route = &candidate;
        arguments = std::move(found);
        break;
    }
    if (route == nullptr) return refusal(pathKnown ? 405 : 404, pathKnown ? "method_not_allowed" : "not_found");
    request.route = route->name;

    // A forced status comes before the credentials and the handler, so it answers even a caller
    // without a token and no handler changes the state. Status 0 forces nothing and leaves the
    // fault's headers and malformed flag for after the handler.
    if (const auto fault = faults.find(route->name); fault != faults.end() && fault->second.status != 0) {
        const bool failing = fault->second.status >= 400;
        Reply forced{fault->second.status,
                     failing && fault->second.body.empty() ? R"({"error":"forced"})" : fault->second.body,
                     fault->second.headers};
        return forced;
    }

    // Credentials.
    const std::string authorization = header(request, "authorization");
    const bool sentToken = request.headers.contains("authorization");
    const bool sentDevice = request.headers.contains("x-device-id");
    Caller caller;
    if (route->credentials == Credentials::none) {
        if (sentToken || sentDevice) return refusal(400, "unexpected_credentials");
    } else if (sentToken || route->credentials != Credentials::optional) {
        // Required credentials that are missing also end here, because the empty string lacks the
        // prefix. rfind at position 0 looks only at the start, and 7 is the length of "Bearer ".
        if (authorization.rfind("Bearer ", 0) != 0) return refusal(401, "unauthenticated");
        const auto token = tokens.find(authorization.substr(7));
        if (token == tokens.end()) return refusal(401, "unauthenticated");
        caller.userID = token->second;
    }
    if (sentDevice && route->credentials != Credentials::none) {
        const std::string id = header(request, "x-device-id");
        const auto owner = deviceOwners.find(id);
        // On an optional route without a token userID is still empty, so a device with a named
        // owner is refused.
        if (owner == deviceOwners.end() || owner->second != caller.userID) return refusal(403, "unknown_device");
        // A revoked device's session is over, as far as this service goes.
        if (devices[id]["status"] == "revoked") return refusal(401, "device_revoked");
        caller.deviceID = id;
    }
    if (route->credentials == Credentials::device && !caller.deviceID) return refusal(403, "device_required");

    Reply reply = route->handler(request, arguments, caller);
    // The handler has already run, so its changes to the state stand even when the reply is
    // spoiled here. Fault headers replace those of equal name; the status stays as the handler set
    // it.
    if (const auto fault = faults.find(route->name); fault != faults.end()) {
        for (const auto& [name, value] : fault->second.headers) reply.headers[name] = value;
        if (fault->second.malformed) reply.body = R"({"broken": [)";
    }
    upgrade = reply.status == 101;
    return reply;
}

// ---- Test set-up ----

TestAccountService::User TestAccountService::addUser(const std::string& email, std::optional<std::string> name) {
    return state_->addUser(email, std::move(name));
}

void TestAccountService::setUserName(const std::string& userID, std::optional<std::string> name) {
    // Throws std::out_of_range for an unknown id. User copies returned earlier keep the old name.
    state_->users.at(userID).name = std::move(name);
}

std::string TestAccountService::signIn(const std::string& userID) { return state_->newToken(userID); }

std::string TestAccountService::browserCode(const std::string& userID, const std::string& challenge) {
    const std::string code = state_->nextID("code-");
    state_->codes[code] = State::Code{userID, challenge, false};
    return code;
}

void TestAccountService::expireCodes() {
    for (auto& [code, entry] : state_->codes) entry.used = true;
}

std::string TestAccountService::emailCode() const { return state_->emailCode; }

std::string TestAccountService::addJoin(const std::string& workspaceID, const std::string& macKey,
                                        const std::string& name, const std::string& status) {
    const std::string id = state_->nextID("join-");
    const auto now = state_->nowMilliseconds();
    // An unknown workspaceID creates a workspace with no owner here. The join expires 600000 ms,
    // ten minutes, after its creation.
    state_->workspaces[workspaceID].joins.push_back(Json{{"id", id},
                                                         {"macKey", macKey},
                                                         {"name", name},
                                                         {"status", status},
                                                         {"createdAt", now},
                                                         {"expiresAt", now + 600000}});
    state_->notify(workspaceID, "joins");
    return id;
}

// The edit is done before the event goes out, so a client that reacts to it finds the new value.
// An unknown id changes nothing and sends nothing.
void TestAccountService::State::editJoin(const std::string& joinID, const std::function<void(Json&)>& edit) {
    for (auto& [workspaceID, workspace] : workspaces) {
        for (auto& join : workspace.joins) {
            if (join["id"] != joinID) continue;
            edit(join);
            notify(workspaceID, "joins");
        }
    }
}

void TestAccountService::completeJoin(const std::string& joinID, const std::string& claimJson) {
    // Parsed before the search, so invalid JSON throws with the join unchanged.
    const Json claim = Json::parse(claimJson);
    state_->editJoin(joinID, [&](Json& join) {
        join["status"] = "joined";
        join["claim"] = claim;
    });
}

void TestAccountService::setJoinStatus(const std::string& joinID, const std::string& status) {
    state_->editJoin(joinID, [&](Json& join) { join["status"] = status; });
}

void TestAccountService::setJoinCreatedAt(const std::string& joinID, std::int64_t createdAt) {
    state_->editJoin(joinID, [&](Json& join) { join["createdAt"] = createdAt; });
}

void TestAccountService::removeJoin(const std::string& joinID) {
    for (auto& [workspaceID, workspace] : state_->workspaces) {
        // The count of erased joins keeps workspaces without this join from getting an event.
        if (std::erase_if(workspace.joins, [&](const Json& join) { return join["id"] == joinID; }) > 0) {
            state_->notify(workspaceID, "joins");
        }
    }
}

std::optional<std::string> TestAccountService::grantOf(const std::string& joinID) const {
    for (const auto& [id, workspace] : state_->workspaces) {
        if (const auto found = workspace.grants.find(joinID); found != workspace.grants.end()) return found->second;
    }
    return std::nullopt;
}

std::string TestAccountService::joinStatus(const std::string& joinID) const {
    for (const auto& [id, workspace] : state_->workspaces) {
        for (const auto& join : workspace.joins) {
            if (join["id"] == joinID) return join["status"];
        }
    }
    return {};
}

void TestAccountService::compactRecords() {
    // Moves only the mark up to the current sequence number; the records stay in place.
    for (auto& [id, workspace] : state_->workspaces) workspace.compactedBefore = workspace.seq;
}

std::vector<std::string> TestAccountService::reports() const { return state_->reports; }

std::string TestAccountService::deviceStatus(const std::string& deviceID) const {
    const auto found = state_->devices.find(deviceID);
    return found == state_->devices.end() ? std::string() : found->second["status"].get<std::string>();
}

}  // namespace vintrel
