#pragma once

#include <optional>
#include <string>
#include <vector>

#include "RemoteConsoleKit/Fleet/MacGroups.h"
#include "VintrelRemote/App/ConsoleNavigation.h"

namespace vintrel {

// One entry of a context menu. A separator has no title; an inert entry is
// text that does nothing; `action` names what choosing it does and
// `argument` what it acts on (a group id, a Mac id in Base64).
struct MenuEntry {
    std::string title;
    std::string action;
    std::string argument;
    bool checked = false;
    bool destructive = false;
    bool inert = false;
    std::vector<MenuEntry> submenu;

    bool isSeparator() const { return title.empty() && submenu.empty(); }
    friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

// A Mac's menu: open on a tab, SSH, tunnels, connect or reconnect and
// disconnect, "Move to Group", forget (which only opens the Management tab).
std::vector<MenuEntry> macMenuEntries(bool isPaused, const std::vector<MacGroup>& groups,
                                      const std::optional<std::string>& currentGroupID);
// A group's menu: show its Macs, add Macs to it, rename, delete.
std::vector<MenuEntry> groupMenuEntries(const MacGroup& group, const std::vector<MacMenuChoice>& addable);
// The Macs screen's filter text for one group: group:"Name".
std::string groupFilter(const MacGroup& group);

}  // namespace vintrel
