#pragma once

#include <optional>
#include <string>
#include <vector>

#include "RemoteConsoleKit/Fleet/FleetQuery.h"
#include "RemoteConsoleKit/Fleet/MacGroups.h"
#include "VintrelRemote/App/Console/ConsoleNavigation.h"
#include "VintrelRemote/App/Sessions/SessionState.h"

namespace vintrel {

// What the command palette knows of one paired Mac.
struct PaletteMac {
    Bytes id;
    std::string name;
    SessionStatus::Kind status = SessionStatus::Kind::offline;
    std::optional<std::string> modelIdentifier;
    // What a filter such as cpu>80 or group:home tests.
    FleetQuery::Subject subject;
    // The listening ports, in the order the Mac reported them.
    struct Port {
        int number = 0;
        std::string process;
    };
    std::vector<Port> listening;
};

struct PaletteInput {
    std::vector<PaletteMac> macs;  // in paired order
    MacGroups groups;
    std::optional<Route> route;
};

// What choosing an entry does; `argument` is a Mac id in Base64, a group id,
// a route key, a tab or panel title, or a command title.
struct PaletteAction {
    enum class Kind { openMac, showGroup, go, openVesk, openTab, ssh, command };
    Kind kind = Kind::go;
    std::string macID;
    std::string argument;
    friend bool operator==(const PaletteAction&, const PaletteAction&) = default;
};

struct PaletteEntry {
    std::string id;  // unique within one list
    std::string icon;
    std::string title;
    std::string detail;
    std::string section;
    PaletteAction action;
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

// Every entry for the typed text, section by section: the Macs (only they,
// under "Matching Macs", when the text is a filter), then groups, screens,
// the open Mac's panels and tabs, SSH and commands.
std::vector<PaletteEntry> paletteEntries(const PaletteInput& input, const std::string& text);
// "node on 3000 · CPU 12% · RAM 48% · Disk 71%", "Connecting" or "Offline".
std::string paletteMacDetail(const PaletteMac& mac, const FleetQuery& query);
// The highlight after an arrow key: one step up (-1) or down (+1), wrapping;
// an empty list keeps it.
int paletteStep(int highlighted, int count, int step);
// The entry Return runs: the one the user sees highlighted, found again by
// its id in the list as it stands now, so a list that changed in between
// never runs a different entry; none when it is gone.
std::optional<std::size_t> paletteEntryToRun(const std::vector<PaletteEntry>& entries, const std::string& highlightedID);

}  // namespace vintrel
