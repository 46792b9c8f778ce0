#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "RemoteCrypto/Identity.h"
#include "VintrelCore/Utilities/Date.h"

namespace vintrel {

// One Mac this console is paired with. Its id is its signing key.
struct PairedMac {
    PublicIdentity identity;
    std::string serviceName;  // Bonjour service name on the local network
    Date pairedAt;
    std::optional<Date> lastConnected;
    std::optional<std::string> nickname;
    std::optional<std::string> workspaceID;  // the account workspace that claims it

    const Bytes& id() const { return identity.signingKey; }
    // The nickname as stored when it is more than spaces and tabs, else the
    // Mac's own name.
    const std::string& name() const;

    friend bool operator==(const PairedMac&, const PairedMac&) = default;
};

// The paired Macs in list order; nothing sorts it.
class PairedMacList {
public:
    PairedMacList() = default;
    explicit PairedMacList(std::vector<PairedMac> macs) : macs_(std::move(macs)) { reindex(); }

    const std::vector<PairedMac>& macs() const { return macs_; }

    // Replaces the record of the same device in place (keeping its nickname
    // when the new one has none), or appends.
    void add(PairedMac mac);
    void remove(const Bytes& id);
    // A name that is empty once trimmed clears the nickname.
    void rename(const Bytes& id, std::string_view name);
    void setWorkspace(const Bytes& id, std::optional<std::string> workspaceID);
    // Removes the Macs any other workspace claims (every claimed Mac when
    // `keeping` is none) and returns them in their former order.
    std::vector<PairedMac> removeAccountMacs(const std::optional<std::string>& keeping);
    void markConnected(const Bytes& id, Date at);
    std::optional<PairedMac> mac(const Bytes& id) const;
    // Changes whenever Macs join, leave or move, and is never the same for
    // two lists that differ in that (a copy keeps it): lets a reader keep
    // what it derived from the order, such as the sessions in list order,
    // without comparing the whole list each time.
    std::uint64_t orderStamp() const { return orderStamp_; }

    friend bool operator==(const PairedMacList& a, const PairedMacList& b) { return a.macs_ == b.macs_; }

private:
    PairedMac* first(const Bytes& id);
    std::optional<std::size_t> place(const Bytes& id) const;
    void reindex();

    std::vector<PairedMac> macs_;
    // Where the first Mac of each id is: a thousand Macs are looked up by id
    // many times over while the console starts.
    std::map<Bytes, std::size_t> index_;
    std::uint64_t orderStamp_ = 0;
};

void to_json(nlohmann::json& json, const PairedMac& mac);
void from_json(const nlohmann::json& json, PairedMac& mac);

}  // namespace vintrel
