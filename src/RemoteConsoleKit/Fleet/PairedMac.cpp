#include "RemoteConsoleKit/Fleet/PairedMac.h"

#include <algorithm>
#include <set>

#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelCore/Utilities/RunStamp.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel {

const std::string& PairedMac::name() const {
    // Only spaces and tabs make a nickname blank here; one of line breaks
    // still counts, as it always has.
    if (nickname && !text::trimmed(*nickname, text::TrimSet::spacesAndTabs).empty()) return *nickname;
    return identity.name;
}

void PairedMacList::reindex() {
    // Lists are made and changed on workers too.
    orderStamp_ = nextRunStamp();
    index_.clear();
    for (std::size_t i = 0; i < macs_.size(); ++i) index_.emplace(macs_[i].id(), i);
}

std::optional<std::size_t> PairedMacList::place(const Bytes& id) const {
    const auto found = index_.find(id);
    if (found == index_.end()) return std::nullopt;
    return found->second;
}

PairedMac* PairedMacList::first(const Bytes& id) {
    const auto at = place(id);
    return at ? &macs_[*at] : nullptr;
}

void PairedMacList::add(PairedMac mac) {
    const auto same = std::find_if(macs_.begin(), macs_.end(), [&](const PairedMac& m) { return m.identity.isSameDevice(mac.identity); });
    if (same == macs_.end()) {
        macs_.push_back(std::move(mac));
    } else {
        if (!mac.nickname) mac.nickname = same->nickname;
        *same = std::move(mac);
    }
    reindex();
}

void PairedMacList::remove(const Bytes& id) {
    std::erase_if(macs_, [&](const PairedMac& m) { return m.id() == id; });
    reindex();
}

void PairedMacList::rename(const Bytes& id, std::string_view name) {
    PairedMac* mac = first(id);
    if (mac == nullptr) return;
    std::string trimmed = text::trimmed(name, text::TrimSet::whiteSpace);
    if (trimmed.empty()) {
        mac->nickname.reset();
    } else {
        mac->nickname = std::move(trimmed);
    }
}

void PairedMacList::setWorkspace(const Bytes& id, std::optional<std::string> workspaceID) {
    if (PairedMac* mac = first(id)) mac->workspaceID = std::move(workspaceID);
}

std::vector<PairedMac> PairedMacList::removeAccountMacs(const std::optional<std::string>& keeping) {
    std::vector<PairedMac> removed;
    for (const auto& m : macs_) {
        if (m.workspaceID && m.workspaceID != keeping) removed.push_back(m);
    }
    std::set<Bytes> removedIDs;
    for (const auto& r : removed) removedIDs.insert(r.id());
    std::erase_if(macs_, [&](const PairedMac& m) { return removedIDs.contains(m.id()); });
    reindex();
    return removed;
}

void PairedMacList::markConnected(const Bytes& id, Date at) {
    if (PairedMac* mac = first(id)) mac->lastConnected = at;
}

std::optional<PairedMac> PairedMacList::mac(const Bytes& id) const {
    const auto at = place(id);
    if (!at) return std::nullopt;
    return macs_[*at];
}

constexpr auto pairedMacFields = coding::fields(
    coding::member("identity", &PairedMac::identity),
    coding::member("serviceName", &PairedMac::serviceName),
    coding::member("pairedAt", &PairedMac::pairedAt),
    coding::member("lastConnected", &PairedMac::lastConnected),
    coding::member("nickname", &PairedMac::nickname),
    coding::member("workspaceID", &PairedMac::workspaceID));

void to_json(nlohmann::json& json, const PairedMac& mac) { coding::encodeFields(json, mac, pairedMacFields); }
void from_json(const nlohmann::json& json, PairedMac& mac) { coding::decodeFields(json, mac, pairedMacFields); }

}  // namespace vintrel
