/*
 * Runs sign-in, vault setup, recovery, approval, revocation and record sync through real requests
 * to a test service, then looks at the resulting state, the requests counted and the errors
 * raised. The usual path is that A signs in and makes the vault, B signs in and gets the same keys
 * by recovery or approval, and records then pass between them through push and pull. Each console
 * keeps its own sync store, which push and pull update. Faults set on a route replace the
 * service's answer, and the request log is cleared before a step whose requests are counted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "CloudServiceFixture.h"
#include "RemoteConsoleKit/Account/CloudAccount.h"
#include "RemoteConsoleKit/Account/CloudCryptoError.h"
#include "RemoteConsoleKit/Account/CloudMessage.h"
#include "RemoteConsoleKit/Account/CloudSeal.h"
#include "RemoteConsoleKit/Account/ConsoleSync.h"
#include "RemoteCrypto/WorkspaceGrant.h"
#include "VintrelCore/Utilities/JsonCoding.h"

// The account engine against the test account service over loopback: two
// consoles of one user, A and B.

namespace vintrel {
namespace {

using testing::wait;

// Each helper goes through the fixture's transport and service, so consoles made in one test share
// one user and one set of records.
class CloudAccountEngine : public testing::CloudServiceFixture {
protected:
    // Asks the service for a new sign-in each time. A previous state, if given, lets the account
    // try to keep its device instead of registering another.
    CloudAccount signIn(const std::string& deviceName, std::optional<AccountState> previous = std::nullopt) {
        return wait(CloudAccount::signIn(transport, service.signIn(user.id), deviceName, std::move(previous)));
    }

    // A with its vault made.
    CloudAccount firstConsole(RecoveryKey* recovery = nullptr) {
        CloudAccount a = signIn("A");
        // EXPECT is used because the fatal ASSERT macros need a function that returns void. Setup
        // has to report createVault here, since the user has no vault yet.
        EXPECT_EQ(wait(a.setup()).kind, CloudAccount::Setup::Kind::createVault);
        RecoveryKey key = wait(a.createVault());
        // The recovery key is handed out by createVault and is not part of the account's state, so
        // a test that needs it later has to take it here; null means it is not wanted.
        if (recovery != nullptr) *recovery = key;
        return a;
    }

    // Matches the route pattern with its {} placeholders, not the actual path, and counts since
    // the log was last cleared.
    std::size_t requestsTo(const std::string& route) const {
        return static_cast<std::size_t>(std::count_if(service.requests().begin(), service.requests().end(),
                                                      [&](const auto& r) { return r.route == route; }));
    }

    CloudVault vaultOf(const CloudAccount& account) {
        // Reads through a separate client with the account's own session. The result is
        // dereferenced unchecked, so the vault must already exist.
        return *wait(CloudClient(transport, account.state.token, account.state.deviceID).vault());
    }
};

TEST_F(CloudAccountEngine, FirstConsoleMakesTheVaultAndKeepsItsDeviceOnSignInAgain) {
    RecoveryKey recovery;
    CloudAccount a = firstConsole(&recovery);
    // A reference into A, not a copy. The sign-ins below copy from it, so each starts from the
    // same unchanged state.
    const AccountState& made = a.state;
    EXPECT_TRUE(made.isReady());
    EXPECT_EQ(made.userID, user.id);
    EXPECT_EQ(made.workspaceID, user.workspaceID);
    EXPECT_EQ(made.email, "anna@example.com");
    EXPECT_EQ(made.currentKeyVersion, 1);
    EXPECT_EQ(made.workspaceKeys.size(), 1u);
    EXPECT_TRUE(made.workspaceKeys.contains("1"));
    ASSERT_TRUE(made.workspaceSigningKey);
    EXPECT_EQ(made.publishedWorkspaceKey, WorkspaceKeys::publicKey(made.workspaceSigningKey->bytes()));
    EXPECT_EQ(wait(a.setup()).kind, CloudAccount::Setup::Kind::ready);

    // Two copies of the vault key, the device's first, both opening to it.
    const CloudVault vault = vaultOf(a);
    ASSERT_EQ(vault.keys.size(), 2u);
    EXPECT_EQ(vault.keys[0].kind, "device");
    EXPECT_EQ(vault.keys[0].ref, made.deviceID);
    EXPECT_EQ(vault.keys[1].kind, "recovery");
    // The device copy is wrapped to the device's agreement key, so its private half opens it. The
    // context names the user, the kind and the device, which ties the copy to that one device.
    EXPECT_EQ(CloudSeal::unwrap(*base64::decode(vault.keys[0].ciphertext),
                                made.deviceKeys.agreementPrivateKey.bytes(),
                                CloudContext::vaultKey(made.userID, "device", made.deviceID)),
              *made.vaultKey);
    // The recovery copy is opened with a key derived from the recovery key, with the fixed word
    // "recovery" as both kind and reference in the context.
    EXPECT_EQ(CloudSeal::open(*base64::decode(vault.keys[1].ciphertext), recovery.wrappingKey().bytes(),
                              CloudContext::vaultKey(made.userID, "recovery", "recovery")),
              *made.vaultKey);

    // A second vault is refused and leaves that console's state alone.
    CloudAccount late = signIn("Late");
    const AccountState before = late.state;
    EXPECT_EQ(failure<CloudAccountError>(late.createVault()), CloudAccountError(CloudAccountError::Code::vaultExists));
    EXPECT_EQ(late.state, before);

    // Signing in again keeps the device and every vault-side field.
    service.clearRequests();
    const CloudAccount again = signIn("A", made);
    // One bind and no registration show that the device was resumed; the session token is still a
    // new one.
    EXPECT_EQ(requestsTo("POST /v1/devices/{}/bind"), 1u);
    EXPECT_EQ(requestsTo("POST /v1/devices"), 0u);
    EXPECT_EQ(again.state.deviceID, made.deviceID);
    EXPECT_EQ(again.state.deviceKeys, made.deviceKeys);
    EXPECT_EQ(again.state.vaultKey, made.vaultKey);
    EXPECT_EQ(again.state.workspaceKeys, made.workspaceKeys);
    EXPECT_NE(again.state.token, made.token);

    // Candidates: the first state of this user is the one resumed.
    AccountState stranger = made;
    stranger.userID = "someone-else";
    AccountState older = made;
    older.deviceKeys = AccountKeys::generate();  // would fail the bind if chosen
    // The first candidate is passed over for its user ID and the second is taken. The third has
    // the same user and device ID but other device keys, so picking it would show up at the bind.
    const CloudAccount chosen = wait(CloudAccount::signInAmong(transport, service.signIn(user.id), "A",
                                                               {stranger, made, older}));
    EXPECT_EQ(chosen.state.deviceID, made.deviceID);

    // A device the service no longer knows: registered anew, vault fields gone.
    service.setFault("POST /v1/devices/{}/bind", {.status = 404});
    const CloudAccount fresh = signIn("A", made);
    EXPECT_NE(fresh.state.deviceID, made.deviceID);
    EXPECT_FALSE(fresh.state.vaultKey);
    EXPECT_FALSE(fresh.state.memberKeys);
    EXPECT_TRUE(fresh.state.workspaceKeys.empty());
    EXPECT_EQ(fresh.state.currentKeyVersion, 0);

    // Any other bind failure ends the sign-in, with no registration.
    service.setFault("POST /v1/devices/{}/bind", {.status = 401});
    service.clearRequests();
    EXPECT_EQ(failure<CloudError>(CloudAccount::signIn(transport, service.signIn(user.id), "A", made)),
              CloudError::unauthenticated());
    service.setFault("POST /v1/devices/{}/bind", {.status = 500});
    // The status is kept in the error, so a caller can tell a service failure from a refused
    // session.
    EXPECT_EQ(failure<CloudError>(CloudAccount::signIn(transport, service.signIn(user.id), "A", made))->status(), 500);
    // The log was cleared before the 401 attempt, so the zero covers both failed sign-ins.
    EXPECT_EQ(requestsTo("POST /v1/devices"), 0u);
}

TEST_F(CloudAccountEngine, SecondConsoleShowsItsWordsAndRecovers) {
    RecoveryKey recovery;
    CloudAccount a = firstConsole(&recovery);
    CloudAccount b = signIn("B");
    const auto setup = wait(b.setup());
    EXPECT_EQ(setup.kind, CloudAccount::Setup::Kind::approveOrRecover);
    ASSERT_EQ(setup.words.size(), 4u);
    std::vector<std::string> expected;
    // The words depend on the user ID, the device ID and both public keys of the device, so
    // another console can work out the same four from the device list and compare them by eye.
    for (auto word : CloudMessage::approvalWords(user.id, b.state.deviceID, b.state.deviceKeys.signingKey(),
                                                 b.state.deviceKeys.agreementKey())) {
        expected.emplace_back(word);
    }
    EXPECT_EQ(setup.words, expected);

    EXPECT_EQ(failure<CloudAccountError>(b.finishApproval()), CloudAccountError(CloudAccountError::Code::notApprovedYet));

    // Another account's key parses but does not open the copy.
    const AccountState before = b.state;
    service.clearRequests();
    // A default-constructed key is well formed but belongs to no copy in this vault. The failure
    // must come before the device is certified and before anything is stored, hence the unchanged
    // state and the zero requests.
    EXPECT_EQ(failure<CloudAccountError>(b.recover(RecoveryKey())),
              CloudAccountError(CloudAccountError::Code::wrongRecoveryKey));
    EXPECT_EQ(b.state, before);
    EXPECT_EQ(requestsTo("POST /v1/devices/{}/certificate"), 0u);

    // Built again from its text, the way a user would type it, so the written form is tested as
    // well as the key.
    wait(b.recover(RecoveryKey(recovery.text())));
    EXPECT_TRUE(b.state.isReady());
    EXPECT_EQ(b.state.vaultKey, a.state.vaultKey);
    EXPECT_EQ(b.state.memberKeys, a.state.memberKeys);
    EXPECT_EQ(b.state.workspaceSigningKey, a.state.workspaceSigningKey);
    EXPECT_EQ(b.state.workspaceKeys, a.state.workspaceKeys);
    EXPECT_EQ(b.state.currentKeyVersion, 1);
    EXPECT_EQ(b.state.publishedWorkspaceKey, a.state.publishedWorkspaceKey);

    // Both devices now carry member-signed certificates.
    const auto trusted = wait(a.trustedSigningKeys());
    // The result maps device IDs to signing keys. Making the vault certified A, and recovering
    // certified B.
    EXPECT_EQ(trusted.size(), 2u);
    EXPECT_EQ(trusted.at(a.state.deviceID), a.state.deviceKeys.signingKey());
    EXPECT_EQ(trusted.at(b.state.deviceID), b.state.deviceKeys.signingKey());

    // B's own copy now opens on B: finishing the approval works as well.
    CloudAccount bAgain(before, transport);
    bAgain.state.token = b.state.token;
    wait(bAgain.finishApproval());
    EXPECT_EQ(bAgain.state.vaultKey, a.state.vaultKey);
}

TEST_F(CloudAccountEngine, WorkspaceSigningKeyConflictsAndMismatch) {
    CloudAccount a = firstConsole();
    // A vault sealed without the workspace signing key.
    const CloudVault vault = vaultOf(a);
    const VaultContents bare{*a.state.memberKeys, std::nullopt};
    const Bytes box = CloudSeal::seal(crypto::bytesOf(encodeJson(bare)), a.state.vaultKey->bytes(),
                                      CloudContext::vault(a.state.userID));
    // The write names the version just read, so it replaces that vault and no later one.
    wait(CloudClient(transport, a.state.token, a.state.deviceID).putVault(box, vault.version));

    CloudAccount b = a;
    // B still knows the published public key but has no private one, and the vault has none to
    // give, so it must make a new key and try to store it.
    b.state.workspaceSigningKey.reset();
    service.setFault("PUT /v1/vault", {.status = 409, .body = R"({"error":"stale_version"})"});
    service.clearRequests();
    // The service says stale_version, yet after three writes the error is the account's own
    // "conflict". Code that matches on the text has to look for that.
    EXPECT_EQ(failure<CloudError>(b.ensureWorkspaceKey()), CloudError::refused(409, "conflict"));
    EXPECT_EQ(requestsTo("PUT /v1/vault"), 3u);
    // A new signing key enters the state only once the vault write is accepted; otherwise this
    // console would hold a key that no other console could get.
    EXPECT_FALSE(b.state.workspaceSigningKey);

    // The write goes through; the key differs from the one A published.
    service.clearFaults();
    // The mismatch is reported after the new key is in the vault and in the state. The published
    // key is left as it was, so the two now disagree and the caller learns of it through the
    // error.
    EXPECT_EQ(failure<CloudAccountError>(b.ensureWorkspaceKey()),
              CloudAccountError(CloudAccountError::Code::workspaceKeyMismatch));
    EXPECT_TRUE(b.state.workspaceSigningKey);
    EXPECT_EQ(b.state.publishedWorkspaceKey, a.state.publishedWorkspaceKey);

    // Once published and unchanged, nothing is sent.
    service.clearRequests();
    wait(a.ensureWorkspaceKey());
    EXPECT_TRUE(service.requests().empty());

    // A state without a vault key sends nothing either.
    CloudAccount notSetUp = a;
    notSetUp.state.vaultKey.reset();
    // Returns without an error, unlike loadWorkspaceKeys and trustedSigningKeys, which raise
    // notReady when the member keys are missing.
    wait(notSetUp.ensureWorkspaceKey());
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(CloudAccountEngine, WorkspaceKeysLoadSkippingWhatDoesNotOpen) {
    CloudAccount a = firstConsole();
    // Version 2 wrapped to some other member: skipped, yet current.
    const AccountKeys stranger = AccountKeys::generate();
    // Filed under A's user ID but wrapped to a stranger's agreement key, so the service hands it
    // to A and A cannot open it.
    wait(CloudClient(transport, a.state.token, a.state.deviceID)
             .addWorkspaceKey(a.state.workspaceID, 2,
                              {{user.id, CloudSeal::wrap(CloudSeal::newKey().bytes(), stranger.agreementKey(),
                                                         CloudContext::workspaceKey(a.state.workspaceID, 2))}}));
    CloudAccount loaded = a;
    loaded.state.workspaceKeys.clear();
    // A version the service does not know. It survives the load, which shows that loading adds to
    // the map and does not replace it.
    loaded.state.workspaceKeys.emplace("7", CloudSeal::newKey());
    wait(loaded.loadWorkspaceKeys());
    // The current version can be one whose key is not in the map: here it is 2 while only "1" and
    // "7" are held. Code that looks up the current key must expect to find none.
    EXPECT_EQ(loaded.state.currentKeyVersion, 2);
    EXPECT_EQ(loaded.state.workspaceKeys.at("1"), a.state.workspaceKeys.at("1"));
    EXPECT_FALSE(loaded.state.workspaceKeys.contains("2"));
    EXPECT_TRUE(loaded.state.workspaceKeys.contains("7"));

    CloudAccount noMember = a;
    noMember.state.memberKeys.reset();
    EXPECT_EQ(failure<CloudAccountError>(noMember.loadWorkspaceKeys()),
              CloudAccountError(CloudAccountError::Code::notReady));
    EXPECT_EQ(failure<CloudAccountError>(noMember.trustedSigningKeys()),
              CloudAccountError(CloudAccountError::Code::notReady));
}

TEST_F(CloudAccountEngine, ApprovalRevocationAndTrustedSigners) {
    CloudAccount a = firstConsole();
    CloudAccount b = signIn("B");
    const auto waiting = wait(b.setup());

    // A lists B, newest first, with the very words B shows.
    const auto listed = wait(a.devices());
    ASSERT_GE(listed.size(), 2u);
    // Neighbours may have equal times, so the order is checked with greater or equal.
    for (std::size_t i = 1; i < listed.size(); ++i) {
        EXPECT_GE(listed[i - 1].device.createdAt, listed[i].device.createdAt);
    }
    // Points into `listed`, which has to stay alive and unchanged because the entry is used again
    // for the revocation near the end.
    const auto entry = std::find_if(listed.begin(), listed.end(),
                                    [&](const CloudDeviceEntry& e) { return e.id() == b.state.deviceID; });
    ASSERT_NE(entry, listed.end());
    EXPECT_EQ(entry->words, waiting.words);
    CloudDevice broken = entry->device;
    broken.agreementKey = "%%";
    // The device data comes from the service, so a key that is not base64 is reported as a bad
    // response. B is not approved by this attempt.
    EXPECT_EQ(failure<CloudError>(a.approve(broken)), CloudError::invalidResponse());

    wait(a.approve(entry->device));
    // Has to follow A's approval, which is what gives B a copy of the vault key it can open;
    // before that the same call ends in notApprovedYet.
    wait(b.finishApproval());
    EXPECT_TRUE(b.state.isReady());
    EXPECT_EQ(b.state.workspaceKeys, a.state.workspaceKeys);
    EXPECT_EQ(b.state.workspaceSigningKey, a.state.workspaceSigningKey);
    EXPECT_TRUE(wait(a.trustedSigningKeys()).contains(b.state.deviceID));

    // Nothing published yet.
    EXPECT_FALSE(wait(a.revocations()));

    // A revocation list published: B's key is no longer trusted although the
    // service still lists B as active with its certificate.
    const RevocationList first = wait(a.publishRevocation({b.state.deviceKeys.signingKey()}));
    EXPECT_EQ(first.sequence, 1);
    // Both consoles read back the same list, so a revocation made on A also reaches B through the
    // service.
    EXPECT_EQ(wait(a.revocations()), first);
    EXPECT_EQ(wait(b.revocations()), first);
    EXPECT_EQ(service.deviceStatus(b.state.deviceID), "active");
    const auto trusted = wait(a.trustedSigningKeys());
    EXPECT_FALSE(trusted.contains(b.state.deviceID));
    EXPECT_TRUE(trusted.contains(a.state.deviceID));

    // Revoking an active device publishes the next list, each key once.
    CloudAccount c = signIn("C");
    const auto cEntry = wait(a.devices());
    const auto cDevice = std::find_if(cEntry.begin(), cEntry.end(),
                                      [&](const CloudDeviceEntry& e) { return e.id() == c.state.deviceID; });
    ASSERT_NE(cDevice, cEntry.end());
    // A pending device: only the device revocation.
    service.clearRequests();
    // C was never approved. The empty result says that no new list was made, and the count below
    // confirms that none was sent.
    EXPECT_FALSE(wait(a.revoke(cDevice->device)));
    EXPECT_EQ(requestsTo("PUT /v1/workspaces/{}/revocations"), 0u);
    EXPECT_EQ(service.deviceStatus(c.state.deviceID), "revoked");

    // The service is done with a revoked device: its requests are refused as
    // a session, and signing in again from it registers a new device.
    EXPECT_EQ(failure<CloudError>(c.devices()), CloudError::unauthenticated());
    const CloudAccount cAgain = signIn("C", c.state);
    EXPECT_NE(cAgain.state.deviceID, c.state.deviceID);
    EXPECT_EQ(service.deviceStatus(c.state.deviceID), "revoked") << "still listed";

    // `entry` still shows B as waiting, from before its approval: the
    // revocation reads B's status afresh, so B's key reaches the Macs' list.
    ASSERT_TRUE(entry->device.isPending());
    const auto second = wait(a.revoke(entry->device));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->sequence, 2);
    // B's key was already on the first list and is revoked again here. The new list still has it
    // once, while the sequence goes from 1 to 2.
    EXPECT_EQ(second->revokedKeys, std::vector<Bytes>{b.state.deviceKeys.signingKey()});
    EXPECT_EQ(service.deviceStatus(b.state.deviceID), "revoked");

    // A newer list than ours: three stale answers end the publication.
    service.setFault("PUT /v1/workspaces/{}/revocations", {.status = 409, .body = R"({"error":"stale_sequence"})"});
    service.clearRequests();
    // Unlike the vault write, the last refusal is passed on with the service's own text,
    // stale_sequence.
    EXPECT_EQ(failure<CloudError>(a.publishRevocation({Bytes(32, 7)})), CloudError::refused(409, "stale_sequence"));
    EXPECT_EQ(requestsTo("PUT /v1/workspaces/{}/revocations"), 3u);
}

TEST_F(CloudAccountEngine, OnlyVerifiedClaimsOfThisWorkspaceAreUploaded) {
    CloudAccount a = firstConsole();
    const DeviceIdentity mac("Mac");
    const MacClaim claim = MacClaim::sign(mac, a.state.workspaceID, 1234);
    MacClaim forged = claim;
    // One flipped bit is enough to break the signature while the rest of the claim stays
    // plausible.
    forged.signature[0] ^= 1;
    service.clearRequests();
    wait(a.upload(forged));
    // The signature here is good, but over another workspace. Both claims are dropped quietly: no
    // exception, and no request either.
    wait(a.upload(MacClaim::sign(mac, "another-workspace", 1234)));
    EXPECT_TRUE(service.requests().empty());

    wait(a.upload(claim));
    EXPECT_EQ(requestsTo("POST /v1/workspaces/{}/macs"), 1u);
    const auto macs = wait(CloudClient(transport, a.state.token, a.state.deviceID).macs(a.state.workspaceID));
    ASSERT_EQ(macs.size(), 1u);

    // A claim is removed by the Mac's signing key; the path names it by the SHA-256 of that key in
    // hex.
    wait(a.removeClaim(mac.publicIdentity().signingKey));
    EXPECT_EQ(service.requests().back().path, "/v1/workspaces/" + a.state.workspaceID + "/macs/" +
                                                  Digest::sha256Hex(mac.publicIdentity().signingKey));
    EXPECT_TRUE(wait(CloudClient(transport, a.state.token, a.state.deviceID).macs(a.state.workspaceID)).empty());
}

// Copies the characters as they are, without a terminating zero, so payloads can be compared byte
// for byte.
Bytes bytesOfText(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST_F(CloudAccountEngine, RecordsTravelSealedAndSignedBetweenConsoles) {
    RecoveryKey recovery;
    CloudAccount a = firstConsole(&recovery);
    CloudAccount b = signIn("B");
    wait(b.recover(recovery));
    SyncStore storeA(a.state.workspaceID);
    SyncStore storeB;  // of no workspace: the pull makes it B's

    const Bytes preferences = bytesOfText(R"({"theme":"dark"})");
    const Bytes mac = bytesOfText(R"({"name":"Studio"})");
    // The arguments are the record ID, its kind, whether it is personal, the payload and the store
    // to update. An accepted push records the new version in the store.
    wait(a.push("preferences", "preferences", true, preferences, storeA));
    wait(a.push("mac:1", "macSettings", false, mac, storeA));
    wait(a.push("mac:2", "macSettings", false, mac, storeA));
    // An empty payload means deletion. It is a write like any other, so mac:2 goes from version 1
    // to 2 and its entry stays in the store, marked deleted.
    wait(a.push("mac:2", "macSettings", false, std::nullopt, storeA));  // deleted
    EXPECT_EQ(storeA.entries.at("mac:2").version, 2);
    EXPECT_TRUE(storeA.entries.at("mac:2").deleted);

    const auto changed = wait(b.pull(storeB));
    // A deletion counts as a change even for a store that never held the record, so mac:2 is
    // reported too.
    EXPECT_EQ(changed, (std::set<std::string>{"preferences", "mac:1", "mac:2"}));
    EXPECT_EQ(storeB.workspaceID, a.state.workspaceID);
    EXPECT_EQ(storeB.entries.at("preferences").payload, preferences);
    EXPECT_TRUE(storeB.entries.at("preferences").personal);
    EXPECT_EQ(storeB.entries.at("mac:1").payload, mac);
    EXPECT_FALSE(storeB.entries.at("mac:2").payload);
    EXPECT_EQ(storeB.entries, storeA.entries);
    // The store's cursor has moved past what was read, so a second pull finds nothing new.
    EXPECT_TRUE(wait(b.pull(storeB)).empty());

    // The service sees no plaintext; a deletion travels without a key.
    const auto page = wait(CloudClient(transport, a.state.token, a.state.deviceID).records(a.state.workspaceID, 0));
    for (const auto& record : page.records) {
        EXPECT_EQ(record.ciphertext.find("Studio"), std::string::npos);
        if (record.id == "mac:2") {
            // There is nothing to seal in a deletion, so the ciphertext is empty, but it still
            // names the workspace key version, 1.
            EXPECT_EQ(record.ciphertext, "");
            EXPECT_EQ(record.keyVersion, 1);
        }
        if (record.id == "preferences") {
            // A personal record carries version 0, which is not one of the workspace key versions;
            // those start at 1 here.
            EXPECT_EQ(record.keyVersion, 0);
        }
    }

    // A record whose signature does not hold is skipped, and nothing else.
    CloudRecordWrite tampered = a.write("mac:3", "macSettings", false, mac, 0);
    tampered.kind = "alertRules";
    wait(CloudClient(transport, a.state.token, a.state.deviceID).putRecord(a.state.workspaceID, "mac:3", tampered));
    // Pushed after the bad record, so seeing mac:4 arrive shows that the pull went on past it.
    wait(a.push("mac:4", "macSettings", false, mac, storeA));
    EXPECT_EQ(wait(b.pull(storeB)), std::set<std::string>{"mac:4"});
    EXPECT_FALSE(storeB.entries.contains("mac:3"));
    // A broken signature is not put off for later. Deferral is for records whose device may yet
    // become trusted.
    EXPECT_FALSE(storeB.deferred);

    // A pull without the vault is refused before any request.
    CloudAccount locked = b;
    locked.state.vaultKey.reset();
    service.clearRequests();
    EXPECT_EQ(failure<CloudAccountError>(locked.pull(storeB)), CloudAccountError(CloudAccountError::Code::notReady));
    EXPECT_EQ(failure<CloudAccountError>(locked.push("p", "preferences", true, preferences, storeB)),
              CloudAccountError(CloudAccountError::Code::notReady));
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(CloudAccountEngine, ConflictsAreRetriedThenGiveUp) {
    RecoveryKey recovery;
    CloudAccount a = firstConsole(&recovery);
    CloudAccount b = signIn("B");
    wait(b.recover(recovery));
    SyncStore storeA(a.state.workspaceID);
    SyncStore storeB(a.state.workspaceID);
    wait(a.push("preferences", "preferences", true, bytesOfText("{}"), storeA));

    // B has not seen A's write: one conflict, then the write on top of it.
    service.clearRequests();
    // The conflict answer includes the current record at version 1, and the second write goes on
    // top of it. Two requests are sent, and the result is version 2 with B's payload.
    wait(b.push("preferences", "preferences", true, bytesOfText(R"({"a":1})"), storeB));
    EXPECT_EQ(requestsTo("PUT /v1/workspaces/{}/records/{}"), 2u);
    EXPECT_EQ(storeB.entries.at("preferences").version, 2);

    // The service keeps answering with a newer record: three writes in all.
    const auto current =
        wait(CloudClient(transport, a.state.token, a.state.deviceID).records(a.state.workspaceID, 0)).records.at(0);
    // Kept to show that a push which gives up leaves the store untouched, with its old version and
    // payload.
    const SyncStore before = storeA;
    // Mimics a real conflict answer, with the record that is in the way under "current". As it is
    // the same each time, no retry can get ahead of it.
    service.setFault("PUT /v1/workspaces/{}/records/{}",
                     {.status = 409, .body = coding::serialize(Json{{"current", coding::encode(current)}})});
    service.clearRequests();
    EXPECT_EQ(failure<CloudError>(a.push("preferences", "preferences", true, bytesOfText("{}"), storeA)),
              CloudError::refused(409, "conflict"));
    EXPECT_EQ(requestsTo("PUT /v1/workspaces/{}/records/{}"), 3u);
    EXPECT_EQ(storeA, before);

    // A conflict without the current record ends at once.
    service.setFault("PUT /v1/workspaces/{}/records/{}", {.status = 409, .body = "{}"});
    service.clearRequests();
    EXPECT_EQ(failure<CloudError>(a.push("preferences", "preferences", true, bytesOfText("{}"), storeA)),
              CloudError::refused(409, "conflict"));
    EXPECT_EQ(requestsTo("PUT /v1/workspaces/{}/records/{}"), 1u);
}

TEST_F(CloudAccountEngine, ResyncAfter410IsBounded) {
    CloudAccount a = firstConsole();
    SyncStore store(a.state.workspaceID);
    // One page of the feed: the test service refuses its own cursors inside
    // a compacted feed, so a resync of more than a page would not end.
    for (int i = 0; i < 40; ++i) {
        wait(a.push("mac:" + std::to_string(i), "macSettings", false, bytesOfText("{}"), store));
    }
    SyncStore pulled;
    EXPECT_EQ(wait(a.pull(pulled)).size(), 40u);
    const std::int64_t cursor = pulled.cursor;

    // The feed was compacted past our cursor: read again from the start.
    wait(a.push("mac:0", "macSettings", false, bytesOfText(R"({"x":1})"), store));
    service.compactRecords();
    // Planted locally and unknown to the service. It has to vanish, which shows that a resync
    // rebuilds the entries instead of merging into the old ones.
    pulled.entries.emplace("stale", SyncStore::Entry{"macSettings", false, 1, false, bytesOfText("{}")});
    const auto changed = wait(a.pull(pulled));
    // The whole feed is read again, so all 40 records are reported although only mac:0 has new
    // content. A caller must cope with changes that change nothing.
    EXPECT_EQ(changed.size(), 40u);
    EXPECT_FALSE(pulled.entries.contains("stale"));
    EXPECT_GT(pulled.cursor, cursor);
    EXPECT_EQ(pulled.entries.at("mac:0").payload, bytesOfText(R"({"x":1})"));

    // A service that answers 410 every time does not keep the pull going.
    service.setFault("GET /v1/workspaces/{}/records", {.status = 410});
    service.clearRequests();
    EXPECT_EQ(failure<CloudError>(a.pull(pulled)), CloudError::resyncRequired());
    // One ordinary read plus resyncLimit fresh starts; the bound is what keeps a service that
    // always says 410 from looping the pull for ever.
    EXPECT_EQ(requestsTo("GET /v1/workspaces/{}/records"), static_cast<std::size_t>(1 + CloudAccount::resyncLimit));
}

TEST_F(CloudAccountEngine, AFeedThatSaysMoreWithoutMovingOnEndsThePull) {
    CloudAccount a = firstConsole();
    SyncStore store(a.state.workspaceID);
    wait(a.push("mac:1", "macSettings", false, bytesOfText("{}"), store));
    SyncStore pulled;
    wait(a.pull(pulled));
    // One cursor stands still and the other goes back by one. Either would make a pull that trusts
    // "more" ask for ever, so both must end after a single request.
    for (const std::int64_t cursor : {pulled.cursor, pulled.cursor - 1}) {
        SCOPED_TRACE(cursor);
        const std::string page = R"({"records":[],"cursor":)" + std::to_string(cursor) + R"(,"more":true})";
        service.setFault("GET /v1/workspaces/{}/records", {.status = 200, .body = page});
        service.clearRequests();
        // Each turn gets its own copy, so both start from the same cursor whatever the failed pull
        // does to its store.
        SyncStore copy = pulled;
        EXPECT_EQ(failure<CloudError>(a.pull(copy)), CloudError::invalidResponse());
        EXPECT_EQ(requestsTo("GET /v1/workspaces/{}/records"), 1u);
    }
}

TEST_F(CloudAccountEngine, AListThatCannotBeReadLeavesTheLastVerifiedOneInForce) {
    RecoveryKey recovery;
    CloudAccount a = firstConsole(&recovery);
    CloudAccount b = signIn("B");
    wait(b.recover(recovery));
    // The service's list does not name B; the one this console verified
    // last, newer, does.
    const RevocationList published = wait(a.publishRevocation({Bytes(32, 7)}));
    const auto credentials = a.state.workspaceCredentials("", CloudAccount::now());
    ASSERT_TRUE(credentials);
    // Built on A from the published list and never sent, so the service's list is the older of the
    // two. It adds B's key under a higher sequence.
    const RevocationList held = credentials->revocations(published, {b.state.deviceKeys.signingKey()});
    ASSERT_GT(held.sequence, published.sequence);
    SyncStore storeB(b.state.workspaceID);
    // The service takes B's record, since as far as it knows B is still a good device. Whether to
    // accept it is up to the reader.
    wait(b.push("mac:1", "macSettings", false, bytesOfText("{}"), storeB));
    SyncStore storeA(a.state.workspaceID);
    wait(a.push("mac:2", "macSettings", false, bytesOfText("{}"), storeA));

    EXPECT_TRUE(wait(a.trustedSigningKeys()).contains(b.state.deviceID));
    // The list passed in wins because its sequence is higher, not because it was passed in.
    EXPECT_FALSE(wait(a.trustedSigningKeys(held)).contains(b.state.deviceID)) << "an older list does not bring B back";

    const std::string route = "GET /v1/workspaces/{}/revocations";
    // Two ways to get no usable list: an error status, and a well-formed answer without a
    // signature. Its high sequence, 9, must not help it displace the verified list.
    const struct {
        const char* name;
        TestAccountService::Fault fault;
    } withheld[] = {{"refused", {.status = 500}},
                    {"unsigned", {.status = 200, .body = R"({"sequence":9,"revokedKeys":[]})"}}};
    for (const auto& turn : withheld) {
        SCOPED_TRACE(turn.name);
        service.setFault(route, turn.fault);
        // Without a list ever read, the device list alone decides.
        EXPECT_TRUE(wait(a.trustedSigningKeys()).contains(b.state.deviceID));
        // With the last verified list, B stays revoked and the pull goes on.
        EXPECT_FALSE(wait(a.trustedSigningKeys(held)).contains(b.state.deviceID));
        // An empty store for each turn, so the whole feed is read: B's mac:1 is left out and A's
        // mac:2 arrives.
        SyncStore pulled;
        EXPECT_EQ(wait(a.pull(pulled, held)), std::set<std::string>{"mac:2"});
    }
    // A refused session still ends the call.
    service.setFault(route, {.status = 401});
    // A 500 falls back to the list held, but a 401 does not: it means the session itself is over,
    // which the caller has to hear about.
    EXPECT_EQ(failure<CloudError>(a.trustedSigningKeys(held)), CloudError::unauthenticated());
}

TEST_F(CloudAccountEngine, RecordsOfADeviceNotYetTrustedAreReadOnceItIs) {
    RecoveryKey recovery;
    CloudAccount a = firstConsole(&recovery);
    // D writes with the account's keys before any device certified it.
    CloudAccount d = signIn("D");
    // Has A's vault and member keys but D's session, device ID and device keys. Its records are
    // sealed properly and signed by a device that nobody has certified.
    CloudAccount writer(a.state, transport);
    writer.state.token = d.state.token;
    writer.state.deviceID = d.state.deviceID;
    writer.state.deviceKeys = d.state.deviceKeys;
    SyncStore storeD(a.state.workspaceID);
    wait(writer.push("mac:9", "macSettings", false, bytesOfText("{}"), storeD));
    SyncStore storeA(a.state.workspaceID);
    wait(a.push("mac:1", "macSettings", false, bytesOfText("{}"), storeA));

    SyncStore pulled;
    EXPECT_EQ(wait(a.pull(pulled)), std::set<std::string>{"mac:1"});
    // ASSERT, because the next line dereferences the deferral. Only the record's ID is looked for;
    // no entry for mac:9 is expected to be usable yet.
    ASSERT_TRUE(pulled.deferred);
    EXPECT_TRUE(pulled.deferred->contains("mac:9"));
    // The deferral survives the store's file.
    EXPECT_EQ(decodeJson<SyncStore>(encodeJson(pulled)), pulled);

    const auto devices = wait(a.devices());
    const auto entry = std::find_if(devices.begin(), devices.end(),
                                    [&](const CloudDeviceEntry& e) { return e.id() == d.state.deviceID; });
    ASSERT_NE(entry, devices.end());
    wait(a.approve(entry->device));
    // The first pull already went past mac:9, so without the deferral it would never be seen
    // again. Reading back for it also reports mac:1 a second time, though nothing in it changed.
    EXPECT_EQ(wait(a.pull(pulled)), (std::set<std::string>{"mac:9", "mac:1"}));
    EXPECT_TRUE(pulled.entries.contains("mac:9"));
    // Cleared once the record is read, and then left out of the JSON altogether, so a settled
    // store looks like one that never deferred anything.
    EXPECT_FALSE(pulled.deferred);
    EXPECT_FALSE(coding::encode(pulled).contains("deferred"));
}

TEST_F(CloudAccountEngine, RecordsOfARevokedDeviceAreNotReadWhileTheServiceStillListsIt) {
    RecoveryKey recovery;
    CloudAccount a = firstConsole(&recovery);
    CloudAccount b = signIn("B");
    wait(b.recover(recovery));
    // B keeps its certificate and its session; only the signed list speaks against it. The service
    // therefore still accepts the push below.
    wait(a.publishRevocation({b.state.deviceKeys.signingKey()}));
    EXPECT_EQ(service.deviceStatus(b.state.deviceID), "active");

    SyncStore storeB(b.state.workspaceID);
    wait(b.push("mac:1", "macSettings", false, bytesOfText("{}"), storeB));
    SyncStore storeA(a.state.workspaceID);
    wait(a.push("mac:2", "macSettings", false, bytesOfText("{}"), storeA));
    SyncStore pulled;
    EXPECT_EQ(wait(a.pull(pulled)), std::set<std::string>{"mac:2"});
    EXPECT_FALSE(pulled.entries.contains("mac:1"));
    // Nor later: the revocation stands, so the record is not read again.
    EXPECT_TRUE(wait(a.pull(pulled)).empty());
    EXPECT_FALSE(pulled.entries.contains("mac:1"));
}

TEST_F(CloudAccountEngine, SettingsPushedByOneConsoleAreAppliedByTheOther) {
    RecoveryKey recovery;
    CloudAccount a = firstConsole(&recovery);
    CloudAccount b = signIn("B");
    wait(b.recover(recovery));

    const Bytes key(32, 4);
    // Derived from the Mac's signing key, so both consoles arrive at the same record ID. The group
    // below refers to the Mac by this ID.
    const std::string macID = ConsoleSync::macRecordID(key);
    ConsoleSyncSnapshot here;
    here.workspaceID = a.state.workspaceID;
    here.macs = {PairedMac{.identity = PublicIdentity{.signingKey = key, .name = "Studio"},
                           .serviceName = "Studio",
                           .pairedAt = Date{100},
                           .lastConnected = std::nullopt,
                           .nickname = "Desk",
                           .workspaceID = a.state.workspaceID}};
    here.groups = MacGroups({MacGroup("g-1", "Home", 1, {macID})});
    here.preferences.appearance = "dark";
    here.rules.cpuThreshold = 0.5;

    SyncStore storeA(a.state.workspaceID);
    // The list of writes is worked out once, before the loop, from the differences between the
    // snapshot and the store. Each push then updates the store for the check that follows.
    for (const auto& w : ConsoleSync::writes(here, storeA)) {
        wait(a.push(w.id, w.kind, w.personal, w.payload, storeA));
    }
    // Nothing is left to write once the store matches the snapshot; otherwise each sync would send
    // the same settings again.
    EXPECT_TRUE(ConsoleSync::writes(here, storeA).empty());

    SyncStore storeB;
    const auto changed = wait(b.pull(storeB));
    EXPECT_EQ(storeB.entries, storeA.entries);  // the same bytes
    ConsoleSyncSnapshot there;
    there.workspaceID = b.state.workspaceID;
    // With no earlier store to compare against, the pulled records are taken as they stand. The
    // time 999 does not leak into the result: the equality below needs the pairing date of 100
    // that A sent.
    EXPECT_TRUE(ConsoleSync::apply(changed, storeB, std::nullopt, there, Date{999}));
    EXPECT_EQ(there, here);
    // Applying what came from A must not produce writes on B, or the two consoles would keep
    // answering each other.
    EXPECT_TRUE(ConsoleSync::writes(there, storeB).empty());

    // B renames the group while A reorders it: both changes survive on B.
    const SyncStore baseB = storeB;
    there.groups.rename("g-1", "Office");
    here.groups.upsert(MacGroup("g-1", "Home", 7, {macID}));
    for (const auto& w : ConsoleSync::writes(here, storeA)) {
        wait(a.push(w.id, w.kind, w.personal, w.payload, storeA));
    }
    const auto again = wait(b.pull(storeB));
    EXPECT_EQ(again, std::set<std::string>{"g-1"});
    // A three-way merge: B's name differs from the base, so "Office" stays; A's order differs from
    // the base, so 7 replaces 1. Without the base, B could not tell that "Home" is the old name
    // and not a new one.
    ConsoleSync::apply(again, storeB, baseB, there, Date{999});
    EXPECT_EQ(there.groups.group("g-1")->name, "Office");
    EXPECT_EQ(there.groups.group("g-1")->order, 7);
}

}  // namespace
}  // namespace vintrel
