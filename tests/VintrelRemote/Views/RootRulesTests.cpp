/*
 * Checks the rules behind the main window: which page a route leads to, what the status bar says,
 * and how menus are built and kept up to date. The menu tests follow one path: a MenuState goes
 * through menuCommands to a flat list, menuBarEntries folds that list into a tree, and MenuModel
 * exposes the tree to Qt views. Tests look at the stage where a rule takes effect, so a failure
 * points to the list, the tree or the model. ASSERT guards pointers and sizes that later lines
 * depend on, while EXPECT lets the remaining checks run.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <string>
#include <utility>
#include <vector>

#include "VintrelRemote/App/Console/UpdaterService.h"
#include "VintrelRemote/Views/Theme/Appearance.h"
#include "VintrelRemote/Views/RootView/AppMenus.h"
#include "VintrelRemote/Views/RootView/ContextMenus.h"
#include "VintrelRemote/Views/RootView/MenuModel.h"
#include "VintrelRemote/Views/RootView/RootRules.h"

namespace vintrel {
namespace {

// The seed fills the 32-byte signing key and also goes into the name, so a test can name this Mac
// again by repeating the key: Bytes(32, 1) refers to the Mac made with seed 1.
PairedMac rootTestMac(std::uint8_t seed) {
    PairedMac mac;
    mac.identity.signingKey = Bytes(32, seed);
    mac.identity.name = "Mac " + std::to_string(seed);
    return mac;
}

TEST(RootPage, StartupErrorWinsAndUnknownMacsShowTheList) {
    // Only the Mac with seed 1 is paired, so a route to the key made from seed 9 is well formed
    // but unknown.
    const PairedMacList paired({rootTestMac(1)});
    const std::optional<std::string> error = "Could not load this console's key from the desktop's keyring.";
    struct Case {
        std::optional<std::string> error;
        std::optional<Route> route;
        Page page;
    };
    // No route at all opens the overview. A route to an unpaired Mac falls back to the list
    // instead of an empty detail page. A startup error is looked at before the route, so it wins
    // with or without one.
    const Case cases[] = {
        {std::nullopt, std::nullopt, Page::overview},
        {std::nullopt, Route::of(Route::Kind::overview), Page::overview},
        {std::nullopt, Route::of(Route::Kind::macs), Page::macs},
        {std::nullopt, Route::mac(Bytes(32, 1)), Page::mac},
        {std::nullopt, Route::mac(Bytes(32, 9)), Page::macs},
        {std::nullopt, Route::of(Route::Kind::alerts), Page::alerts},
        {std::nullopt, Route::of(Route::Kind::activity), Page::activity},
        {std::nullopt, Route::of(Route::Kind::logs), Page::logs},
        {std::nullopt, Route::of(Route::Kind::account), Page::account},
        {std::nullopt, Route::of(Route::Kind::settings), Page::settings},
        {error, Route::of(Route::Kind::macs), Page::startupError},
        {error, std::nullopt, Page::startupError},
    };
    for (const Case& c : cases) {
        // Adds the route to the failure message. Rows without a route need the "none" branch,
        // because an empty optional must not be dereferenced.
        SCOPED_TRACE(c.route ? std::string(routeKey(c.route->kind)) : "none");
        EXPECT_EQ(pageFor(c.error, c.route, paired), c.page);
    }
    EXPECT_EQ(pageTitle(Page::startupError), "Vintrel Remote could not start");
}

// Converts each listed kind to its key and back, which fails if two kinds share a key or if one
// direction lacks a kind. A new kind has to be added to this list by hand to be covered.
TEST(RootPage, RouteKeysRoundTrip) {
    for (auto kind : {Route::Kind::overview, Route::Kind::macs, Route::Kind::mac, Route::Kind::alerts,
                      Route::Kind::activity, Route::Kind::logs, Route::Kind::account, Route::Kind::settings}) {
        EXPECT_EQ(routeKind(routeKey(kind)), kind);
    }
    // Keys are matched by exact letter case, so a capitalised key is unknown and gives no kind,
    // not a default one.
    EXPECT_EQ(routeKind("Overview"), std::nullopt);
}

TEST(StatusBarTexts, CountsAndRoutes) {
    EXPECT_EQ(onlineText(0, 0), "0/0 online");
    EXPECT_EQ(onlineText(3, 5), "3/5 online");
    EXPECT_EQ(alertsText(0), "No alerts");
    EXPECT_EQ(alertsText(1), "1 alert");
    EXPECT_EQ(alertsText(2), "2 alerts");
    EXPECT_EQ(alertsText(1200), "1200 alerts") << "no grouping separators";
    EXPECT_EQ(versionText("dev"), "vdev");
    // The note names the routes in use: a fleet reached through the relay
    // does not read "Local network".
    EXPECT_EQ(reachText(false, false), "Local network · end-to-end encrypted");
    // Gives the same text as the row before it: with neither route in use, the note falls back to
    // the local network.
    EXPECT_EQ(reachText(true, false), "Local network · end-to-end encrypted");
    EXPECT_EQ(reachText(false, true), "Relay · end-to-end encrypted");
    EXPECT_EQ(reachText(true, true), "Local network and relay · end-to-end encrypted");
}

// Returns the first command with the given action, or null when there is none, which the tests
// also use to prove that an item is absent. The pointer refers into the caller's vector and is
// valid only until that vector is reassigned or destroyed.
const MenuCommand* findCommand(const std::vector<MenuCommand>& commands, std::string_view action) {
    for (const MenuCommand& command : commands) {
        if (command.action == action) return &command;
    }
    return nullptr;
}

// Signing out disables commands that act on the console but keeps them in the list, so the menus
// do not change shape. Reporting an issue, the appearance, the theme and quitting stay usable.
TEST(AppMenus, SignedOutDisablesTheConsoleCommandsOnly) {
    MenuState state;
    state.signedOut = true;
    const auto commands = menuCommands(state);
    for (const char* action : {"settings", "addMac", "toggleSidebar", "search", "route:overview", "route:logs"}) {
        SCOPED_TRACE(action);
        // Stops the test if the command is missing, since the next line dereferences the pointer.
        ASSERT_NE(findCommand(commands, action), nullptr);
        EXPECT_FALSE(findCommand(commands, action)->enabled);
    }
    for (const char* action : {"reportIssue", "appearance:dark", "colorTheme:ocean", "quit"}) {
        SCOPED_TRACE(action);
        EXPECT_TRUE(findCommand(commands, action)->enabled);
    }
    state.signedOut = false;
    // This holds for the whole list because the default state offers no update item; that item
    // would appear disabled here, as the next test shows.
    for (const MenuCommand& command : menuCommands(state)) EXPECT_TRUE(command.enabled) << command.title;
}

TEST(AppMenus, ShortcutsSidebarTitleAndUpdates) {
    // The first group of checks relies on the defaults of MenuState: sidebar shown, no update
    // feed, system appearance and the "website" theme.
    MenuState state;
    auto commands = menuCommands(state);
    EXPECT_EQ(findCommand(commands, "search")->shortcut, "Ctrl+K");
    EXPECT_EQ(findCommand(commands, "addMac")->shortcut, "Ctrl+Shift+N");
    EXPECT_EQ(findCommand(commands, "settings")->shortcut, "Ctrl+,");
    EXPECT_EQ(findCommand(commands, "route:overview")->shortcut, "Ctrl+1");
    EXPECT_EQ(findCommand(commands, "route:logs")->shortcut, "Ctrl+5");
    EXPECT_EQ(findCommand(commands, "toggleSidebar")->title, "Hide Sidebar");
    EXPECT_EQ(findCommand(commands, "toggleSidebar")->shortcut, "Ctrl+Alt+S");
    EXPECT_EQ(findCommand(commands, "checkForUpdates"), nullptr) << "no update feed, no item";
    EXPECT_TRUE(findCommand(commands, "appearance:system")->checked);
    EXPECT_FALSE(findCommand(commands, "appearance:dark")->checked);
    EXPECT_TRUE(findCommand(commands, "colorTheme:website")->checked);

    state.sidebarCollapsed = true;
    state.updatesAvailable = true;
    // Reassigning the vector invalidates pointers found in it earlier, which is why each check
    // looks its command up again.
    commands = menuCommands(state);
    EXPECT_EQ(findCommand(commands, "toggleSidebar")->title, "Show Sidebar");
    ASSERT_NE(findCommand(commands, "checkForUpdates"), nullptr);
    // Whether the update item exists and whether it can be used are separate: updatesAvailable
    // makes it appear, but canCheckForUpdates was not set, so it stays disabled.
    EXPECT_FALSE(findCommand(commands, "checkForUpdates")->enabled);
    EXPECT_EQ(sidebarToggleTip(true), "Expand sidebar (Ctrl+Alt+S)");
    EXPECT_EQ(sidebarToggleTip(false), "Collapse sidebar (Ctrl+Alt+S)");
}

// Lists one level only, with "-" for a separator; submenus must be passed in separately.
std::vector<std::string> menuTitles(const std::vector<MenuEntry>& entries) {
    std::vector<std::string> titles;
    for (const MenuEntry& entry : entries) titles.push_back(entry.isSeparator() ? "-" : entry.title);
    return titles;
}

TEST(AppMenus, TreeAssembledFromMenuPaths) {
    MenuState state;
    const auto bar = menuBarEntries(menuCommands(state));
    EXPECT_EQ(menuTitles(bar), (std::vector<std::string>{"Vintrel Remote", "File", "View", "Go", "Help"}));
    // The index relies on the order checked just above, where View is third. The reference stays
    // valid because bar lives until the end of the test.
    const MenuEntry& view = bar[2];
    EXPECT_EQ(menuTitles(view.submenu), (std::vector<std::string>{"Hide Sidebar", "Appearance", "Color Theme"}));
    EXPECT_EQ(menuTitles(view.submenu[1].submenu), (std::vector<std::string>{"System", "Light", "Dark"}));
    EXPECT_EQ(menuTitles(view.submenu[2].submenu), (std::vector<std::string>{"Vintrel", "Classic", "Ocean", "Violet"}));
    EXPECT_TRUE(view.submenu[2].submenu[0].checked);
    EXPECT_EQ(view.submenu[0].shortcut, "Ctrl+Alt+S");
    // The five pages after the separator are in the order of their shortcuts, from Ctrl+1 for
    // Overview to Ctrl+5 for Logs.
    EXPECT_EQ(menuTitles(bar[3].submenu),
              (std::vector<std::string>{"Search…", "-", "Overview", "Macs", "Alerts", "Activity", "Logs"}));
}

// A separator stands only between two groups of items: never first, never
// last, never next to another, in a menu or any of its submenus.
void expectSeparatorsBetweenItems(const std::vector<MenuEntry>& menu, const std::string& path) {
    for (std::size_t index = 0; index < menu.size(); ++index) {
        // Traces pile up through the recursion, so a failure deep in a submenu prints the path and
        // position at each level above it.
        SCOPED_TRACE(path + " #" + std::to_string(index));
        if (menu[index].isSeparator()) {
            EXPECT_NE(index, 0U) << "leading separator";
            EXPECT_NE(index + 1, menu.size()) << "trailing separator";
            // The test for index 0 must come first: the index is unsigned, so subtracting one from
            // zero would wrap around and read far outside the menu.
            EXPECT_TRUE(index == 0 || !menu[index - 1].isSeparator()) << "doubled separator";
        }
        // Descends with the title added to the path. The recursion ends at menus that hold no
        // submenu.
        if (menu[index].isSubmenu()) expectSeparatorsBetweenItems(menu[index].submenu, path + "/" + menu[index].title);
    }
}

TEST(Menus, SeparatorsOnlyBetweenItemsInEveryMenuAndState) {
    std::vector<std::pair<std::string, std::vector<MenuEntry>>> menus;
    // Counts through the 16 combinations of four switches, one bit each. State 5, for example, is
    // bits 1 and 4: signed out with updates available.
    for (int flags = 0; flags < 16; ++flags) {
        MenuState state;
        state.signedOut = (flags & 1) != 0;
        state.sidebarCollapsed = (flags & 2) != 0;
        state.updatesAvailable = (flags & 4) != 0;
        state.canCheckForUpdates = (flags & 8) != 0;
        const auto bar = menuBarEntries(menuCommands(state));
        // The five top-level menus stay in place whatever the state, even when signed out.
        ASSERT_EQ(bar.size(), 5U);
        for (const MenuEntry& menu : bar) {
            EXPECT_TRUE(menu.isSubmenu()) << menu.title;
            // Copies the submenu, because bar is destroyed at the end of each pass while the
            // checks run after the loop. The name records the state number, from which the
            // switches can be read back.
            menus.emplace_back("app state " + std::to_string(flags) + ": " + menu.title, menu.submenu);
        }
    }
    const std::vector<MacGroup> groups{MacGroup("h", "Home", 0, {}), MacGroup("w", "Work", 1, {})};
    for (const bool paused : {true, false}) {
        const std::string state = paused ? "paused" : "connected";
        menus.emplace_back("Mac " + state, macMenuEntries(paused, {}, std::nullopt));
        menus.emplace_back("Mac " + state + ", groups", macMenuEntries(paused, groups, std::nullopt));
        // The id "w" is the one of the Work group above, so this covers a Mac that is already a
        // member, next to the cases with no groups and with groups but no membership.
        menus.emplace_back("Mac " + state + ", in a group", macMenuEntries(paused, groups, std::string("w")));
    }
    const MacGroup lab("g", "Lab", 0, {});
    menus.emplace_back("group, nothing to add", groupMenuEntries(lab, {}));
    menus.emplace_back("group, a Mac to add", groupMenuEntries(lab, {{Bytes(32, 1), "Mini · 010101"}}));

    for (const auto& [name, entries] : menus) {
        // An empty menu would pass the separator check without anything being looked at, so it is
        // ruled out first.
        EXPECT_FALSE(entries.empty()) << name;
        expectSeparatorsBetweenItems(entries, name);
    }
}

// Open menus hold on to model objects and rows, so a rebuild that keeps a menu's shape must update
// rows in place rather than reset them. The spies count which of the two happened.
TEST(MenuModels, SameShapeUpdatesRowsInPlace) {
    MenuState state;
    MenuModel model;
    model.setEntries(menuBarEntries(menuCommands(state)));
    // Row 2 of the bar is the View menu. The pointer is kept as a plain QObject to compare
    // identity after the rebuild.
    QObject* view = model.data(model.index(2), MenuModel::SubmenuRole).value<QObject*>();
    auto* viewMenu = qobject_cast<MenuModel*>(view);
    ASSERT_NE(viewMenu, nullptr);
    auto* appearance = viewMenu->data(viewMenu->index(1), MenuModel::SubmenuRole).value<MenuModel*>();
    ASSERT_NE(appearance, nullptr);
    // The spies are attached after the first fill and before the next one, so they record only
    // what the rebuild emits.
    QSignalSpy resets(viewMenu, &QAbstractItemModel::modelReset);
    QSignalSpy changed(viewMenu, &QAbstractItemModel::dataChanged);
    QSignalSpy appearanceChanged(appearance, &QAbstractItemModel::dataChanged);

    // A rebuild of the same shape: the sidebar item's title and the checked
    // appearance change in place, the submenus stay the same objects.
    state.sidebarCollapsed = true;
    state.appearance = "dark";
    model.setEntries(menuBarEntries(menuCommands(state)));
    EXPECT_EQ(resets.count(), 0);
    // Only the sidebar row reports a change. The new appearance is reported by the submenu's own
    // model, not by the row that holds it.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(viewMenu->data(viewMenu->index(0), MenuModel::TitleRole).toString(), QStringLiteral("Show Sidebar"));
    EXPECT_EQ(model.data(model.index(2), MenuModel::SubmenuRole).value<QObject*>(), view);
    EXPECT_EQ(viewMenu->data(viewMenu->index(1), MenuModel::SubmenuRole).value<MenuModel*>(), appearance);
    EXPECT_EQ(appearanceChanged.count(), 2) << "System unchecked, Dark checked";
    EXPECT_TRUE(appearance->data(appearance->index(2), MenuModel::CheckedRole).toBool());

    // Another shape (the update item appears): the app menu's rows are made anew.
    auto* appMenu = model.data(model.index(0), MenuModel::SubmenuRole).value<MenuModel*>();
    // Watches the app menu separately: an added row resets the model of the menu it belongs to and
    // leaves its siblings alone.
    QSignalSpy appResets(appMenu, &QAbstractItemModel::modelReset);
    state.updatesAvailable = true;
    model.setEntries(menuBarEntries(menuCommands(state)));
    EXPECT_EQ(appResets.count(), 1);
    EXPECT_EQ(appMenu->data(appMenu->index(0), MenuModel::TitleRole).toString(), QStringLiteral("Check for Updates…"));
    EXPECT_EQ(resets.count(), 0) << "the View menu keeps its rows";
}

TEST(MenuModels, KindsAndInertText) {
    MenuModel model;
    MenuEntry inert;
    inert.title = "Every Mac is already in this group";
    inert.inert = true;
    MenuEntry item;
    item.title = "Pair a New Mac…";
    item.action = "pairNew";
    // An entry built with no values serves as the separator. Kinds are derived from the entry's
    // contents, since none of the three states its kind.
    model.setEntries({inert, MenuEntry{}, item});
    EXPECT_EQ(model.data(model.index(0), MenuModel::KindRole).toString(), QStringLiteral("text"));
    // The inert flag alone makes the row disabled.
    EXPECT_FALSE(model.data(model.index(0), MenuModel::EnabledRole).toBool());
    EXPECT_EQ(model.data(model.index(1), MenuModel::KindRole).toString(), QStringLiteral("separator"));
    EXPECT_EQ(model.data(model.index(2), MenuModel::KindRole).toString(), QStringLiteral("item"));
    // A row without a submenu hands out a null object, which callers can test for.
    EXPECT_EQ(model.data(model.index(2), MenuModel::SubmenuRole).value<QObject*>(), nullptr);
}

// Only the exact lower-case values are accepted. An unknown or empty value gives no mode, so the
// choice of a fallback is left to the caller.
TEST(AppearanceModes, ExactRawValuesOnly) {
    EXPECT_EQ(appearanceMode("dark"), AppearanceMode::dark);
    EXPECT_EQ(appearanceMode("light"), AppearanceMode::light);
    EXPECT_EQ(appearanceMode("system"), AppearanceMode::system);
    EXPECT_EQ(appearanceMode("Dark"), std::nullopt);
    EXPECT_EQ(appearanceMode(""), std::nullopt);
    UpdaterService updater;
    EXPECT_FALSE(updater.isAvailable());
    EXPECT_FALSE(updater.canCheckForUpdates());
    // The setting is stored even though this updater reports that it is not available.
    updater.setAutomaticallyChecks(true);
    EXPECT_TRUE(updater.automaticallyChecks()) << "the switch keeps its value";
}

}  // namespace
}  // namespace vintrel
