#include <gtest/gtest.h>

#include <limits>

#include "RemoteConsoleKit/Account/WorkspaceCredentials.h"
#include "WorkspaceFixture.h"

namespace vintrel {
namespace {

WorkspaceCredentials credentialsOf(const testing::WorkspaceFixture& fixture) {
    return WorkspaceCredentials{.workspaceID = fixture.workspaceID,
                                .workspaceKey = fixture.workspace.publicKey,
                                .workspacePrivateKey = fixture.workspace.privateKey,
                                .accountName = "ada@example.com",
                                .identity = DeviceIdentity("Studio console", fixture.device.privateKey.bytes()),
                                .chain = fixture.oneMemberChain()};
}

TEST(WorkspaceCredentials, TheGrantCarriesTheAccountNameAndTheChainUnchanged) {
    const testing::WorkspaceFixture fixture;
    const auto credentials = credentialsOf(fixture);
    const WorkspaceGrant grant = credentials.grant();
    EXPECT_EQ(grant.workspaceID, "ws-1");
    EXPECT_EQ(grant.workspaceKey, fixture.workspace.publicKey);
    EXPECT_EQ(grant.name, "ada@example.com");
    EXPECT_EQ(grant.chain, credentials.chain);
    EXPECT_TRUE(grant.isValid());
}

TEST(WorkspaceCredentials, EachRevocationListFollowsThePreviousOne) {
    const testing::WorkspaceFixture fixture;
    const auto credentials = credentialsOf(fixture);
    const Bytes a(32, 0xa1), b(32, 0xb2), c(32, 0xc3), k(32, 0x0d);

    const RevocationList first = credentials.revocations(std::nullopt, {k});
    EXPECT_EQ(first.sequence, 1);
    EXPECT_EQ(first.revokedKeys, std::vector<Bytes>{k});
    EXPECT_TRUE(first.isValid("ws-1", fixture.workspace.publicKey));

    const RevocationList fourth = RevocationList::issue("ws-1", 4, {a, b}, fixture.workspace.privateKey.bytes());
    const RevocationList fifth = credentials.revocations(fourth, {c});
    EXPECT_EQ(fifth.sequence, 5);
    EXPECT_EQ(fifth.revokedKeys, (std::vector<Bytes>{a, b, c}));
    EXPECT_TRUE(fifth.isValid("ws-1", fixture.workspace.publicKey));

    const RevocationList again = credentials.revocations(fourth, {a});
    EXPECT_EQ(again.sequence, 5);
    EXPECT_EQ(again.revokedKeys, (std::vector<Bytes>{a, b}));
}

TEST(WorkspaceCredentials, AListAtTheLastSequenceCannotBeFollowed) {
    const testing::WorkspaceFixture fixture;
    RevocationList last;
    last.workspaceID = "ws-1";
    last.sequence = std::numeric_limits<std::int64_t>::max();
    EXPECT_THROW(credentialsOf(fixture).revocations(last, {}), std::overflow_error);
}

}  // namespace
}  // namespace vintrel
