/*
 * Keeps named groups of Macs, where a group records each member as a digest of the Mac's key
 * rather than the key itself. Lookups and edits turn a key into that digest through memberID
 * first, so keys and stored members compare as plain strings. Creating and renaming pass the name
 * through checkedName, then normalize restores the display order and leaves each member in a
 * single group. Groups read from JSON skip that step and stay as stored. MacGroupOwners indexes a
 * finished list for repeated lookups.
 */
#include "RemoteConsoleKit/Fleet/MacGroups.h"

#include <algorithm>
#include <map>

#include "RemoteConsoleKit/Fleet/CaseInsensitive.h"
#include "RemoteCrypto/Identity.h"
#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/Uuid.h"

namespace vintrel {

MacGroup::MacGroup(std::string id, std::string name, std::int64_t order, std::vector<std::string> members)
    : id(std::move(id)), name(std::move(name)), order(order), members(std::move(members)) {
    // The parameter of the same name has been moved from by now, so this-> is needed to reach the
    // field.
    std::sort(this->members.begin(), this->members.end());
}

bool MacGroup::contains(const Bytes& macKey) const {
    const std::string member = MacGroups::memberID(macKey);
    return std::find(members.begin(), members.end(), member) != members.end();
}

std::string MacGroups::message(Problem problem) {
    switch (problem) {
        case Problem::emptyName: return "Give the group a name.";
        case Problem::nameTooLong: return "Use at most " + decimalText(static_cast<std::uint64_t>(maxNameLength)) + " characters.";
        case Problem::duplicateName: return "There is already a group with that name.";
        case Problem::quote: return "Group names can't contain double quotes (\").";
        case Problem::noSuchGroup: return "That group no longer exists.";
    }
    // Reached only by a value outside the enumerators; with no default case, a compiler can warn
    // when a new problem has no text.
    return {};
}

std::string MacGroups::newID() { return "group-" + text::lowercased(Uuid::random().text()); }

// The prefix and the first 32 hex digits, 128 bits of the digest, make 36 characters. Stored
// groups hold this form, so changing it would leave existing members unmatched.
std::string MacGroups::memberID(const Bytes& macKey) { return "mac-" + Digest::sha256Hex(macKey).substr(0, 32); }

MacGroups::MacGroups(std::vector<MacGroup> groups) : groups_(std::move(groups)) { normalize(); }

// Fills the list without normalize, so order, repeats and members claimed by two groups survive
// exactly as given.
MacGroups MacGroups::fromStored(std::vector<MacGroup> groups) {
    MacGroups stored;
    stored.groups_ = std::move(groups);
    return stored;
}

std::optional<MacGroup> MacGroups::group(std::string_view id) const {
    const auto it = std::find_if(groups_.begin(), groups_.end(), [&](const MacGroup& g) { return g.id == id; });
    if (it == groups_.end()) return std::nullopt;
    return *it;
}

std::optional<MacGroup> MacGroups::groupFor(const Bytes& macKey) const {
    const std::string member = memberID(macKey);
    for (const auto& g : groups_) {
        if (std::find(g.members.begin(), g.members.end(), member) != g.members.end()) return g;
    }
    return std::nullopt;
}

MacGroupOwners::MacGroupOwners(const MacGroups& groups) {
    // The index points at the list's own groups, so the list must outlive it and stay unchanged
    // meanwhile. When two groups claim a member, emplace keeps the first, the same answer
    // MacGroups::groupFor gives.
    for (const auto& g : groups.groups()) {
        for (const auto& member : g.members) owners_.emplace(member, &g);
    }
}

const MacGroup* MacGroupOwners::groupFor(const Bytes& macKey) const {
    const auto found = owners_.find(MacGroups::memberID(macKey));
    return found == owners_.end() ? nullptr : found->second;
}

// Gives back the trimmed name with its case kept, or the first problem found. Length counts
// graphemes, not bytes, so an accented letter counts once.
std::variant<std::string, MacGroups::Problem> MacGroups::checkedName(std::string_view name,
                                                                     std::optional<std::string_view> renaming) const {
    std::string trimmed = text::trimmed(name, text::TrimSet::whiteSpace);
    if (trimmed.empty()) return Problem::emptyName;
    if (text::graphemeCount(trimmed) > maxNameLength) return Problem::nameTooLong;
    if (trimmed.find('"') != std::string::npos) return Problem::quote;
    const std::string folded = caseless::folded(trimmed);
    for (const auto& g : groups_) {
        // A group being renamed doesn't clash with itself, so "office" can become "Office".
        if (renaming && g.id == *renaming) continue;
        if (caseless::folded(g.name) == folded) return Problem::duplicateName;
    }
    return trimmed;
}

std::variant<MacGroup, MacGroups::Problem> MacGroups::create(std::string_view name, std::string id) {
    auto checked = checkedName(name, std::nullopt);
    if (const auto* problem = std::get_if<Problem>(&checked)) return *problem;
    // The first group gets order 0; after groups with orders 0, 2 and 5 the next gets 6, leaving
    // gaps unfilled.
    std::int64_t order = 0;
    if (!groups_.empty()) {
        const auto highest = std::max_element(groups_.begin(), groups_.end(),
                                              [](const MacGroup& a, const MacGroup& b) { return a.order < b.order; });
        // A group from another console may already hold the largest order;
        // the new one then shares it and sorts by name.
        order = saturatingAdd<std::int64_t>(highest->order, 1);
    }
    MacGroup made(std::move(id), std::get<std::string>(std::move(checked)), order, {});
    groups_.push_back(made);
    normalize();
    // Returned from the local copy, as normalize may have moved the stored one to another
    // position.
    return made;
}

std::optional<MacGroups::Problem> MacGroups::rename(std::string_view id, std::string_view name) {
    const auto it = std::find_if(groups_.begin(), groups_.end(), [&](const MacGroup& g) { return g.id == id; });
    if (it == groups_.end()) return Problem::noSuchGroup;
    auto checked = checkedName(name, id);
    if (const auto* problem = std::get_if<Problem>(&checked)) return *problem;
    // Must come before normalize, which empties and refills groups_ and so invalidates the
    // iterator.
    it->name = std::get<std::string>(std::move(checked));
    normalize();
    return std::nullopt;
}

void MacGroups::remove(std::string_view id) {
    std::erase_if(groups_, [&](const MacGroup& g) { return g.id == id; });
}

std::optional<MacGroups::Problem> MacGroups::move(const Bytes& macKey, const std::optional<std::string>& groupID) {
    // Checked before place, which would otherwise take the Mac out of its group and add it to
    // none.
    if (groupID && !group(*groupID)) return Problem::noSuchGroup;
    place(memberID(macKey), groupID);
    return std::nullopt;
}

void MacGroups::forget(const Bytes& macKey) { place(memberID(macKey), std::nullopt); }

// Replaces the group with the same id whole, or appends it. Neither sorting nor settling of
// members claimed twice happens here; that is left to normalize.
void MacGroups::upsert(MacGroup group) {
    const auto it = std::find_if(groups_.begin(), groups_.end(), [&](const MacGroup& g) { return g.id == group.id; });
    if (it == groups_.end()) {
        groups_.push_back(std::move(group));
    } else {
        *it = std::move(group);
    }
}

// Takes the member out of every group before adding it to the chosen one, so it can't end up in
// two or be listed twice. Without a groupID it ends up in none.
void MacGroups::place(const std::string& member, const std::optional<std::string>& groupID) {
    for (auto& g : groups_) {
        std::erase(g.members, member);
        if (groupID && g.id == *groupID) {
            g.members.push_back(member);
            std::sort(g.members.begin(), g.members.end());
        }
    }
}

// Sorts the groups, then settles members claimed by several: groups named in `preferring` win over
// the rest, and within either kind the earlier in order wins.
void MacGroups::normalize(const std::set<std::string>& preferring) {
    struct Keyed {
        std::string name;
        std::string id;
        MacGroup group;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(groups_.size());
    // The sort keys are computed once per group, and before the group is moved from, since braced
    // initializers run left to right.
    for (auto& g : groups_) keyed.push_back({text::nfc(text::lowercased(g.name)), text::nfc(g.id), std::move(g)});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.group.order != b.group.order) return a.group.order < b.group.order;
        if (a.name != b.name) return a.name < b.name;
        return a.id < b.id;
    });
    groups_.clear();
    for (auto& k : keyed) groups_.push_back(std::move(k.group));

    std::map<std::string, std::size_t> owner;
    const auto claim = [&](bool preferred) {
        for (std::size_t i = 0; i < groups_.size(); ++i) {
            if (preferring.contains(groups_[i].id) != preferred) continue;
            for (const auto& member : groups_[i].members) owner.emplace(member, i);
        }
    };
    // The order of the passes decides, as emplace never replaces an owner. With a Mac in A (order
    // 0) and B (order 1), preferring B gives it to B; preferring neither gives it to A.
    claim(true);
    claim(false);
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        auto& members = groups_[i].members;
        // Every member was claimed in one of the two passes, so at() finds it. Repeats within the
        // owning group pass this test and go below, where unique needs them sorted side by side.
        std::erase_if(members, [&](const std::string& member) { return owner.at(member) != i; });
        std::sort(members.begin(), members.end());
        members.erase(std::unique(members.begin(), members.end()), members.end());
    }
}

// One table serves both encoding and decoding, so the two can't drift apart. The strings are the
// keys in stored JSON.
constexpr auto macGroupFields = coding::fields(
    coding::member("id", &MacGroup::id),
    coding::member("name", &MacGroup::name),
    coding::member("order", &MacGroup::order),
    coding::member("members", &MacGroup::members));

void to_json(nlohmann::json& json, const MacGroup& group) { coding::encodeFields(json, group, macGroupFields); }
void from_json(const nlohmann::json& json, MacGroup& group) { coding::decodeFields(json, group, macGroupFields); }

void to_json(nlohmann::json& json, const MacGroups& groups) {
    json = Json::object();
    coding::put(json, "groups", groups.groups());
}

void from_json(const nlohmann::json& json, MacGroups& groups) {
    groups = MacGroups::fromStored(coding::required<std::vector<MacGroup>>(json, "groups"));
}

}  // namespace vintrel
