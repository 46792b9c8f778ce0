#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>

#include "NetVeskKit/Models/NetError.h"
#include "NetVeskKit/Reading/SystemInterfaceCountersReader.h"

namespace vintrel {
namespace {

using Entry = InterfaceAddressEntry;
using Stats = InterfaceAddressEntry::LinkStatistics;

TEST(SystemInterfaceCountersReader, SelectsTheFirstLinkLayerEntryWithStatisticsPerName) {
    const int link = SystemInterfaceCountersReader::linkLayerFamily;
    const std::vector<Entry> entries = {
        {"lo", AF_INET, std::nullopt},
        {"eth0", link, Stats{4294967295u, 12}},
        {"lo", link, Stats{100, 100}},
        {"wg0", link, std::nullopt},                 // no link statistics: skipped
        {"eth0", link, Stats{1, 1}},                  // later entry of a name: ignored
        {"eth0", AF_INET6, Stats{9, 9}},              // not link layer: ignored
        {"wg0", link, Stats{5, 6}},
    };
    const std::vector<InterfaceCounters> expected = {{"eth0", 4294967295u, 12}, {"lo", 100, 100}, {"wg0", 5, 6}};
    EXPECT_EQ(SystemInterfaceCountersReader::countersFrom(entries), expected);
}

TEST(SystemInterfaceCountersReader, EmptyListFailsButNoLinkEntriesGiveNothing) {
    try {
        SystemInterfaceCountersReader::countersFrom({});
        ADD_FAILURE() << "an empty list was accepted";
    } catch (const NetError& error) {
        EXPECT_EQ(error, NetError::unavailable("Linux did not list the network interfaces."));
        EXPECT_STREQ(error.what(), "Linux did not list the network interfaces.");
    }
    const std::vector<Entry> addressesOnly = {{"lo", AF_INET, std::nullopt}, {"lo", AF_INET6, std::nullopt}};
    EXPECT_TRUE(SystemInterfaceCountersReader::countersFrom(addressesOnly).empty());
}

TEST(SystemInterfaceCountersReader, ReadsThisMachine) {
    const SystemInterfaceCountersReader reader;
    const auto counters = reader.read();
    EXPECT_TRUE(std::any_of(counters.begin(), counters.end(), [](const auto& c) { return c.name == "lo"; }));
    for (const auto& c : counters) {
        EXPECT_LE(c.bytesIn, UINT32_MAX) << c.name;
        EXPECT_LE(c.bytesOut, UINT32_MAX) << c.name;
        EXPECT_EQ(std::count_if(counters.begin(), counters.end(), [&](const auto& o) { return o.name == c.name; }), 1) << c.name;
    }
}

}  // namespace
}  // namespace vintrel
