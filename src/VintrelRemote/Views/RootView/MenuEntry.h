#pragma once

#include <string>
#include <vector>

namespace vintrel {

// One entry of a menu: a command, a separator (no title, no submenu), inert
// text, or a submenu holding entries of its own. `action` names what choosing
// it does and `argument` what it acts on (a group id, a Mac id in Base64).
// `shortcut` is only shown: the window binds every shortcut once.
struct MenuEntry {
    std::string title;
    std::string action;
    std::string argument;
    std::string shortcut;
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    bool destructive = false;
    bool inert = false;
    std::vector<MenuEntry> submenu;

    bool isSeparator() const { return title.empty() && submenu.empty(); }
    bool isSubmenu() const { return !submenu.empty(); }
    friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

}  // namespace vintrel
