#pragma once

#include <optional>
#include <string>
#include <vector>

#include "MenuEntry.h"
#include "RemoteConsoleKit/Fleet/MacGroups.h"
#include "VintrelRemote/App/Console/ConsoleNavigation.h"

namespace vintrel {

// A Mac's menu: open on a tab, SSH, tunnels, connect or reconnect and
// disconnect, "Move to Group", forget (which only opens the Management tab).
std::vector<MenuEntry> macMenuEntries(bool isPaused, const std::vector<MacGroup>& groups,
                                      const std::optional<std::string>& currentGroupID);
// A group's menu: show its Macs, add Macs to it, rename, delete.
std::vector<MenuEntry> groupMenuEntries(const MacGroup& group, const std::vector<MacMenuChoice>& addable);
// The Macs screen's filter text for one group: group:"Name".
std::string groupFilter(const MacGroup& group);

}  // namespace vintrel
