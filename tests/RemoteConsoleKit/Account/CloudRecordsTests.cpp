/*
 * Checks how the account records convert to and from JSON: which members must be present, which
 * may be absent or null, and what encoding writes back. The device and record cases start from a
 * complete sample object, change it through with or without, and decode the result, so a failure
 * points to the changed member. Nothing is shared between the tests and no service is involved, so
 * they can run in any order.
 */
#include <gtest/gtest.h>

#include "RemoteConsoleKit/Account/CloudRecords.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {
namespace {

// Leaves out certificate and approvedBy, which are optional, so an encoded device can be compared
// with this object as a whole.
Json deviceJson() {
    return Json::parse(R"({"id":"dev-1","name":"Studio","platform":"mac","signingKey":"AAAA","agreementKey":"BBBB",
        "status":"active","createdAt":1700000000000,"lastSeenAt":1700000001000,"current":true})");
}

// Holds exactly the eleven members a record encodes to; the size check in SyncedRecordsAndPages
// relies on that number.
Json recordJson() {
    return Json::parse(R"({"id":"prefs","kind":"preferences","personal":true,"version":3,"seq":17,"keyVersion":0,
        "ciphertext":"c2VhbGVk","signature":"c2ln","deviceId":"dev-1","deleted":false,"updatedAt":1700000002000})");
}

// Catches DecodingError alone, so an exception of another type fails the test instead of passing
// for a properly refused input.
template <class T>
bool decodes(const Json& json) {
    try {
        coding::decode<T>(json);
        return true;
    } catch (const DecodingError&) {
        return false;
    }
}

// Takes the object by value, so the caller's sample stays unchanged and calls can be nested. An
// existing member is replaced and a missing one is added.
Json with(Json json, const std::string& key, Json value) {
    json[key] = std::move(value);
    return json;
}

// Erasing an absent key does nothing, so a misspelt key would leave the object whole and the
// expected refusal would not come.
Json without(Json json, const std::string& key) {
    json.erase(key);
    return json;
}

TEST(CloudRecords, DeviceOptionalsAndRequiredMembers) {
    const CloudDevice device = coding::decode<CloudDevice>(deviceJson());
    EXPECT_FALSE(device.certificate);
    EXPECT_FALSE(device.approvedBy);
    // An explicit null must read the same as an absent member.
    EXPECT_EQ(coding::decode<CloudDevice>(with(with(deviceJson(), "certificate", nullptr), "approvedBy", nullptr)),
              device);
    const Json encoded = coding::encode(device);
    EXPECT_FALSE(encoded.contains("certificate"));
    EXPECT_FALSE(encoded.contains("approvedBy"));
    EXPECT_EQ(encoded, deviceJson());

    const auto certified = coding::decode<CloudDevice>(
        with(deviceJson(), "certificate", Json{{"issuedAt", 5}, {"signature", "c2ln"}}));
    EXPECT_EQ(certified.certificate, (CloudCertificate{5, "c2ln"}));

    // Numbers are not converted: both the quoted digits and 1.5 are refused for createdAt. An
    // optional member may be missing, but once present it must be well formed, so a certificate
    // without its signature fails the whole device.
    const struct {
        const char* name;
        Json json;
    } failing[] = {
        {"no lastSeenAt", without(deviceJson(), "lastSeenAt")},
        {"no current", without(deviceJson(), "current")},
        {"createdAt as text", with(deviceJson(), "createdAt", "1700000000000")},
        {"createdAt fraction", with(deviceJson(), "createdAt", 1.5)},
        {"null name", with(deviceJson(), "name", nullptr)},
        {"certificate without signature", with(deviceJson(), "certificate", Json{{"issuedAt", 5}})},
        {"approvedBy a number", with(deviceJson(), "approvedBy", 3)},
        {"not an object", Json::array()},
    };
    for (const auto& c : failing) EXPECT_FALSE(decodes<CloudDevice>(c.json)) << c.name;

    // Equality has to take in lastSeenAt, or the comparison of whole devices above would miss a
    // change in it.
    auto other = device;
    other.lastSeenAt += 1;
    EXPECT_NE(other, device);
}

// An unknown status still decodes and makes both predicates false. Case matters, so "Active" is
// treated like "revoked" and not like "active".
TEST(CloudRecords, DeviceStatusWordsAreExact) {
    const struct {
        const char* status;
        bool active;
        bool pending;
    } cases[] = {{"active", true, false}, {"pending", false, true}, {"Active", false, false}, {"revoked", false, false}};
    for (const auto& c : cases) {
        const auto device = coding::decode<CloudDevice>(with(deviceJson(), "status", c.status));
        EXPECT_EQ(device.isActive(), c.active) << c.status;
        EXPECT_EQ(device.isPending(), c.pending) << c.status;
    }
}

// The first workspace whose kind is exactly "personal" wins. Here w0 is a team and w1 is spelt
// with a capital, while w2 and w3 both match, so the order in the array decides for w2.
TEST(CloudRecords, ProfileAndPersonalWorkspace) {
    const Json me = Json::parse(R"({"user":{"id":"u1","email":"a@example.com"},"workspaces":[
        {"id":"w0","name":"Team","kind":"team","role":"owner"},
        {"id":"w1","name":"Mine","kind":"Personal","role":"owner"},
        {"id":"w2","name":"Mine","kind":"personal","role":"owner"},
        {"id":"w3","name":"Also","kind":"personal","role":"owner"}]})");
    const auto decoded = coding::decode<CloudMe>(me);
    EXPECT_FALSE(decoded.user.name);
    ASSERT_TRUE(decoded.personalWorkspace());
    EXPECT_EQ(decoded.personalWorkspace()->id, "w2");

    // An empty workspace list is valid, but a missing one is a decoding failure.
    const auto empty = coding::decode<CloudMe>(Json{{"user", me["user"]}, {"workspaces", Json::array()}});
    EXPECT_FALSE(empty.personalWorkspace());
    EXPECT_FALSE(decodes<CloudMe>(Json{{"user", Json{{"id", "u1"}}}, {"workspaces", Json::array()}}));
    EXPECT_FALSE(decodes<CloudMe>(Json{{"user", me["user"]}}));
}

TEST(CloudRecords, VaultKeysRevocationsAndMacs) {
    const Json vault = Json::parse(R"({"version":2,"ciphertext":"Y3Q=","memberSigningKey":null,
        "keys":[{"kind":"recovery","ref":"recovery","ciphertext":"d3I="}]})");
    const auto decoded = coding::decode<CloudVault>(vault);
    EXPECT_FALSE(decoded.memberSigningKey);
    EXPECT_FALSE(coding::encode(decoded).contains("memberSigningKey"));
    EXPECT_FALSE(decodes<CloudVault>(without(vault, "keys")));
    EXPECT_FALSE(decodes<CloudVault>(Json::object()));

    // A missing signature is accepted, yet one of the wrong type is refused and not treated as
    // missing. Array elements are type-checked too.
    const auto revocations = coding::decode<CloudRevocations>(Json::parse(R"({"sequence":0,"revokedKeys":[]})"));
    EXPECT_FALSE(revocations.signature);
    EXPECT_FALSE(decodes<CloudRevocations>(Json::parse(R"({"sequence":1,"revokedKeys":[],"signature":5})")));
    EXPECT_FALSE(decodes<CloudRevocations>(Json::parse(R"({"sequence":1,"revokedKeys":[5]})")));

    // Each pair differs in one respect: true does not pass for the number 1, and claimTime does
    // not make up for a missing claimedAt.
    EXPECT_TRUE(decodes<CloudWorkspaceKeys>(Json::parse(R"({"currentVersion":1,"keys":[{"version":1,"ciphertext":"x"}]})")));
    EXPECT_FALSE(decodes<CloudWorkspaceKeys>(Json::parse(R"({"currentVersion":1,"keys":[{"version":true,"ciphertext":"x"}]})")));
    EXPECT_TRUE(decodes<CloudMac>(Json::parse(R"({"id":"m","macKey":"k","claimTime":1,"claimedAt":2})")));
    EXPECT_FALSE(decodes<CloudMac>(Json::parse(R"({"id":"m","macKey":"k","claimTime":1})")));
}

TEST(CloudRecords, SyncedRecordsAndPages) {
    // Unknown members are ignored and not carried along: shard and note go in, and encoding gives
    // back the plain sample.
    Json extra = recordJson();
    extra["shard"] = 4;
    extra["note"] = "x";
    const auto record = coding::decode<CloudRecord>(extra);
    EXPECT_EQ(coding::encode(record), recordJson());
    EXPECT_EQ(coding::encode(record).size(), 11u);
    EXPECT_FALSE(decodes<CloudRecord>(with(recordJson(), "deleted", 1)));
    EXPECT_FALSE(decodes<CloudRecord>(with(recordJson(), "version", -1.5)));

    const auto page = coding::decode<CloudRecordPage>(Json::parse(R"({"records":[],"cursor":42,"more":false})"));
    EXPECT_TRUE(page.records.empty());
    EXPECT_EQ(page.cursor, 42);
    // One bad record fails the whole page; it is not dropped from the list.
    EXPECT_FALSE(decodes<CloudRecordPage>(Json{{"records", Json::array({without(recordJson(), "seq")})},
                                               {"cursor", 1},
                                               {"more", false}}));

    // The two neighbouring booleans differ, as do the two version numbers, so swapped fields would
    // show in the JSON.
    const CloudRecordWrite write{"macGroup", false, true, 4, 2, "", "c2ln"};
    EXPECT_EQ(coding::encode(write),
              Json::parse(R"({"kind":"macGroup","personal":false,"deleted":true,"baseVersion":4,"keyVersion":2,
                  "ciphertext":"","signature":"c2ln"})"));
    EXPECT_EQ(coding::decode<CloudRecordWrite>(coding::encode(write)), write);
}

}  // namespace
}  // namespace vintrel
