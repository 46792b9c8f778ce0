#include "ProcessVeskKit/Models/ProcessSnapshot.h"

#include <algorithm>
#include <set>

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

ProcessSnapshot::ProcessSnapshot(std::vector<ProcessEntry> rows) : entries(std::move(rows)) {
    for (const auto& row : entries) byPID.emplace(row.pid, row);
}

std::optional<ProcessEntry> ProcessSnapshot::entry(std::int64_t pid) const {
    const auto found = byPID.find(pid);
    if (found == byPID.end()) return std::nullopt;
    return found->second;
}

std::optional<ProcessEntry> ProcessSnapshot::parent(const ProcessEntry& row) const {
    if (row.ppid == row.pid) return std::nullopt;
    return entry(row.ppid);
}

std::vector<ProcessEntry> ProcessSnapshot::children(std::int64_t pid) const {
    std::vector<ProcessEntry> out;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(out),
                 [pid](const auto& row) { return row.ppid == pid && row.pid != pid; });
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
    return out;
}

std::vector<ProcessEntry> ProcessSnapshot::ancestors(const ProcessEntry& row) const {
    std::vector<ProcessEntry> chain;
    // A listing taken while processes come and go can hold a cycle of parent links.
    std::set<std::int64_t> seen{row.pid};
    const ProcessEntry* current = &row;
    while (current->ppid != current->pid) {
        const auto found = byPID.find(current->ppid);
        if (found == byPID.end() || !seen.insert(found->second.pid).second) break;
        chain.push_back(found->second);
        current = &found->second;
    }
    return chain;
}

constexpr auto processSnapshotFields = coding::fields(
    coding::member("entries", &ProcessSnapshot::entries),
    coding::member("byPID", &ProcessSnapshot::byPID));

void to_json(Json& json, const ProcessSnapshot& value) { coding::encodeFields(json, value, processSnapshotFields); }
void from_json(const Json& json, ProcessSnapshot& value) { coding::decodeFields(json, value, processSnapshotFields); }

}  // namespace vintrel
