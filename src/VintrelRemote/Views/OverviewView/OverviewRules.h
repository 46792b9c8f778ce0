#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "RemoteConsoleKit/Fleet/FleetSummary.h"
#include "RemoteConsoleKit/Fleet/Greeting.h"
#include "VintrelRemote/App/Sessions/SessionState.h"
#include "VintrelRemote/Views/Theme/ColorThemes.h"

namespace vintrel {

// The overview's decisions: every text, colour role and count the page, its
// pill, its tiles and its cards show. A colour of none is the primary text.
using TextRole = std::optional<PaletteRole>;

inline constexpr const char* ungroupedTitle = "Ungrouped";

// The page's fixed texts by key, as the page shows them.
struct FixedText {
    const char* key;
    const char* text;
};
inline constexpr FixedText overviewTexts[] = {
    {"subtitle", "Every Mac you look after, live"},
    {"macs", "MACS"},
    {"viewAsList", "View as list"},
    {"ungrouped", ungroupedTitle},
    {"groupHelp", "Show this group on the Macs page"},
    {"nearby", "NEARBY, NOT IN YOUR ACCOUNT"},
    {"nearbyDetail", "Remote management is on"},
    {"add", "Add"},
    {"joins", "WAITING TO JOIN YOUR ACCOUNT"},
    {"startTitle", "Add your first Mac"},
    {"startMessage", "Vintrel Remote shows every Mac you look after in one window, live. Each Mac needs the free "
                     "Vintrel app with Remote management turned on."},
    {"addMac", "Add a Mac…"},
    {"alertsHint", "Opens Alerts"},
};

struct GettingStartedStep {
    int number;
    const char* title;
    const char* text;
};
inline constexpr GettingStartedStep gettingStartedSteps[] = {
    {1, "Turn it on", "On the Mac, open Vintrel ▸ Settings ▸ Remote management and turn it on."},
    {2, "Add to my account", "Choose Add to my account and sign in to this account in the browser."},
    {3, "Approve and vesk",
     "Approve the Mac here when Vintrel Remote asks, and you're in, on this network and from anywhere else too."},
};

// "%lld" followed by the word, with an "s" unless the count is exactly 1.
std::string countedText(std::int64_t count, const std::string& word);

// ---- The fleet health pill

struct PillLook {
    enum class Dot { none, still, live };
    FleetHealth health = FleetHealth::none;
    std::string text;
    Dot dot = Dot::still;          // the still dot is textTertiary; the live one good
    bool warningIcons = false;     // the triangle before the text, the chevron after
    TextRole color;
    bool opensAlerts = false;      // a button with help text and hover
    std::optional<PaletteRole> rings;
    friend bool operator==(const PillLook&, const PillLook&) = default;
};
PillLook pillLook(const FleetSummary& summary);
inline constexpr const char* pillHelp = "Show the alerts";
// The border of the capsule: warning at 0.7 only while an attention pill is hovered.
PaletteRole pillBorder(const PillLook& look, bool hovering);

// ---- The summary tiles

struct TileLook {
    std::string icon;
    std::string label;  // upper-cased as shown
    std::string value;
    TextRole valueColor;
    // Macs: "%lld online" (good, or textSecondary with none online) · "%lld offline"
    // Need attention: the active alerts text. CPU and memory: a sparkline.
    std::string footer;
    TextRole footerColor = PaletteRole::textSecondary;
    std::string footerExtra;
    std::optional<PaletteRole> trailColor;
    bool opensAlerts = false;
    friend bool operator==(const TileLook&, const TileLook&) = default;
};
std::array<TileLook, 4> tileLooks(const FleetSummary& summary, std::size_t activeAlerts);

// The fleet's course of a figure: the trails aligned at their newest sample,
// each entry the mean of the trails that reach back that far; empty trails
// are left out.
std::vector<double> fleetTrail(const std::vector<const std::vector<double>*>& trails);

// ---- Sections and grids

std::string groupCountText(std::int64_t online, std::int64_t total);
// The group term of the Macs list's filter: group:"Name".
std::string groupFilter(const std::string& name);

// An adaptive grid's columns: as many cells of at least `minimum` points as
// the width holds (at least one), sharing the width, each at most `maximum`.
struct GridColumns {
    int count = 1;
    double cellWidth = 0;
    friend bool operator==(const GridColumns&, const GridColumns&) = default;
};
GridColumns adaptiveColumns(double width, double minimum, std::optional<double> maximum, double spacing);

// ---- Mac cards


inline constexpr const char* cardMetricLabels[] = {"CPU", "Memory", "Disk"};

struct CardFooter {
    std::string text;
    bool issue = false;  // with the warning triangle, in warning
    friend bool operator==(const CardFooter&, const CardFooter&) = default;
};
// The left part of a card's last line, by status; `uptime` is the seconds
// since the Mac booted when its capabilities name a boot time.
CardFooter cardFooter(const SessionStatus& status, const std::optional<std::string>& issue,
                      std::optional<double> uptime);
// A network rate of the footer: base-1024 bytes per second, never negative.
std::string rateText(double bytesPerSecond);

}  // namespace vintrel
