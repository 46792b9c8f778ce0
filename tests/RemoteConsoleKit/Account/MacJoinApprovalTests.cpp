/*
 * Covers both halves of letting a Mac join a workspace: the grant text made from the console's
 * credentials, and the check that turns a finished join into a PairedMac. The joins are signed
 * with real keys, and each failing case alters a valid one, so the signature check is truly
 * exercised. Decoding of the join list is tested separately, because the check relies on complete
 * records.
 */
#include <gtest/gtest.h>

#include "RemoteConsoleKit/Account/MacJoinApproval.h"
#include "RemoteConsoleKit/Account/WorkspaceCredentials.h"
#include "RemoteCrypto/MacClaim.h"
#include "RemoteCrypto/WorkspaceGrant.h"
#include "VintrelCore/Utilities/JsonCoding.h"
#include "WorkspaceFixture.h"

namespace vintrel {
namespace {

constexpr std::string_view joinWorkspace = "ws-1";

// A join as the service lists it once the Mac took the grant, with the
// Mac's claim signed by its real key.
struct JoinedMac {
    DeviceIdentity mac{"Mac mini"};
    // Members are initialised in the order they are declared, so mac has to stay above claim,
    // which signs with it.
    MacClaim claim = MacClaim::sign(mac, std::string(joinWorkspace), 1700000000);

    CloudMacJoin join() const {
        // One key text goes into both the join and its claim, because joinedMac compares the two
        // as text.
        const std::string key = base64::encode(claim.macKey);
        return CloudMacJoin{"join-1", key, "Mac mini", "joined", 1, 2,
                            CloudMacJoin::Claim{key, claim.time, base64::encode(claim.signature)}};
    }
};

TEST(MacJoinApproval, ACompletedJoinBecomesAPairedMacOfTheWorkspace) {
    const JoinedMac joined;
    const Date at{800000000};
    const auto mac = MacJoinApproval::joinedMac(joined.join(), joinWorkspace, at);
    ASSERT_TRUE(mac);
    // The join's name serves as both the Mac's name and its service name, and the pairing time is
    // the one passed in.
    EXPECT_EQ(*mac, (PairedMac{PublicIdentity{joined.claim.macKey, "Mac mini"}, "Mac mini", at, std::nullopt,
                               std::nullopt, std::string(joinWorkspace)}));
    // The fingerprint worked out from the join's key text has to equal the one the Mac works out
    // from its own identity.
    EXPECT_EQ(joined.join().fingerprint(), joined.mac.publicIdentity().fingerprint());
}

TEST(MacJoinApproval, JoinsThatDoNotHold) {
    const JoinedMac joined;
    // A second Mac with a key of its own, so its key is well formed but did not sign the claim.
    const JoinedMac stranger;
    // Edits a fresh copy of the valid join, so no case carries over the change made by another.
    const auto changed = [&](auto edit) {
        CloudMacJoin join = joined.join();
        edit(join);
        return join;
    };
    const std::string otherKey = base64::encode(stranger.claim.macKey);
    // Where the join and the claim carry the same foreign key, their texts agree and only the
    // signature can refuse them. The cases with another time and with "ws-2" show that the
    // signature covers both of those values. The last case keeps the two texts equal as well, with
    // a key one byte short.
    const struct {
        const char* name;
        CloudMacJoin join;
        std::string_view workspace;
    } cases[] = {
        {"still pending", changed([](CloudMacJoin& j) { j.status = "pending"; }), joinWorkspace},
        {"status in capitals", changed([](CloudMacJoin& j) { j.status = "Joined"; }), joinWorkspace},
        {"no claim", changed([](CloudMacJoin& j) { j.claim.reset(); }), joinWorkspace},
        {"claim key differs in text only",
         changed([](CloudMacJoin& j) { j.claim->macKey = j.macKey + " "; }), joinWorkspace},
        {"claim of another Mac", changed([&](CloudMacJoin& j) { j.claim->macKey = otherKey; }), joinWorkspace},
        {"join and claim of another key",
         changed([&](CloudMacJoin& j) { j.macKey = j.claim->macKey = otherKey; }), joinWorkspace},
        {"signature not Base64", changed([](CloudMacJoin& j) { j.claim->signature = "not base64!"; }), joinWorkspace},
        {"other time", changed([](CloudMacJoin& j) { j.claim->time += 1; }), joinWorkspace},
        {"signed for another workspace", joined.join(), "ws-2"},
        {"key of 31 bytes", changed([](CloudMacJoin& j) { j.macKey = j.claim->macKey = base64::encode(Bytes(31, 1)); }),
         joinWorkspace},
    };
    for (const auto& c : cases) EXPECT_FALSE(MacJoinApproval::joinedMac(c.join, c.workspace, Date{0})) << c.name;
}

TEST(MacJoinApproval, KeysAndFingerprintsOnlyFor32Bytes) {
    // The sizes lie on both sides of 32, plus the empty key. They are valid Base64, so the length
    // alone is the reason for the refusal.
    for (const std::size_t size : {31u, 33u, 0u}) {
        CloudMacJoin join;
        join.macKey = base64::encode(Bytes(size, 7));
        EXPECT_FALSE(join.key()) << size;
        EXPECT_FALSE(join.fingerprint()) << size;
    }
    CloudMacJoin join;
    join.macKey = "not base64";
    // Text that cannot be decoded gives an empty result and does not throw, so a join with a
    // damaged key can still be handled.
    EXPECT_FALSE(join.fingerprint());
    join.macKey = base64::encode(Bytes(32, 7));
    EXPECT_EQ(join.key(), Bytes(32, 7));
}

TEST(MacJoinApproval, JoinRecordsDecodeStrictly) {
    const Json joins = Json::parse(R"([{"id":"j1","macKey":"k","name":"n","status":"pending","createdAt":1,
        "expiresAt":2,"claim":null},{"id":"j2","macKey":"k","name":"n","status":"joined","createdAt":1,"expiresAt":2,
        "claim":{"macKey":"k","time":3,"signature":"s"}}])");
    const auto decoded = coding::decode<std::vector<CloudMacJoin>>(joins);
    ASSERT_EQ(decoded.size(), 2u);
    // A null claim is allowed and means that there is none yet, as in a pending join.
    EXPECT_FALSE(decoded[0].claim);
    EXPECT_EQ(decoded[1].claim, (CloudMacJoin::Claim{"k", 3, "s"}));
    // Only the second entry is damaged, yet decoding the whole list throws. A claim is optional,
    // but one that is present has to be complete, as the next case shows.
    Json missing = joins;
    missing[1].erase("expiresAt");
    EXPECT_THROW(coding::decode<std::vector<CloudMacJoin>>(missing), DecodingError);
    Json partialClaim = joins;
    partialClaim[1]["claim"].erase("signature");
    EXPECT_THROW(coding::decode<std::vector<CloudMacJoin>>(partialClaim), DecodingError);
}

TEST(MacJoinApproval, TheGrantTextDecodesBackToTheCredentialsGrant) {
    // The workspace key, the device and the chain all come from one fixture, since the grant is
    // also checked for validity below.
    const testing::WorkspaceFixture fixture;
    const WorkspaceCredentials credentials{.workspaceID = fixture.workspaceID,
                                           .workspaceKey = fixture.workspace.publicKey,
                                           .workspacePrivateKey = fixture.workspace.privateKey,
                                           .accountName = "ada@example.com",
                                           .identity = DeviceIdentity("Studio console", fixture.device.privateKey.bytes()),
                                           .chain = fixture.oneMemberChain()};
    const std::string text = MacJoinApproval::grant(credentials);
    const auto grant = decodeJson<WorkspaceGrant>(text);
    EXPECT_EQ(grant.workspaceID, credentials.workspaceID);
    EXPECT_EQ(grant.workspaceKey, credentials.workspaceKey);
    // The grant's name is the account name of the credentials, not the name of the console's
    // device.
    EXPECT_EQ(grant.name, "ada@example.com");
    EXPECT_EQ(grant.chain, credentials.chain);
    EXPECT_TRUE(grant.isValid());
    // This reads the raw JSON, because the decoding above would also succeed if both sides used
    // some other encoding for the key.
    EXPECT_EQ(Json::parse(text)["workspaceKey"], base64::encode(credentials.workspaceKey));
}

}  // namespace
}  // namespace vintrel
