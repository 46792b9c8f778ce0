/*
 * Builds the menu bar in two steps: menuCommands lists the commands flat for a given state, and
 * menuBarEntries sorts them into a tree by their menu paths. Both steps append, so the order of
 * the add calls is the order shown, for menus as well as for their entries. The flat list can also
 * be used alone, to look up an action or gather the shortcuts.
 */
#include "AppMenus.h"

#include <algorithm>

namespace vintrel {

std::vector<MenuCommand> menuCommands(const MenuState& state) {
    const bool usable = !state.signedOut;
    std::vector<MenuCommand> commands;
    // Fills the first five fields of MenuCommand by position, so their order there matters. The
    // check fields stay false; commands that need them set them on commands.back() right after.
    auto add = [&commands](std::string menu, std::string title, std::string_view shortcut, std::string action,
                           bool enabled) {
        commands.push_back({std::move(menu), std::move(title), std::string(shortcut), std::move(action), enabled});
    };
    // One flag decides whether the entry exists, the other whether it is enabled.
    if (state.updatesAvailable) {
        add("Vintrel Remote", "Check for Updates…", "", "checkForUpdates", state.canCheckForUpdates);
    }
    add("Vintrel Remote", "Settings…", Shortcuts::settings, "settings", usable);
    add("Vintrel Remote", "Quit Vintrel Remote", "Ctrl+Q", "quit", true);
    add("File", "Add a Mac…", Shortcuts::addMac, "addMac", usable);
    add("View", state.sidebarCollapsed ? "Show Sidebar" : "Hide Sidebar", Shortcuts::sidebar, "toggleSidebar", usable);
    // A mode that is none of these three leaves all of them unchecked.
    for (const auto& [mode, title] : {std::pair{"system", "System"}, {"light", "Light"}, {"dark", "Dark"}}) {
        add("View/Appearance", title, "", std::string("appearance:") + mode, true);
        commands.back().checkable = true;
        commands.back().checked = state.appearance == mode;
    }
    for (const auto& [theme, title] :
         {std::pair{"website", "Vintrel"}, {"classic", "Classic"}, {"ocean", "Ocean"}, {"violet", "Violet"}}) {
        add("View/Color Theme", title, "", std::string("colorTheme:") + theme, true);
        commands.back().checkable = true;
        commands.back().checked = state.colorTheme == theme;
    }
    add("Go", "Search…", Shortcuts::search, "search", usable);
    // The empty title makes this a separator between Search and the screens.
    add("Go", "", "", "", usable);
    const char* screens[][2] = {{"Overview", "overview"}, {"Macs", "macs"}, {"Alerts", "alerts"},
                                {"Activity", "activity"}, {"Logs", "logs"}};
    // The index pairs two arrays, so both must hold five entries in the same order: index 0 joins
    // Ctrl+1 with "route:overview".
    for (int index = 0; index < 5; ++index) {
        add("Go", screens[index][0], Shortcuts::screens[index], std::string("route:") + screens[index][1], usable);
    }
    add("Help", "Report an Issue…", "", "reportIssue", true);
    return commands;
}

namespace {

// Puts `entry` into the submenu that `path` names under `level` ("View" or
// "View/Appearance"), making each submenu along the way with its first entry.
void place(std::vector<MenuEntry>& level, std::string_view path, MenuEntry entry) {
    // "View/Appearance" splits into "View" and "Appearance". Without a slash the whole path is the
    // title and the rest is empty, which ends the recursion.
    const auto slash = path.find('/');
    const std::string title(path.substr(0, slash));
    const std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    auto found = std::find_if(level.begin(), level.end(),
                              [&title](const MenuEntry& menu) { return menu.isSubmenu() && menu.title == title; });
    if (found == level.end()) {
        MenuEntry menu;
        menu.title = title;
        level.push_back(std::move(menu));
        // The push may have moved the vector's storage, so the iterator is taken anew.
        found = level.end() - 1;
    }
    if (rest.empty()) found->submenu.push_back(std::move(entry));
    else place(found->submenu, rest, std::move(entry));
}

}  // namespace

std::vector<MenuEntry> menuBarEntries(const std::vector<MenuCommand>& commands) {
    std::vector<MenuEntry> bar;
    for (const MenuCommand& command : commands) {
        MenuEntry entry;
        entry.title = command.title;
        entry.action = command.action;
        entry.shortcut = command.shortcut;
        entry.enabled = command.enabled;
        entry.checkable = command.checkable;
        entry.checked = command.checked;
        place(bar, command.menu, std::move(entry));
    }
    return bar;
}

std::string sidebarToggleTip(bool collapsed) {
    return std::string(collapsed ? "Expand sidebar (" : "Collapse sidebar (") + std::string(Shortcuts::sidebar) + ")";
}

}  // namespace vintrel
