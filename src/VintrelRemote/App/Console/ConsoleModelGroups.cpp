/*
 * Edits the groups that Macs are sorted into, and renames, clears or removes single Macs. A group
 * edit is made on a copy of groups_ and reaches the model through setGroups, so a refused edit
 * leaves the current groups as they were. The Macs filter refers to a group by its name, not its
 * id, so renaming or deleting a group must also adjust macsFilter_. Removing a Mac works outward
 * from its session to the paired list, the groups, the shown route and the alert history.
 */
#include <map>

#include "VintrelCore/Utilities/Base64.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"

namespace vintrel {

namespace {

// The filter term that selects one group: group:"Name".
std::string groupTerm(const std::string& name) { return "group:\"" + name + "\""; }

// The count is clamped because first() requires a length within the span: an id of two bytes asked
// for three gives both, as four hex digits.
std::string firstBytesHex(const Bytes& id, std::size_t count) {
    return base16::encode(std::span(id).first(std::min(count, id.size())));
}

}  // namespace

// Lists the Macs that could be moved into the given group, leaving out those already in it. Two
// Macs named Studio, one with an id starting 01 02 03 and held by Office, read "Studio · 010203 —
// from Office" and "Studio" with its own id bytes.
std::vector<MacMenuChoice> ConsoleModel::macChoices(const MacGroup& outside) {
    const std::vector<MacSession*> ordered = orderedSessions();
    std::map<std::string, int> nameCounts;
    // Counted over all Macs before any is skipped, so a name shared with a Mac already in the
    // group still gets its id bytes.
    for (MacSession* each : ordered) ++nameCounts[each->mac().name()];
    std::vector<MacMenuChoice> choices;
    const MacGroupOwners owners(groups_);
    for (MacSession* each : ordered) {
        const MacGroup* holder = owners.groupFor(each->id());
        if (holder && holder->id == outside.id) continue;
        const std::string name = each->mac().name();
        std::string label = name;
        if (nameCounts[name] > 1) label += " · " + firstBytesHex(each->id(), 3);
        if (holder) label += " — from " + holder->name;
        choices.push_back(MacMenuChoice{each->id(), std::move(label)});
    }
    return choices;
}

// Returns the message to show on failure and nullopt on success. One refused move abandons the
// whole copy, so a group is never left created with part of its Macs.
std::optional<std::string> ConsoleModel::createGroup(const std::string& name, const std::vector<Bytes>& moving) {
    MacGroups copy = groups_;
    const auto created = copy.create(name, MacGroups::newID());
    if (const auto* problem = std::get_if<MacGroups::Problem>(&created)) return MacGroups::message(*problem);
    const std::string id = std::get<MacGroup>(created).id;
    for (const Bytes& macID : moving) {
        if (const auto problem = copy.move(macID, id)) return MacGroups::message(*problem);
    }
    setGroups(std::move(copy));
    return std::nullopt;
}

std::optional<std::string> ConsoleModel::renameGroup(const std::string& groupID, const std::string& name) {
    const auto before = groups_.group(groupID);
    MacGroups copy = groups_;
    if (const auto problem = copy.rename(groupID, name)) return MacGroups::message(*problem);
    const auto after = copy.group(groupID);
    // Only a filter that is exactly this group's term follows the rename; one with further text is
    // left alone.
    if (before && after && macsFilter_ == groupTerm(before->name)) setMacsFilter(groupTerm(after->name));
    setGroups(std::move(copy));
    return std::nullopt;
}

void ConsoleModel::deleteGroup(const std::string& groupID) {
    if (const auto group = groups_.group(groupID); group && macsFilter_ == groupTerm(group->name)) setMacsFilter("");
    MacGroups copy = groups_;
    copy.remove(groupID);
    setGroups(std::move(copy));
}

void ConsoleModel::move(const Bytes& macID, const std::optional<std::string>& groupID) {
    MacGroups copy = groups_;
    if (copy.move(macID, groupID)) return;  // a group that no longer exists: nothing changes
    setGroups(std::move(copy));
}

void ConsoleModel::rename(const Bytes& macID, const std::string& name) {
    paired_.rename(macID, name);
    emit pairedChanged();
    if (const auto renamed = paired_.mac(macID)) {
        if (const auto found = sessions_.find(macID); found != sessions_.end()) found->second->setMac(*renamed);
    }
    save();
    if (onSettingsChanged) onSettingsChanged();
}

std::vector<FleetAlert> ConsoleModel::alertsFor(const Bytes& macID) const {
    std::vector<FleetAlert> found;
    for (const FleetAlert& alert : alerts_)
        if (alert.macID == macID) found.push_back(alert);
    return found;
}

void ConsoleModel::clearHistory(const Bytes& macID) {
    if (const auto found = sessions_.find(macID); found != sessions_.end())
        found->second->updateHistory([](MacHistory& history) { history.clear(); });
    // A file still being read would put thirty days back into the emptied
    // history when it arrives: its read is dropped.
    historyTickets_.erase(macID);
    saver_.forget(macID);
}

void ConsoleModel::remove(const Bytes& macID) {
    // Looked up first, because after paired_.remove there would be no record left to hand to
    // onRemoveMac.
    const auto mac = paired_.mac(macID);
    if (mac && mac->workspaceID && onRemoveMac) onRemoveMac(*mac);
    // The session goes, and with it any save of its history still waiting:
    // a removed Mac is never written back.
    dropSession(macID, true);
    paired_.remove(macID);
    emit pairedChanged();
    MacGroups copy = groups_;
    copy.forget(macID);
    setGroups(std::move(copy));
    if (route_ && route_->showsMac(macID)) setRoute(Route::of(Route::Kind::macs));
    save();
    evaluateAlerts(now());
    // Copied after evaluateAlerts, so the entries removed here include whatever that evaluation
    // left for this Mac.
    AlertHistory history = alertHistory_;
    history.remove(macID);
    setAlertHistory(std::move(history));
    saveAlertHistory();
    if (onSettingsChanged) onSettingsChanged();
}

}  // namespace vintrel
