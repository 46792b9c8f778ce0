#include <gtest/gtest.h>

#include "MemoryVeskKit/Models/MemoryBreakdown.h"
#include "MemoryVeskKit/Models/MemoryStats.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {
namespace {

constexpr std::uint64_t oneGiB = 1ull << 30;

TEST(MemoryPressure, FromSysctlLevelAndRawValues) {
    const std::pair<std::int32_t, std::optional<MemoryPressure>> levels[] = {
        {1, MemoryPressure::normal}, {2, MemoryPressure::warning}, {4, MemoryPressure::critical}, {0, std::nullopt},
        {3, std::nullopt},           {5, std::nullopt},            {-1, std::nullopt},          {INT32_MIN, std::nullopt},
    };
    for (const auto& [level, pressure] : levels) EXPECT_EQ(memoryPressureForSysctlLevel(level), pressure) << level;
    EXPECT_EQ(fromRawValue<MemoryPressure>("Warning"), MemoryPressure::warning);
    EXPECT_EQ(fromRawValue<MemoryPressure>("warning"), std::nullopt);
    EXPECT_EQ(rawValue(MemoryPressure::critical), "Critical");
}

const char* const statsText =
    R"({"physicalBytes":17179869184,"pageSize":16384,"wiredPages":100,"compressorPages":200,"purgeablePages":300,)"
    R"("externalPages":400,"internalPages":500,"swapUsedBytes":1024,"pressure":"Normal","swapTotalBytes":2048})";

TEST(MemoryStats, Json) {
    const auto stats = decodeJson<MemoryStats>(statsText);
    EXPECT_EQ(stats, (MemoryStats{16 * oneGiB, 16384, 100, 200, 300, 400, 500, 1024u, MemoryPressure::normal, 2048u}));
    EXPECT_EQ(decodeJson<MemoryStats>(encodeJson(stats)), stats);

    Json json = coding::parse(statsText);
    for (const char* key : {"swapUsedBytes", "pressure", "swapTotalBytes"}) json.erase(key);
    const auto bare = coding::decode<MemoryStats>(json);
    EXPECT_EQ(bare.swapUsedBytes, std::nullopt);
    EXPECT_EQ(bare.pressure, std::nullopt);
    EXPECT_EQ(bare.swapTotalBytes, std::nullopt);
    EXPECT_EQ(coding::encode(bare), json);
}

TEST(MemoryStats, BadFieldsRejectTheReading) {
    const std::pair<const char*, const char*> cases[] = {
        {"pressure", "\"normal\""},   {"pressure", "\"Severe\""}, {"pressure", "1"},        {"physicalBytes", nullptr},
        {"pageSize", nullptr},        {"internalPages", nullptr}, {"wiredPages", "-1"},     {"externalPages", "1.5"},
        {"swapUsedBytes", "\"1 KB\""}, {"compressorPages", "true"},
    };
    for (const auto& [key, value] : cases) {
        Json json = coding::parse(statsText);
        if (value == nullptr) {
            json.erase(key);
        } else {
            json[key] = coding::parse(value);
        }
        EXPECT_THROW(coding::decode<MemoryStats>(json), DecodingError) << key;
    }
}

MemoryStats stats(std::uint64_t physical, std::uint64_t pageSize, std::uint64_t wired, std::uint64_t compressor, std::uint64_t purgeable,
                  std::uint64_t external, std::uint64_t internal) {
    return MemoryStats{physical, pageSize, wired, compressor, purgeable, external, internal, std::nullopt, std::nullopt, std::nullopt};
}

TEST(MemoryBreakdown, FromStats) {
    struct Case {
        const char* what;
        MemoryStats stats;
        MemoryBreakdown expected;
    };
    const Case cases[] = {
        {"purgeable pages move from apps to cached files", stats(10000, 10, 100, 50, 30, 70, 400),
         MemoryBreakdown(10000, 3700, 1000, 500, 1000, 3800)},
        {"more purgeable than internal pages gives no app share", stats(10000, 10, 0, 0, 500, 0, 400),
         MemoryBreakdown(10000, 0, 0, 0, 5000, 5000)},
        {"pages beyond the installed memory leave nothing free", stats(1000, 10, 100, 0, 0, 0, 50), MemoryBreakdown(1000, 500, 1000, 0, 0, 0)},
        {"nothing installed", stats(0, 4096, 1, 1, 1, 1, 2), MemoryBreakdown(0, 4096, 4096, 4096, 8192, 0)},
        // A faulty peer: products and sums saturate instead of wrapping to small figures.
        {"page counts times page size saturate", stats(UINT64_MAX, 1ull << 32, 1ull << 32, 0, 0, 0, 0),
         MemoryBreakdown(UINT64_MAX, 0, UINT64_MAX, 0, 0, 0)},
        {"purgeable plus external saturates", stats(16, 2, 0, 0, UINT64_MAX, 5, UINT64_MAX), MemoryBreakdown(16, 0, 0, 0, UINT64_MAX, 0)},
        {"the used sum saturates", stats(100, 1, UINT64_MAX, UINT64_MAX, 0, 0, 0), MemoryBreakdown(100, 0, UINT64_MAX, UINT64_MAX, 0, 0)},
    };
    for (const auto& c : cases) EXPECT_EQ(MemoryBreakdown(c.stats), c.expected) << c.what;
    EXPECT_EQ(MemoryBreakdown(stats(10000, 10, 100, 50, 30, 70, 400)).used(), 5200u);
    EXPECT_EQ(MemoryBreakdown(stats(100, 1, UINT64_MAX, UINT64_MAX, 0, 0, 0)).used(), UINT64_MAX);
}

TEST(MemoryBreakdown, JsonAndRows) {
    const MemoryBreakdown breakdown(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(encodeJson(breakdown), R"({"app":2,"cachedFiles":5,"compressed":4,"free":6,"physical":1,"wired":3})");
    EXPECT_EQ(decodeJson<MemoryBreakdown>(encodeJson(breakdown)), breakdown);
    EXPECT_THROW(decodeJson<MemoryBreakdown>(R"({"app":2,"cachedFiles":5,"compressed":4,"free":6,"physical":1})"), DecodingError);

    const ProcessMemoryRow row{7, "Safari", 1234};
    EXPECT_EQ(row.id(), 7);
    EXPECT_EQ(decodeJson<ProcessMemoryRow>(encodeJson(row)), row);
    EXPECT_THROW(decodeJson<ProcessMemoryRow>(R"({"pid":7,"name":"Safari"})"), DecodingError);
}

}  // namespace
}  // namespace vintrel
