/*
 * Carries settings between a console's snapshot and the sync store. After a pull, apply updates
 * the Macs already known, adds new ones, takes over rules and preferences, and hands groups to
 * applyGroups, which compares the local groups with a base store to find and keep local changes.
 * In the other direction, writes compares the snapshot with the store and lists the records to put
 * or delete. The store is only read here, so the caller must store a pull before calling apply and
 * must carry out the returned writes itself.
 */
#include <algorithm>

#include "RemoteConsoleKit/Account/AccountState.h"
#include "RemoteConsoleKit/Account/ConsoleSync.h"

// Joining the console's synced settings to the sync store, both ways.
namespace vintrel::ConsoleSync {

namespace {

// The pointer leads into the store's own map: it is valid only while that store lives and the
// entry is not erased.
const SyncStore::Entry* entryOf(const SyncStore& store, const std::string& id) {
    const auto found = store.entries.find(id);
    return found == store.entries.end() ? nullptr : &found->second;
}

// A missing entry, an entry without a payload and a payload that does not decode all give nothing,
// so one unreadable record does not stop the others from being applied.
template <class T, class Decode>
std::optional<T> decodedPayload(const SyncStore::Entry* entry, Decode decode) {
    if (entry == nullptr || !entry->payload) return std::nullopt;
    try {
        return decode(*entry->payload);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Without `last` the search stops at the first group that lists the member; with it, later matches
// overwrite earlier ones. For a member in groups A and then B, that gives A or B. A member in no
// group gives nothing.
std::optional<std::string> placementIn(const std::vector<MacGroup>& groups, const std::string& member, bool last) {
    std::optional<std::string> placed;
    for (const MacGroup& group : groups) {
        if (std::find(group.members.begin(), group.members.end(), member) != group.members.end()) {
            placed = group.id;
            if (!last) break;
        }
    }
    return placed;
}

// One candidate write judged against the store.
void addSyncCandidate(std::vector<Write>& out, const SyncStore& store, std::string id, std::string_view kind,
                  bool personal, Bytes payload, bool skipWhenNew) {
    // An empty payload is an encoding failure, never a value: writing it
    // would erase the record for every console.
    if (payload.empty()) return;
    const SyncStore::Entry* entry = entryOf(store, id);
    // `skipWhenNew` marks a value that says no more than having no record. It creates none, but an
    // existing record is still updated, so a cleared nickname reaches the store.
    if (entry == nullptr && skipWhenNew) return;
    // A deleted entry does not count as up to date, even if its payload is equal.
    if (entry != nullptr && !entry->deleted && entry->payload == payload) return;
    out.push_back(Write{std::move(id), std::string(kind), personal, std::move(payload)});
}

}  // namespace

std::map<std::string, SyncedMacGroup> syncedGroups(const SyncStore& store) {
    std::map<std::string, SyncedMacGroup> groups;
    for (const auto& [id, entry] : store.entries) {
        if (entry.kind != Kind::macGroup || entry.deleted) continue;
        if (auto group = decodedPayload<SyncedMacGroup>(&entry, macGroup)) groups.emplace(id, std::move(*group));
    }
    return groups;
}

// Works in three steps whose order matters: note what this console changed against the base, apply
// the pulled records, then put the local placements back on top.
void applyGroups(const std::set<std::string>& changed, const SyncStore& store, const SyncStore& base,
                 MacGroups& groups) {
    const std::map<std::string, SyncedMacGroup> baseGroups = syncedGroups(base);
    // Taken before any record is applied, so that the comparison below sees this console's own
    // placements and not the pulled ones.
    const std::vector<MacGroup> local = groups.groups();

    std::map<std::string, std::string> basePlacement;
    for (const auto& [id, group] : baseGroups) {
        for (const std::string& member : group.members) basePlacement.emplace(member, id);
    }
    std::set<std::string> members;
    for (const auto& [member, _] : basePlacement) members.insert(member);
    for (const MacGroup& group : local) members.insert(group.members.begin(), group.members.end());
    std::map<std::string, std::optional<std::string>> pending;
    for (const std::string& member : members) {
        const std::optional<std::string> here = placementIn(local, member, true);
        const auto there = basePlacement.find(member);
        const std::optional<std::string> before =
            there == basePlacement.end() ? std::nullopt : std::optional<std::string>(there->second);
        // A difference from the base is a local change. If the base has a Mac in A and it is now
        // in B, B is pending; if it is now in no group, an empty placement is pending, so the
        // removal survives too.
        if (here != before) pending.emplace(member, here);
    }
    // A group in the base but gone here was deleted on this console. Its incoming record is
    // skipped below so that it does not come back, and writes later deletes the record, which is
    // still live in the store.
    std::set<std::string> deletedHere;
    for (const auto& [id, _] : baseGroups) {
        if (!groups.group(id)) deletedHere.insert(id);
    }

    std::set<std::string> applied;
    for (const std::string& id : changed) {
        const SyncStore::Entry* entry = entryOf(store, id);
        if (entry == nullptr || entry->kind != Kind::macGroup) continue;
        if (deletedHere.contains(id)) continue;
        // A pulled deletion wins even when the group's name or order was changed here.
        if (entry->deleted) {
            groups.remove(id);
            continue;
        }
        const std::optional<SyncedMacGroup> record = decodedPayload<SyncedMacGroup>(entry, macGroup);
        if (!record) continue;
        std::string name = record->name;
        std::int64_t order = record->order;
        const std::optional<MacGroup> mine = groups.group(id);
        const auto common = baseGroups.find(id);
        // Name and order are merged separately, and a local change wins. With base order 1, local
        // 3 and record 2, the result is 3; with local still 1, it is 2. Without a common base, the
        // record's values are taken as they are.
        if (mine && common != baseGroups.end()) {
            if (mine->name != common->second.name) name = mine->name;
            if (mine->order != common->second.order) order = mine->order;
        }
        // The member list is taken whole from the record; local moves are not merged here but come
        // back through `pending`.
        groups.upsert(MacGroup(id, std::move(name), order, record->members));
        applied.insert(id);
    }
    groups.normalize(applied);
    // Must come after the records: their member lists would otherwise undo the moves made here.
    for (const auto& [member, group] : pending) groups.place(member, group);
}

bool apply(const std::set<std::string>& changed, const SyncStore& store, const std::optional<SyncStore>& previous,
           ConsoleSyncSnapshot& snapshot, Date now) {
    const ConsoleSyncSnapshot before = snapshot;
    PairedMacList list(snapshot.macs);
    std::set<std::string> known;
    // Walks the untouched copy, because the removals and renames below change `list`.
    for (const PairedMac& mac : before.macs) {
        const std::string id = macRecordID(mac.id());
        // Noted even when the record did not change, so that the second loop handles only Macs
        // this console does not have.
        known.insert(id);
        const SyncStore::Entry* entry = changed.contains(id) ? entryOf(store, id) : nullptr;
        if (entry == nullptr) continue;
        if (entry->deleted) {
            // A deleted record removes the Mac only if this workspace claims it. For any other Mac
            // the record carried no more than the nickname, so the pairing stays and only the
            // nickname goes.
            if (mac.workspaceID && snapshot.workspaceID && *mac.workspaceID == *snapshot.workspaceID) {
                list.remove(mac.id());
            } else {
                list.rename(mac.id(), "");
            }
            continue;
        }
        const std::optional<SyncedMacSettings> record = decodedPayload<SyncedMacSettings>(entry, macSettings);
        if (!record) continue;
        list.rename(mac.id(), record->nickname.value_or(""));
        // A Mac paired here without a workspace takes on this one once its record claims it. The
        // key comparison makes sure that the record describes this very Mac.
        if (!mac.workspaceID) {
            const std::optional<PairedMac> claimed = record->mac(snapshot.workspaceID, now);
            if (claimed && claimed->id() == mac.id()) list.setWorkspace(mac.id(), claimed->workspaceID);
        }
    }
    for (const std::string& id : changed) {
        if (known.contains(id)) continue;
        const SyncStore::Entry* entry = entryOf(store, id);
        if (entry == nullptr || entry->kind != Kind::macSettings || entry->deleted) continue;
        const std::optional<SyncedMacSettings> record = decodedPayload<SyncedMacSettings>(entry, macSettings);
        if (!record) continue;
        std::optional<PairedMac> added = record->mac(snapshot.workspaceID, now);
        // The key in the payload must lead back to the record's own id. Otherwise the added Mac
        // would later be written under a different id than the record it came from.
        if (!added || macRecordID(added->id()) != id) continue;
        list.add(std::move(*added));
    }
    snapshot.macs = list.macs();

    const std::string rulesID(alertRulesID);
    if (changed.contains(rulesID)) {
        // Without a readable payload the current rules stay; the preferences below are treated the
        // same way.
        if (auto rules = decodedPayload<AlertRules>(entryOf(store, rulesID), alertRules)) snapshot.rules = *rules;
    }
    const std::string preferencesKey(preferencesID);
    if (changed.contains(preferencesKey)) {
        if (auto chosen = decodedPayload<ConsolePreferences>(entryOf(store, preferencesKey), preferences)) {
            snapshot.preferences = *chosen;
        }
    }

    if (previous) {
        applyGroups(changed, store, *previous, snapshot.groups);
    } else {
        // Without an earlier store, the base is the current one minus the changed records. A
        // changed group then has no base: its record's name and order win, it cannot count as
        // deleted here, and local placements in it count as local changes.
        SyncStore base = store;
        for (const std::string& id : changed) base.entries.erase(id);
        applyGroups(changed, store, base, snapshot.groups);
    }
    return !(snapshot == before);
}

std::vector<Write> writes(const ConsoleSyncSnapshot& snapshot, const SyncStore& store) {
    std::vector<Write> out;
    std::set<std::string> macIDs;
    for (const PairedMac& mac : snapshot.macs) {
        const std::string id = macRecordID(mac.id());
        macIDs.insert(id);
        // Both ids must be set: a Mac without a workspace is not claimed by a console without one.
        const bool claimed = mac.workspaceID && snapshot.workspaceID && *mac.workspaceID == *snapshot.workspaceID;
        if (claimed) {
            const SyncedMacSettings full{mac.nickname,      mac.identity.signingKey, mac.identity.name,
                                         mac.serviceName,   mac.workspaceID,         mac.pairedAt};
            addSyncCandidate(out, store, id, Kind::macSettings, false, payload(full), false);
        } else {
            // Leaving out key and workspace keeps the Mac private to this console:
            // SyncedMacSettings::mac gives nothing for such a record, so no other console adds it.
            const SyncedMacSettings nicknameOnly{.nickname = mac.nickname};
            addSyncCandidate(out, store, id, Kind::macSettings, false, payload(nicknameOnly), !mac.nickname);
        }
    }
    if (snapshot.workspaceID) {
        for (const auto& [id, entry] : store.entries) {
            if (entry.kind != Kind::macSettings || entry.deleted || macIDs.contains(id)) continue;
            const std::optional<SyncedMacSettings> record = decodedPayload<SyncedMacSettings>(&entry, macSettings);
            // Only a record that would make a Mac in this workspace is deleted when that Mac is
            // gone. Nickname-only records and those of other workspaces stay, since a Mac missing
            // here says nothing about them. The empty date is enough because the resulting Mac is
            // not used.
            if (record && record->mac(snapshot.workspaceID, Date{})) {
                out.push_back(Write{id, std::string(Kind::macSettings), false, std::nullopt});
            }
        }
    }
    std::set<std::string> groupIDs;
    for (const MacGroup& group : snapshot.groups.groups()) {
        groupIDs.insert(group.id);
        addSyncCandidate(out, store, group.id, Kind::macGroup, false,
                     payload(SyncedMacGroup{group.name, group.order, group.members}), false);
    }
    // Each live group record without a local group is deleted, so pulled groups must have been
    // applied to the snapshot first; otherwise a group new from another console would be deleted
    // here.
    for (const auto& [id, entry] : store.entries) {
        if (entry.kind == Kind::macGroup && !entry.deleted && !groupIDs.contains(id)) {
            out.push_back(Write{id, std::string(Kind::macGroup), false, std::nullopt});
        }
    }
    addSyncCandidate(out, store, std::string(alertRulesID), Kind::alertRules, false, payload(snapshot.rules),
                 snapshot.rules == AlertRules::defaultRules);
    const ConsolePreferences& chosen = snapshot.preferences;
    // The only write marked personal, since each user has their own preferences.
    addSyncCandidate(out, store, std::string(preferencesID), Kind::preferences, true, payload(chosen),
                 !chosen.appearance && !chosen.colorTheme && !chosen.refreshInterval);
    return out;
}

}  // namespace vintrel::ConsoleSync
