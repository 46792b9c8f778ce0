/*
 * Tests both directions of the sync on values in memory: apply carries changed records from a
 * SyncStore into a ConsoleSyncSnapshot, and writes lists the records by which the snapshot differs
 * from the store. The two have to settle: once the listed writes are stored, writes must find
 * nothing more to send. Groups are also merged against a base store, the state before both sides
 * changed. Times are passed in, so results can be compared exactly.
 */
#include <gtest/gtest.h>

#include "RemoteConsoleKit/Account/AccountState.h"
#include "RemoteConsoleKit/Account/ConsoleSync.h"

namespace vintrel {
namespace {

using namespace ConsoleSync;

// The key is the seed repeated 32 times, so macOf(1) and idOf(1) mean the same Mac throughout
// these tests.
PairedMac macOf(std::uint8_t seed, std::optional<std::string> workspace = std::nullopt,
                std::optional<std::string> nickname = std::nullopt) {
    return PairedMac{.identity = PublicIdentity{.signingKey = Bytes(32, seed), .name = "Mac " + std::to_string(seed)},
                     .serviceName = "svc",
                     .pairedAt = Date{10},
                     .lastConnected = std::nullopt,
                     .nickname = std::move(nickname),
                     .workspaceID = std::move(workspace)};
}

std::string idOf(std::uint8_t seed) { return macRecordID(Bytes(32, seed)); }

SyncStore::Entry liveEntry(std::string_view kind, Bytes payload, bool personal = false) {
    return SyncStore::Entry{std::string(kind), personal, 1, false, std::move(payload)};
}
// A deleted record stays in the store as an entry without a payload. That lets apply and writes
// tell a deletion from a record that was never there.
SyncStore::Entry goneEntry(std::string_view kind) { return SyncStore::Entry{std::string(kind), false, 2, true, std::nullopt}; }

Bytes textBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Pushing a snapshot's writes as a push would store them.
SyncStore afterPushing(const std::vector<Write>& list, SyncStore store) {
    for (const Write& w : list) {
        // A write without a payload is a deletion, so it is stored as a deleted entry; the id is
        // not erased from the store.
        store.entries.insert_or_assign(w.id, SyncStore::Entry{w.kind, w.personal, 1, !w.payload, w.payload});
    }
    return store;
}

TEST(ConsoleSyncApply, MacsRulesAndPreferencesFollowTheRecords) {
    ConsoleSyncSnapshot snapshot;
    snapshot.workspaceID = "ws-1";
    snapshot.macs = {macOf(1, "ws-1", "One"), macOf(2, std::nullopt, "Two"), macOf(3), macOf(4, "ws-other")};
    SyncStore store(std::string("ws-1"));
    store.entries[idOf(1)] = goneEntry(Kind::macSettings);  // claimed here: removed
    store.entries[idOf(2)] = goneEntry(Kind::macSettings);  // local only: nickname cleared
    // Mac 3 is known here but belongs to no workspace, so it takes both the nickname and the
    // workspace from the record.
    SyncedMacSettings claim{.nickname = "Three", .macKey = Bytes(32, 3), .workspaceID = "ws-1"};
    store.entries[idOf(3)] = liveEntry(Kind::macSettings, payload(claim));
    SyncedMacSettings otherClaim{.macKey = Bytes(32, 4), .workspaceID = "ws-1"};
    store.entries[idOf(4)] = liveEntry(Kind::macSettings, payload(otherClaim));
    SyncedMacSettings added{.macKey = Bytes(32, 5), .macName = "Five", .workspaceID = "ws-1"};
    store.entries[idOf(5)] = liveEntry(Kind::macSettings, payload(added));
    // This is Mac 5's payload under an id that does not come from its key. It must not add a Mac,
    // which the count of four below confirms.
    store.entries["mac-wrong-id"] = liveEntry(Kind::macSettings, payload(added));
    store.entries["alert-rules"] = goneEntry(Kind::alertRules);
    // An empty object is a full statement that nothing is set, so the local "dark" is cleared and
    // not kept.
    store.entries["preferences"] = liveEntry(Kind::preferences, textBytes("{}"), true);
    snapshot.preferences.appearance = "dark";
    const std::set<std::string> changed{idOf(1), idOf(2), idOf(3), idOf(4), idOf(5), "mac-wrong-id", "alert-rules",
                                        "preferences"};

    EXPECT_TRUE(apply(changed, store, std::nullopt, snapshot, Date{99}));
    // Four Macs less the removed Mac 1 plus the added Mac 5 make four. The others move up one
    // place, so macs[0] is Mac 2 and the new one comes last.
    ASSERT_EQ(snapshot.macs.size(), 4u);
    EXPECT_EQ(snapshot.macs[0].id(), Bytes(32, 2));
    EXPECT_FALSE(snapshot.macs[0].nickname);
    EXPECT_EQ(snapshot.macs[1].nickname, "Three");
    EXPECT_EQ(snapshot.macs[1].workspaceID, "ws-1");
    EXPECT_EQ(snapshot.macs[2].workspaceID, "ws-other");  // an existing claim stands
    EXPECT_EQ(snapshot.macs[3].id(), Bytes(32, 5));
    // The record has no pairing time, so the time passed to apply is used. A last connection is
    // this console's own knowledge and stays empty.
    EXPECT_EQ(snapshot.macs[3].pairedAt, Date{99});
    EXPECT_FALSE(snapshot.macs[3].lastConnected);
    EXPECT_EQ(snapshot.rules, AlertRules::defaultRules);
    EXPECT_EQ(snapshot.preferences, ConsolePreferences{});

    EXPECT_FALSE(apply({}, store, std::nullopt, snapshot, Date{99}));
}

TEST(ConsoleSyncApply, GroupsMergeThreeWays) {
    const std::string a = idOf(1), b = idOf(2), c = idOf(3);
    SyncStore base(std::string("ws-1"));
    // The base is what both sides started from. A field that differs from it on one side only is
    // taken from that side.
    base.entries["g-1"] = liveEntry(Kind::macGroup, payload(SyncedMacGroup{"Studio", 1, {a}}));
    base.entries["g-2"] = liveEntry(Kind::macGroup, payload(SyncedMacGroup{"Office", 2, {b}}));
    base.entries["g-3"] = liveEntry(Kind::macGroup, payload(SyncedMacGroup{"Lab", 3, {c}}));

    // Here: g-1 renamed, b moved into g-1, g-3 deleted.
    ConsoleSyncSnapshot snapshot;
    snapshot.groups = MacGroups({MacGroup("g-1", "Home", 1, {a, b}), MacGroup("g-2", "Office", 2, {})});

    // There: g-1 reordered, b put into g-2, g-3 changed.
    SyncStore store = base;
    store.entries["g-1"] = liveEntry(Kind::macGroup, payload(SyncedMacGroup{"Studio", 5, {a}}));
    store.entries["g-2"] = liveEntry(Kind::macGroup, payload(SyncedMacGroup{"Office", 2, {b}}));
    store.entries["g-3"] = liveEntry(Kind::macGroup, payload(SyncedMacGroup{"Lab", 4, {c}}));
    const std::set<std::string> changed{"g-1", "g-2", "g-3"};

    EXPECT_TRUE(apply(changed, store, base, snapshot, Date{1}));
    const auto g1 = snapshot.groups.group("g-1");
    ASSERT_TRUE(g1);
    // The two changes to g-1 touch different fields, so both survive: the name from here, and the
    // order, 1 in the base and 5 in the store, from there.
    EXPECT_EQ(g1->name, "Home");
    EXPECT_EQ(g1->order, 5);
    EXPECT_EQ(g1->members, (std::vector<std::string>{a, b}));
    // The store's g-2 holds b exactly as the base did, so only the move made here counts, and b
    // does not end up in both groups.
    EXPECT_TRUE(snapshot.groups.group("g-2")->members.empty());
    // The deletion here wins over the change of order from 3 to 4 there.
    EXPECT_FALSE(snapshot.groups.group("g-3"));
    // The local deletion is written next.
    const auto list = writes(snapshot, store);
    EXPECT_NE(std::find(list.begin(), list.end(), Write{"g-3", "macGroup", false, std::nullopt}), list.end());

    // A group deleted elsewhere goes, its Macs in no group.
    SyncStore removed = store;
    removed.entries["g-1"] = goneEntry(Kind::macGroup);
    // The previous store now serves as the base, so the deletion of g-1 is the only difference
    // between the two.
    apply({"g-1"}, removed, store, snapshot, Date{1});
    EXPECT_FALSE(snapshot.groups.group("g-1"));
}

TEST(ConsoleSyncApply, WritesOnlyWhatDiffersInOrder) {
    ConsoleSyncSnapshot snapshot;
    snapshot.workspaceID = "ws-1";
    // Mac 1 has a workspace and Mac 3 a nickname, so both need a record. Mac 2 has neither and no
    // record yet, so it writes nothing.
    snapshot.macs = {macOf(1, "ws-1"), macOf(2), macOf(3, std::nullopt, "Named")};
    snapshot.groups = MacGroups({MacGroup("g-1", "Home", 1, {idOf(1)})});
    SyncStore store(std::string("ws-1"));
    SyncedMacSettings stale{.macKey = Bytes(32, 9), .workspaceID = "ws-1"};
    store.entries[idOf(9)] = liveEntry(Kind::macSettings, payload(stale));
    store.entries["g-old"] = liveEntry(Kind::macGroup, payload(SyncedMacGroup{"Old", 1, {}}));
    // This record holds neither a key nor a workspace. No Mac here matches it, yet it is left
    // alone, unlike the record of Mac 9, which is claimed for this workspace and gets deleted.
    store.entries["nick-only"] = liveEntry(Kind::macSettings, textBytes(R"({"nickname":"x"})"));

    const auto list = writes(snapshot, store);
    std::vector<std::string> ids;
    // A trailing "-" marks a deletion, so one list checks ids, kind of write and order: Macs
    // before groups, and within each the values before the deletions.
    for (const Write& w : list) ids.push_back(w.id + (w.payload ? "" : "-"));
    EXPECT_EQ(ids, (std::vector<std::string>{idOf(1), idOf(3), idOf(9) + "-", "g-1", "g-old-"}));
    // Without this property every sync would send the same records again.
    EXPECT_TRUE(writes(snapshot, afterPushing(list, store)).empty());

    // Default rules are written only over a record that exists.
    SyncStore withRules = afterPushing(list, store);
    withRules.entries["alert-rules"] = goneEntry(Kind::alertRules);
    const auto again = writes(snapshot, withRules);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].id, "alert-rules");

    // A local-only Mac whose record was deleted writes the empty object.
    SyncStore deletedMac = afterPushing(list, store);
    deletedMac.entries[idOf(2)] = goneEntry(Kind::macSettings);
    const auto revived = writes(snapshot, deletedMac);
    ASSERT_EQ(revived.size(), 1u);
    EXPECT_EQ(revived[0].payload, textBytes("{}"));

    // No workspace: no Mac deletions.
    ConsoleSyncSnapshot unsigned_ = snapshot;
    unsigned_.workspaceID.reset();
    for (const Write& w : writes(unsigned_, store)) EXPECT_TRUE(w.payload || w.kind == "macGroup") << w.id;
}

TEST(ConsoleSyncApply, AValueThatCannotBeEncodedIsNeverWritten) {
    ConsoleSyncSnapshot snapshot;
    // Text that is not UTF-8 cannot be written as JSON.
    snapshot.preferences.appearance = std::string("\xff\xfe", 2);
    SyncStore store(std::string("ws-1"));
    store.entries["preferences"] = liveEntry(Kind::preferences, textBytes(R"({"appearance":"dark"})"), true);
    // An empty payload is the sign that encoding failed, and differs from "{}", which means that
    // nothing is set. writes has to skip it, so the stored "dark" is neither overwritten nor
    // deleted.
    EXPECT_TRUE(payload(snapshot.preferences).empty());
    EXPECT_TRUE(writes(snapshot, store).empty());
}

}  // namespace
}  // namespace vintrel
