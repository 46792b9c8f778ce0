#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "MenuEntry.h"

namespace vintrel {

// The shortcuts of the app's menu commands, with Ctrl where a Mac would use
// Command. The sidebar sidebar command takes Ctrl+Alt+S: Ctrl+S alone would
// read as "save" here. Every text that shows a shortcut shows these.
namespace Shortcuts {
inline constexpr std::string_view search = "Ctrl+K";
inline constexpr std::string_view addMac = "Ctrl+Shift+N";
inline constexpr std::string_view settings = "Ctrl+,";
inline constexpr std::string_view sidebar = "Ctrl+Alt+S";
inline constexpr std::string_view screens[] = {"Ctrl+1", "Ctrl+2", "Ctrl+3", "Ctrl+4", "Ctrl+5"};
}  // namespace Shortcuts

// One command of the menu bar. `action` names what it does: "settings",
// "addMac", "toggleSidebar", "appearance:<mode>", "colorTheme:<theme>",
// "reportIssue", "search", "route:<screen>", "checkForUpdates"; a
// separator has no title.
struct MenuCommand {
    std::string menu;
    std::string title;
    std::string shortcut;
    std::string action;
    bool enabled = true;
    bool checked = false;
    bool checkable = false;

    friend bool operator==(const MenuCommand&, const MenuCommand&) = default;
};

struct MenuState {
    bool signedOut = false;
    bool sidebarCollapsed = false;
    std::string appearance = "system";
    std::string colorTheme = "website";
    // The update service: without a signed update feed there is no
    // "Check for Updates…" at all.
    bool updatesAvailable = false;
    bool canCheckForUpdates = false;
};

// Menus in order ("Vintrel Remote", "File", "View", "Go", "Help"), each
// command in its menu's order.
std::vector<MenuCommand> menuCommands(const MenuState& state);

// The menu bar as a tree: one submenu per top menu, in order, with the
// submenus a command's path names ("View/Appearance") assembled under it.
std::vector<MenuEntry> menuBarEntries(const std::vector<MenuCommand>& commands);

// "Collapse sidebar (Ctrl+Alt+S)" / "Expand sidebar (Ctrl+Alt+S)".
std::string sidebarToggleTip(bool collapsed);

}  // namespace vintrel
