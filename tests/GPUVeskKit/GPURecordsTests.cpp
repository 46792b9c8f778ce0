#include <gtest/gtest.h>

#include "GPUVeskKit/Models/GPUSnapshot.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {
namespace {

GPUInfo gpuWith(std::optional<double> utilization, std::optional<std::uint64_t> inUse = std::nullopt) {
    return GPUInfo{"Apple M9", "AGXAcceleratorG99", 10, utilization, std::nullopt, std::nullopt, inUse, std::nullopt, std::nullopt, std::nullopt, true};
}

TEST(GPUInfo, Derived) {
    EXPECT_EQ(gpuWith(1).id(), "AGXAcceleratorG99:Apple M9");
    const std::pair<std::optional<double>, std::optional<double>> fractions[] = {
        {150, 1.0}, {-3, 0.0}, {0, 0.0}, {42, 0.42}, {std::nullopt, std::nullopt},
    };
    for (const auto& [utilization, fraction] : fractions) EXPECT_EQ(gpuWith(utilization).utilizationFraction(), fraction);

    GPUInfo tilerAbsent = gpuWith(1);
    GPUInfo tilerZero = gpuWith(1);
    tilerZero.tilerUtilization = 0;
    EXPECT_NE(tilerAbsent, tilerZero);
}

TEST(GPUSnapshot, PrimaryAndSummary) {
    GPUSnapshot snapshot{{}, {}, std::nullopt, std::nullopt, false, std::nullopt};
    EXPECT_EQ(snapshot.primary(), std::nullopt);
    EXPECT_EQ(snapshot.summary(), std::nullopt);

    struct Case {
        GPUInfo primary;
        const char* summary;
    };
    const Case cases[] = {
        {gpuWith(49.5), "GPU 50%"},
        {gpuWith(12.4), "GPU 12%"},
        {gpuWith(0), "GPU 0%"},
        {gpuWith(-0.5, 1024), "GPU -1%"},
        {gpuWith(std::nullopt, 1536), "1.5 KB in use"},
        {gpuWith(std::nullopt), "Apple M9"},
        // A faulty peer's figure beyond any whole number saturates.
        {gpuWith(1e300), "GPU 9223372036854775807%"},
        {gpuWith(-1e300), "GPU -9223372036854775808%"},
    };
    for (const auto& c : cases) {
        snapshot.gpus = {c.primary, gpuWith(99)};
        EXPECT_EQ(snapshot.primary(), c.primary);
        EXPECT_EQ(snapshot.summary(), c.summary);
    }
}

TEST(PowerReading, NeuralEngineActive) {
    const std::pair<std::optional<double>, std::optional<bool>> cases[] = {
        {0.01, true}, {0.009, false}, {2, true}, {0, false}, {std::nullopt, std::nullopt},
    };
    for (const auto& [watts, active] : cases) EXPECT_EQ((PowerReading{1.0, 2.0, watts, 1}.neuralEngineActive()), active);
}

const char* const fullSnapshot = R"({
    "gpus":[{"name":"Apple M9","registryClass":"AGXAcceleratorG99","coreCount":10,"deviceUtilization":42.5,"rendererUtilization":40,
             "tilerUtilization":3,"memoryInUseBytes":1073741824,"memoryAllocatedBytes":2147483648,"unifiedMemory":true},
            {"name":"Radeon","registryClass":"AMDRadeon","vramTotalBytes":8589934592,"vramUsedBytes":1,"unifiedMemory":false}],
    "processes":[{"pid":7,"name":"WindowServer","gpuPercent":12.5,"connections":3},{"pid":9,"name":"Dock","connections":1}],
    "power":{"cpuWatts":1.5,"gpuWatts":0.25,"neuralEngineWatts":0,"intervalSeconds":1.0},
    "powerNote":"Power figures need a newer macOS.",
    "hasNeuralEngine":true,
    "device":{"name":"Apple M9","hasUnifiedMemory":true,"recommendedMaxWorkingSetBytes":17179869184,"maxBufferBytes":8589934592,
              "gpuFamily":"Apple 9","supportsMetal3":true,"isLowPower":false,"isRemovable":false}
})";

TEST(GPUSnapshot, Json) {
    const auto snapshot = decodeJson<GPUSnapshot>(fullSnapshot);
    ASSERT_EQ(snapshot.gpus.size(), 2u);
    EXPECT_EQ(snapshot.gpus[1].vramTotalBytes, 8589934592u);
    EXPECT_EQ(snapshot.processes[1], (GPUProcessUsage{9, "Dock", std::nullopt, 1}));
    EXPECT_EQ(snapshot.processes[1].id(), 9);
    EXPECT_EQ(snapshot.power, (PowerReading{1.5, 0.25, 0.0, 1}));
    EXPECT_EQ(snapshot.device->gpuFamily, "Apple 9");
    EXPECT_EQ(decodeJson<GPUSnapshot>(encodeJson(snapshot)), snapshot);

    const auto bare = decodeJson<GPUSnapshot>(R"({"gpus":[],"processes":[],"hasNeuralEngine":false})");
    EXPECT_EQ(bare, (GPUSnapshot{{}, {}, std::nullopt, std::nullopt, false, std::nullopt}));
    EXPECT_EQ(encodeJson(bare), R"({"gpus":[],"hasNeuralEngine":false,"processes":[]})");

    const GPUClient client{4, "Safari", std::nullopt};
    EXPECT_EQ(encodeJson(client), R"({"pid":4,"processName":"Safari"})");
    EXPECT_EQ(decodeJson<GPUClient>(R"({"pid":4,"processName":"Safari","gpuTimeNanoseconds":5})"), (GPUClient{4, "Safari", 5u}));
}

TEST(GPUSnapshot, BadFieldsRejectTheWholeSnapshot) {
    struct Case {
        const char* pointer;
        const char* value;  // nullptr removes it
    };
    const Case cases[] = {
        {"/hasNeuralEngine", nullptr},
        {"/gpus", nullptr},
        {"/processes", nullptr},
        {"/gpus/0/unifiedMemory", nullptr},
        {"/gpus/0/name", nullptr},
        {"/gpus/1/registryClass", nullptr},
        {"/gpus/0/memoryInUseBytes", "-1"},
        {"/gpus/0/memoryInUseBytes", "1.5"},
        {"/gpus/0/coreCount", "\"10\""},
        {"/gpus/0/deviceUtilization", "\"42\""},
        {"/processes/0/connections", nullptr},
        {"/processes/0/gpuPercent", "true"},
        {"/power/intervalSeconds", nullptr},
        {"/power/cpuWatts", "\"1.5\""},
        {"/device/supportsMetal3", nullptr},
        {"/device/maxBufferBytes", "-8"},
        {"/device/gpuFamily", "9"},
        {"/hasNeuralEngine", "1"},
    };
    for (const auto& c : cases) {
        Json json = coding::parse(fullSnapshot);
        const Json::json_pointer pointer(c.pointer);
        if (c.value == nullptr) {
            json.at(pointer.parent_pointer()).erase(pointer.back());
        } else {
            json[pointer] = coding::parse(c.value);
        }
        EXPECT_THROW(coding::decode<GPUSnapshot>(json), DecodingError) << c.pointer;
    }
}

}  // namespace
}  // namespace vintrel
