#include <gtest/gtest.h>


#include "MemoryVeskKit/Reading/SystemMemoryReader.h"
#include "support/ToolFixture.h"

namespace vintrel {
namespace {

TEST(ProcMemoryParser, meminfoFixtures) {
    const auto kb = [](std::uint64_t kilobytes) { return kilobytes * 1024 / 4096; };
    MemoryStats full;
    full.physicalBytes = 16301012ull * 1024;
    full.pageSize = 4096;
    full.wiredPages = kb(288000 + 24000 + 64000);
    full.compressorPages = kb(20480);
    full.purgeablePages = kb(612000);
    full.externalPages = kb(7012228 + 412340 - 402000);
    full.internalPages = kb(6012000 + 402000);
    full.swapUsedBytes = 100000ull * 1024;
    full.swapTotalBytes = 2097148ull * 1024;
    EXPECT_EQ(ProcMemoryParser::stats(testing::toolFixture("meminfo/full.txt"), 4096), full);

    const auto bare = ProcMemoryParser::stats(testing::toolFixture("meminfo/no-swap-shmem-above-cache.txt"), 4096);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->externalPages, 0u);
    EXPECT_EQ(bare->swapUsedBytes, std::nullopt);
    EXPECT_EQ(bare->swapTotalBytes, std::nullopt);
    EXPECT_EQ(ProcMemoryParser::stats(testing::toolFixture("meminfo/no-total.txt"), 4096), std::nullopt);
    EXPECT_EQ(ProcMemoryParser::stats("", 4096), std::nullopt);
}

TEST(ProcMemoryParser, pressureStalls) {
    const std::pair<std::string, std::optional<MemoryPressure>> cases[] = {
        {"some avg10=0.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0\n", MemoryPressure::normal},
        {"some avg10=12.50 avg60=3.00 avg300=1.00 total=1\nfull avg10=2.00 avg60=1 avg300=0 total=1\n", MemoryPressure::warning},
        {"some avg10=40.00 avg60=3.00 avg300=1.00 total=1\nfull avg10=10.00 avg60=1 avg300=0 total=1\n", MemoryPressure::critical},
        {"some avg10=9.99 avg60=0 avg300=0 total=0", MemoryPressure::normal},
        {"garbage", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, level] : cases) EXPECT_EQ(ProcMemoryParser::pressure(text), level) << text;
}

TEST(SystemMemoryReader, fixtureFolderAndThisMachine) {
    const auto fixture = SystemMemoryReader(std::string(VINTREL_TEST_DATA_DIR) + "/fixtures/proc").read();
    EXPECT_EQ(fixture.pressure, MemoryPressure::warning);
    try {
        SystemMemoryReader("/nonexistent").read();
        FAIL();
    } catch (const MemoryReadError& error) {
        EXPECT_EQ(error.description(), "Linux did not report the amount of memory.");
    }

    const auto stats = SystemMemoryReader().read();
    EXPECT_GT(stats.physicalBytes, 64ull << 20);
    EXPECT_LT(stats.physicalBytes, 64ull << 40);
    EXPECT_GE(stats.pageSize, 4096u);
    const auto physicalPages = stats.physicalBytes / stats.pageSize;
    EXPECT_LE(stats.wiredPages + stats.internalPages, physicalPages);
    EXPECT_LE(stats.externalPages, physicalPages);
    if (stats.swapTotalBytes) {
        EXPECT_LE(*stats.swapUsedBytes, *stats.swapTotalBytes);
    }
}

}  // namespace
}  // namespace vintrel
