/*
 * Checks how the account's locally kept data is encoded, compared and used, with no service behind
 * it. Two helpers build the states: one as it stands after sign-in, and one that also holds the
 * vault, member and workspace keys. The first tests send these states, the sync store and the
 * vault contents through JSON and back, and pin down which keys may be absent. The later ones
 * derive workspace credentials from a state and open sealed vaults, where each refusal changes one
 * thing in an otherwise good input.
 */
#include <gtest/gtest.h>

#include "RemoteConsoleKit/Account/CloudAccount.h"
#include "RemoteConsoleKit/Account/CloudCryptoError.h"
#include "RemoteConsoleKit/Account/CloudError.h"
#include "RemoteConsoleKit/Account/CloudMessage.h"
#include "RemoteConsoleKit/Account/CloudSeal.h"
#include "RemoteCrypto/WorkspaceGrant.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {
namespace {

// Sets just what has no optional form. The five optional fields stay empty, the workspace key map
// has no entries and the key version is 0, so the encoded form has 8 keys against 13 for the full
// state.
AccountState signedInState() {
    AccountState state;
    state.email = "ann@example.com";
    state.token = "token-1";
    state.userID = "user-1";
    state.workspaceID = "ws-1";
    state.deviceID = "device-1";
    state.deviceKeys = AccountKeys::generate();
    return state;
}

AccountState openState() {
    AccountState state = signedInState();
    state.name = "Ann";
    state.vaultKey = CloudSeal::newKey();
    state.memberKeys = AccountKeys::generate();
    // The map is keyed by the version written as decimal text, while the current version is a
    // number, so version 2 is found under "2".
    state.workspaceKeys.emplace("1", CloudSeal::newKey());
    state.workspaceKeys.emplace("2", CloudSeal::newKey());
    state.currentKeyVersion = 2;
    state.workspaceSigningKey = WorkspaceKeys::newPrivateKey();
    // Derived from the private key just made, so the two match; the credential chain is later
    // verified against this public half.
    state.publishedWorkspaceKey = WorkspaceKeys::publicKey(state.workspaceSigningKey->bytes());
    return state;
}

TEST(AccountState, ReadinessNeedsVaultKeyAndMemberKeys) {
    AccountState state = signedInState();
    EXPECT_FALSE(state.isReady());
    state.vaultKey = CloudSeal::newKey();
    EXPECT_FALSE(state.isReady());
    state.memberKeys = AccountKeys::generate();
    EXPECT_TRUE(state.isReady());
    // Taking one key away again shows that readiness follows the keys held now and is not
    // remembered from an earlier check.
    state.vaultKey.reset();
    EXPECT_FALSE(state.isReady());
}

TEST(AccountState, JsonKeepsEveryFieldAndLeavesAbsentOnesOut) {
    const AccountState full = openState();
    const Json json = coding::encode(full);
    // Six sign-in fields, the key map, the current version and five optional fields make 13. A new
    // field in the state has to raise this number.
    EXPECT_EQ(json.size(), 13u);
    EXPECT_TRUE(json.at("workspaceKeys").contains("1"));
    EXPECT_EQ(json.at("workspaceKeys").at("2").get<std::string>(), base64::encode(full.workspaceKeys.at("2").bytes()));
    EXPECT_EQ(decodeJson<AccountState>(encodeJson(full)), full);
    EXPECT_EQ(decodeJson<AccountState>(encodeJson(full)).workspaceKeys.count("1"), 1u);

    const AccountState fresh = signedInState();
    const Json bare = coding::encode(fresh);
    for (const char* key : {"name", "vaultKey", "memberKeys", "workspaceSigningKey", "publishedWorkspaceKey"}) {
        EXPECT_FALSE(bare.contains(key)) << key;
    }
    EXPECT_EQ(bare.at("workspaceKeys"), Json::object());
    EXPECT_EQ(bare.at("currentKeyVersion"), 0);
    EXPECT_EQ(coding::decode<AccountState>(bare), fresh);

    // An explicit null must read the same as an absent key, and an unknown key must be passed
    // over, so both kinds of input give the fresh state.
    Json nulls = bare;
    for (const char* key : {"name", "vaultKey", "memberKeys", "workspaceSigningKey", "publishedWorkspaceKey"}) {
        nulls[key] = nullptr;
    }
    nulls["unknown"] = 5;
    EXPECT_EQ(coding::decode<AccountState>(nulls), fresh);

    for (const char* key : {"workspaceKeys", "currentKeyVersion", "token", "deviceKeys"}) {
        // Each turn starts from a whole copy, so exactly one required key is missing when the
        // decoder throws.
        Json missing = bare;
        missing.erase(key);
        EXPECT_THROW(coding::decode<AccountState>(missing), DecodingError) << key;
    }
    Json badKey = bare;
    // The space and the exclamation mark are outside the base64 alphabet. An optional key that is
    // present but malformed throws instead of counting as absent.
    badKey["vaultKey"] = "not base64!";
    EXPECT_THROW(coding::decode<AccountState>(badKey), DecodingError);
}

TEST(SyncStore, JsonFormAndDefaults) {
    const SyncStore empty(std::string("ws-1"));
    const Json json = coding::encode(empty);
    EXPECT_EQ(json, (Json{{"workspaceID", "ws-1"}, {"cursor", 0}, {"entries", Json::object()}}));
    EXPECT_EQ(coding::decode<SyncStore>(json), empty);

    // The two literals join into one text. It has no workspaceID, and its deleted entry has no
    // payload; both must come back as empty optionals, and encoding again must not invent a
    // workspaceID.
    const Json file = coding::parse(
        R"({"cursor":7,"entries":{"preferences":{"kind":"preferences","personal":true,"version":3,"deleted":false,"payload":"e30="},)"
        R"("mac:1":{"kind":"macSettings","personal":false,"version":2,"deleted":true}}})");
    const SyncStore store = coding::decode<SyncStore>(file);
    EXPECT_FALSE(store.workspaceID);
    EXPECT_EQ(store.cursor, 7);
    // The base64 text "e30=" stands for the two characters of an empty JSON object, so payloads
    // are held in memory as decoded bytes.
    EXPECT_EQ(store.entries.at("preferences").payload, (Bytes{'{', '}'}));
    EXPECT_FALSE(store.entries.at("mac:1").payload);
    EXPECT_TRUE(store.entries.at("mac:1").deleted);
    EXPECT_EQ(coding::decode<SyncStore>(coding::encode(store)), store);
    EXPECT_FALSE(coding::encode(store).contains("workspaceID"));

    for (const char* key : {"cursor", "entries"}) {
        Json missing = file;
        missing.erase(key);
        EXPECT_THROW(coding::decode<SyncStore>(missing), DecodingError) << key;
    }
}

TEST(VaultContents, JsonAndDeviceEntries) {
    VaultContents contents{AccountKeys::generate(), std::nullopt};
    EXPECT_FALSE(coding::encode(contents).contains("workspaceSigningKey"));
    EXPECT_EQ(coding::decode<VaultContents>(coding::encode(contents)), contents);
    contents.workspaceSigningKey = WorkspaceKeys::newPrivateKey();
    EXPECT_EQ(coding::decode<VaultContents>(coding::encode(contents)), contents);

    CloudDevice device;
    device.id = "device-9";
    const CloudDeviceEntry a{device, {"one", "two", "three", "four"}};
    const CloudDeviceEntry b{device, {}};
    EXPECT_EQ(a.id(), "device-9");
    // Same device and same id but different words: equality looks further than the id.
    EXPECT_FALSE(a == b);
}

TEST(AccountState, WorkspaceCredentialsNeedBothKeysAndAreIssuedAnew) {
    AccountState state = openState();
    AccountState noMember = state;
    noMember.memberKeys.reset();
    EXPECT_FALSE(noMember.workspaceCredentials("Studio", 1000));
    AccountState noSigning = state;
    noSigning.workspaceSigningKey.reset();
    EXPECT_FALSE(noSigning.workspaceCredentials("Studio", 1000));
    AccountState badDevice = state;
    // A device key of 31 bytes gives no credentials. As with the 5-byte member key below, the
    // caller gets an empty result and not an exception.
    badDevice.deviceKeys.signingPrivateKey = crypto::SecretBytes(Bytes(31, 1));
    EXPECT_FALSE(badDevice.workspaceCredentials("Studio", 1000));
    AccountState badMember = state;
    badMember.memberKeys->signingPrivateKey = crypto::SecretBytes(Bytes(5, 1));
    EXPECT_FALSE(badMember.workspaceCredentials("Studio", 1000));
    AccountState lineBreak = state;
    // Both keys are good here; the line break inside the user ID alone is enough for a refusal.
    lineBreak.userID = "user\n1";
    EXPECT_FALSE(lineBreak.workspaceCredentials("Studio", 1000));

    const auto first = state.workspaceCredentials("Studio", 1000);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->workspaceID, "ws-1");
    // The account name comes from the email, although this state also has the name "Ann".
    EXPECT_EQ(first->accountName, "ann@example.com");
    EXPECT_EQ(first->identity.name(), "Studio");
    EXPECT_EQ(first->workspaceKey, *state.publishedWorkspaceKey);
    ASSERT_EQ(first->chain.members.size(), 1u);
    EXPECT_EQ(first->chain.members[0].role, WorkspaceRole::owner);
    EXPECT_EQ(first->chain.members[0].signingKey, state.memberKeys->signingKey());
    EXPECT_EQ(first->chain.device.deviceID, "device-1");
    // The workspace ID, the workspace key and the device's key are passed in beside the chain, so
    // the owner role is proved against them and not merely read from the certificate.
    EXPECT_EQ(first->chain.verify("ws-1", first->workspaceKey, first->identity.publicIdentity().signingKey, {}),
              WorkspaceRole::owner);

    // Asked again with time 2000 instead of 1000, both certificates carry the new time and the
    // member signature changes. The member key and the device's private key stay the same, so the
    // identity is stable while its proof is renewed.
    const auto later = state.workspaceCredentials("", 2000);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->identity.name(), "");
    EXPECT_EQ(later->chain.members[0].issuedAt, 2000);
    EXPECT_EQ(later->chain.device.issuedAt, 2000);
    EXPECT_EQ(later->chain.members[0].signingKey, first->chain.members[0].signingKey);
    EXPECT_NE(later->chain.members[0].signature, first->chain.members[0].signature);
    EXPECT_EQ(later->identity.privateKeyData(), first->identity.privateKeyData());
}

// Seals the contents as JSON under a context that includes the user ID, then names the member
// signing key in the open beside the box. A valid vault has the same signing key in both places.
CloudVault sealedVault(const AccountState& state, const VaultContents& contents, std::span<const std::uint8_t> key) {
    CloudVault vault;
    vault.version = 1;
    vault.ciphertext = base64::encode(
        CloudSeal::seal(crypto::bytesOf(encodeJson(contents)), key, CloudContext::vault(state.userID)));
    vault.memberSigningKey = base64::encode(contents.memberKeys.signingKey());
    return vault;
}

// Returns a copy of the caught error so that it can be compared by value, or nothing if the body
// returns normally. An exception of another type passes through and fails the test.
template <class Error, class Body>
std::optional<Error> thrownBy(Body body) {
    try {
        body();
    } catch (const Error& error) {
        return error;
    }
    return std::nullopt;
}

TEST(CloudAccount, OpensOnlyTheAccountsOwnVault) {
    const AccountState state = openState();
    // The transport is null because opening a vault already at hand sends no request.
    const CloudAccount account(state, nullptr);
    const VaultContents contents{AccountKeys::generate(), WorkspaceKeys::newPrivateKey()};
    const auto key = CloudSeal::newKey();
    const CloudVault vault = sealedVault(state, contents, key.bytes());
    EXPECT_EQ(account.openContents(vault, key.bytes()), contents);

    // Expected when the box opens with the right key but the signing key named beside it is
    // missing or is not the one sealed inside.
    const auto untrusted = CloudAccountError(CloudAccountError::Code::untrustedDevice);
    CloudVault noMemberKey = vault;
    noMemberKey.memberSigningKey.reset();
    EXPECT_EQ(thrownBy<CloudAccountError>([&] { account.openContents(noMemberKey, key.bytes()); }), untrusted);
    CloudVault otherMember = vault;
    otherMember.memberSigningKey = base64::encode(AccountKeys::generate().signingKey());
    EXPECT_EQ(thrownBy<CloudAccountError>([&] { account.openContents(otherMember, key.bytes()); }), untrusted);

    EXPECT_EQ(thrownBy<CloudCryptoError>([&] { account.openContents(vault, CloudSeal::newKey().bytes()); }),
              CloudCryptoError(CloudCryptoError::Code::invalidBox));
    // Ciphertext and key are unchanged; only the user ID in the context differs, and that alone
    // keeps the box shut.
    AccountState otherUser = state;
    otherUser.userID = "user-2";
    EXPECT_TRUE(thrownBy<CloudCryptoError>([&] { CloudAccount(otherUser, nullptr).openContents(vault, key.bytes()); }));
    // Text that is not base64 counts as a bad answer from the service, a different error type from
    // a box that will not open.
    CloudVault notBase64 = vault;
    notBase64.ciphertext = "%%%";
    EXPECT_EQ(thrownBy<CloudError>([&] { account.openContents(notBase64, key.bytes()); }), CloudError::invalidResponse());
    // The box is sealed correctly and opens, but the empty object inside lacks the member keys, so
    // the failure comes from decoding.
    CloudVault notContents = vault;
    notContents.ciphertext = base64::encode(
        CloudSeal::seal(crypto::bytesOf(std::string_view("{}")), key.bytes(), CloudContext::vault(state.userID)));
    EXPECT_TRUE(thrownBy<DecodingError>([&] { account.openContents(notContents, key.bytes()); }));
}

}  // namespace
}  // namespace vintrel
