#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "VintrelCore/Utilities/Base64.h"

namespace vintrel {

// One named group of Macs. Members are member ids (MacGroups::memberID of a
// Mac's signing key), not the keys themselves.
struct MacGroup {
    std::string id;
    std::string name;
    std::int64_t order = 0;  // groups are listed by ascending order
    std::vector<std::string> members;

    MacGroup() = default;
    // Stores the members sorted.
    MacGroup(std::string id, std::string name, std::int64_t order, std::vector<std::string> members);

    // Whether the Mac with this signing key is a member.
    bool contains(const Bytes& macKey) const;

    friend bool operator==(const MacGroup&, const MacGroup&) = default;
};

// The user's groups; a Mac is in at most one.
class MacGroups {
public:
    enum class Problem { emptyName, nameTooLong, duplicateName, quote, noSuchGroup };
    static std::string message(Problem problem);

    static constexpr std::size_t maxNameLength = 60;

    // "group-" and a new random UUID in lower case.
    static std::string newID();
    // "mac-" and the lower-case hex of the first 16 bytes of the key's SHA-256.
    static std::string memberID(const Bytes& macKey);

    MacGroups() = default;
    // Normalised, with no preferred groups.
    explicit MacGroups(std::vector<MacGroup> groups);
    // Exactly as stored in a file: not normalised.
    static MacGroups fromStored(std::vector<MacGroup> groups);

    const std::vector<MacGroup>& groups() const { return groups_; }
    bool isEmpty() const { return groups_.empty(); }

    std::optional<MacGroup> group(std::string_view id) const;
    std::optional<MacGroup> groupFor(const Bytes& macKey) const;

    // The new group as added, or the problem with the name (nothing changes).
    std::variant<MacGroup, Problem> create(std::string_view name, std::string id);
    std::optional<Problem> rename(std::string_view id, std::string_view name);
    void remove(std::string_view id);
    // Into the group with that id, or into no group; an unknown group is refused.
    std::optional<Problem> move(const Bytes& macKey, const std::optional<std::string>& groupID);
    void forget(const Bytes& macKey);
    void upsert(MacGroup group);
    // Like move, by member id; an unknown group leaves the member in none.
    void place(const std::string& memberID, const std::optional<std::string>& groupID);
    // Sorts the groups and gives every member one owner, the preferred groups first.
    void normalize(const std::set<std::string>& preferring = {});

    friend bool operator==(const MacGroups&, const MacGroups&) = default;

private:
    std::variant<std::string, Problem> checkedName(std::string_view name, std::optional<std::string_view> renaming) const;

    std::vector<MacGroup> groups_;
};

void to_json(nlohmann::json& json, const MacGroup& group);
void from_json(const nlohmann::json& json, MacGroup& group);
void to_json(nlohmann::json& json, const MacGroups& groups);
void from_json(const nlohmann::json& json, MacGroups& groups);

// Which group holds each Mac (the first one, as groupFor() answers), found
// in logarithmic time: for passes over a whole fleet, where groupFor() per
// Mac scans every group's members each time. Points into the groups it was
// made from, so it lives no longer than they stay unchanged.
class MacGroupOwners {
public:
    explicit MacGroupOwners(const MacGroups& groups);
    const MacGroup* groupFor(const Bytes& macKey) const;

private:
    std::map<std::string, const MacGroup*> owners_;
};

}  // namespace vintrel
