#include "NetVeskKit/Reading/SystemInterfaceCountersReader.h"

#include <ifaddrs.h>
#include <linux/if_link.h>
#include <sys/socket.h>

#include <memory>
#include <set>
#include <string_view>

#include "NetVeskKit/Models/NetError.h"

namespace vintrel {

const int SystemInterfaceCountersReader::linkLayerFamily = AF_PACKET;

namespace {

NetError notListed() { return NetError::unavailable("Linux did not list the network interfaces."); }

struct AddressListDeleter {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

// On Linux the link-layer (AF_PACKET) entries carry the kernel's 32-bit link
// statistics in ifa_data.
std::vector<InterfaceAddressEntry> systemEntries() {
    ifaddrs* raw = nullptr;
    if (getifaddrs(&raw) != 0) throw notListed();
    const std::unique_ptr<ifaddrs, AddressListDeleter> list(raw);
    std::vector<InterfaceAddressEntry> entries;
    for (const ifaddrs* entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_name == nullptr) continue;
        InterfaceAddressEntry out;
        out.name = entry->ifa_name;
        out.family = entry->ifa_addr != nullptr ? entry->ifa_addr->sa_family : AF_UNSPEC;
        if (out.family == AF_PACKET && entry->ifa_data != nullptr) {
            const auto* stats = static_cast<const rtnl_link_stats*>(entry->ifa_data);
            out.statistics = InterfaceAddressEntry::LinkStatistics{stats->rx_bytes, stats->tx_bytes};
        }
        entries.push_back(std::move(out));
    }
    return entries;
}

}  // namespace

std::vector<InterfaceCounters> SystemInterfaceCountersReader::countersFrom(std::span<const InterfaceAddressEntry> entries) {
    if (entries.empty()) throw notListed();
    std::vector<InterfaceCounters> counters;
    std::set<std::string_view> seen;
    for (const auto& entry : entries) {
        if (entry.family != linkLayerFamily || !entry.statistics) continue;
        if (!seen.insert(entry.name).second) continue;
        counters.push_back({entry.name, entry.statistics->receivedBytes, entry.statistics->sentBytes});
    }
    return counters;
}

std::vector<InterfaceCounters> SystemInterfaceCountersReader::read() const {
    const auto entries = systemEntries();
    return countersFrom(entries);
}

}  // namespace vintrel
