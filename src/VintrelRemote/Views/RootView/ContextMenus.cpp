/*
 * Builds the context menus of a Mac and of a group as plain entries, without running anything. The
 * action names and arguments set here are what RootModel's runMacMenu and runGroupMenu compare and
 * read, so both sides must change together. Entries that merely hold a submenu have an empty
 * action.
 */
#include "ContextMenus.h"

#include "VintrelCore/Utilities/Base64.h"

namespace vintrel {

namespace {

// A default entry has neither title nor submenu, which is what isSeparator tests.
MenuEntry menuSeparator() { return MenuEntry{}; }

MenuEntry menuItem(std::string title, std::string action, std::string argument = {}) {
    MenuEntry entry;
    entry.title = std::move(title);
    entry.action = std::move(action);
    entry.argument = std::move(argument);
    return entry;
}

}  // namespace

std::vector<MenuEntry> macMenuEntries(bool isPaused, const std::vector<MacGroup>& groups,
                                      const std::optional<std::string>& currentGroupID) {
    std::vector<MenuEntry> entries{
        menuItem("Open", "open"),       menuItem("History", "history"), menuItem("Vesks", "vesks"),
        menuItem("Open SSH…", "ssh"),   menuItem("Tunnels…", "tunnels"), menuSeparator(),
    };
    if (isPaused) {
        entries.push_back(menuItem("Connect", "connect"));
    } else {
        entries.push_back(menuItem("Reconnect", "reconnect"));
        entries.push_back(menuItem("Disconnect", "disconnect"));
    }
    entries.push_back(menuSeparator());

    MenuEntry move = menuItem("Move to Group", "");
    for (const MacGroup& group : groups) {
        MenuEntry choice = menuItem(group.name, "moveToGroup", group.id);
        choice.checkable = true;
        // Without a current group the optional equals no id, so no group is checked.
        choice.checked = currentGroupID == group.id;
        move.submenu.push_back(choice);
    }
    if (!groups.empty()) move.submenu.push_back(menuSeparator());
    // Added even without groups, so this entry has a non-empty submenu and counts as one.
    move.submenu.push_back(menuItem("New Group…", "newGroup"));
    if (currentGroupID) move.submenu.push_back(menuItem("Remove from Group", "removeFromGroup"));
    entries.push_back(move);
    entries.push_back(menuSeparator());

    MenuEntry forget = menuItem("Forget This Mac…", "forget");
    forget.destructive = true;
    entries.push_back(forget);
    return entries;
}

std::string groupFilter(const MacGroup& group) { return "group:\"" + group.name + "\""; }

std::vector<MenuEntry> groupMenuEntries(const MacGroup& group, const std::vector<MacMenuChoice>& addable) {
    MenuEntry add = menuItem("Add Mac", "");
    // The Mac's id travels as Base64 text and runGroupMenu decodes it; group ids in the other menu
    // are passed as they are.
    for (const MacMenuChoice& choice : addable) add.submenu.push_back(menuItem(choice.label, "addMac", base64::encode(choice.id)));
    if (addable.empty()) {
        // Stands in for the empty list as text that cannot be chosen; pairing a new Mac stays
        // available below it.
        MenuEntry none = menuItem("Every Mac is already in this group", "");
        none.inert = true;
        none.enabled = false;
        add.submenu.push_back(none);
    }
    add.submenu.push_back(menuSeparator());
    add.submenu.push_back(menuItem("Pair a New Mac…", "pairNew"));

    MenuEntry remove = menuItem("Delete Group…", "delete");
    remove.destructive = true;
    return {menuItem("Show Macs in \u201c" + group.name + "\u201d", "show"), add, menuSeparator(),
            menuItem("Rename…", "rename"), menuSeparator(), remove};
}

}  // namespace vintrel
