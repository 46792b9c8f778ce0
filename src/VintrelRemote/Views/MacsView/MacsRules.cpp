/*
 * Holds the rules behind the Macs list as functions that keep no state: what passes the filter, in
 * which order, in which section, and which texts and widths are shown. Entries are filtered first
 * and sorted next, and then split into sections that refer to them by index, so the sorted entries
 * must not be reordered while the sections are in use. The sections also point at the groups they
 * were built from, which have to outlive them. The remaining functions turn counts, times and
 * widths into texts and column sizes.
 */
#include "MacsRules.h"

#include <algorithm>
#include <cmath>

#include "VintrelCore/System/UptimeText.h"
#include "VintrelCore/Utilities/ByteCountText.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelRemote/Views/Theme/Format.h"

namespace vintrel {

namespace {

constexpr const char* emDash = "\u2014";

// A missing figure counts as -1, below any share or rate from 0 up, so Macs without a reading come
// first in ascending order and last in descending order. The name and status keys have no figure;
// sortMacs() compares them by other means.
double figure(const MacsEntry& entry, MacsSortKey key) {
    std::optional<double> value;
    switch (key) {
        case MacsSortKey::cpu: value = entry.subject.cpu; break;
        case MacsSortKey::memory: value = entry.subject.memory; break;
        case MacsSortKey::disk: value = entry.subject.disk; break;
        case MacsSortKey::network: value = entry.download; break;
        case MacsSortKey::name:
        case MacsSortKey::status: break;
    }
    return value.value_or(-1);
}

}  // namespace

MacsLayout macsLayoutOf(std::string_view stored) {
    return fromRawValue<MacsLayout>(stored).value_or(MacsLayout::table);
}

std::vector<MacsEntry> filteredMacs(std::vector<MacsEntry> entries, const FleetQuery& query) {
    if (query.isEmpty()) return entries;
    // The remaining entries keep their order.
    std::erase_if(entries, [&](const MacsEntry& entry) { return !query.matches(entry.subject); });
    return entries;
}

void sortMacs(std::vector<MacsEntry>& entries, MacsSortKey key, bool ascending) {
    switch (key) {
        case MacsSortKey::name:
            std::stable_sort(entries.begin(), entries.end(), [](const MacsEntry& a, const MacsEntry& b) {
                return text::compareLikeFileNames(a.subject.name, b.subject.name) < 0;
            });
            break;
        case MacsSortKey::status:
            std::stable_sort(entries.begin(), entries.end(), [](const MacsEntry& a, const MacsEntry& b) {
                // Ascending puts the offline Macs first. Equal Macs keep the order they came in.
                return !a.subject.isOnline && b.subject.isOnline;
            });
            break;
        default:
            std::stable_sort(entries.begin(), entries.end(), [key](const MacsEntry& a, const MacsEntry& b) {
                return figure(a, key) < figure(b, key);
            });
            break;
    }
    // Reversing also turns ties around: a and b with 1 and c with 2 give a, b, c ascending and c,
    // b, a descending.
    if (!ascending) std::reverse(entries.begin(), entries.end());
}

std::pair<MacsSortKey, bool> clickedSort(MacsSortKey current, bool ascending, MacsSortKey clicked) {
    if (clicked == current) return {current, !ascending};
    // A newly clicked column starts ascending only for names. From name, a click on cpu gives the
    // highest first, a second click the lowest first, and a click on name starts at A again.
    return {clicked, clicked == MacsSortKey::name};
}

// With groups A and B and the entries x in B, y in none and z in B, this gives A with no members,
// B with 0 and 2, and an ungrouped section with 1. Under a filter A is dropped. Within a section
// the indexes rise, so the sort order holds.
std::vector<MacsSection> macsSections(const std::vector<MacsEntry>& sorted, const MacGroups& groups,
                                      std::string_view filterText) {
    std::vector<MacsSection> sections;
    // Without groups everything goes into one section that has no group.
    if (groups.isEmpty()) {
        MacsSection all;
        all.members.resize(sorted.size());
        for (std::size_t index = 0; index < sorted.size(); ++index) all.members[index] = index;
        sections.push_back(std::move(all));
        return sections;
    }
    // A filter of nothing but spaces does not count as one, so empty groups stay visible.
    const bool filtering = !text::trimmed(filterText).empty();
    MacsSection ungrouped;
    sections.reserve(groups.groups().size() + 1);
    for (const MacGroup& group : groups.groups()) sections.push_back(MacsSection{&group, {}});
    for (std::size_t index = 0; index < sorted.size(); ++index) {
        const MacGroup* owner = sorted[index].group;
        // The search reads s.group without a check, so the section without a group may join the
        // vector only after this loop.
        auto section = owner ? std::find_if(sections.begin(), sections.end(),
                                            [&](const MacsSection& s) { return s.group->id == owner->id; })
                             : sections.end();
        // A Mac whose group is not among the groups ends up here too, so no entry gets lost.
        if (section == sections.end()) {
            ungrouped.members.push_back(index);
        } else {
            section->members.push_back(index);
        }
    }
    // Has to wait until the members are handed out, as every group starts empty.
    if (filtering) std::erase_if(sections, [](const MacsSection& section) { return section.members.empty(); });
    if (!ungrouped.members.empty()) sections.push_back(std::move(ungrouped));
    return sections;
}

bool sectionCollapsed(const MacsSection& section, bool hasHeader, const std::vector<std::string>& folded) {
    if (!hasHeader) return false;
    return std::find(folded.begin(), folded.end(), section.key()) != folded.end();
}

std::string macsSubtitle(std::size_t online, std::size_t total) {
    return std::to_string(online) + " of " + std::to_string(total) + " online \u00b7 updating live";
}

std::string rateText(bool online, std::optional<double> bytesPerSecond) {
    // An offline Mac shows the dash even if a last rate is still at hand.
    if (!online || !bytesPerSecond) return emDash;
    return ByteCountText::binary(std::max(0.0, *bytesPerSecond)) + "/s";
}

std::string macStatusLine(bool online, std::optional<Date> bootTime, std::optional<Date> lastSeen, Date now) {
    // An online Mac without a known boot time has no line at all. A boot time ahead of now, as
    // when two clocks differ, counts as an uptime of 0.
    if (online) {
        if (!bootTime) return {};
        return "Up " + UptimeText::label(std::max(0.0, now.since(*bootTime)));
    }
    return "Seen " + Format::relative(lastSeen, now);
}

int gridColumns(double width) {
    constexpr double minimum = 260;
    constexpr double spacing = 14;
    // Written as a negation so that NaN also gives 1 column and never reaches the cast to int.
    if (!(width > minimum)) return 1;
    // n columns need n * 260 + (n - 1) * 14 points, so n is at most (width + 14) / 274. A width of
    // 533 gives 547 / 274 and one column; 534 gives exactly 2.
    return std::max(1, static_cast<int>(std::floor((width + spacing) / (minimum + spacing))));
}

TableColumns tableColumns(double width) {
    TableColumns columns;
    const double fixed = 3 * Columns::metric + Columns::network + Columns::status;
    const double spare = 3 * (Columns::metric - Columns::metricMinimum) + (Columns::network - Columns::networkMinimum) +
                         (Columns::status - Columns::statusMinimum);
    // What the name column lacks to its minimum when the others have full width, limited to what
    // they can give up together.
    const double wanted = std::clamp(Columns::nameMinimum - (width - fixed), 0.0, spare);
    // The share of their leeway the columns keep: 1 is full width, 0 the minimum, and 0.5 puts
    // each halfway between. At least one column's full width must exceed its minimum, or this
    // divides by zero.
    const double kept = 1 - wanted / spare;
    // Whole points: the cells' text stays on the pixel grid.
    columns.metric = std::round(Columns::metricMinimum + (Columns::metric - Columns::metricMinimum) * kept);
    columns.network = std::round(Columns::networkMinimum + (Columns::network - Columns::networkMinimum) * kept);
    columns.status = std::round(Columns::statusMinimum + (Columns::status - Columns::statusMinimum) * kept);
    // The name takes the remainder, which absorbs the rounding. When even the minimums do not fit
    // it is 0, and the columns together are wider than the width given.
    columns.name = std::max(0.0, width - 3 * columns.metric - columns.network - columns.status);
    return columns;
}

std::string sectionCountText(std::size_t online, std::size_t total) {
    return std::to_string(online) + " of " + std::to_string(total) + " online";
}

namespace GroupTexts {

std::string createTitle() { return "New Group"; }

std::string renameTitle(std::string_view name) { return "Rename \u201c" + std::string(name) + "\u201d"; }

// No count selects the text for a new name, while a count of 0 selects the one for a group created
// without moving a Mac.
std::string explanation(std::optional<std::size_t> moving) {
    if (!moving) return "The new name shows on all your consoles.";
    if (*moving == 0) {
        return "Groups keep Macs together on every screen and on your other consoles. Move a Mac into a group "
               "from its right-click menu.";
    }
    if (*moving == 1) return "The Mac moves into the new group. A Mac is in one group at most.";
    return "The " + std::to_string(*moving) + " Macs move into the new group. A Mac is in one group at most.";
}

std::string deleteTitle(std::optional<std::string_view> name) {
    if (!name) return "Delete Group?";
    return "Delete \u201c" + std::string(*name) + "\u201d?";
}

std::string deleteMessage(std::size_t macs) {
    if (macs == 0) return "The group is empty. No Mac is removed.";
    if (macs == 1) return "The Mac in it becomes ungrouped. No Mac is removed.";
    return "The " + std::to_string(macs) + " Macs in it become ungrouped. No Mac is removed.";
}

std::string menuHelp() { return "Add Macs to, rename or delete this group"; }

}  // namespace GroupTexts

}  // namespace vintrel
