#include <gtest/gtest.h>

#include <unistd.h>

#include "GPUVeskKit/Sampling/EnergyMath.h"
#include "GPUVeskKit/Sampling/RaplPowerSampler.h"
#include "support/TempTree.h"

namespace vintrel {
namespace {

TEST(EnergyMath, ChannelsAndUnits) {
    const std::pair<const char*, std::optional<EnergyMath::Component>> names[] = {
        {"CPU Energy", EnergyMath::Component::cpu}, {"GPU Energy", EnergyMath::Component::gpu},
        {"GPU", EnergyMath::Component::gpu},        {"ANE0", EnergyMath::Component::neuralEngine},
        {"cpu energy", std::nullopt},               {"DRAM", std::nullopt},
    };
    for (const auto& [name, expected] : names) EXPECT_EQ(EnergyMath::component(name), expected) << name;

    const std::pair<const char*, std::optional<double>> units[] = {
        {"mJ", 2.0},           {" mJ\t", 2.0},   {"uJ", 0.002},        {"\u00B5J", 0.002}, {"nJ", 0.000002},
        {"J", 2000.0},         {"MJ", std::nullopt}, {"kJ", std::nullopt}, {"", std::nullopt},
        {"\u03BCJ", std::nullopt},  // Greek mu is not the micro sign
    };
    for (const auto& [unit, expected] : units) EXPECT_EQ(EnergyMath::joules(2000, unit), expected) << unit;
}

TEST(EnergyMath, Watts) {
    const std::vector<EnergyMath::Channel> mixed{
        {"CPU Energy", 500, "mJ"}, {"GPU", 250000, "\u00B5J"}, {"ANE0", 1000000, "nJ"}, {"ANE1", 1000000, "nJ"}, {"DISP", 9, "mJ"}};
    const auto reading = EnergyMath::reading(mixed, 0.5);
    ASSERT_TRUE(reading);
    EXPECT_DOUBLE_EQ(*reading->cpuWatts, 1.0);
    EXPECT_DOUBLE_EQ(*reading->gpuWatts, 0.5);
    EXPECT_DOUBLE_EQ(*reading->neuralEngineWatts, 0.004);
    EXPECT_EQ(reading->intervalSeconds, 0.5);

    const auto gpuOnly = EnergyMath::reading({{"GPU Energy", 4, "J"}}, 2);
    ASSERT_TRUE(gpuOnly);
    EXPECT_EQ(gpuOnly->cpuWatts, std::nullopt);
    EXPECT_EQ(gpuOnly->neuralEngineWatts, std::nullopt);
    EXPECT_EQ(gpuOnly->gpuWatts, 2.0);

    EXPECT_FALSE(EnergyMath::reading({{"DRAM", 5, "mJ"}}, 1));  // nothing that counts: absent, not zeros
    EXPECT_FALSE(EnergyMath::reading(mixed, 0));
    EXPECT_FALSE(EnergyMath::reading({}, 1));
}

// A powercap tree shaped like the kernel's.
class RaplTree : public testing::TempTree {
protected:
    void SetUp() override {
        TempTree::SetUp();
        std::filesystem::create_directories(root / "intel-rapl");  // the control type
    }
    void zone(const std::string& name, const std::string& label, std::uint64_t energy, std::uint64_t range = 1000000) {
        write(name + "/name", label + "\n");
        write(name + "/energy_uj", std::to_string(energy) + "\n");
        write(name + "/max_energy_range_uj", std::to_string(range) + "\n");
    }

    double clock = 100;
};

TEST_F(RaplTree, CoreAndUncoreOverAnInterval) {
    zone("intel-rapl:0", "package-0", 5000);
    zone("intel-rapl:0/intel-rapl:0:0", "core", 1000);
    zone("intel-rapl:0/intel-rapl:0:1", "uncore", 200);
    zone("intel-rapl:0/intel-rapl:0:2", "dram", 7);
    RaplPowerSampler sampler(root.string(), [this] { return clock; });
    EXPECT_EQ(sampler.unavailableReason(), std::nullopt);
    EXPECT_FALSE(sampler.sample());  // the baseline

    clock += 2;
    write("intel-rapl:0/intel-rapl:0:0/energy_uj", "5000001\n");  // grew past its range: still read as growth
    write("intel-rapl:0/intel-rapl:0:1/energy_uj", "100\n");  // wrapped: 1000000 - 200 + 100
    const auto reading = sampler.sample();
    ASSERT_TRUE(reading);
    EXPECT_DOUBLE_EQ(*reading->cpuWatts, 4.999001 / 2);
    EXPECT_DOUBLE_EQ(*reading->gpuWatts, 0.9999 / 2);
    EXPECT_EQ(reading->neuralEngineWatts, std::nullopt);
    EXPECT_EQ(reading->intervalSeconds, 2.0);

    EXPECT_FALSE(sampler.sample());  // no time passed
}

TEST_F(RaplTree, PackageWithoutSubzones) {
    zone("intel-rapl:0", "package-0", 0);
    zone("intel-rapl:1", "package-1", 0);
    zone("intel-rapl:0:0", "psys", 0);  // not under a package folder: ignored
    RaplPowerSampler sampler(root.string(), [this] { return clock; });
    sampler.sample();
    write("intel-rapl:0/energy_uj", "3000000\n");  // beyond its range: read as grown, not wrapped
    write("intel-rapl:1/energy_uj", "1000000\n");
    clock += 1;
    const auto reading = sampler.sample();
    ASSERT_TRUE(reading);
    EXPECT_DOUBLE_EQ(*reading->cpuWatts, 4.0);
    EXPECT_EQ(reading->gpuWatts, std::nullopt);
}

TEST_F(RaplTree, UnavailableReasons) {
    EXPECT_EQ(RaplPowerSampler((root / "missing").string()).unavailableReason(), RaplPowerSampler::noCountersText);
    EXPECT_EQ(RaplPowerSampler(root.string()).unavailableReason(), RaplPowerSampler::noCountersText);

    write("intel-rapl:0/name", "package-0\n");  // no energy file
    RaplPowerSampler unreadable(root.string());
    EXPECT_EQ(unreadable.unavailableReason(), RaplPowerSampler::unreadableText);
    EXPECT_FALSE(unreadable.sample());
    EXPECT_FALSE(unreadable.sample());
}

TEST(RaplPowerSamplerLive, ThisMachine) {
    RaplPowerSampler sampler;
    if (sampler.unavailableReason()) {
        EXPECT_FALSE(sampler.sample());
        GTEST_SKIP() << *sampler.unavailableReason();
    }
    EXPECT_FALSE(sampler.sample());
    usleep(200000);
    const auto reading = sampler.sample();
    ASSERT_TRUE(reading);
    ASSERT_TRUE(reading->cpuWatts);
    EXPECT_GE(*reading->cpuWatts, 0.0);
    EXPECT_LT(*reading->cpuWatts, 2000.0);
}

}  // namespace
}  // namespace vintrel
