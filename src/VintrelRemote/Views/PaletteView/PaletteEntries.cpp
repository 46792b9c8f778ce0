/*
 * Turns a snapshot of the console and the typed text into the palette's entries, and finds or
 * moves the highlight within such a list. The text is read in two ways: as a FleetQuery that picks
 * the Macs, and as a needle that the later sections test their titles against. Entry ids are built
 * from what an entry stands for, not from its position, which lets paletteEntryToRun find the same
 * entry in a list built later. Nothing is kept between calls.
 */
#include "VintrelRemote/Views/PaletteView/PaletteEntries.h"

#include <QString>

#include "VintrelCore/Utilities/Base64.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelRemote/Views/Theme/Format.h"
#include "VintrelRemote/Views/Theme/SearchText.h"

namespace vintrel {

namespace {

struct Screen {
    const char* title;
    const char* icon;
    const char* route;
};
constexpr Screen screens[] = {
    {"Overview", "square.grid.2x2", "overview"}, {"Macs", "macmini", "macs"},
    {"Alerts", "bell", "alerts"},                {"Activity", "clock.arrow.circlepath", "activity"},
    {"Logs", "list.bullet.rectangle", "logs"},
};

struct Command {
    const char* title;
    const char* icon;
};
// The titles double as action arguments, and PaletteModel::perform compares them literally, so a
// title changed here must change there too.
constexpr Command commands[] = {
    {"Add a Mac…", "plus.circle"},
    {"New Group…", "folder.badge.plus"},
    {"Report an issue…", "exclamationmark.bubble"},
    {"Account…", "person.crop.circle"},
    {"Settings…", "gearshape"},
};

bool holds(const std::string& text, const QString& needle) { return containsNeedle(QString::fromStdString(text), needle); }

// The result points into `input.macs` and is valid only as long as that vector is; it is null when
// the route shows no Mac or names one that is not in the list.
const PaletteMac* openMac(const PaletteInput& input) {
    if (!input.route || input.route->kind != Route::Kind::mac) return nullptr;
    for (const PaletteMac& mac : input.macs) {
        if (mac.id == input.route->macID) return &mac;
    }
    return nullptr;
}

// Whichever program the SSH preference picks, it is the user's own terminal.
PaletteEntry sshEntry(const PaletteMac& mac) {
    // Base64 gives the id's raw bytes a text form for the entry id and the action;
    // PaletteModel::perform decodes it again.
    const std::string macID = base64::encode(mac.id);
    return {"ssh-" + macID, "terminal", "Open SSH to " + mac.name, "In your terminal", "SSH",
            {PaletteAction::Kind::ssh, macID, ""}};
}

}  // namespace

std::string paletteMacDetail(const PaletteMac& mac, const FleetQuery& query) {
    // Only an online Mac goes on to the figures; the other states are the whole detail.
    switch (mac.status) {
        case SessionStatus::Kind::connecting: return "Connecting";
        case SessionStatus::Kind::offline: return "Offline";
        case SessionStatus::Kind::online: break;
    }
    std::vector<std::string> parts{"CPU " + Format::percent(mac.subject.cpu), "RAM " + Format::percent(mac.subject.memory),
                                   "Disk " + Format::percent(mac.subject.disk)};
    for (const FleetQuery::Term& term : query.terms()) {
        if (term.kind != FleetQuery::Term::Kind::port) continue;
        for (const PaletteMac::Port& port : mac.listening) {
            if (port.number != term.port) continue;
            // Each matched port goes to the front, so with two port terms the later one is read
            // first. The break names just the first process listed for a port, even if several
            // listen on it.
            parts.insert(parts.begin(), port.process + " on " + decimalText(port.number));
            break;
        }
    }
    std::string detail;
    for (const std::string& part : parts) detail += (detail.empty() ? "" : " · ") + part;
    return detail;
}

std::vector<PaletteEntry> paletteEntries(const PaletteInput& input, const std::string& text) {
    std::vector<PaletteEntry> entries;
    const FleetQuery query(text);
    const bool filter = query.isFilter();
    for (const PaletteMac& mac : input.macs) {
        if (!query.isEmpty() && !query.matches(mac.subject)) continue;
        const std::string macID = base64::encode(mac.id);
        entries.push_back({"mac-" + macID, ModelName::symbol(mac.modelIdentifier), mac.name, paletteMacDetail(mac, query),
                           filter ? "Matching Macs" : "Macs", {PaletteAction::Kind::openMac, macID, ""}});
    }
    // A filter is about Macs alone, so its text is never tried as a needle on the other sections.
    if (filter) return entries;

    const QString needle = searchNeedle(QString::fromStdString(text));
    for (const MacGroup& group : input.groups.groups()) {
        if (!holds(group.name, needle)) continue;
        std::size_t count = 0;
        // Counts the paired Macs that belong to the group, so a member that is not in `input.macs`
        // adds nothing.
        for (const PaletteMac& mac : input.macs) count += group.contains(mac.id) ? 1 : 0;
        entries.push_back({"group-" + group.id, "folder", group.name,
                           decimalText(static_cast<std::int64_t>(count)) + (count == 1 ? " Mac" : " Macs"), "Groups",
                           {PaletteAction::Kind::showGroup, "", group.id}});
    }
    for (const Screen& screen : screens) {
        if (!holds(screen.title, needle)) continue;
        entries.push_back({std::string("screen-") + screen.title, screen.icon, screen.title, "Go to", "Screens",
                           {PaletteAction::Kind::go, "", screen.route}});
    }

    const PaletteMac* open = openMac(input);
    if (open) {
        const std::string macID = base64::encode(open->id);
        for (VeskKind kind : allVeskKinds) {
            const std::string title(rawValue(kind));
            const std::string name(Vesk::veskName(kind));
            // Either the shown name or the raw value may match. The raw value goes into the
            // action, because PaletteModel::perform reads the kind back from it.
            if (!holds(name, needle) && !holds(title, needle)) continue;
            entries.push_back({"vesk-" + title, std::string(Vesk::symbol(kind)), name, "on " + open->name, "Vesks",
                               {PaletteAction::Kind::openVesk, macID, title}});
        }
        for (DetailTab tab : allDetailTabs) {
            const std::string name(rawValue(tab));
            if (!holds(name, needle)) continue;
            entries.push_back({"tab-" + name, "rectangle.on.rectangle", name, "on " + open->name, "Tabs",
                               {PaletteAction::Kind::openTab, macID, name}});
        }
    }

    const bool asksForSSH = needle.toLower().contains(QLatin1String("ssh"));
    std::vector<const PaletteMac*> candidates;
    // The open Mac is a candidate whatever its status. With none open, the online Macs are offered
    // only once the text contains "ssh", so an empty palette does not list every Mac a second
    // time.
    if (open) {
        candidates.push_back(open);
    } else if (asksForSSH) {
        for (const PaletteMac& mac : input.macs) {
            if (mac.status == SessionStatus::Kind::online) candidates.push_back(&mac);
        }
    }
    for (const PaletteMac* mac : candidates) {
        // Once the text asks for SSH every candidate passes, so "ssh" plus a name does not narrow
        // the list; the other tests only ever decide about the open Mac.
        if (needle.isEmpty() || asksForSSH || holds("SSH", needle) || holds("Open SSH to " + mac->name, needle)) {
            entries.push_back(sshEntry(*mac));
        }
    }

    for (const Command& command : commands) {
        if (!holds(command.title, needle)) continue;
        entries.push_back({std::string("command-") + command.title, command.icon, command.title, "", "Commands",
                           {PaletteAction::Kind::command, "", command.title}});
    }
    return entries;
}

int paletteStep(int highlighted, int count, int step) {
    if (count <= 0) return highlighted;
    // With 5 entries, a step of -1 from 0 gives (0 + 5 - 1) % 5 = 4, and +1 from 4 gives 10 % 5 =
    // 0. Adding `count` keeps the sum positive for a highlight of 0 or more, as % keeps the sign
    // in C++; long long keeps it from overflowing.
    const long long next = (static_cast<long long>(highlighted) % count + count + step % count) % count;
    return static_cast<int>(next);
}

std::optional<std::size_t> paletteEntryToRun(const std::vector<PaletteEntry>& entries, const std::string& highlightedID) {
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (entries[index].id == highlightedID) return index;
    }
    return std::nullopt;
}

}  // namespace vintrel
