#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VintrelRemote/Views/MacsView/MacsRules.h"
#include "VintrelRemote/Views/Theme/FoldedKeys.h"

using namespace vintrel;

namespace {

MacsEntry mac(std::string name, bool online, std::optional<double> cpu = std::nullopt,
              std::optional<double> download = std::nullopt, const MacGroup* group = nullptr) {
    MacsEntry entry;
    entry.id = Bytes(name.begin(), name.end());
    entry.subject.name = name;
    entry.subject.isOnline = online;
    entry.subject.cpu = cpu;
    entry.download = download;
    entry.group = group;
    if (group) entry.subject.group = group->name;
    return entry;
}

std::vector<std::string> names(const std::vector<MacsEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& entry : entries) out.push_back(entry.subject.name);
    return out;
}

}  // namespace

TEST(MacsListSort, KeysDirectionsAndTies) {
    // Paired order: A, B, C, D; C has no reading.
    const std::vector<MacsEntry> paired{mac("Mac 10", true, 0.5, 10), mac("Mac 2", false, 0.95, std::nullopt),
                                        mac("Mac 3", true, std::nullopt, 0), mac("Mac 1", true, 0.5, 5)};
    struct Case {
        MacsSortKey key;
        bool ascending;
        std::vector<std::string> order;
    };
    const std::vector<Case> cases{
        {MacsSortKey::name, true, {"Mac 1", "Mac 2", "Mac 3", "Mac 10"}},
        {MacsSortKey::name, false, {"Mac 10", "Mac 3", "Mac 2", "Mac 1"}},
        // Missing counts below a real 0; ties keep the paired order ascending.
        {MacsSortKey::cpu, true, {"Mac 3", "Mac 10", "Mac 1", "Mac 2"}},
        {MacsSortKey::cpu, false, {"Mac 2", "Mac 1", "Mac 10", "Mac 3"}},
        // The download rate alone; a missing one below a real 0.
        {MacsSortKey::network, true, {"Mac 2", "Mac 3", "Mac 1", "Mac 10"}},
        // Online first descending, each kind in the reverse paired order.
        {MacsSortKey::status, false, {"Mac 1", "Mac 3", "Mac 10", "Mac 2"}},
        {MacsSortKey::status, true, {"Mac 2", "Mac 10", "Mac 3", "Mac 1"}},
    };
    for (const Case& c : cases) {
        std::vector<MacsEntry> entries = paired;
        sortMacs(entries, c.key, c.ascending);
        EXPECT_EQ(names(entries), c.order) << rawValue(c.key) << (c.ascending ? " up" : " down");
    }
}

TEST(MacsListSort, HeaderClicks) {
    // A figure starts descending, a second click turns it; the name starts ascending.
    EXPECT_EQ(clickedSort(MacsSortKey::name, true, MacsSortKey::cpu), std::pair(MacsSortKey::cpu, false));
    EXPECT_EQ(clickedSort(MacsSortKey::cpu, false, MacsSortKey::cpu), std::pair(MacsSortKey::cpu, true));
    EXPECT_EQ(clickedSort(MacsSortKey::cpu, true, MacsSortKey::name), std::pair(MacsSortKey::name, true));
    EXPECT_EQ(clickedSort(MacsSortKey::disk, true, MacsSortKey::status), std::pair(MacsSortKey::status, false));
    EXPECT_EQ(clickedSort(MacsSortKey::name, true, MacsSortKey::name), std::pair(MacsSortKey::name, false));
}

TEST(MacsListFilter, TermsOverSubjects) {
    // An offline Mac keeps its last CPU for figures but never has an issue.
    MacsEntry away = mac("Render", false, 0.95);
    away.subject.hasIssue = false;
    const std::vector<MacsEntry> entries{away, mac("Build", true, 0.2)};
    struct Case {
        std::string filter;
        std::vector<std::string> kept;
    };
    const std::vector<Case> cases{
        {"", {"Render", "Build"}},
        {"   ", {"Render", "Build"}},
        {"\"\"", {"Render", "Build"}},
        {"cpu>80", {"Render"}},
        {"attention", {}},
        {"bui", {"Build"}},
        {"online cpu<50", {"Build"}},
    };
    for (const Case& c : cases) EXPECT_EQ(names(filteredMacs(entries, FleetQuery(c.filter))), c.kept) << c.filter;
}

TEST(MacsListSections, GroupsEmptyGroupsAndUngrouped) {
    const MacGroups groups({MacGroup("g-home", "Home", 0, {}), MacGroup("g-build", "Build", 1, {})});
    const MacGroup& home = groups.groups()[0];
    const std::vector<MacsEntry> sorted{mac("A", true, {}, {}, &home), mac("C", true), mac("B", true, {}, {}, &home)};
    struct Case {
        std::string filter;
        std::vector<std::string> keys;
        std::vector<std::vector<std::size_t>> members;
    };
    const std::vector<Case> cases{
        {"", {"g-home", "g-build", "ungrouped"}, {{0, 2}, {}, {1}}},
        // Whitespace alone filters nothing; a filter text drops empty groups.
        {"  ", {"g-home", "g-build", "ungrouped"}, {{0, 2}, {}, {1}}},
        {"\"\"", {"g-home", "ungrouped"}, {{0, 2}, {1}}},
    };
    for (const Case& c : cases) {
        const auto sections = macsSections(sorted, groups, c.filter);
        std::vector<std::string> keys;
        std::vector<std::vector<std::size_t>> members;
        for (const auto& section : sections) {
            keys.push_back(section.key());
            members.push_back(section.members);
        }
        EXPECT_EQ(keys, c.keys) << c.filter;
        EXPECT_EQ(members, c.members) << c.filter;
    }
    // Only A passes a filter of its name: Home alone remains.
    const auto onlyA = macsSections({sorted[0]}, groups, "A");
    ASSERT_EQ(onlyA.size(), 1u);
    EXPECT_EQ(onlyA[0].key(), "g-home");
    // No ungrouped section when every Mac has a group.
    EXPECT_EQ(macsSections({sorted[0], sorted[2]}, groups, "").size(), 2u);
    // No group at all: one section of every Mac.
    const auto flat = macsSections(sorted, MacGroups(), "");
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(flat[0].key(), "ungrouped");
    EXPECT_EQ(flat[0].members, (std::vector<std::size_t>{0, 1, 2}));
}

TEST(MacsListSections, Folding) {
    const MacGroups groups({MacGroup("g-a", "A", 0, {})});
    const MacsSection grouped{&groups.groups()[0], {}};
    const MacsSection ungrouped{nullptr, {}};
    EXPECT_TRUE(sectionCollapsed(grouped, true, foldedGroupIDs(",g-a,,")));
    EXPECT_FALSE(sectionCollapsed(grouped, true, foldedGroupIDs("g-ab,G-A")));
    EXPECT_TRUE(sectionCollapsed(ungrouped, true, foldedGroupIDs("ungrouped")));
    // A stored "ungrouped" cannot hide the list once no group exists: there
    // is no header left to unfold it.
    EXPECT_FALSE(sectionCollapsed(ungrouped, false, foldedGroupIDs("ungrouped")));
    EXPECT_EQ(toggledFoldedGroups("", "ungrouped"), "ungrouped");
    EXPECT_EQ(toggledFoldedGroups("g-a,g-b", "g-c"), "g-a,g-b,g-c");
}

TEST(MacsListTexts, RowsAndHeaders) {
    const Date now{1000000};
    EXPECT_EQ(macsSubtitle(3, 5), "3 of 5 online \u00b7 updating live");
    EXPECT_EQ(sectionCountText(0, 0), "0 of 0 online");
    EXPECT_EQ(rateText(true, -20), "0 B/s");
    EXPECT_EQ(rateText(false, 2048), "\u2014");
    EXPECT_EQ(rateText(true, std::nullopt), "\u2014");
    EXPECT_EQ(macStatusLine(true, std::nullopt, std::nullopt, now), "");
    EXPECT_EQ(macStatusLine(true, now.adding(5), std::nullopt, now), "Up <1m") << "a boot time ahead is zero";
    EXPECT_EQ(macStatusLine(true, now.adding(-3900), std::nullopt, now), "Up 1h 5m");
    EXPECT_EQ(macStatusLine(false, now.adding(-3900), std::nullopt, now), "Seen Never");
    EXPECT_EQ(macStatusLine(false, std::nullopt, now.adding(-5), now), "Seen Just now");
    EXPECT_EQ(macsLayoutOf("grid"), MacsLayout::grid);
    EXPECT_EQ(macsLayoutOf("Grid"), MacsLayout::table);
    EXPECT_EQ(macsLayoutOf(""), MacsLayout::table);
    EXPECT_EQ(gridColumns(0), 1);
    EXPECT_EQ(gridColumns(533), 1);
    EXPECT_EQ(gridColumns(534), 2);
}

TEST(MacsTableColumns, FixedWhereTheyFitThenGivingUpWidth) {
    struct Case {
        double width;
        TableColumns expected;
    };
    const Case cases[] = {
        {1100, {464, 132, 130, 110}},
        {816, {180, 132, 130, 110}},  // the Mac column just keeps its minimum
        {740, {181, 116, 109, 102}},  // the others keep part of what they can spare
        {676, {176, 104, 92, 96}},    // the smallest window: every other column at its least
        {600, {100, 104, 92, 96}},    // narrower still: only the Mac column shrinks
        {300, {0, 104, 92, 96}},
    };
    for (const Case& c : cases) {
        const TableColumns columns = tableColumns(c.width);
        EXPECT_EQ(columns.name, c.expected.name) << c.width;
        EXPECT_EQ(columns.metric, c.expected.metric) << c.width;
        EXPECT_EQ(columns.network, c.expected.network) << c.width;
        EXPECT_EQ(columns.status, c.expected.status) << c.width;
    }
    // Widening the window never narrows another column, the columns fill the
    // row, and the Mac column keeps its minimum but for the whole points the
    // three metric columns round to.
    TableColumns last = tableColumns(500);
    for (double width = 501; width <= 1300; ++width) {
        const TableColumns columns = tableColumns(width);
        EXPECT_DOUBLE_EQ(columns.name + 3 * columns.metric + columns.network + columns.status, width) << width;
        EXPECT_GE(columns.metric, last.metric) << width;
        EXPECT_GE(columns.network, last.network) << width;
        EXPECT_GE(columns.status, last.status) << width;
        if (width >= 676) {
            EXPECT_GE(columns.name, 176) << width;
        }
        last = columns;
    }
}

TEST(GroupSheetTexts, ExplanationsAndDeleteMessages) {
    EXPECT_EQ(GroupTexts::explanation(std::nullopt), "The new name shows on all your consoles.");
    EXPECT_EQ(GroupTexts::explanation(0),
              "Groups keep Macs together on every screen and on your other consoles. Move a Mac into a group from "
              "its right-click menu.");
    EXPECT_EQ(GroupTexts::explanation(1), "The Mac moves into the new group. A Mac is in one group at most.");
    EXPECT_EQ(GroupTexts::explanation(3), "The 3 Macs move into the new group. A Mac is in one group at most.");
    EXPECT_EQ(GroupTexts::renameTitle("Home"), "Rename \u201cHome\u201d");
    EXPECT_EQ(GroupTexts::deleteTitle(std::nullopt), "Delete Group?");
    EXPECT_EQ(GroupTexts::deleteTitle("Home"), "Delete \u201cHome\u201d?");
    EXPECT_EQ(GroupTexts::deleteMessage(0), "The group is empty. No Mac is removed.");
    EXPECT_EQ(GroupTexts::deleteMessage(1), "The Mac in it becomes ungrouped. No Mac is removed.");
    EXPECT_EQ(GroupTexts::deleteMessage(2), "The 2 Macs in it become ungrouped. No Mac is removed.");
    EXPECT_EQ(GroupTexts::menuHelp(), "Add Macs to, rename or delete this group");
}
