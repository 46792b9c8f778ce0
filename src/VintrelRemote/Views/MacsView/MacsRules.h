#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "RemoteConsoleKit/Fleet/FleetQuery.h"
#include "RemoteConsoleKit/Fleet/MacGroups.h"
#include "VintrelCore/Utilities/Base64.h"
#include "VintrelCore/Utilities/Date.h"
#include "VintrelCore/Utilities/RawValues.h"

namespace vintrel {

enum class MacsLayout { table, grid, compact };
enum class MacsSortKey { name, cpu, memory, disk, network, status };

template <>
struct RawValues<MacsLayout> {
    static constexpr CaseTable<MacsLayout, 3> table{
        {{MacsLayout::table, "table"}, {MacsLayout::grid, "grid"}, {MacsLayout::compact, "compact"}}};
};

template <>
struct RawValues<MacsSortKey> {
    static constexpr CaseTable<MacsSortKey, 6> table{{{MacsSortKey::name, "name"},
                                                      {MacsSortKey::cpu, "cpu"},
                                                      {MacsSortKey::memory, "memory"},
                                                      {MacsSortKey::disk, "disk"},
                                                      {MacsSortKey::network, "network"},
                                                      {MacsSortKey::status, "status"}}};
};

// The table's column widths, shared by its header row and every Mac row.
namespace Columns {
inline constexpr double metric = 132;
inline constexpr double network = 130;
inline constexpr double status = 110;
// In a narrow window the Mac column would be left a sliver: the others give
// up width, down to what their figures need (a metric's percentage and bar
// beside a shorter sparkline, a rate, "Seen 12m ago"), until it keeps this.
inline constexpr double nameMinimum = 180;
inline constexpr double metricMinimum = 104;
inline constexpr double networkMinimum = 92;
inline constexpr double statusMinimum = 96;
}  // namespace Columns

struct TableColumns {
    double name = 0;
    double metric = Columns::metric;
    double network = Columns::network;
    double status = Columns::status;
};

// The columns of a table row `width` points wide (inside its insets): the
// fixed widths wherever the Mac column keeps its minimum beside them; else
// each other column gives up the same share of what it can spare. The Mac
// column takes the rest.
TableColumns tableColumns(double width);

// A stored layout text; anything unknown is the table.
MacsLayout macsLayoutOf(std::string_view stored);

// One Mac as the list filters, sorts and groups it.
struct MacsEntry {
    Bytes id;
    FleetQuery::Subject subject;
    std::optional<double> download;  // bytes per second
    const MacGroup* group = nullptr;  // the group that holds the Mac
};

// Keeps the entries that pass the filter, in their order.
std::vector<MacsEntry> filteredMacs(std::vector<MacsEntry> entries, const FleetQuery& query);

// Stable ascending sort by the key (a missing figure is -1, below a real 0),
// then reversed whole when descending: ties keep the paired order ascending
// and its reverse descending.
void sortMacs(std::vector<MacsEntry>& entries, MacsSortKey key, bool ascending);

// The sort after clicking a header cell: the current key turns around; a new
// key starts ascending for the name and descending for every figure.
std::pair<MacsSortKey, bool> clickedSort(MacsSortKey current, bool ascending, MacsSortKey clicked);

struct MacsSection {
    const MacGroup* group = nullptr;  // none: the Macs in no group (or no group exists)
    std::vector<std::size_t> members;  // indices into the sorted entries
    std::string key() const { return group ? group->id : std::string("ungrouped"); }
};

// The sections of the sorted entries: one per group in stored order (groups
// without Macs only while the filter text is blank), then the Macs in no
// group; with no group at all, one section of every Mac.
std::vector<MacsSection> macsSections(const std::vector<MacsEntry>& sorted, const MacGroups& groups,
                                      std::string_view filterText);

// Whether a section shows only its header. The section without a header
// (no group exists) ignores a stored "ungrouped": nothing could unfold it.
bool sectionCollapsed(const MacsSection& section, bool hasHeader, const std::vector<std::string>& folded);

// "3 of 5 online · updating live".
std::string macsSubtitle(std::size_t online, std::size_t total);

// A rate of a reading, as "12 KB/s"; an em dash when offline or unread.
std::string rateText(bool online, std::optional<double> bytesPerSecond);

// The line under a table row's status: the uptime of an online Mac (empty
// without a boot time), else when it was last seen.
std::string macStatusLine(bool online, std::optional<Date> bootTime, std::optional<Date> lastSeen, Date now);

// Grid cards per line in a width: 260-point columns 14 apart, at least one.
int gridColumns(double width);

// The group section header's count: "2 of 3 online".
std::string sectionCountText(std::size_t online, std::size_t total);

// The texts of the group sheets and the delete confirmation.
namespace GroupTexts {
std::string createTitle();
std::string renameTitle(std::string_view name);
// `moving`: how many Macs move into a new group; none when renaming.
std::string explanation(std::optional<std::size_t> moving);
std::string deleteTitle(std::optional<std::string_view> name);
std::string deleteMessage(std::size_t macs);
// The help text of a group header's "…" menu.
std::string menuHelp();
}  // namespace GroupTexts

}  // namespace vintrel
