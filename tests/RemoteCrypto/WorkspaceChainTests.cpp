#include <gtest/gtest.h>

#include <functional>

#include "RemoteCrypto/WorkspaceChain.h"
#include "RemoteCrypto/WorkspaceError.h"
#include "VintrelCore/Utilities/JsonCoding.h"
#include "Failures.h"
#include "WorkspaceFixture.h"

namespace vintrel {
namespace {

constexpr auto chainFailure = testing::failureOf<WorkspaceError>;

using testing::KeyPair;
using testing::WorkspaceFixture;
using WorkspaceCode = WorkspaceError::Code;


TEST(WorkspaceRole, RawValuesAndPermissions) {
    struct Case {
        WorkspaceRole role;
        std::string_view raw;
        bool acts;
        bool certifies;
    };
    const Case cases[] = {
        {WorkspaceRole::owner, "owner", true, true},
        {WorkspaceRole::admin, "admin", true, true},
        {WorkspaceRole::operatorRole, "operator", true, false},
        {WorkspaceRole::viewer, "viewer", false, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(allWorkspaceRoles[i], c.role);
        EXPECT_EQ(rawValue(c.role), c.raw);
        EXPECT_EQ(fromRawValue<WorkspaceRole>(c.raw), c.role);
        EXPECT_EQ(mayAct(c.role), c.acts) << c.raw;
        EXPECT_EQ(mayCertifyMembers(c.role), c.certifies) << c.raw;
    }
    for (const std::string_view other : {"Owner", " owner", "operatorRole", ""}) {
        EXPECT_EQ(fromRawValue<WorkspaceRole>(other), std::nullopt) << other;
    }
}

TEST(SignedTexts, MemberAndDeviceTextsArePinned) {
    const Bytes key{0xFB, 0xFF, 0x01};  // Base64 "+/8B"
    EXPECT_EQ(MemberCertificate::message("ws", "user", key, WorkspaceRole::operatorRole, -5),
              "vintrel-member-v1\nws\nuser\n+/8B\noperator\n-5");
    EXPECT_EQ(DeviceCertificate::message("ws", "user", "dev", key, "", 0), "vintrel-device-v1\nws\nuser\ndev\n+/8B\n\n0");
    EXPECT_EQ(chainFailure([&] { MemberCertificate::message("ws", "us\rer", key, WorkspaceRole::owner, 0); }),
              WorkspaceCode::invalidField);
    EXPECT_EQ(chainFailure([&] { DeviceCertificate::message("ws", "user", "dev", key, "two\nlines", 0); }),
              WorkspaceCode::invalidField);
}

TEST(SignedTexts, KeysTheKeyTypeRefuses) {
    EXPECT_EQ(chainFailure([] { SignedText::sign("text", Bytes(16, 1)); }), WorkspaceCode::invalidKey);
    EXPECT_EQ(chainFailure([] { SignedText::publicKey(Bytes(31, 1)); }), WorkspaceCode::invalidKey);
    const KeyPair pair(0x55);
    const Bytes signature = SignedText::sign("text", pair.privateKey.bytes());
    EXPECT_TRUE(SignedText::isValid(signature, "text", pair.publicKey));
    EXPECT_FALSE(SignedText::isValid(signature, "text ", pair.publicKey));
    EXPECT_FALSE(SignedText::isValid(signature, "text", Bytes(16, 1)));
}

TEST(WorkspaceChain, ValidChainsGiveTheLastMembersRole) {
    const WorkspaceFixture f;
    for (const WorkspaceRole role : allWorkspaceRoles) {
        EXPECT_EQ(f.verify(f.oneMemberChain(role)), role) << rawValue(role);
    }
    EXPECT_FALSE(mayAct(f.verify(f.oneMemberChain(WorkspaceRole::viewer))));

    for (const WorkspaceRole first : {WorkspaceRole::owner, WorkspaceRole::admin}) {
        for (const WorkspaceRole second : {WorkspaceRole::admin, WorkspaceRole::operatorRole, WorkspaceRole::viewer}) {
            EXPECT_EQ(f.verify(f.twoMemberChain(first, second)), second) << rawValue(first) << "/" << rawValue(second);
        }
    }
}

TEST(WorkspaceChain, FailuresComeInTheirOrder) {
    const WorkspaceFixture f;
    const KeyPair stranger(0x77);
    const auto withMembers = [&](std::vector<MemberCertificate> members, WorkspaceChain chain) {
        chain.members = std::move(members);
        return chain;
    };
    const auto badSignature = [](MemberCertificate m) {
        m.signature[0] ^= 1;
        return m;
    };

    struct Case {
        const char* what;
        std::function<WorkspaceChain()> chain;
        std::set<Bytes> revoked;
        WorkspaceCode expected;
        Bytes workspaceKey;  // empty: the fixture's key
    };
    const std::vector<Case> cases = {
        {"no member certificate", [&] { return withMembers({}, f.oneMemberChain()); }, {}, WorkspaceCode::invalidSignature, {}},
        {"three members, all of another workspace",
         [&] {
             WorkspaceChain chain = f.twoMemberChain();
             chain.members.push_back(chain.members.back());
             for (auto& m : chain.members) m.workspaceID = "other";
             return chain;
         },
         {}, WorkspaceCode::chainTooLong, {}},
        {"member of another workspace with a bad signature",
         [&] {
             WorkspaceChain chain = f.oneMemberChain();
             chain.members[0].workspaceID = "ws-2";
             chain.members[0] = badSignature(chain.members[0]);
             return chain;
         },
         {}, WorkspaceCode::wrongWorkspace, {}},
        {"operator certifies a member",
         [&] { return f.twoMemberChain(WorkspaceRole::operatorRole, WorkspaceRole::viewer); }, {},
         WorkspaceCode::issuerMayNotCertify, {}},
        {"viewer certifies a member", [&] { return f.twoMemberChain(WorkspaceRole::viewer, WorkspaceRole::viewer); }, {},
         WorkspaceCode::issuerMayNotCertify, {}},
        {"second member made owner, with a bad signature",
         [&] {
             WorkspaceChain chain = f.twoMemberChain(WorkspaceRole::owner, WorkspaceRole::owner);
             chain.members[1] = badSignature(chain.members[1]);
             return chain;
         },
         {}, WorkspaceCode::issuerMayNotCertify, {}},
        {"member id with a line feed",
         [&] {
             WorkspaceChain chain = f.oneMemberChain();
             chain.members[0].memberID = "user\n1";
             return chain;
         },
         {}, WorkspaceCode::invalidField, {}},
        {"first member signed by a stranger",
         [&] { return withMembers({f.member(f.owner, "user-1", WorkspaceRole::owner, stranger)}, f.oneMemberChain()); },
         {}, WorkspaceCode::invalidSignature, {}},
        {"second member signed by the workspace key",
         [&] {
             WorkspaceChain chain = f.twoMemberChain();
             chain.members[1] = f.member(f.admin, "user-2", WorkspaceRole::admin, f.workspace);
             return chain;
         },
         {}, WorkspaceCode::invalidSignature, {}},
        {"workspace key of 31 bytes", [&] { return f.oneMemberChain(); }, {}, WorkspaceCode::invalidSignature,
         Bytes(f.workspace.publicKey.begin(), f.workspace.publicKey.end() - 1)},
        {"revoked member with a bad signature",
         [&] {
             WorkspaceChain chain = f.oneMemberChain();
             chain.members[0] = badSignature(chain.members[0]);
             return chain;
         },
         {f.owner.publicKey}, WorkspaceCode::invalidSignature, {}},
        {"revoked member", [&] { return f.oneMemberChain(); }, {f.owner.publicKey}, WorkspaceCode::revoked, {}},
        {"revoked issuer of a second member", [&] { return f.twoMemberChain(); }, {f.owner.publicKey}, WorkspaceCode::revoked, {}},
        {"device of another workspace",
         [&] {
             WorkspaceChain chain = f.oneMemberChain();
             chain.device.workspaceID = "ws-2";
             return chain;
         },
         {}, WorkspaceCode::wrongWorkspace, {}},
        {"device of another member",
         [&] {
             WorkspaceChain chain = f.twoMemberChain();
             chain.device = f.deviceCertificate("user-1", f.owner);
             return chain;
         },
         {}, WorkspaceCode::wrongDevice, {}},
        {"device certificate for another key, badly signed",
         [&] {
             WorkspaceChain chain = f.oneMemberChain();
             chain.device.signingKey = stranger.publicKey;
             return chain;
         },
         {}, WorkspaceCode::wrongDevice, {}},
        {"device name with a line feed",
         [&] {
             WorkspaceChain chain = f.oneMemberChain();
             chain.device.name = "Studio\nconsole";
             return chain;
         },
         {}, WorkspaceCode::invalidField, {}},
        {"device signed by another member's key",
         [&] {
             WorkspaceChain chain = f.oneMemberChain();
             chain.device = f.deviceCertificate("user-1", f.admin);
             return chain;
         },
         {}, WorkspaceCode::invalidSignature, {}},
        {"device renamed after signing",
         [&] {
             WorkspaceChain chain = f.oneMemberChain();
             chain.device.name = "Other console";
             return chain;
         },
         {}, WorkspaceCode::invalidSignature, {}},
        {"revoked device", [&] { return f.oneMemberChain(); }, {f.device.publicKey}, WorkspaceCode::revoked, {}},
    };
    for (const Case& c : cases) {
        const WorkspaceChain chain = c.chain();
        const Bytes& key = c.workspaceKey.empty() ? f.workspace.publicKey : c.workspaceKey;
        EXPECT_EQ(chainFailure([&] { chain.verify(f.workspaceID, key, f.device.publicKey, c.revoked); }), c.expected)
            << c.what;
    }
}

TEST(WorkspaceChain, ChainsAreCheckedForTheWorkspaceAndDeviceTheyAreShownTo) {
    const WorkspaceFixture f;
    const WorkspaceChain chain = f.oneMemberChain();
    EXPECT_EQ(chainFailure([&] { chain.verify("ws-2", f.workspace.publicKey, f.device.publicKey, {}); }),
              WorkspaceCode::wrongWorkspace);
    EXPECT_EQ(chainFailure([&] { chain.verify(f.workspaceID, f.workspace.publicKey, f.owner.publicKey, {}); }),
              WorkspaceCode::wrongDevice);
    EXPECT_EQ(chainFailure([&] { chain.verify(f.workspaceID, f.owner.publicKey, f.device.publicKey, {}); }),
              WorkspaceCode::invalidSignature);
}

TEST(DeviceCertificate, IssueTurnsLineBreaksInTheNameIntoSpaces) {
    const WorkspaceFixture f;
    struct Case {
        const char* name;
        const char* stored;
    };
    for (const Case c : {Case{"Studio\nconsole", "Studio console"}, Case{"Studio\r\nconsole", "Studio  console"},
                         Case{"\r", " "}, Case{"", ""}}) {
        const DeviceCertificate device = DeviceCertificate::issue(f.workspaceID, "user-1", "device-1", f.device.publicKey,
                                                                  c.name, 5, f.owner.privateKey.bytes());
        EXPECT_EQ(device.name, c.stored);
        WorkspaceChain chain = f.oneMemberChain();
        chain.device = device;
        EXPECT_EQ(f.verify(chain), WorkspaceRole::owner) << c.stored;
    }
    EXPECT_EQ(chainFailure([&] {
                  DeviceCertificate::issue(f.workspaceID, "user\n1", "device-1", f.device.publicKey, "n", 5,
                                           f.owner.privateKey.bytes());
              }),
              WorkspaceCode::invalidField);
    EXPECT_EQ(chainFailure([&] {
                  DeviceCertificate::issue(f.workspaceID, "user-1", "device-1", f.device.publicKey, "n", 5, Bytes(16, 1));
              }),
              WorkspaceCode::invalidKey);
}

TEST(WorkspaceChain, JsonRoundTripKeepsEveryField) {
    const WorkspaceFixture f;
    const WorkspaceChain chain = f.twoMemberChain(WorkspaceRole::owner, WorkspaceRole::operatorRole);
    const std::string json = encodeJson(chain);
    EXPECT_EQ(decodeJson<WorkspaceChain>(json), chain);
    const Json parsed = coding::parse(json);
    EXPECT_EQ(parsed["members"][1]["role"], "operator");
    EXPECT_EQ(parsed["device"]["issuedAt"], 1700000000001);
    EXPECT_TRUE(parsed["device"]["signingKey"].is_string());

    for (const char* key : {"workspaceID", "memberID", "signingKey", "role", "issuedAt", "signature"}) {
        Json broken = parsed;
        broken["members"][0].erase(key);
        EXPECT_THROW(coding::decode<WorkspaceChain>(broken), DecodingError) << key;
    }
    Json unknownRole = parsed;
    unknownRole["members"][0]["role"] = "superuser";
    EXPECT_THROW(coding::decode<WorkspaceChain>(unknownRole), DecodingError);
    Json noDevice = parsed;
    noDevice.erase("device");
    EXPECT_THROW(coding::decode<WorkspaceChain>(noDevice), DecodingError);
}

}  // namespace
}  // namespace vintrel
