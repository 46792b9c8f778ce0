#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "RemoteConsoleKit/Fleet/MacGroups.h"
#include "VintrelRemote/App/Console/ConsoleNavigation.h"
#include "VintrelRemote/Views/Theme/FoldedKeys.h"

namespace vintrel {

// What the sidebar knows of one paired Mac, in paired-list order.
struct SidebarMac {
    Bytes id;
    std::string name;
    std::string status;  // "online", "connecting", "offline"
    std::string symbol;  // the model's symbol, for the rail
    std::optional<double> cpu;
    std::string via;  // "localNetwork" or "relay" while online, else empty

    friend bool operator==(const SidebarMac&, const SidebarMac&) = default;
};

struct SidebarInput {
    std::optional<Route> route;
    bool collapsed = false;
    std::vector<SidebarMac> macs;
    MacGroups groups;
    std::string foldedGroups;  // the "sidebarFoldedGroups" preference
    std::vector<Bytes> alertMacs;  // the Mac of every active alert
    std::vector<std::string> nearby;  // service names of the unpaired nearby Macs
};

// One row of the sidebar. `key` is the row's identity across updates.
struct SidebarRow {
    enum class Kind { screen, mac, group, section, nearby, command };

    Kind kind = Kind::screen;
    std::string key;
    std::string title;
    std::string icon;
    std::string route;  // the route key the row selects, if any
    std::int64_t badge = 0;  // 0: no badge
    bool badgeIsAlert = false;
    bool selected = false;
    std::string dot;  // palette role of the rail's dot, or empty
    int indent = 0;
    double titleSize = 13;
    std::string trailing;  // a shortcut label
    bool folded = false;
    std::string status;  // a Mac's status kind
    std::optional<double> cpu;  // a Mac's CPU fraction (online only)
    std::string via;  // the route an online Mac is reached by
    std::string macID;  // Base64 of a Mac's id
    std::string groupID;
    std::string tip;  // tooltip of a group's fold button

    friend bool operator==(const SidebarRow&, const SidebarRow&) = default;
};

// The scrolling list: screens, the paired Macs (grouped and foldable when
// expanded and groups exist, flat otherwise), and the nearby section.
std::vector<SidebarRow> sidebarRows(const SidebarInput& input);
// The fixed commands at the bottom.
std::vector<SidebarRow> sidebarCommands(const std::optional<Route>& route, bool collapsed);

// What a Mac's row shows of the Mac itself (its name, status, reading and
// route), so that a change of one session redraws its row alone.
void showMac(SidebarRow& row, const SidebarMac& mac, bool collapsed);

// The palette role of a status's dot.
std::string_view statusDotRole(std::string_view status);
// The CPU fraction a Mac's row shows: only an online Mac shows one.
std::optional<double> shownCpu(std::string_view status, std::optional<double> cpu);

}  // namespace vintrel
