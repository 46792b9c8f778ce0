/*
 * Fills the route table of an in-memory account service that tests talk to in place of a real one.
 * A handler typically finds what the caller owns, checks the body with bodyWith, changes the maps
 * held in State and answers with JSON, an empty 204 or a refusal with a short error code. Changes
 * that other devices should hear about end in notify with the workspace and a topic. Sign-in hands
 * out the tokens that session and device routes depend on, and a device is registered, bound and
 * certified through its own routes. Vaults, revocations and records refuse writes based on an
 * outdated number.
 */
#include <QByteArray>
#include <QCryptographicHash>

#include <algorithm>

#include "account/AccountServiceState.h"
#include "RemoteCrypto/Crypto.h"
#include "RemoteCrypto/ProtocolTexts.h"

namespace vintrel {

namespace {

using Json = TestAccountService::State::Json;
using Reply = TestAccountService::State::Reply;
using Request = TestAccountService::Request;
using Caller = TestAccountService::State::Caller;
using Args = std::vector<std::string>;
using Credentials = TestAccountService::State::Credentials;

Reply done() { return Reply{204, "", {}}; }

// The request body as an object holding the given keys with the given JSON
// types ('s' text, 'i' integer, 'b' boolean, 'a' array, 'o' object).
std::optional<Json> bodyWith(const Request& request, std::initializer_list<std::pair<const char*, char>> keys) {
    // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
    // line turns into nullopt.
    Json body = Json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return std::nullopt;
    for (const auto& [key, type] : keys) {
        // This has to come before body[key], which would insert a null for a missing key. Keys
        // beyond the listed ones are left in place, so a handler can still look for optional ones
        // such as name or wrappedVaultKey.
        if (!body.contains(key)) return std::nullopt;
        const Json& value = body[key];
        // Types are matched strictly: for 'i', 3 fits but 3.0 and "3" do not. That lets the
        // handlers call get on the listed keys without a type error.
        const bool fits = (type == 's' && value.is_string()) || (type == 'i' && value.is_number_integer()) ||
                          (type == 'b' && value.is_boolean()) || (type == 'a' && value.is_array()) ||
                          (type == 'o' && value.is_object());
        if (!fits) return std::nullopt;
    }
    return body;
}

// The challenge that belongs to a verifier: the SHA-256 of its text in URL-safe base64 without
// padding, so the 32 bytes of the digest become 43 characters. The sign-in page stores the
// challenge, and the exchange recomputes it from the verifier.
std::string serviceChallenge(const std::string& verifier) {
    return QCryptographicHash::hash(QByteArray::fromStdString(verifier), QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

// Finds the first item with this name, comparing names after percent decoding. An item without an
// equals sign gives an empty string, while a missing item gives nullopt, so callers can tell the
// two apart.
std::optional<std::string> queryItem(const std::string& query, const std::string& name) {
    for (const QByteArray& item : QByteArray::fromStdString(query).split('&')) {
        const auto equals = item.indexOf('=');
        const QByteArray key = equals < 0 ? item : item.left(equals);
        if (QByteArray::fromPercentEncoding(key).toStdString() != name) continue;
        if (equals < 0) return std::string();
        // Plus signs become spaces before percent decoding, so that an encoded plus survives:
        // 1%2B2+3 reads as "1+2 3".
        return QByteArray::fromPercentEncoding(QByteArray(item.mid(equals + 1)).replace('+', ' ')).toStdString();
    }
    return std::nullopt;
}

// Qt's default decoding skips characters outside the standard base64 alphabet instead of failing,
// so malformed text gives fewer or other bytes and no error.
Bytes fromBase64(const std::string& text) {
    const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(text));
    return Bytes(bytes.begin(), bytes.end());
}

// The key and the signature arrive as base64, but the text is checked as plain bytes. Callers must
// rebuild it exactly as the signer did, including the order of the parts and the newlines between
// them.
bool verified(const std::string& signingKey, const std::string& signature, const std::string& text) {
    return crypto::ed25519::verify(fromBase64(signingKey), fromBase64(signature), crypto::bytesOf(text));
}

}  // namespace

// Appends to routes, so a second call would list each route twice. In a handler, a[0] and a[1] are
// the path segments that stand where the pattern has {}, from left to right. The handlers run long
// after this method has returned, which is why they copy the local helpers and capture nothing
// local by reference. They do hold the State pointer, so the State must outlive them.
void TestAccountService::State::addRoutes() {
    const auto add = [this](std::string method, const std::string& pattern, Credentials credentials, Handler handler) {
        std::vector<std::string> segments = segmentsOf(pattern);
        // Built before method is moved into the route below, since the verb is part of the name,
        // as in "POST /v1/devices".
        const std::string name = method + " " + pattern;
        routes.push_back(Route{std::move(method), std::move(segments), credentials, std::move(handler), name});
    };
    // Gives a pointer to the stored workspace, so handlers change it in place. An unknown id and
    // another user's workspace both give nullptr, and callers answer 404 for either.
    const auto workspaceOf = [this](const std::string& id, const Caller& caller) -> Workspace* {
        const auto found = workspaces.find(id);
        if (found == workspaces.end()) return nullptr;
        // A workspace is shared by its owner's devices only, in this service.
        return found->second.ownerID == caller.userID ? &found->second : nullptr;
    };

    // ---- Sign-in ----
    add("POST", "/app/exchange", Credentials::none, [this](const Request& r, const Args&, const Caller&) {
        const auto body = bodyWith(r, {{"code", 's'}, {"verifier", 's'}});
        // Refused before the code is looked up, so a malformed request does not use up the one
        // attempt.
        if (!body) return refusal(400, "invalid_request");
        const auto code = codes.find((*body)["code"].get<std::string>());
        // An unknown code, a used one and a wrong verifier all get the same answer.
        if (code == codes.end() || code->second.used) return refusal(400, "invalid_code");
        code->second.used = true;  // one attempt per code, right or wrong
        if (serviceChallenge((*body)["verifier"]) != code->second.challenge) return refusal(400, "invalid_code");
        return json(200, Json{{"token", newToken(code->second.userID)}});
    });
    // Stands in for the sign-in page in the browser: it asks nothing and signs in the first entry
    // of users. The new code is stored with the challenge from the query, and the redirect carries
    // the code to the app, which trades it at /app/exchange together with the matching verifier.
    add("GET", "/account/connect/", Credentials::none, [this](const Request& r, const Args&, const Caller&) {
        const auto challenge = queryItem(r.query, "challenge");
        // Without a user there is nobody to sign in, and users.begin() below could not be read.
        if (!challenge || challenge->empty() || users.empty()) return refusal(400, "invalid_request");
        const std::string code = nextID("code-");
        codes[code] = Code{users.begin()->first, *challenge, false};
        return Reply{302, "", {{"Location", "vintrelremote://connected?code=" + code}}};
    });
    add("POST", "/auth/sign-out", Credentials::session, [this](const Request& r, const Args&, const Caller&) {
        // Cuts the seven characters of "Bearer " and uses the rest as the key in tokens. Because
        // at() throws when the header is missing, this handler depends on the session check having
        // required it.
        tokens.erase(r.headers.at("authorization").substr(7));
        return done();
    });
    // Checks the shape of the request and does nothing more: no mail is sent and no state changes.
    // The code that the next route accepts is emailCode, whichever address asked for one.
    add("POST", "/account/code", Credentials::none, [](const Request& r, const Args&, const Caller&) {
        const auto body = bodyWith(r, {{"email", 's'}, {"intent", 's'}});
        if (!body || ((*body)["intent"] != "create" && (*body)["intent"] != "sign-in")) {
            return refusal(400, "invalid_request");
        }
        return done();
    });
    add("POST", "/auth/sign-in/email-otp", Credentials::none, [this](const Request& r, const Args&, const Caller&) {
        const auto body = bodyWith(r, {{"email", 's'}, {"otp", 's'}});
        if (!body) return refusal(400, "invalid_request");
        if ((*body)["otp"] != emailCode) return refusal(400, "invalid_code");
        std::string userID;
        // Users are keyed by id, so finding an email means going through them all. Should two
        // share an address, the last in iteration order is taken.
        for (const auto& [id, user] : users) {
            if (user.email == (*body)["email"]) userID = id;
        }
        // No match makes this a first sign-in, which creates the account. A name is optional, and
        // one that is not text is ignored rather than refused.
        if (userID.empty()) {
            std::optional<std::string> name;
            if (body->contains("name") && (*body)["name"].is_string()) name = (*body)["name"];
            userID = addUser((*body)["email"], std::move(name)).id;
        }
        const std::string token = newToken(userID);
        // The token is given both in the body and in a header, so a client may read it from either
        // place.
        return Reply{200, Json{{"token", token}}.dump(), {{"set-auth-token", token}}};
    });

    // ---- Profile and devices ----
    add("GET", "/v1/me", Credentials::session, [this](const Request&, const Args&, const Caller& caller) {
        // at() throws for an unknown id, so a token must not outlive its entry in users.
        const User& user = users.at(caller.userID);
        Json me{{"id", user.id}, {"email", user.email}};
        // A user without a name has no name key at all, rather than a null one.
        if (user.name) me["name"] = *user.name;
        const Json workspace{{"id", user.workspaceID}, {"name", "Personal"}, {"kind", "personal"}, {"role", "owner"}};
        return json(200, Json{{"user", me}, {"workspaces", Json::array({workspace})}});
    });
    add("DELETE", "/v1/me", Credentials::session, [this](const Request&, const Args&, const Caller& caller) {
        // Ends all of the user's sessions, including the one that made this request. The entry in
        // users stays, so a later sign-in with the same email gets the same id.
        std::erase_if(tokens, [&](const auto& entry) { return entry.second == caller.userID; });
        return done();
    });
    add("POST", "/v1/devices", Credentials::session, [this](const Request& r, const Args&, const Caller& caller) {
        const auto body = bodyWith(r, {{"name", 's'}, {"platform", 's'}, {"signingKey", 's'}, {"agreementKey", 's'}});
        if (!body) return refusal(400, "invalid_request");
        // Has to be worked out before the new device is stored, or it would always be false. A
        // user's first device starts out active because there is no other to approve it; later
        // ones wait as pending. Revoked devices keep their owner entry and still count, so a
        // device added after all others were revoked is pending too.
        const bool first = std::none_of(deviceOwners.begin(), deviceOwners.end(),
                                        [&](const auto& owner) { return owner.second == caller.userID; });
        const std::string id = nextID("device-");
        const auto now = nowMilliseconds();
        Json device{{"id", id},
                    {"name", (*body)["name"]},
                    {"platform", (*body)["platform"]},
                    {"signingKey", (*body)["signingKey"]},
                    {"agreementKey", (*body)["agreementKey"]},
                    {"status", first ? "active" : "pending"},
                    {"createdAt", now},
                    {"lastSeenAt", now}};
        devices[id] = device;
        deviceOwners[id] = caller.userID;
        notify(users.at(caller.userID).workspaceID, "devices");
        // Added after the device was stored, so only this reply carries it. Which device is
        // current depends on who asks, and the listing works it out anew each time.
        device["current"] = true;
        return json(201, device);
    });
    add("GET", "/v1/devices", Credentials::session, [this](const Request&, const Args&, const Caller& caller) {
        Json list = Json::array();
        for (const auto& [id, device] : devices) {
            if (deviceOwners[id] != caller.userID) continue;
            Json entry = device;
            // A session with no device has an empty deviceID, which equals no id, so all its
            // entries say false.
            entry["current"] = caller.deviceID == id;
            list.push_back(entry);
        }
        return json(200, Json{{"devices", list}});
    });
    // Gives the stored device for editing in place, or nullptr when the id is unknown or belongs
    // to another user.
    const auto ownDevice = [this](const std::string& id, const Caller& caller) -> Json* {
        const auto owner = deviceOwners.find(id);
        return owner == deviceOwners.end() || owner->second != caller.userID ? nullptr : &devices[id];
    };
    add("POST", "/v1/devices/{}/bind", Credentials::session,
        [ownDevice](const Request& r, const Args& a, const Caller& caller) {
            Json* device = ownDevice(a[0], caller);
            // A pending device may bind, since it has to do so before it is approved. A revoked
            // one is answered as if it did not exist.
            if (device == nullptr || (*device)["status"] == "revoked") return refusal(404, "unknown_device");
            const auto body = bodyWith(r, {{"timestamp", 'i'}, {"signature", 's'}});
            if (!body) return refusal(400, "invalid_request");
            // The signed text is four lines: the label, the user id, the device id and the
            // timestamp in decimal, with no newline at the end. Naming both user and device keeps
            // a signature from fitting another pair.
            const std::string text = std::string(protocolTexts::cloudDeviceBindLabel) + "\n" + caller.userID + "\n" +
                                     a[0] + "\n" + std::to_string((*body)["timestamp"].get<std::int64_t>());
            if (!verified((*device)["signingKey"], (*body)["signature"], text)) return refusal(403, "bad_signature");
            return done();
        });
    add("POST", "/v1/devices/{}/certificate", Credentials::device,
        [this, ownDevice](const Request& r, const Args& a, const Caller& caller) {
            // a[0] is the device being approved, while caller.deviceID is the one approving it.
            // Both belong to the same user.
            Json* device = ownDevice(a[0], caller);
            if (device == nullptr) return refusal(404, "unknown_device");
            const auto body = bodyWith(r, {{"certificate", 'o'}});
            if (!body) return refusal(400, "invalid_request");
            (*device)["certificate"] = (*body)["certificate"];
            (*device)["status"] = "active";
            (*device)["approvedBy"] = *caller.deviceID;
            // The wrapped key is optional and is kept only if the user has a vault. The contains
            // check matters because vaults[...] would otherwise create an empty entry, and
            // creating the real vault would then fail with vault_exists.
            if (body->contains("wrappedVaultKey") && vaults.contains(caller.userID)) {
                vaults[caller.userID]["keys"].push_back(
                    Json{{"kind", "device"}, {"ref", a[0]}, {"ciphertext", (*body)["wrappedVaultKey"]}});
            }
            notify(users.at(caller.userID).workspaceID, "devices");
            return done();
        });
    add("POST", "/v1/devices/{}/revoke", Credentials::device,
        [this, ownDevice](const Request&, const Args& a, const Caller& caller) {
            Json* device = ownDevice(a[0], caller);
            if (device == nullptr) return refusal(404, "unknown_device");
            // Listed still, but no longer certified: it signs nothing trusted.
            (*device)["status"] = "revoked";
            // Erasing a missing key does nothing, so a pending device that never had a certificate
            // can be revoked as well.
            device->erase("certificate");
            notify(users.at(caller.userID).workspaceID, "devices");
            return done();
        });

    // ---- Vault ----
    add("GET", "/v1/vault", Credentials::device, [this](const Request&, const Args&, const Caller& caller) {
        const auto vault = vaults.find(caller.userID);
        return vault == vaults.end() ? refusal(404, "no_vault") : json(200, vault->second);
    });
    add("POST", "/v1/vault", Credentials::device, [this](const Request& r, const Args&, const Caller& caller) {
        // Creating never overwrites: an existing vault is changed with PUT, or deleted before a
        // new one is made. The check comes before the body is read, so even a malformed request
        // gets the 409 here.
        if (vaults.contains(caller.userID)) return refusal(409, "vault_exists");
        const auto body = bodyWith(r, {{"ciphertext", 's'}, {"memberSigningKey", 's'}, {"memberAgreementKey", 's'},
                                       {"keys", 'a'}, {"certificate", 'o'}});
        if (!body) return refusal(400, "invalid_request");
        vaults[caller.userID] = Json{{"version", 1},
                                     {"ciphertext", (*body)["ciphertext"]},
                                     {"memberSigningKey", (*body)["memberSigningKey"]},
                                     {"memberAgreementKey", (*body)["memberAgreementKey"]},
                                     {"keys", (*body)["keys"]}};
        // The certificate belongs to the device that creates the vault and is stored there, not in
        // the vault. Reading *caller.deviceID needs a caller with a device, hence
        // Credentials::device on this route.
        devices[*caller.deviceID]["certificate"] = (*body)["certificate"];
        notify(users.at(caller.userID).workspaceID, "vault");
        return json(201, Json::object());
    });
    add("PUT", "/v1/vault", Credentials::device, [this](const Request& r, const Args&, const Caller& caller) {
        const auto vault = vaults.find(caller.userID);
        if (vault == vaults.end()) return refusal(404, "no_vault");
        const auto body = bodyWith(r, {{"ciphertext", 's'}, {"baseVersion", 'i'}});
        if (!body) return refusal(400, "invalid_request");
        // A write must name the version it was based on. If two devices both read version 3, the
        // first write is stored as version 4, and the second, still based on 3, gets a 409 and has
        // to read again.
        if ((*body)["baseVersion"] != vault->second["version"]) return refusal(409, "stale_version");
        // Only the ciphertext is replaced; the member keys and the list of wrapped keys stay as
        // they were.
        vault->second["ciphertext"] = (*body)["ciphertext"];
        vault->second["version"] = vault->second["version"].get<std::int64_t>() + 1;
        notify(users.at(caller.userID).workspaceID, "vault");
        return done();
    });
    add("PUT", "/v1/vault/keys/{}/{}", Credentials::device, [this](const Request& r, const Args& a, const Caller& caller) {
        const auto vault = vaults.find(caller.userID);
        if (vault == vaults.end()) return refusal(404, "no_vault");
        const auto body = bodyWith(r, {{"ciphertext", 's'}});
        if (!body) return refusal(400, "invalid_request");
        Json& keys = vault->second["keys"];
        // Kind and ref together identify a wrapped key, so an older entry for the same pair is
        // removed and the new one goes to the end of the list.
        for (auto it = keys.begin(); it != keys.end(); ++it) {
            if ((*it)["kind"] == a[0] && (*it)["ref"] == a[1]) {
                keys.erase(it);
                // The loop has to stop here, because erasing invalidates the iterator it would go
                // on with.
                break;
            }
        }
        // The vault's version is left alone, so adding a key does not make another device's
        // pending vault write stale.
        keys.push_back(Json{{"kind", a[0]}, {"ref", a[1]}, {"ciphertext", (*body)["ciphertext"]}});
        return done();
    });
    add("DELETE", "/v1/vault", Credentials::device, [this](const Request&, const Args&, const Caller& caller) {
        // Deleting a missing vault succeeds too. Afterwards a new vault can be created, which
        // starts again at version 1.
        vaults.erase(caller.userID);
        return done();
    });

    // ---- Workspace keys and revocations ----
    add("PUT", "/v1/workspaces/{}/key", Credentials::device, [workspaceOf](const Request& r, const Args& a, const Caller& c) {
        Workspace* workspace = workspaceOf(a[0], c);
        if (workspace == nullptr) return refusal(404, "no_workspace");
        const auto body = bodyWith(r, {{"signingKey", 's'}});
        if (!body) return refusal(400, "invalid_request");
        // The signing key is set once. Sending the same key again succeeds, so a client may repeat
        // the request, but a different key is refused.
        if (workspace->signingKey && *workspace->signingKey != (*body)["signingKey"]) return refusal(409, "key_exists");
        workspace->signingKey = (*body)["signingKey"];
        return done();
    });
    add("PUT", "/v1/workspaces/{}/keys", Credentials::device,
        [this, workspaceOf](const Request& r, const Args& a, const Caller& c) {
            Workspace* workspace = workspaceOf(a[0], c);
            if (workspace == nullptr) return refusal(404, "no_workspace");
            const auto body = bodyWith(r, {{"version", 'i'}, {"wrapped", 'a'}});
            if (!body) return refusal(400, "invalid_request");
            const auto version = (*body)["version"].get<std::int64_t>();
            for (const auto& entry : (*body)["wrapped"]) {
                if (!entry.contains("userId") || !entry.contains("ciphertext")) return refusal(400, "invalid_request");
                // Keys are filed by version and then by user. Sending a version again replaces the
                // entries of the users it names and keeps those of the others.
                workspace->wrappedKeys[version][entry["userId"]] = entry["ciphertext"];
            }
            // Uploading an older version must not move the current one back: with 3 current,
            // storing version 2 leaves it at 3.
            workspace->currentKeyVersion = std::max(workspace->currentKeyVersion, version);
            notify(a[0], "keys");
            return done();
        });
    add("GET", "/v1/workspaces/{}/keys", Credentials::device, [workspaceOf](const Request&, const Args& a, const Caller& c) {
        Workspace* workspace = workspaceOf(a[0], c);
        if (workspace == nullptr) return refusal(404, "no_workspace");
        Json keys = Json::array();
        for (const auto& [version, wrapped] : workspace->wrappedKeys) {
            // The caller gets just the copies wrapped for them, one for each version that has one.
            // Older versions are included, as records name the keyVersion they were written with.
            // currentVersion may be higher than the last key listed, if that version holds none
            // for this user.
            if (const auto mine = wrapped.find(c.userID); mine != wrapped.end()) {
                keys.push_back(Json{{"version", version}, {"ciphertext", mine->second}});
            }
        }
        return json(200, Json{{"currentVersion", workspace->currentKeyVersion}, {"keys", keys}});
    });
    add("GET", "/v1/workspaces/{}/revocations", Credentials::device,
        [workspaceOf](const Request&, const Args& a, const Caller& c) {
            Workspace* workspace = workspaceOf(a[0], c);
            return workspace == nullptr ? refusal(404, "no_workspace") : json(200, workspace->revocations);
        });
    add("PUT", "/v1/workspaces/{}/revocations", Credentials::device,
        [this, workspaceOf](const Request& r, const Args& a, const Caller& c) {
            Workspace* workspace = workspaceOf(a[0], c);
            if (workspace == nullptr) return refusal(404, "no_workspace");
            const auto body = bodyWith(r, {{"sequence", 'i'}, {"revokedKeys", 'a'}, {"signature", 's'}});
            if (!body) return refusal(400, "invalid_request");
            // The sequence has to grow: with 4 stored, 4 and below are refused and 5 or more is
            // accepted. The comparison reads a number from the stored list, so a workspace needs a
            // sequence there before its first upload.
            if ((*body)["sequence"].get<std::int64_t>() <= workspace->revocations["sequence"].get<std::int64_t>()) {
                return refusal(409, "stale_sequence");
            }
            // The body is kept whole, signature included, so that readers receive the same values
            // that were uploaded.
            workspace->revocations = *body;
            notify(a[0], "revocations");
            return done();
        });

    // ---- Macs and joins ----
    add("POST", "/v1/workspaces/{}/macs", Credentials::device,
        [this, workspaceOf](const Request& r, const Args& a, const Caller& c) {
            Workspace* workspace = workspaceOf(a[0], c);
            if (workspace == nullptr) return refusal(404, "no_workspace");
            const auto body = bodyWith(r, {{"macKey", 's'}, {"time", 'i'}, {"signature", 's'}});
            if (!body) return refusal(400, "invalid_request");
            // The claim is signed with the Mac's own key, which shows that the Mac agreed to join
            // this workspace. The signed text holds the label, the key in base64 as sent, the
            // workspace id and the time, one to a line.
            const std::string text = std::string(protocolTexts::claimLabel) + "\n" + (*body)["macKey"].get<std::string>() +
                                     "\n" + a[0] + "\n" + std::to_string((*body)["time"].get<std::int64_t>());
            if (!verified((*body)["macKey"], (*body)["signature"], text)) return refusal(400, "bad_claim");
            // The id is the SHA-256 of the decoded key bytes, not of their base64 text, written as
            // 64 hex digits.
            const Bytes key = fromBase64((*body)["macKey"]);
            const std::string id = QCryptographicHash::hash(QByteArray(reinterpret_cast<const char*>(key.data()), qsizetype(key.size())),
                                                            QCryptographicHash::Sha256)
                                       .toHex()
                                       .toStdString();
            // A Mac claimed again replaces its earlier entry, so the list holds one entry per key
            // with the latest claim time.
            std::erase_if(workspace->macs, [&](const Json& mac) { return mac["id"] == id; });
            workspace->macs.push_back(
                Json{{"id", id}, {"macKey", (*body)["macKey"]}, {"claimTime", (*body)["time"]}, {"claimedAt", nowMilliseconds()}});
            notify(a[0], "macs");
            return done();
        });
    add("DELETE", "/v1/workspaces/{}/macs/{}", Credentials::device,
        [this, workspaceOf](const Request&, const Args& a, const Caller& c) {
            Workspace* workspace = workspaceOf(a[0], c);
            if (workspace == nullptr) return refusal(404, "no_workspace");
            // erase_if returns how many entries it removed. Zero means the Mac was not in the
            // list, and then nobody is notified.
            if (std::erase_if(workspace->macs, [&](const Json& mac) { return mac["id"] == a[1]; }) == 0) {
                return refusal(404, "unknown_mac");
            }
            notify(a[0], "macs");
            return done();
        });
    add("GET", "/v1/workspaces/{}/macs", Credentials::device, [workspaceOf](const Request&, const Args& a, const Caller& c) {
        Workspace* workspace = workspaceOf(a[0], c);
        if (workspace == nullptr) return refusal(404, "no_workspace");
        return json(200, Json{{"macs", workspace->macs}});
    });
    add("GET", "/v1/workspaces/{}/mac-joins", Credentials::device,
        [workspaceOf](const Request&, const Args& a, const Caller& c) {
            Workspace* workspace = workspaceOf(a[0], c);
            if (workspace == nullptr) return refusal(404, "no_workspace");
            return json(200, Json{{"joins", workspace->joins}});
        });
    // Both verbs share one handler. The copy of verb in the capture is needed because the loop
    // variable is gone by the time a request arrives.
    for (const std::string verb : {"approve", "decline"}) {
        add("POST", "/v1/workspaces/{}/mac-joins/{}/" + verb, Credentials::device,
            [this, workspaceOf, verb](const Request& r, const Args& a, const Caller& c) {
                Workspace* workspace = workspaceOf(a[0], c);
                if (workspace == nullptr) return refusal(404, "no_workspace");
                const auto join = std::find_if(workspace->joins.begin(), workspace->joins.end(),
                                               [&](const Json& j) { return j["id"] == a[1]; });
                if (join == workspace->joins.end()) return refusal(404, "unknown_join");
                // Approving needs a grant, which is stored under the join's id. The body is
                // checked before the status changes, so a refused approval leaves the join as it
                // was. Declining does not read the body.
                if (verb == "approve") {
                    const auto body = bodyWith(r, {{"grant", 's'}});
                    if (!body) return refusal(400, "invalid_request");
                    workspace->grants[a[1]] = (*body)["grant"];
                }
                (*join)["status"] = verb == "approve" ? "approved" : "declined";
                notify(a[0], "joins");
                return done();
            });
    }

    // ---- Records ----
    add("GET", "/v1/workspaces/{}/records", Credentials::device,
        [workspaceOf](const Request& r, const Args& a, const Caller& c) {
            Workspace* workspace = workspaceOf(a[0], c);
            if (workspace == nullptr) return refusal(404, "no_workspace");
            const auto afterText = queryItem(r.query, "after");
            // valid first says whether the item is there at all, and toLongLong then overwrites it
            // with whether the text was a number. A missing cursor, "abc" and -1 thus all end in
            // the same refusal.
            bool valid = afterText.has_value();
            const auto after = valid ? QByteArray::fromStdString(*afterText).toLongLong(&valid) : 0;
            if (!valid || after < 0) return refusal(400, "invalid_cursor");
            // A cursor from before the compaction can no longer be continued, and the client has
            // to start over from 0, which is always accepted. With compactedBefore at 20, 5 gets
            // the 410, while 0 and 20 go on.
            if (after != 0 && after < workspace->compactedBefore) return refusal(410, "resync_required");
            std::vector<Json> newer;
            // A record is stored once, under its latest seq, so one changed several times since
            // the cursor appears a single time. The map is ordered by id, not by seq, hence the
            // sort that follows.
            for (const auto& [id, record] : workspace->records) {
                if (record["seq"].get<std::int64_t>() > after) newer.push_back(record);
            }
            std::sort(newer.begin(), newer.end(), [](const Json& x, const Json& y) { return x["seq"] < y["seq"]; });
            constexpr std::size_t pageSize = 50;
            // Has to be read before the resize, which cuts the list to the page size.
            const bool more = newer.size() > pageSize;
            if (more) newer.resize(pageSize);
            // The cursor is the last seq on the page. With 120 records numbered 1 to 120, requests
            // after 0, 50 and 100 return cursors 50, 100 and 120, and the last says more is false.
            // An empty page returns the larger of the request's cursor and compactedBefore, so the
            // next request is not sent back with a 410.
            const std::int64_t cursor = newer.empty() ? std::max<std::int64_t>(after, workspace->compactedBefore)
                                                      : newer.back()["seq"].get<std::int64_t>();
            return json(200, Json{{"records", newer}, {"cursor", cursor}, {"more", more}});
        });
    add("PUT", "/v1/workspaces/{}/records/{}", Credentials::device,
        [this, workspaceOf](const Request& r, const Args& a, const Caller& c) {
            Workspace* workspace = workspaceOf(a[0], c);
            if (workspace == nullptr) return refusal(404, "no_workspace");
            const auto body = bodyWith(r, {{"kind", 's'}, {"personal", 'b'}, {"deleted", 'b'}, {"baseVersion", 'i'},
                                           {"keyVersion", 'i'}, {"ciphertext", 's'}, {"signature", 's'}});
            if (!body) return refusal(400, "invalid_request");
            const auto current = workspace->records.find(a[1]);
            // Version 0 stands for a record that does not exist yet, so a client creates one by
            // sending baseVersion 0.
            const std::int64_t version = current == workspace->records.end() ? 0 : current->second["version"].get<std::int64_t>();
            if ((*body)["baseVersion"].get<std::int64_t>() != version) {
                // The refusal carries the stored record, so the client can merge and try again
                // without another request. If there is no record, because the client named a
                // version for an unknown id, the object is empty.
                return json(409, current == workspace->records.end() ? Json::object() : Json{{"current", current->second}});
            }
            // The seq is raised only here, after the checks, so refused writes use up no numbers.
            // Each accepted write moves the record to the end of the order, where clients with an
            // older cursor will find it. A deletion is stored the same way with deleted set, so
            // that other devices learn of it.
            const Json stored{{"id", a[1]},
                              {"kind", (*body)["kind"]},
                              {"personal", (*body)["personal"]},
                              {"version", version + 1},
                              {"seq", ++workspace->seq},
                              {"keyVersion", (*body)["keyVersion"]},
                              {"ciphertext", (*body)["ciphertext"]},
                              {"signature", (*body)["signature"]},
                              {"deviceId", *c.deviceID},
                              {"deleted", (*body)["deleted"]},
                              {"updatedAt", nowMilliseconds()}};
            workspace->records[a[1]] = stored;
            notify(a[0], "records");
            return json(200, stored);
        });

    // ---- Live updates and issue reports ----
    add("GET", "/v1/workspaces/{}/live", Credentials::device, [workspaceOf](const Request& r, const Args& a, const Caller& c) {
        if (workspaceOf(a[0], c) == nullptr) return refusal(404, "no_workspace");
        const auto upgrade = r.headers.find("upgrade");
        // Both headers are needed for a WebSocket handshake. The handler only answers 101 to agree
        // to the switch; it opens no connection itself.
        if (upgrade == r.headers.end() || r.headers.find("sec-websocket-key") == r.headers.end()) {
            return refusal(400, "upgrade_required");
        }
        return Reply{101, "", {}};
    });
    add("POST", "/support/report", Credentials::optional, [this](const Request& r, const Args&, const Caller&) {
        const auto body = bodyWith(r, {{"category", 's'}, {"message", 's'}, {"appVersion", 's'}, {"system", 's'}});
        if (!body) return refusal(400, "invalid_request");
        // Keeps the body as it was sent, including fields that are not checked above.
        reports.push_back(r.body);
        return done();
    });
}

}  // namespace vintrel
