#include <gtest/gtest.h>

#include <unistd.h>

#include "CPUVeskKit/Reading/SystemCPUReader.h"

namespace vintrel {
namespace {

const std::string cpuFixtures = std::string(VINTREL_TEST_DATA_DIR) + "/fixtures";

TEST(ProcCPUParser, coresLoadAndChip) {
    // The first core's user count passed 2^32 and wrapped; a line of three
    // counters or with a name that is not a core is skipped.
    EXPECT_EQ(ProcCPUParser::cores("cpu0 4294967400 2 30 40 5 6 7 8 0 0\ncpu1 100 0 50 1000\ncpu2 1 2 3\ncpu 1 1 1 1\nfoo1 1 2 3 4\n"),
              (std::vector<CoreTicks>{{104, 43, 45, 2}, {100, 50, 1000, 0}}));
    EXPECT_EQ(ProcCPUParser::cores("cpu0 1 2 x 4\n"), std::vector<CoreTicks>{});
    EXPECT_EQ(ProcCPUParser::loadAverage("0.52 1.25 3.00 2/345 6789\n"), (std::vector<double>{0.52, 1.25, 3.0}));
    EXPECT_EQ(ProcCPUParser::loadAverage("0,52 1,25 3,00"), std::vector<double>{});
    EXPECT_EQ(ProcCPUParser::chip("model name\t: Apple M2 \n"), "Apple M2");
    EXPECT_EQ(ProcCPUParser::chip("model name\t:   \n"), std::nullopt);
    EXPECT_EQ(ProcCPUParser::chip("processor : 0\n"), std::nullopt);
    const std::pair<std::string, std::optional<std::int64_t>> lists[] = {
        {"0-3,8,10-11\n", 7}, {"0", 1}, {"3-1", std::nullopt}, {"", std::nullopt}, {"a-b", std::nullopt}};
    for (const auto& [list, count] : lists) EXPECT_EQ(ProcCPUParser::cpuListCount(list), count) << list;
}

TEST(SystemCPUReader, readsFixtureFolders) {
    const SystemCPUReader reader(cpuFixtures + "/proc", cpuFixtures + "/sys");
    const auto snapshot = reader.snapshot();
    EXPECT_EQ(snapshot.cores.size(), 2u);
    EXPECT_EQ(snapshot.loadAverage, (std::vector<double>{0.52, 1.25, 3.0}));
    EXPECT_EQ(snapshot.thermal, std::nullopt);
    const auto topology = reader.topology();
    EXPECT_EQ(topology.logicalCores, 16);
    EXPECT_EQ(topology.chip, "12th Gen Intel(R) Core(TM) i7-1260P");
    EXPECT_EQ(topology.groups, (std::vector<CPUTopology::CoreGroup>{{"Performance", 8}, {"Efficiency", 8}}));

    const SystemCPUReader missing("/nonexistent", "/nonexistent");
    try {
        missing.snapshot();
        FAIL();
    } catch (const CPUReadError& error) {
        EXPECT_EQ(error.description(), "Linux did not report CPU load (/proc/stat could not be read).");
    }
    EXPECT_EQ(missing.topology().logicalCores, ::sysconf(_SC_NPROCESSORS_ONLN)) << "falls back to the active processors";
    EXPECT_TRUE(missing.topology().groups.empty());
}

TEST(SystemCPUReader, readsThisMachineWithinPlausibleBounds) {
    const SystemCPUReader reader;
    const auto snapshot = reader.snapshot();
    const auto topology = reader.topology();
    EXPECT_GE(topology.logicalCores, 1);
    EXPECT_LE(topology.logicalCores, 4096);
    EXPECT_EQ(static_cast<std::int64_t>(snapshot.cores.size()), topology.logicalCores);
    ASSERT_EQ(snapshot.loadAverage.size(), 3u);
    for (const double load : snapshot.loadAverage) {
        EXPECT_GE(load, 0);
        EXPECT_LT(load, 100000);
    }
    std::uint64_t total = 0;
    for (const auto& core : snapshot.cores) total += std::uint64_t{core.user} + core.system + core.idle + core.nice;
    EXPECT_GT(total, 0u);
}

}  // namespace
}  // namespace vintrel
