/*
 * Drives a group list through creating, renaming, moving, normalising and encoding, and checks the
 * list after these calls as well as what they return. Most tests start from withGroups, whose
 * groups are called g0, g1 and so on and have no members. fromStored takes groups as they are
 * given, so tests can hold disorder and duplicates that normalize then settles. Refusals come back
 * as a Problem, while success is an empty optional or the new group.
 */
#include <gtest/gtest.h>

#include <climits>

#include "RemoteConsoleKit/Fleet/MacGroups.h"
#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel {
namespace {

using Problem = MacGroups::Problem;

const Bytes groupMacA(32, 0xA1);
const Bytes groupMacB(32, 0xB2);

// Ids follow the position in the argument list, so the third pair is g2 whatever its order number.
// The groups go through the sorting constructor, not fromStored.
MacGroups withGroups(std::initializer_list<std::pair<const char*, std::int64_t>> groups) {
    std::vector<MacGroup> made;
    int n = 0;
    for (const auto& [name, order] : groups) made.emplace_back("g" + std::to_string(n++), name, order, std::vector<std::string>{});
    return MacGroups(made);
}

// An empty result means a group was made, which lets one table hold both accepted and refused
// names.
std::optional<Problem> problemOf(const std::variant<MacGroup, Problem>& result) {
    if (const auto* problem = std::get_if<Problem>(&result)) return *problem;
    return std::nullopt;
}

TEST(MacGroups, IDs) {
    // SHA-256 of 32 zero bytes begins 66687aadf862bd776c8fc18b8e9f8e20.
    EXPECT_EQ(MacGroups::memberID(Bytes(32, 0)), "mac-66687aadf862bd776c8fc18b8e9f8e20");
    // 42 characters are the 6 of "group-" and the 36 of a UUID in text form.
    const std::string id = MacGroups::newID();
    EXPECT_EQ(id.size(), 42u);
    EXPECT_TRUE(id.starts_with("group-"));
    EXPECT_EQ(id, text::lowercased(id));
    EXPECT_NE(id, MacGroups::newID());
}

TEST(MacGroups, NameChecks) {
    struct Case {
        std::string name;
        std::optional<Problem> problem;
    };
    // The rows also fix the order of the checks: a name that is both too long and quoted reports
    // its length, and a quoted duplicate reports the quote. Length counts after trimming, with 60
    // the last size accepted.
    const Case cases[] = {
        {"  Office \n", std::nullopt},
        {" \t\n ", Problem::emptyName},
        {std::string(60, 'x'), std::nullopt},
        {std::string(61, 'x'), Problem::nameTooLong},
        {std::string(61, 'x') + "\"", Problem::nameTooLong},
        {"\"Home\"", Problem::quote},  // also a duplicate: the quote is found first
        {"HOME", Problem::duplicateName},
        {"ho\u0301me", std::nullopt},  // another name once composed
    };
    for (const auto& c : cases) {
        // A new list for each row, so a name accepted in one row can't turn up as a duplicate in a
        // later one.
        MacGroups groups = withGroups({{"Home", 0}});
        const MacGroups before = groups;
        EXPECT_EQ(problemOf(groups.create(c.name, "new")), c.problem) << c.name;
        if (c.problem) {
            EXPECT_EQ(groups, before) << c.name;
        }
    }
    // Grapheme clusters count once: a family emoji is one character.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    // Each family is 5 code points and 18 bytes, so sixty make 300 code points and 1080 bytes. A
    // limit counted in either unit would refuse the name.
    std::string sixty;
    for (int i = 0; i < 60; ++i) sixty += family;
    MacGroups groups;
    EXPECT_FALSE(problemOf(groups.create(sixty, "e")));

    EXPECT_EQ(MacGroups::message(Problem::nameTooLong), "Use at most 60 characters.");
    EXPECT_EQ(MacGroups::message(Problem::quote), "Group names can't contain double quotes (\").");
}

// The next order is one more than the largest present, not the number of groups: 5 gives 6.
// Removing C leaves 6 as the largest, so 7 follows; once both new groups are gone the largest is
// B's 1, so the next is 2.
TEST(MacGroups, CreateStoresTheTrimmedNameAndNextOrder) {
    MacGroups groups = withGroups({{"A", 0}, {"B", 1}, {"C", 5}});
    const auto made = std::get<MacGroup>(groups.create("  Office ", "new"));
    EXPECT_EQ(made.name, "Office");
    EXPECT_EQ(made.order, 6);
    groups.remove("g2");
    EXPECT_EQ(std::get<MacGroup>(groups.create("Next", "n2")).order, 7);
    groups.remove("new");
    groups.remove("n2");
    EXPECT_EQ(std::get<MacGroup>(groups.create("After", "n3")).order, 2);
    MacGroups none;
    EXPECT_EQ(std::get<MacGroup>(none.create("First", "f")).order, 0);
}

TEST(MacGroups, CreateAfterTheLargestOrderDoesNotOverflow) {
    // One more than INT64_MAX would be signed overflow, so the new group shares the largest order
    // and the name settles which comes first.
    MacGroups groups = MacGroups::fromStored({MacGroup("synced", "Synced", INT64_MAX, {})});
    const auto made = std::get<MacGroup>(groups.create("Local", "local"));
    EXPECT_EQ(made.order, INT64_MAX);
    EXPECT_EQ(groups.groups()[0].id, "local");  // equal orders sort by name
}

TEST(MacGroups, Rename) {
    MacGroups groups = withGroups({{"Home", 0}, {"Office", 1}});
    // The empty name would be a problem too, but the missing group is reported first.
    EXPECT_EQ(groups.rename("missing", ""), Problem::noSuchGroup);
    EXPECT_EQ(groups.rename("g1", "home"), Problem::duplicateName);
    // A group's own name doesn't count as a duplicate, so its case can be changed.
    EXPECT_EQ(groups.rename("g0", "HOME"), std::nullopt);
    EXPECT_EQ(groups.group("g0")->name, "HOME");
    EXPECT_EQ(groups.rename("g0", "  "), Problem::emptyName);
}

TEST(MacGroups, NormaliseSortsAndGivesEachMemberOneOwner) {
    const std::string a = MacGroups::memberID(groupMacA);
    const std::string b = MacGroups::memberID(groupMacB);
    const std::vector<MacGroup> stored{
        MacGroup("z", "beta", 1, {}),
        MacGroup("y", "Alpha", 1, {}),
        MacGroup("x", "alpha", 1, {}),
        MacGroup("w", "first", 0, {}),
    };
    MacGroups sorted(stored);
    std::vector<std::string> ids;
    for (const auto& g : sorted.groups()) ids.push_back(g.id);
    // Order comes first, then the name, with beta last. Byte order would put "Alpha" before
    // "alpha"; x comes before y because ids settle names that differ in case alone.
    EXPECT_EQ(ids, (std::vector<std::string>{"w", "x", "y", "z"}));

    MacGroup local;
    local.id = "local";
    local.name = "Local";
    local.order = 0;
    local.members = {b, a, a};
    MacGroup received;
    received.id = "received";
    received.name = "Received";
    received.order = 1;
    received.members = {a};
    // Given in the wrong order on purpose: local wins the shared member because it sorts first,
    // not because it comes first in the input. Its repeated a is dropped as well.
    MacGroups plain = MacGroups::fromStored({received, local});
    plain.normalize();
    EXPECT_EQ(plain.group("local")->members, (std::vector<std::string>{a, b}));
    EXPECT_TRUE(plain.group("received")->members.empty());

    MacGroups preferred = MacGroups::fromStored({received, local});
    // A preferred group keeps a contested member even against one that sorts before it, so a
    // leaves local this time.
    preferred.normalize({"received"});
    EXPECT_EQ(preferred.group("local")->members, std::vector<std::string>{b});
    EXPECT_EQ(preferred.group("received")->members, std::vector<std::string>{a});
}

TEST(MacGroups, MoveForgetPlaceAndUpsert) {
    MacGroups groups = withGroups({{"Home", 0}, {"Office", 1}});
    EXPECT_EQ(groups.move(groupMacA, "g1"), std::nullopt);
    EXPECT_EQ(groups.move(groupMacB, "g1"), std::nullopt);
    EXPECT_TRUE(groups.groupFor(groupMacA)->contains(groupMacA));
    EXPECT_EQ(groups.groupFor(groupMacA)->id, "g1");
    const auto office = groups.group("g1")->members;
    EXPECT_TRUE(std::is_sorted(office.begin(), office.end()));

    // A refused move leaves the Mac in the group it had.
    EXPECT_EQ(groups.move(groupMacA, "nowhere"), Problem::noSuchGroup);
    EXPECT_EQ(groups.groupFor(groupMacA)->id, "g1");
    EXPECT_EQ(groups.move(groupMacA, "g0"), std::nullopt);
    EXPECT_EQ(groups.groups()[0].id, "g0");  // group order unchanged
    EXPECT_EQ(groups.move(groupMacA, std::nullopt), std::nullopt);
    EXPECT_FALSE(groups.groupFor(groupMacA));

    // Unlike move, place takes a member id and doesn't refuse an unknown group: the Mac leaves g1
    // and ends up in no group.
    groups.place(MacGroups::memberID(groupMacB), "nowhere");
    EXPECT_FALSE(groups.groupFor(groupMacB));
    groups.move(groupMacB, "g0");
    groups.forget(groupMacB);
    EXPECT_FALSE(groups.groupFor(groupMacB));
    EXPECT_EQ(groups.groups().size(), 2u);  // empty groups stay

    groups.upsert(MacGroup("a-new", "Aardvark", -5, {}));
    EXPECT_EQ(groups.groups().back().id, "a-new");  // appended, not sorted
    // A known id is replaced where it stands, so g0 stays at the front and the count doesn't grow.
    groups.upsert(MacGroup("g0", "Renamed", 0, {}));
    EXPECT_EQ(groups.groups()[0].name, "Renamed");
    groups.remove("unknown");
    EXPECT_EQ(groups.groups().size(), 3u);
}

TEST(MacGroups, FileForm) {
    MacGroup g;
    g.id = "group-1";
    g.name = "Home";
    g.order = 3;
    g.members = {"mac-b", "mac-a"};  // stored order survives reading
    const MacGroups stored = MacGroups::fromStored({g});
    EXPECT_EQ(encodeJson(stored), R"({"groups":[{"id":"group-1","members":["mac-b","mac-a"],"name":"Home","order":3}]})");
    EXPECT_EQ(decodeJson<MacGroups>(encodeJson(stored)), stored);
    // A missing list is an error, not an empty one, for both members and groups.
    EXPECT_THROW(decodeJson<MacGroups>(R"({"groups":[{"id":"g","name":"n","order":1}]})"), DecodingError);
    EXPECT_THROW(decodeJson<MacGroups>(R"({})"), DecodingError);
}

}  // namespace
}  // namespace vintrel
