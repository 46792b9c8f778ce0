/*
 * Pins the stored form of the sync records: how a Mac's id is derived from its key, which exact
 * bytes each payload has, and what decoding accepts. The last test covers the step from a decoded
 * record to a PairedMac, with the conditions it needs and the values that fill its gaps. The
 * expected texts are written out in full, because a change in them would make unchanged records
 * look different from the stored ones.
 */
#include <gtest/gtest.h>

#include "RemoteConsoleKit/Account/ConsoleSync.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {
namespace {

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }
std::string textOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

const Date syncNow = Date::fromUnix(1714557600);

TEST(ConsoleSync, RecordIDsNameAMacTheSameWayAsGroupsDo) {
    // The id is "mac-" and the first 16 bytes of the key's SHA-256 in hexadecimal, so its length
    // is 4 + 32 = 36 whatever the key's length.
    EXPECT_EQ(ConsoleSync::macRecordID(bytesOf("abc")), "mac-ba7816bf8f01cfea414140de5dae2223");
    EXPECT_EQ(ConsoleSync::macRecordID({}).size(), 36u);
    const Bytes key(32, 7);
    // Groups list their members by this id, so a difference here would separate Macs from their
    // groups.
    EXPECT_EQ(ConsoleSync::macRecordID(key), MacGroups::memberID(key));
}

TEST(ConsoleSync, PayloadsAreCompactWithSortedKeys) {
    const SyncedMacSettings full{.nickname = "Studio",
                                 .macKey = Bytes{1, 2, 3},
                                 .macName = "Ada's Mac",
                                 .serviceName = "ada-mac",
                                 .workspaceID = "ws-1",
                                 .pairedAt = Date{12.5}};
    const std::string text = textOf(ConsoleSync::payload(full));
    EXPECT_EQ(text, R"({"macKey":"AQID","macName":"Ada's Mac","nickname":"Studio","pairedAt":12.5,"serviceName":"ada-mac","workspaceID":"ws-1"})");
    // Equal values have to give equal bytes, since payloads are compared to decide whether a
    // record needs writing.
    EXPECT_EQ(ConsoleSync::payload(full), ConsoleSync::payload(full));
    EXPECT_EQ(ConsoleSync::macSettings(ConsoleSync::payload(full)), full);

    EXPECT_EQ(textOf(ConsoleSync::payload(SyncedMacSettings{.nickname = "Den"})), R"({"nickname":"Den"})");
    // Only object keys are sorted. The members keep their order, here b before a, because it is
    // part of the value.
    EXPECT_EQ(textOf(ConsoleSync::payload(SyncedMacGroup{.name = "Home", .order = 2, .members = {"mac-b", "mac-a"}})),
              R"({"members":["mac-b","mac-a"],"name":"Home","order":2})");
    // Unset fields are left out and not written as null, so a value with nothing set becomes the
    // empty object.
    EXPECT_EQ(textOf(ConsoleSync::payload(ConsolePreferences{})), "{}");
    EXPECT_EQ(textOf(ConsoleSync::payload(ConsolePreferences{.appearance = "dark", .refreshInterval = 2.5})),
              R"({"appearance":"dark","refreshInterval":2.5})");
    const std::string rules = textOf(ConsoleSync::payload(AlertRules{}));
    EXPECT_EQ(rules.find(' '), std::string::npos);
    // Comparing positions checks the order of the keys without repeating the default rules here.
    EXPECT_LT(rules.find("cpuEnabled"), rules.find("cpuMinutes"));
    EXPECT_LT(rules.find("\"memoryEnabled\""), rules.find("\"notify\""));
}

TEST(ConsoleSync, PayloadsDecodeAsTheirRecordsAllow) {
    const SyncedMacSettings none = ConsoleSync::macSettings(bytesOf("{}"));
    EXPECT_EQ(none, SyncedMacSettings{});
    // A null counts as absent, and an unknown key is ignored, so a record with additional fields
    // can still be read.
    EXPECT_EQ(ConsoleSync::macSettings(bytesOf(R"({"nickname":null,"extra":1})")), SyncedMacSettings{});
    EXPECT_THROW(ConsoleSync::macSettings(bytesOf(R"({"macKey":"not base64!"})")), DecodingError);
    // No bytes at all is not JSON and throws, unlike the empty object above.
    EXPECT_THROW(ConsoleSync::macSettings({}), DecodingError);

    // A group needs its order, and as a whole number: a missing one has no default, and 1.5 is not
    // rounded.
    EXPECT_THROW(ConsoleSync::macGroup(bytesOf(R"({"name":"Home","members":[]})")), DecodingError);
    EXPECT_THROW(ConsoleSync::macGroup(bytesOf(R"({"name":"Home","order":1.5,"members":[]})")), DecodingError);

    const ConsolePreferences onlyInterval = ConsoleSync::preferences(bytesOf(R"({"refreshInterval":5})"));
    EXPECT_EQ(onlyInterval, (ConsolePreferences{.refreshInterval = 5.0}));

    // The rules read back through their own decoding.
    AlertRules rules;
    rules.cpuMinutes = 7;
    EXPECT_EQ(ConsoleSync::alertRules(ConsoleSync::payload(rules)), rules);
}

TEST(ConsoleSync, ARecordNamesAMacOnlyForItsOwnWorkspaceAndAWholeKey) {
    const Bytes key(32, 9);
    struct Case {
        const char* name;
        SyncedMacSettings settings;
        std::optional<std::string> workspace;
        bool yields;
    };
    // A record gives a Mac only if its key has exactly 32 bytes and its workspace is the console's
    // own. The first row lacks both, the next four each break one condition, and the last one
    // meets them all.
    const Case cases[] = {
        {"empty record", {}, "ws-1", false},
        {"31-byte key", {.macKey = Bytes(31, 9), .workspaceID = "ws-1"}, "ws-1", false},
        {"console without workspace", {.macKey = key, .workspaceID = "ws-1"}, std::nullopt, false},
        {"another workspace", {.macKey = key, .workspaceID = "ws-2"}, "ws-1", false},
        {"unclaimed", {.macKey = key}, "ws-1", false},
        {"key and workspace", {.macKey = key, .workspaceID = "ws-1"}, "ws-1", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.settings.mac(c.workspace, syncNow).has_value(), c.yields) << c.name;
    }

    // With only the key and workspace given, "Mac" stands in for both names and the time passed in
    // becomes the pairing time.
    const auto bare = SyncedMacSettings{.macKey = key, .workspaceID = "ws-1"}.mac("ws-1", syncNow);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->identity, (PublicIdentity{key, "Mac"}));
    EXPECT_EQ(bare->serviceName, "Mac");
    EXPECT_EQ(bare->pairedAt, syncNow);
    EXPECT_FALSE(bare->lastConnected);
    EXPECT_FALSE(bare->nickname);
    EXPECT_EQ(bare->workspaceID, "ws-1");

    const auto named =
        SyncedMacSettings{.nickname = "Den", .macKey = key, .macName = "Ada's Mac", .workspaceID = "ws-1", .pairedAt = Date{5}}
            .mac("ws-1", syncNow);
    ASSERT_TRUE(named);
    // The record has no service name, so the Mac's name is used before the general "Mac". The
    // pairing time of the record also goes before the one passed in.
    EXPECT_EQ(named->serviceName, "Ada's Mac");
    EXPECT_EQ(named->pairedAt, Date{5});
    EXPECT_EQ(named->nickname, "Den");
}

}  // namespace
}  // namespace vintrel
