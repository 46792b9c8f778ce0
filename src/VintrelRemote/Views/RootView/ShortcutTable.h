#pragma once

#include <string>
#include <vector>

#include "AppMenus.h"

namespace vintrel {

// One line of the settings page's shortcut table.
struct ShortcutRow {
    std::string keys;
    std::string meaning;
    friend bool operator==(const ShortcutRow&, const ShortcutRow&) = default;
};

// Every shortcut the menus define, read from the menu commands themselves so
// that the table cannot drift from the keys in force: search and adding a
// Mac first, then the screens in menu order, the rest after, settings last.
std::vector<ShortcutRow> shortcutRows(const std::vector<MenuCommand>& commands);

}  // namespace vintrel
