/*
 * Checks how the sidebar turns Macs, groups, alerts and the current route into one flat list of
 * rows, and how the list model keeps up with it. sidebarRows is the reference: after setRows,
 * setMac or setMacCpu the model must hold the rows a full rebuild would give, while signal spies
 * check that as little as possible was redrawn. Test Macs are numbered by a seed byte that fills
 * their key, and row keys carry that key in base64. The last tests cover the entries of the Mac
 * and group context menus.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>

#include "VintrelCore/Utilities/Base64.h"
#include "VintrelRemote/Views/RootView/ContextMenus.h"
#include "VintrelRemote/Views/RootView/SidebarModel.h"
#include "VintrelRemote/Views/RootView/SidebarRows.h"

namespace vintrel {
namespace {

// The reading of 0.5 is there even for an offline Mac, so the tests can tell that the rows hold it
// back.
SidebarMac sidebarTestMac(std::uint8_t seed, std::string status = "offline") {
    return SidebarMac{Bytes(32, seed), "Mac " + std::to_string(seed), std::move(status), "desktopcomputer", 0.5};
}

// Macs 1..4; Home holds 2 and 4, Work holds 3, Empty holds none.
SidebarInput groupedInput() {
    // Mac 1 is in no group, which gives one input an ungrouped Mac, groups with members and a
    // group without. Members are listed by memberID, not by raw key.
    SidebarInput input;
    for (std::uint8_t seed = 1; seed <= 4; ++seed) input.macs.push_back(sidebarTestMac(seed));
    input.groups = MacGroups({MacGroup("home", "Home", 0, {MacGroups::memberID(Bytes(32, 2)), MacGroups::memberID(Bytes(32, 4))}),
                              MacGroup("work", "Work", 1, {MacGroups::memberID(Bytes(32, 3))}),
                              MacGroup("empty", "Empty", 2, {})});
    return input;
}

// Reduces rows to their keys, so a comparison covers which rows there are and in what order, and a
// failure stays readable.
std::vector<std::string> keys(const std::vector<SidebarRow>& rows) {
    std::vector<std::string> result;
    for (const SidebarRow& row : rows) result.push_back(row.key);
    return result;
}

// The key of a Mac's row. The model's setMac, setMacCpu and macRow take the base64 part without
// the "mac:" prefix.
std::string macKey(std::uint8_t seed) { return "mac:" + base64::encode(Bytes(32, seed)); }

TEST(SidebarOrder, ScreensMacsAndGroups) {
    SidebarInput input = groupedInput();
    // Ungrouped Macs come straight after the Macs screen, then each group's header followed by its
    // members. An empty group keeps its header, and the remaining screens follow.
    EXPECT_EQ(keys(sidebarRows(input)),
              (std::vector<std::string>{"screen:overview", "screen:macs", macKey(1), "group:home", macKey(2), macKey(4),
                                        "group:work", macKey(3), "group:empty", "screen:alerts", "screen:activity",
                                        "screen:logs"}));

    input.collapsed = true;  // flat, in paired order, no headers
    EXPECT_EQ(keys(sidebarRows(input)),
              (std::vector<std::string>{"screen:overview", "screen:macs", macKey(1), macKey(2), macKey(3), macKey(4),
                                        "screen:alerts", "screen:activity", "screen:logs"}));

    input.collapsed = false;
    input.groups = MacGroups();
    // Nearby Macs bring a section header of their own below the last screen; the lists above, with
    // none nearby, have no such section.
    input.nearby = {"Studio", "Den"};
    const auto rows = sidebarRows(input);
    EXPECT_EQ(keys(rows), (std::vector<std::string>{"screen:overview", "screen:macs", macKey(1), macKey(2), macKey(3),
                                                     macKey(4), "screen:alerts", "screen:activity", "screen:logs",
                                                     "section:nearby", "nearby:Studio", "nearby:Den"}));
    EXPECT_EQ(rows[2].indent, 8);
    EXPECT_EQ(rows.back().title, "Den");
}

TEST(SidebarOrder, IndentsFoldingAndGroupCounts) {
    SidebarInput input = groupedInput();
    // The stray commas give empty pieces and "x" names no group; neither may disturb the folding
    // of Home.
    input.foldedGroups = ",home,,x,";
    // Two alerts on the same Mac, which is in Work.
    input.alertMacs = {Bytes(32, 3), Bytes(32, 3)};
    const auto rows = sidebarRows(input);
    EXPECT_EQ(keys(rows), (std::vector<std::string>{"screen:overview", "screen:macs", macKey(1), "group:home",
                                                     "group:work", macKey(3), "group:empty", "screen:alerts",
                                                     "screen:activity", "screen:logs"}));
    // Macs outside a group are indented by 8, those under a group header by 20. Row 2 is Mac 1,
    // row 5 is Mac 3.
    EXPECT_EQ(rows[2].indent, 8);
    EXPECT_EQ(rows[5].indent, 20);
    EXPECT_TRUE(rows[3].folded);
    EXPECT_EQ(rows[3].badge, 2) << "a folded group still counts its Macs";
    EXPECT_EQ(rows[3].tip, "Show the Macs in this group");
    EXPECT_EQ(rows[4].tip, "Hide the Macs in this group");
    // Home's Macs have no alert, so its dot stays empty. The dot depends on the members' alerts,
    // not on the folding.
    EXPECT_EQ(rows[3].dot, "");
    EXPECT_EQ(rows[4].dot, "critical") << "a Mac of the group has an alert";
    EXPECT_EQ(rows[6].badge, 0);
}

TEST(SidebarBadges, CountsSelectionAndDots) {
    SidebarInput input;
    // With no Macs the list is just the five screens, so row 3 is Activity here; further down the
    // same index is a Mac.
    auto rows = sidebarRows(input);
    EXPECT_EQ(rows[1].badge, 0) << "no paired Mac, no badge";
    EXPECT_FALSE(rows[3].selected) << "no route, nothing selected";

    // One Mac in each state. They take rows 2 to 4, which moves Alerts to row 5.
    input.macs = {sidebarTestMac(1, "online"), sidebarTestMac(2, "connecting"), sidebarTestMac(3)};
    input.macs[0].via = "relay";
    input.macs[1].via = "relay";  // left over from before: not online now
    // Three alerts on two Macs: the Alerts badge counts alerts, so it shows 3, while the Macs
    // badge shows the number of paired Macs.
    input.alertMacs = {Bytes(32, 1), Bytes(32, 1), Bytes(32, 2)};
    input.route = Route::mac(Bytes(32, 2));
    rows = sidebarRows(input);
    EXPECT_EQ(rows[1].badge, 3);
    EXPECT_FALSE(rows[1].badgeIsAlert);
    EXPECT_FALSE(rows[1].selected) << "a Mac's page does not select Macs";
    EXPECT_EQ(rows[2].dot, "good");
    EXPECT_EQ(rows[2].cpu, 0.5);
    EXPECT_EQ(rows[2].via, "relay") << "the dot says the route of an online Mac";
    EXPECT_EQ(rows[3].via, "");
    EXPECT_EQ(rows[3].dot, "warning");
    EXPECT_EQ(rows[3].cpu, std::nullopt) << "only online Macs show CPU";
    EXPECT_TRUE(rows[3].selected);
    EXPECT_EQ(rows[4].dot, "textTertiary");
    const SidebarRow& alerts = rows[5];
    EXPECT_EQ(alerts.key, "screen:alerts");
    EXPECT_EQ(alerts.badge, 3);
    EXPECT_TRUE(alerts.badgeIsAlert);
    EXPECT_EQ(alerts.dot, "critical");

    // Settings is one of the commands rather than a row of the list, so its route selects the last
    // command.
    const auto commands = sidebarCommands(Route::of(Route::Kind::settings), false);
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_EQ(commands[0].title, "Search");
    EXPECT_EQ(commands[0].trailing, "Ctrl+K");
    EXPECT_EQ(commands[1].trailing, "Ctrl+Shift+N");
    EXPECT_EQ(commands[2].trailing, "");
    EXPECT_FALSE(commands[3].selected);
    EXPECT_TRUE(commands[4].selected);
    EXPECT_EQ(commands[4].trailing, "Ctrl+,");
}

// Folded groups are kept as a single comma-separated string. Toggling appends an id that is absent
// and removes one that is present: "a" with "b" gives "a,b", and toggling "a" then leaves "b".
TEST(SidebarFolding, ToggleKeepsOrderAndDropsEmptyPieces) {
    EXPECT_EQ(toggledFoldedGroups("", "a"), "a");
    EXPECT_EQ(toggledFoldedGroups("a", "b"), "a,b");
    EXPECT_EQ(toggledFoldedGroups("a,b", "a"), "b");
    EXPECT_EQ(toggledFoldedGroups("b", "b"), "");
    EXPECT_EQ(toggledFoldedGroups("a,b,a", "a"), "b") << "every duplicate goes";
    EXPECT_EQ(foldedGroupIDs(",b,,c,"), (std::vector<std::string>{"b", "c"}));
    EXPECT_TRUE(foldedGroupIDs(",,").empty());
}

TEST(SidebarModelUpdates, ChangesByRowNeverReset) {
    SidebarModel model;
    SidebarInput input = groupedInput();
    model.setRows(sidebarRows(input));
    // The spies are attached after the first fill, so they count just the updates that follow.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    input.macs[2].status = "online";  // a tick: one row changes
    model.setRows(sidebarRows(input));
    EXPECT_EQ(inserted.count() + removed.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    // Row 7 is Mac 3: two screens, Mac 1, the Home header with its two Macs and the Work header
    // come before it.
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 7);

    input.foldedGroups = "home";  // two rows leave
    model.setRows(sidebarRows(input));
    ASSERT_EQ(removed.count(), 1);
    // The signal carries the parent, then the first and last row removed. Macs 2 and 4 were rows 4
    // and 5, and they must leave as one range, not as two signals.
    EXPECT_EQ(removed[0][1].toInt(), 4);
    EXPECT_EQ(removed[0][2].toInt(), 5);
    input.foldedGroups = "";
    model.setRows(sidebarRows(input));
    // Unfolding brings both rows back in a single insertion.
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(model.rows(), sidebarRows(input));
    // Reads a row as a map by role name; row 3 is the Home header.
    EXPECT_EQ(model.get(3).value(QStringLiteral("kind")).toString(), QStringLiteral("group"));
}

TEST(SidebarModelUpdates, NewReadingTouchesOnlyTheMacsCpu) {
    SidebarModel model;
    SidebarInput input = groupedInput();
    // The Mac has to be online, because readings of an offline Mac are dropped.
    input.macs[2].status = "online";
    model.setRows(sidebarRows(input));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    model.setMacCpu(base64::encode(Bytes(32, 3)), 0.75);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 7);
    // The third argument lists the changed roles. Naming the CPU role alone lets a view leave the
    // rest of the row as it is.
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{SidebarModel::CpuRole});
    // The input gets the same reading, so a full rebuild can serve as the expected result.
    input.macs[2].cpu = 0.75;
    EXPECT_EQ(model.rows(), sidebarRows(input)) << "the same rows as a whole rebuild";

    model.setMacCpu(base64::encode(Bytes(32, 3)), 0.75);
    model.setMacCpu(base64::encode(Bytes(32, 1)), 0.9);
    EXPECT_EQ(changed.count(), 1) << "an unchanged reading and an offline Mac change nothing";
    EXPECT_EQ(model.rows()[2].cpu, std::nullopt);
}

// A session's change redraws its Mac's row alone, and leaves the row as a
// whole rebuild over the changed Mac would make it.
TEST(SidebarModelUpdates, SessionChangeRedrawsItsRowAlone) {
    struct Case {
        const char* name;
        bool collapsed;
        // Alters the Mac in the input; the altered Mac is then used both for setMac and for the
        // rebuild it is compared with.
        std::function<void(SidebarMac&)> change;
    };
    // Between them the cases touch status, route, name and symbol, in the full sidebar and in the
    // collapsed one. The connecting Mac is given a route although its row may show neither route
    // nor CPU, so setMac has to apply the same rules as sidebarRows.
    const std::vector<Case> cases{
        {"comes online by relay", false, [](SidebarMac& mac) { mac.status = "online"; mac.via = "relay"; }},
        {"connects, keeping no reading or route", false, [](SidebarMac& mac) { mac.status = "connecting"; mac.via = "relay"; }},
        {"renamed", false, [](SidebarMac& mac) { mac.name = "Renamed"; }},
        {"new model in the rail", true, [](SidebarMac& mac) { mac.symbol = "macpro.gen3"; }},
        {"online in the rail", true, [](SidebarMac& mac) { mac.status = "online"; mac.via = "localNetwork"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SidebarModel model;
        SidebarInput input = groupedInput();
        input.collapsed = c.collapsed;
        // Mac 3's page is open, so its row is selected. setMac is not told the route, so it has to
        // carry the selection over from the row it replaces.
        input.route = Route::mac(Bytes(32, 3));
        model.setRows(sidebarRows(input));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        c.change(input.macs[2]);
        model.setMac(base64::encode(Bytes(32, 3)), input.macs[2], c.collapsed);
        // An assertion, because the next check reads the first signal and would be out of range
        // without one.
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), model.macRow(base64::encode(Bytes(32, 3))));
        EXPECT_EQ(resets.count(), 0);
        EXPECT_EQ(model.rows(), sidebarRows(input)) << "the same rows as a whole rebuild";
        model.setMac(base64::encode(Bytes(32, 3)), input.macs[2], c.collapsed);
        EXPECT_EQ(changed.count(), 1) << "the same Mac again changes nothing";
    }

    // A Mac whose group is folded has no row to redraw.
    SidebarModel model;
    SidebarInput input = groupedInput();
    input.foldedGroups = "home";
    model.setRows(sidebarRows(input));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Mac 2 belongs to Home. The update is dropped without a signal and without adding a row.
    model.setMac(base64::encode(Bytes(32, 2)), sidebarTestMac(2, "online"), false);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model.rows(), sidebarRows(input));
}

TEST(SidebarModelUpdates, MacRowsFollowRowsComingAndGoing) {
    SidebarModel model;
    SidebarInput input = groupedInput();
    // All online, so that a reading given later is ignored for want of a row and not because of
    // the status.
    for (SidebarMac& mac : input.macs) mac.status = "online";
    model.setRows(sidebarRows(input));
    const std::string mac4 = base64::encode(Bytes(32, 4));
    EXPECT_EQ(model.macRow(mac4), 5);
    // -1 stands for a Mac without a row, whether it is unknown, as here, or hidden in a folded
    // group.
    EXPECT_EQ(model.macRow(base64::encode(Bytes(32, 9))), -1);

    // Folding Home takes Macs 2 and 4 out; Mac 3 moves up two rows.
    input.foldedGroups = "home";
    model.setRows(sidebarRows(input));
    EXPECT_EQ(model.macRow(mac4), -1);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Mac 3 was row 7 and is now row 5. A position remembered from before the folding would put
    // the reading on the wrong row.
    model.setMacCpu(base64::encode(Bytes(32, 3)), 0.4);
    model.setMacCpu(mac4, 0.4);
    ASSERT_EQ(changed.count(), 1) << "a Mac without a row changes nothing";
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 5);
    EXPECT_EQ(model.rows()[5].cpu, 0.4);

    input.foldedGroups = "";
    input.collapsed = true;  // flat: every Mac in paired order
    // The hardest step for the remembered positions: the group headers go, Macs 2 and 4 return,
    // and the order becomes 1, 2, 3, 4 in a single update.
    model.setRows(sidebarRows(input));
    for (std::uint8_t seed = 1; seed <= 4; ++seed) {
        // Two screens stand before the Macs, so Mac 1 is at row 2 and Mac 4 at row 5.
        EXPECT_EQ(model.macRow(base64::encode(Bytes(32, seed))), seed + 1);
    }
    // Emptying the list must forget the positions too.
    model.setRows({});
    EXPECT_EQ(model.macRow(mac4), -1);
}

// Shows separators as "-", so one list checks the titles and the grouping of a menu together.
std::vector<std::string> titles(const std::vector<MenuEntry>& entries) {
    std::vector<std::string> result;
    for (const MenuEntry& entry : entries) result.push_back(entry.isSeparator() ? "-" : entry.title);
    return result;
}

TEST(MacContextMenu, EntriesPerState) {
    const std::vector<MacGroup> groups{MacGroup("h", "Home", 0, {}), MacGroup("w", "Work", 1, {})};
    // The first argument decides between a lone Connect and the pair Reconnect and Disconnect.
    // That pair makes the menu one entry longer, which is why the group submenu is entry 8 here
    // and entry 9 below.
    auto entries = macMenuEntries(true, {}, std::nullopt);
    EXPECT_EQ(titles(entries), (std::vector<std::string>{"Open", "History", "Vesks", "Open SSH…", "Tunnels…", "-",
                                                         "Connect", "-", "Move to Group", "-", "Forget This Mac…"}));
    EXPECT_EQ(titles(entries[8].submenu), (std::vector<std::string>{"New Group…"}));
    EXPECT_TRUE(entries.back().destructive);
    EXPECT_EQ(entries.back().action, "forget");

    entries = macMenuEntries(false, groups, std::string("h"));
    EXPECT_EQ(titles(entries), (std::vector<std::string>{"Open", "History", "Vesks", "Open SSH…", "Tunnels…", "-",
                                                         "Reconnect", "Disconnect", "-", "Move to Group", "-",
                                                         "Forget This Mac…"}));
    const auto& move = entries[9].submenu;
    // Remove from Group appears because the Mac is in Home; without a current group, as in the
    // last case, the entry is absent.
    EXPECT_EQ(titles(move), (std::vector<std::string>{"Home", "Work", "-", "New Group…", "Remove from Group"}));
    EXPECT_TRUE(move[0].checked);
    EXPECT_FALSE(move[1].checked);
    // The entry carries the group's id, not its title, so renaming a group does not alter what the
    // action refers to.
    EXPECT_EQ(move[1].argument, "w");

    entries = macMenuEntries(false, groups, std::nullopt);
    EXPECT_EQ(titles(entries[9].submenu), (std::vector<std::string>{"Home", "Work", "-", "New Group…"}));
}

TEST(GroupContextMenu, EntriesAndFilter) {
    const MacGroup lab("g", "Lab", 0, {});
    auto entries = groupMenuEntries(lab, {});
    EXPECT_EQ(titles(entries), (std::vector<std::string>{"Show Macs in \u201cLab\u201d", "Add Mac", "-", "Rename…", "-",
                                                         "Delete Group…"}));
    // With no Mac left to add, the submenu explains so in an entry that cannot be chosen, and
    // still offers pairing.
    EXPECT_EQ(titles(entries[1].submenu),
              (std::vector<std::string>{"Every Mac is already in this group", "-", "Pair a New Mac…"}));
    EXPECT_TRUE(entries[1].submenu[0].inert);
    EXPECT_TRUE(entries.back().destructive);
    // The name is put in quotes inside the filter text.
    EXPECT_EQ(groupFilter(lab), "group:\"Lab\"");

    entries = groupMenuEntries(lab, {{Bytes(32, 1), "Mini · 010101"}, {Bytes(32, 2), "Mini · 020202 — from Home"}});
    EXPECT_EQ(titles(entries[1].submenu),
              (std::vector<std::string>{"Mini · 010101", "Mini · 020202 — from Home", "-", "Pair a New Mac…"}));
    // The labels are shown as given, and the argument is the Mac's key in base64, so two Macs both
    // called Mini stay distinct.
    EXPECT_EQ(entries[1].submenu[1].argument, base64::encode(Bytes(32, 2)));
}

}  // namespace
}  // namespace vintrel
