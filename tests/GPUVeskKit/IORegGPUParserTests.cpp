#include <gtest/gtest.h>

#include <cmath>

#include "GPUVeskKit/Parsing/IORegGPUParser.h"
#include "GPUVeskKit/Sampling/GPUClientSampling.h"
#include "support/ToolFixture.h"

namespace vintrel {
namespace {

using testing::toolFixture;

TEST(IORegGPUParser, AppleSiliconEntryWithClients) {
    const auto result = IORegGPUParser::parse(toolFixture("ioreg/apple-silicon.txt"));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->gpus.size(), 1u);
    const GPUInfo& gpu = result->gpus[0];
    EXPECT_EQ(gpu.name, "Apple M2 Pro");  // bytes with a trailing NUL
    EXPECT_EQ(gpu.registryClass, "AGXAcceleratorG14X");
    EXPECT_EQ(gpu.coreCount, 19);
    EXPECT_EQ(gpu.deviceUtilization, 42.0);
    EXPECT_EQ(gpu.rendererUtilization, 40.0);
    EXPECT_EQ(gpu.tilerUtilization, 12.5);
    EXPECT_EQ(gpu.memoryInUseBytes, 1610612736u);
    EXPECT_EQ(gpu.memoryAllocatedBytes, 3221225472u);
    EXPECT_TRUE(gpu.unifiedMemory);
    EXPECT_EQ(gpu.vramTotalBytes, std::nullopt);  // despite VRAM,totalMB
    EXPECT_EQ(gpu.vramUsedBytes, std::nullopt);

    const std::vector<GPUClient> expected{
        {88, "WindowServer", 5000000007u},
        {412, "Safari & Co", std::nullopt},  // usage without a time still counts as a connection
        {88, "WindowServer", std::nullopt},
    };
    EXPECT_EQ(result->clients, expected);
}

TEST(IORegGPUParser, DiscreteEntriesAndFallbacks) {
    const auto result = IORegGPUParser::parse(toolFixture("ioreg/discrete.txt"));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->gpus.size(), 3u);  // the text element is skipped

    const GPUInfo& amd = result->gpus[0];
    EXPECT_EQ(amd.name, "AMDRadeonX6000GLDriver");
    EXPECT_FALSE(amd.unifiedMemory);
    EXPECT_EQ(amd.coreCount, std::nullopt);  // negative
    EXPECT_EQ(amd.deviceUtilization, 37.0);  // from "GPU Activity(%)"
    EXPECT_EQ(amd.vramTotalBytes, 8000u);
    EXPECT_EQ(amd.vramUsedBytes, 2000u);

    const GPUInfo& intel = result->gpus[1];
    EXPECT_EQ(intel.registryClass, "IntelAccelerator");
    EXPECT_EQ(intel.name, "IntelAccelerator");
    EXPECT_EQ(intel.coreCount, std::nullopt);  // given as text
    EXPECT_EQ(intel.vramTotalBytes, 4294967296u);
    EXPECT_EQ(intel.vramUsedBytes, 1234u);  // a real, cut toward zero

    const GPUInfo& bare = result->gpus[2];
    EXPECT_EQ(bare.registryClass, "GPU");
    EXPECT_EQ(bare.name, "GPU");
    EXPECT_TRUE(result->clients.empty());
}

TEST(IORegGPUParser, RootShapes) {
    const auto single = IORegGPUParser::parse(toolFixture("ioreg/single-dict.txt"));
    ASSERT_TRUE(single);
    EXPECT_EQ(single->gpus.size(), 1u);
    EXPECT_EQ(single->clients, (std::vector<GPUClient>{{1, "launchd", std::nullopt}}));

    const auto empty = IORegGPUParser::parse(toolFixture("ioreg/empty-list.txt"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->gpus.empty());

    EXPECT_FALSE(IORegGPUParser::parse(toolFixture("ioreg/number-root.txt")));
    EXPECT_FALSE(IORegGPUParser::parse(toolFixture("ioreg/plain-text.txt")));
    EXPECT_FALSE(IORegGPUParser::parse(""));
    // A document cut short is unreadable, not half a result.
    const std::string whole = toolFixture("ioreg/apple-silicon.txt");
    EXPECT_FALSE(IORegGPUParser::parse(whole.substr(0, whole.size() / 2)));
}

TEST(IORegGPUParser, ValueCoercions) {
    auto integer = [](std::uint64_t magnitude, bool negative) {
        PropertyList value{.kind = PropertyList::Kind::integer};
        value.magnitude = magnitude;
        value.negative = negative;
        return value;
    };
    auto real = [](double number) {
        PropertyList value{.kind = PropertyList::Kind::real};
        value.real = number;
        return value;
    };
    PropertyList text{.kind = PropertyList::Kind::string, .text = " \n 12 \t"};
    PropertyList flag{.kind = PropertyList::Kind::boolean, .boolean = true};

    const PropertyList big = integer(18446744073709551615u, false);
    const PropertyList negative = integer(5, true);
    const PropertyList huge = real(1.8e19);
    const PropertyList justBelow = real(1.7e19);
    const PropertyList nan = real(std::nan(""));
    EXPECT_EQ(IORegGPUParser::number(&big), 18446744073709551615u);
    EXPECT_EQ(IORegGPUParser::number(&negative), std::nullopt);
    EXPECT_EQ(IORegGPUParser::number(&huge), std::nullopt);
    EXPECT_EQ(IORegGPUParser::number(&justBelow), 17000000000000000000u);
    EXPECT_EQ(IORegGPUParser::number(&nan), std::nullopt);
    EXPECT_EQ(IORegGPUParser::number(&text), std::nullopt);  // texts are never numbers
    EXPECT_EQ(IORegGPUParser::number(&flag), std::nullopt);
    EXPECT_EQ(IORegGPUParser::number(nullptr), std::nullopt);

    EXPECT_EQ(IORegGPUParser::doubleValue(&negative), -5.0);
    EXPECT_EQ(IORegGPUParser::doubleValue(&text), std::nullopt);
    EXPECT_EQ(IORegGPUParser::string(&text), "12");
    EXPECT_EQ(IORegGPUParser::string(&big), std::nullopt);  // numbers are never texts
    PropertyList blank{.kind = PropertyList::Kind::data, .text = std::string(" \0 ", 3)};
    EXPECT_EQ(IORegGPUParser::string(&blank), std::nullopt);
    PropertyList padded{.kind = PropertyList::Kind::data, .text = std::string("\0 A\0B \0\n", 8)};
    EXPECT_EQ(IORegGPUParser::string(&padded), std::string("A\0B", 3));  // only the ends are cleaned
    PropertyList broken{.kind = PropertyList::Kind::data, .text = "A\xff"};
    EXPECT_EQ(IORegGPUParser::string(&broken), "A\uFFFD");
}

TEST(GPUClientSampling, Totals) {
    const auto totals = GPUClientSampling::totals({{7, "a", 5}, {7, "renamed", std::nullopt}, {8, "b", 5}, {8, "b", 7}});
    EXPECT_EQ(totals.at(7), (GPUClientSampling::Total{"a", 5, 2}));
    EXPECT_EQ(totals.at(8), (GPUClientSampling::Total{"b", 12, 2}));
}

TEST(GPUClientSampling, PercentPerProcess) {
    const std::vector<GPUClient> previous{{10, "busy", 1000000000}, {20, "half", 0}, {30, "old", 0}, {40, "back", 500}};
    const std::vector<GPUClient> current{{10, "busy", 4000000000}, {20, "half", 1000000000}, {30, "new", 9},
                                         {40, "back", 100},         {50, "fresh", 1},          {50, "fresh", 1}};
    const auto rows = GPUClientSampling::usage(current, previous, 2.0);
    const std::vector<GPUProcessUsage> expected{
        {10, "busy", 100.0, 1},  // 150 % capped
        {20, "half", 50.0, 1},
        {50, "fresh", std::nullopt, 2},  // no figure: more connections first
        {30, "new", std::nullopt, 1},    // a reused pid under another name
        {40, "back", std::nullopt, 1},   // a counter that went backwards
    };
    EXPECT_EQ(rows, expected);

    for (const auto& [before, interval] : std::vector<std::pair<std::optional<std::vector<GPUClient>>, double>>{
             {std::nullopt, 2.0}, {previous, 0.0}, {previous, -1.0}}) {
        for (const GPUProcessUsage& row : GPUClientSampling::usage(current, before, interval)) {
            EXPECT_EQ(row.gpuPercent, std::nullopt) << row.pid;
        }
    }
}

}  // namespace
}  // namespace vintrel
