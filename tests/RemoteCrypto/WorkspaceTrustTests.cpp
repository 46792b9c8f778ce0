#include <gtest/gtest.h>

#include <functional>

#include "RemoteCrypto/AccountJoin.h"
#include "RemoteCrypto/Identity.h"
#include "RemoteCrypto/MacClaim.h"
#include "RemoteCrypto/RelayAuth.h"
#include "RemoteCrypto/RevocationList.h"
#include "RemoteCrypto/WorkspaceError.h"
#include "RemoteCrypto/WorkspaceGrant.h"
#include "VintrelCore/Utilities/JsonCoding.h"
#include "Failures.h"
#include "WorkspaceFixture.h"

namespace vintrel {
namespace {

constexpr auto trustFailure = testing::failureOf<WorkspaceError>;

using testing::KeyPair;
using testing::WorkspaceFixture;
using WorkspaceCode = WorkspaceError::Code;


// Keys whose Base64 texts sort as "+...", "/..." and "A...": byte order would
// put them the other way round.
const Bytes plusKey(32, 0xFB);   // "+/v7..."
const Bytes slashKey(32, 0xFF);  // "////..."
const Bytes aKey(32, 0x00);      // "AAAA..."

TEST(RevocationList, IssueSortsByBase64TextAndDropsDuplicates) {
    const WorkspaceFixture f;
    const RevocationList list =
        RevocationList::issue(f.workspaceID, 3, {aKey, slashKey, aKey, plusKey}, f.workspace.privateKey.bytes());
    EXPECT_EQ(list.revokedKeys, (std::vector<Bytes>{plusKey, slashKey, aKey}));
    EXPECT_EQ(list.sequence, 3);
    EXPECT_TRUE(list.isValid(f.workspaceID, f.workspace.publicKey));
    EXPECT_EQ(RevocationList::message("ws", 3, {aKey, plusKey}),
              "vintrel-revocations-v1\nws\n3\n" + base64::encode(plusKey) + "," + base64::encode(aKey));
    // Duplicates stay in the text.
    EXPECT_EQ(RevocationList::message("ws", 1, {aKey, aKey}),
              "vintrel-revocations-v1\nws\n1\n" + base64::encode(aKey) + "," + base64::encode(aKey));
}

TEST(RevocationList, ValidityTable) {
    const WorkspaceFixture f;
    const RevocationList good =
        RevocationList::issue(f.workspaceID, 2, {aKey, plusKey}, f.workspace.privateKey.bytes());
    const auto changed = [&](const std::function<void(RevocationList&)>& change) {
        RevocationList list = good;
        change(list);
        return list;
    };
    struct Case {
        const char* what;
        RevocationList list;
        bool valid;
    };
    const Case cases[] = {
        {"as issued", good, true},
        {"keys reordered", changed([](auto& l) { std::swap(l.revokedKeys[0], l.revokedKeys[1]); }), true},
        {"key removed", changed([](auto& l) { l.revokedKeys.pop_back(); }), false},
        {"key added", changed([](auto& l) { l.revokedKeys.push_back(slashKey); }), false},
        {"key doubled", changed([](auto& l) { l.revokedKeys.push_back(aKey); }), false},
        {"sequence raised", changed([](auto& l) { l.sequence = 3; }), false},
        {"other workspace", changed([](auto& l) { l.workspaceID = "ws-2"; }), false},
        {"workspace id with a line feed", changed([](auto& l) { l.workspaceID = "ws-1\n"; }), false},
        {"sequence 0, signed", RevocationList::issue(f.workspaceID, 0, {}, f.workspace.privateKey.bytes()), false},
        {"negative sequence, signed", RevocationList::issue(f.workspaceID, -1, {}, f.workspace.privateKey.bytes()), false},
        {"empty, sequence 1", RevocationList::issue(f.workspaceID, 1, {}, f.workspace.privateKey.bytes()), true},
        {"signed by another key", RevocationList::issue(f.workspaceID, 2, {aKey}, f.owner.privateKey.bytes()), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.list.isValid(f.workspaceID, f.workspace.publicKey), c.valid) << c.what;
    EXPECT_FALSE(good.isValid("ws-2", f.workspace.publicKey));
    EXPECT_FALSE(good.isValid(f.workspaceID, Bytes(31, 0)));
}

TEST(RevocationList, EmptyListEndsWithTheLineFeedAfterTheSequence) {
    EXPECT_EQ(RevocationList::message("ws", 1, {}), "vintrel-revocations-v1\nws\n1\n");
}

TEST(RevocationList, BuildingFailures) {
    const WorkspaceFixture f;
    EXPECT_EQ(trustFailure([&] { RevocationList::issue("ws\r", 1, {}, f.workspace.privateKey.bytes()); }),
              WorkspaceCode::invalidField);
    EXPECT_EQ(trustFailure([&] { RevocationList::issue("ws", 1, {}, Bytes(31, 0)); }), WorkspaceCode::invalidKey);
}

TEST(RevocationList, JsonKeepsStoredOrder) {
    const RevocationList list{"ws", 4, {aKey, plusKey}, Bytes(64, 1)};
    const std::string json = encodeJson(list);
    EXPECT_EQ(decodeJson<RevocationList>(json), list);
    EXPECT_EQ(coding::parse(json)["revokedKeys"][0], base64::encode(aKey));
    EXPECT_THROW(decodeJson<RevocationList>(R"({"workspaceID":"ws","sequence":1,"signature":""})"), DecodingError);
    EXPECT_THROW(decodeJson<RevocationList>(R"({"workspaceID":"ws","sequence":1.5,"revokedKeys":[],"signature":""})"),
                 DecodingError);
}

TEST(MacClaim, SignedClaimsHoldUntilAFieldChanges) {
    const DeviceIdentity mac("Studio", Bytes(32, 0x61));
    const MacClaim claim = MacClaim::sign(mac, "ws-1", 1700000000000);
    EXPECT_EQ(claim.macKey, mac.publicIdentity().signingKey);
    EXPECT_TRUE(claim.isValid());
    EXPECT_EQ(MacClaim::message(claim.macKey, "ws-1", -7),
              "vintrel-claim-v1\n" + base64::encode(claim.macKey) + "\nws-1\n-7");

    const auto changed = [&](const std::function<void(MacClaim&)>& change) {
        MacClaim copy = claim;
        change(copy);
        return copy.isValid();
    };
    EXPECT_FALSE(changed([](auto& c) { c.time += 1; }));
    EXPECT_FALSE(changed([](auto& c) { c.workspaceID = "ws-2"; }));
    EXPECT_FALSE(changed([](auto& c) { c.workspaceID = "ws-1\n"; }));
    EXPECT_FALSE(changed([](auto& c) { c.macKey = Bytes(16, 1); }));
    EXPECT_FALSE(changed([](auto& c) { c.macKey = DeviceIdentity("x").publicIdentity().signingKey; }));
    EXPECT_EQ(trustFailure([&] { MacClaim::sign(mac, "ws\n1", 0); }), WorkspaceCode::invalidField);

    EXPECT_EQ(decodeJson<MacClaim>(encodeJson(claim)), claim);
    EXPECT_THROW(decodeJson<MacClaim>(R"({"macKey":"","workspaceID":"w","signature":""})"), DecodingError);
}

TEST(WorkspaceGrant, ValidOnlyWhenRootedInItsOwnKeyAndWorkspace) {
    const WorkspaceFixture f;
    const WorkspaceGrant one{f.workspaceID, f.workspace.publicKey, "Kim's workspace", f.oneMemberChain()};
    const WorkspaceGrant two{f.workspaceID, f.workspace.publicKey, "Kim's workspace",
                             f.twoMemberChain(WorkspaceRole::owner, WorkspaceRole::admin)};
    EXPECT_TRUE(one.isValid());
    EXPECT_TRUE(two.isValid());

    WorkspaceGrant otherKey = one;
    otherKey.workspaceKey = f.owner.publicKey;
    WorkspaceGrant otherWorkspace = one;
    otherWorkspace.workspaceID = "ws-2";
    WorkspaceGrant brokenDevice = one;
    brokenDevice.chain.device.signature[3] ^= 4;
    WorkspaceGrant noMembers = one;
    noMembers.chain.members.clear();
    for (const auto* grant : {&otherKey, &otherWorkspace, &brokenDevice, &noMembers}) EXPECT_FALSE(grant->isValid());

    EXPECT_EQ(decodeJson<WorkspaceGrant>(encodeJson(two)), two);
    Json missingChain = coding::parse(encodeJson(two));
    missingChain.erase("chain");
    EXPECT_THROW(coding::decode<WorkspaceGrant>(missingChain), DecodingError);
}

TEST(WorkspaceKeys, NewKeysDifferAndDeriveTheirPublicKey) {
    const crypto::SecretBytes a = WorkspaceKeys::newPrivateKey();
    const crypto::SecretBytes b = WorkspaceKeys::newPrivateKey();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_FALSE(a == b);
    const Bytes publicKey = WorkspaceKeys::publicKey(a.bytes());
    EXPECT_TRUE(SignedText::isValid(SignedText::sign("x", a.bytes()), "x", publicKey));
    EXPECT_EQ(trustFailure([] { WorkspaceKeys::publicKey(Bytes(31, 0)); }), WorkspaceCode::invalidKey);
}

TEST(AccountJoin, RequestTextAndSignature) {
    const DeviceIdentity mac("Studio", Bytes(32, 0x62));
    const Bytes key = mac.publicIdentity().signingKey;
    const std::string b64 = base64::encode(key);
    EXPECT_EQ(AccountJoin::requestMessage(key, "Kim’s Mac\tmini", 0), "vintrel-account-join-v1\n" + b64 + "\nKim’s Mac\tmini\n0");
    EXPECT_EQ(AccountJoin::requestMessage(key, "", -1700000000000), "vintrel-account-join-v1\n" + b64 + "\n\n-1700000000000");

    const Bytes signature = AccountJoin::request(mac, "Studio", 42);
    EXPECT_TRUE(SignedText::isValid(signature, AccountJoin::requestMessage(key, "Studio", 42), key));
    EXPECT_FALSE(SignedText::isValid(signature, AccountJoin::requestMessage(key, "Studio", 43), key));
    EXPECT_EQ(trustFailure([&] { AccountJoin::requestMessage(key, "Stu\rdio", 1); }), WorkspaceCode::invalidField);
    EXPECT_EQ(trustFailure([&] { AccountJoin::request(mac, "Stu\rdio", 1); }), WorkspaceCode::invalidField);
}

TEST(RelayAuth, AnswerVerifiesOnlyForItsNonceAndKey) {
    const DeviceIdentity mac("Studio", Bytes(32, 0x63));
    const DeviceIdentity other("Other", Bytes(32, 0x64));
    const RelayAuth::Answer answer = RelayAuth::answer("n-0123", mac);
    EXPECT_EQ(answer.macKey, mac.publicIdentity().signingKey);
    EXPECT_EQ(RelayAuth::macID(answer.macKey), Digest::sha256Hex(answer.macKey));
    EXPECT_EQ(RelayAuth::message(RelayAuth::macID(answer.macKey), "n-0123"),
              "vintrel-relayauth-v1\n" + Digest::sha256Hex(answer.macKey) + "\nn-0123");

    EXPECT_TRUE(RelayAuth::isValid(answer.signature, answer.macKey, "n-0123"));
    EXPECT_FALSE(RelayAuth::isValid(answer.signature, answer.macKey, "n-0124"));
    EXPECT_FALSE(RelayAuth::isValid(answer.signature, answer.macKey, "n-0123\n"));
    EXPECT_FALSE(RelayAuth::isValid(answer.signature, other.publicIdentity().signingKey, "n-0123"));
    EXPECT_FALSE(RelayAuth::isValid(answer.signature, Bytes(31, 0), "n-0123"));
    EXPECT_EQ(trustFailure([&] { RelayAuth::answer("n\n1", mac); }), WorkspaceCode::invalidField);
}

}  // namespace
}  // namespace vintrel
