/*
 * Builds the rows of the shortcut table from the menu commands. shortcutRows drops commands
 * without a shortcut, sorts the others by rank and takes each row's text from meaningOf.
 */
#include "ShortcutTable.h"

#include <algorithm>
#include <string_view>

namespace vintrel {

namespace {

// Where a command's row goes; commands of equal rank keep the menus' order.
int rank(std::string_view action) {
    // Lower ranks come first. Rank 3 is for the actions not named here, so a new command lands
    // between the screens and the settings without a change.
    if (action == "search") return 0;
    if (action == "addMac") return 1;
    if (action.starts_with("route:")) return 2;
    if (action == "settings") return 4;
    return 3;
}

std::string meaningOf(const MenuCommand& command) {
    if (command.action == "search") return "Search Macs, screens and Vesks";
    if (command.action == "addMac") return "Add a Mac";
    if (command.action == "toggleSidebar") return "Show or hide the sidebar";
    if (command.action == "settings") return "Settings";
    std::string title = command.title;
    // A menu title's ellipsis says a window follows; the table drops it.
    constexpr std::string_view ellipsis = "…";
    // The size is in bytes, and the ellipsis takes three in UTF-8; erasing the view's full size
    // removes the whole character.
    if (title.ends_with(ellipsis)) title.erase(title.size() - ellipsis.size());
    return title;
}

}  // namespace

std::vector<ShortcutRow> shortcutRows(const std::vector<MenuCommand>& commands) {
    // Pointers into the caller's vector avoid copying commands while sorting; they are used only
    // within this call.
    std::vector<const MenuCommand*> carrying;
    for (const MenuCommand& command : commands) {
        if (!command.shortcut.empty()) carrying.push_back(&command);
    }
    // The sort has to be stable: all "route:" commands share rank 2, and only their incoming order
    // tells them apart.
    std::stable_sort(carrying.begin(), carrying.end(),
                     [](const MenuCommand* left, const MenuCommand* right) { return rank(left->action) < rank(right->action); });
    std::vector<ShortcutRow> rows;
    rows.reserve(carrying.size());
    for (const MenuCommand* command : carrying) rows.push_back({command->shortcut, meaningOf(*command)});
    return rows;
}

}  // namespace vintrel
