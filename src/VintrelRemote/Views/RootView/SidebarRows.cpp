/*
 * Builds the sidebar's rows from plain input, without Qt. sidebarRows lays out the scrolling list
 * from top to bottom and sidebarCommands the fixed part below it. Each Mac's row is filled through
 * showMac, which a single-row update can call as well, so both ways give the same content. Row
 * keys depend on neither selection nor the collapsed state, which lets a model match rows across
 * updates.
 */
#include "SidebarRows.h"

#include <algorithm>
#include <set>

#include "AppMenus.h"
#include "RootRules.h"
#include "VintrelCore/Utilities/Base64.h"
#include "VintrelRemote/Views/Theme/Indicators.h"

namespace vintrel {

namespace {

bool routeIs(const std::optional<Route>& route, Route::Kind kind) { return route && route->kind == kind; }

SidebarRow screenRow(const SidebarInput& input, std::string title, std::string icon, Route::Kind kind,
                     std::int64_t count, bool countIsAlert) {
    SidebarRow row;
    row.kind = SidebarRow::Kind::screen;
    row.route = std::string(routeKey(kind));
    row.key = "screen:" + row.route;
    row.title = std::move(title);
    row.icon = std::move(icon);
    // 0 means no badge, so a negative count is treated as none.
    row.badge = std::max<std::int64_t>(count, 0);
    row.badgeIsAlert = countIsAlert;
    // The kinds must be equal: on a single Mac's page the Macs row stays unselected, and the Mac's
    // own row is marked instead.
    row.selected = routeIs(input.route, kind);
    if (countIsAlert && count > 0) row.dot = "critical";
    return row;
}

SidebarRow macRow(const SidebarInput& input, const SidebarMac& mac, int indent, bool collapsed) {
    SidebarRow row;
    row.kind = SidebarRow::Kind::mac;
    // The raw id is bytes; Base64 makes it text that can serve in a key and be handed to QML.
    row.macID = base64::encode(mac.id);
    row.key = "mac:" + row.macID;
    row.route = "mac";
    row.selected = input.route && input.route->showsMac(mac.id);
    row.indent = indent;
    row.titleSize = 12.5;
    showMac(row, mac, collapsed);
    return row;
}

}  // namespace

// Goes from the status text to its kind and then to the dot's look, of which only the role is
// kept. The theme's indicator rules thus decide the colour here too.
std::string_view statusDotRole(std::string_view status) {
    return roleName(statusDotLook(SessionStatus{statusKindNamed(status), std::nullopt}, std::nullopt).role);
}

// Sets only what comes from the Mac itself. The key, selection and indent belong to the caller, so
// calling this on an existing row keeps them.
void showMac(SidebarRow& row, const SidebarMac& mac, bool collapsed) {
    row.title = mac.name;
    // Only the collapsed rail shows the model's symbol; the empty string also clears an icon left
    // from before.
    row.icon = collapsed ? mac.symbol : std::string();
    row.dot = std::string(statusDotRole(mac.status));
    row.status = mac.status;
    row.cpu = shownCpu(mac.status, mac.cpu);
    row.via = mac.status == "online" ? mac.via : std::string();
}

// A last reading may outlive the connection: "offline" with 0.7 gives nullopt, so no stale figure
// is shown.
std::optional<double> shownCpu(std::string_view status, std::optional<double> cpu) {
    return status == "online" ? cpu : std::nullopt;
}

std::vector<SidebarRow> sidebarRows(const SidebarInput& input) {
    std::vector<SidebarRow> rows;
    rows.push_back(screenRow(input, "Overview", "square.grid.2x2", Route::Kind::overview, 0, false));
    rows.push_back(screenRow(input, "Macs", "macmini", Route::Kind::macs, static_cast<std::int64_t>(input.macs.size()), false));

    // The collapsed rail ignores groups and folding, so each Mac has a row there even if its group
    // is folded.
    if (input.collapsed || input.groups.isEmpty()) {
        for (const SidebarMac& mac : input.macs) rows.push_back(macRow(input, mac, 8, input.collapsed));
    } else {
        const MacGroupOwners owners(input.groups);
        // A Mac appears once per active alert in the input. Two alerts on one Mac count as 2 in
        // the Alerts badge below, but are one entry in this set.
        const std::set<Bytes> alerted(input.alertMacs.begin(), input.alertMacs.end());
        // Macs without a group come first, ahead of all the group headers.
        for (const SidebarMac& mac : input.macs) {
            if (!owners.groupFor(mac.id)) rows.push_back(macRow(input, mac, 8, false));
        }
        const std::vector<std::string> folded = foldedGroupIDs(input.foldedGroups);
        for (const MacGroup& group : input.groups.groups()) {
            SidebarRow header;
            header.kind = SidebarRow::Kind::group;
            header.key = "group:" + group.id;
            header.groupID = group.id;
            header.title = group.name;
            header.icon = "folder";
            header.indent = 10;
            header.titleSize = 12.5;
            header.folded = std::find(folded.begin(), folded.end(), group.id) != folded.end();
            header.tip = header.folded ? "Show the Macs in this group" : "Hide the Macs in this group";
            // Members are gathered from the Mac list, not from the group, so they keep the paired
            // order and ids that are not paired add nothing to the count.
            std::vector<const SidebarMac*> members;
            for (const SidebarMac& mac : input.macs) {
                const MacGroup* owner = owners.groupFor(mac.id);
                if (owner && owner->id == group.id) members.push_back(&mac);
            }
            header.badge = static_cast<std::int64_t>(members.size());
            const bool hasAlert =
                std::any_of(members.begin(), members.end(), [&](const SidebarMac* mac) { return alerted.contains(mac->id); });
            if (hasAlert) header.dot = "critical";
            rows.push_back(header);
            // The header is already in the list with its badge and dot, so a folded group of three
            // Macs is one row that still shows 3 and any alert.
            if (header.folded) continue;
            for (const SidebarMac* mac : members) rows.push_back(macRow(input, *mac, 20, false));
        }
    }

    // Passing true makes the badge an alert badge and, for a count above 0, adds the "critical"
    // dot.
    rows.push_back(screenRow(input, "Alerts", "bell", Route::Kind::alerts,
                             static_cast<std::int64_t>(input.alertMacs.size()), true));
    rows.push_back(screenRow(input, "Activity", "clock.arrow.circlepath", Route::Kind::activity, 0, false));
    rows.push_back(screenRow(input, "Logs", "list.bullet.rectangle", Route::Kind::logs, 0, false));

    // The heading is left out along with its rows when nothing is nearby.
    if (!input.nearby.empty()) {
        SidebarRow label;
        label.kind = SidebarRow::Kind::section;
        label.key = "section:nearby";
        label.title = "NEARBY";
        rows.push_back(label);
        for (const std::string& name : input.nearby) {
            SidebarRow row;
            row.kind = SidebarRow::Kind::nearby;
            // The key uses the bare name while the title depends on the collapsed state, so
            // collapsing changes the row's content and not its identity.
            row.key = "nearby:" + name;
            row.title = input.collapsed ? "Add " + name : name;
            row.icon = "desktopcomputer";
            row.dot = "accent";
            rows.push_back(row);
        }
    }
    return rows;
}

std::vector<SidebarRow> sidebarCommands(const std::optional<Route>& route, bool collapsed) {
    struct Command {
        const char* title;
        const char* icon;
        const char* action;
        // nullopt marks a command that opens no screen of its own, so its row is never selected.
        std::optional<Route::Kind> selectedOn;
        std::string_view trailing;
    };
    const Command commands[] = {
        {"Search", "magnifyingglass", "search", std::nullopt, Shortcuts::search},
        {"Add a Mac", "plus.circle", "addMac", std::nullopt, Shortcuts::addMac},
        {"Report an issue", "exclamationmark.bubble", "reportIssue", std::nullopt, {}},
        {"Account", "person.crop.circle", "account", Route::Kind::account, {}},
        {"Settings", "gearshape", "settings", Route::Kind::settings, Shortcuts::settings},
    };
    std::vector<SidebarRow> rows;
    for (const Command& command : commands) {
        SidebarRow row;
        row.kind = SidebarRow::Kind::command;
        row.key = std::string("command:") + command.action;
        row.title = command.title;
        row.icon = command.icon;
        // Holds the action, which is a route key for "account" and "settings" but not for
        // "search", "addMac" or "reportIssue".
        row.route = command.action;
        row.selected = command.selectedOn && routeIs(route, *command.selectedOn);
        // The rail leaves out the shortcut labels.
        row.trailing = collapsed ? std::string() : std::string(command.trailing);
        rows.push_back(row);
    }
    return rows;
}

}  // namespace vintrel
