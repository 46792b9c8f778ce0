#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>

#include "RemoteConsoleKit/Fleet/HistoryPointList.h"

namespace vintrel {
namespace {

// Points kept packed read back bit for bit, whatever their figures: the
// sign of a zero, the smallest and largest doubles, values a float holds
// and values just beside them, times that are whole, fractional, negative or
// beyond the range of a 32-bit count, and steps that change or repeat.

std::optional<std::uint64_t> bits(std::optional<double> value) {
    if (!value) return std::nullopt;
    return std::bit_cast<std::uint64_t>(*value);
}

void expectSameBits(const HistoryPoint& read, const HistoryPoint& stored, std::size_t index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(bits(read.time.secondsSince2001), bits(stored.time.secondsSince2001));
    EXPECT_EQ(read.isOnline, stored.isOnline);
    for (const auto& [key, field] : historyPointKeys::optionalFields) EXPECT_EQ(bits(read.*field), bits(stored.*field)) << key;
}

TEST(HistoryPointPacking, AwkwardFiguresAndTimesReadBackBitForBit) {
    const double awkward[] = {
        0.0, -0.0, 1.0, 0.1, 0.5, 30, 300, 1.5e9, 123456.789, 16777217.0, 3.4028234663852886e38, 3.5e38,
        FLT_MIN, FLT_TRUE_MIN, DBL_MIN, std::numeric_limits<double>::denorm_min(), DBL_MAX, -DBL_MAX,
        static_cast<double>(0.1F), std::nextafter(1.0, 2.0), std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(), -1e-300,
    };
    const double times[] = {0.0, 30.0, 60.0, 90.0, 90.5, -30.0, 2147483647.0, 2147483648.0, -2147483648.0, -2147483649.0,
                            7.3e8, 7.3e8 + 30, 7.3e8 + 60, 7.3e8 + 61.25, 1e300, -0.0};
    std::vector<HistoryPoint> stored;
    std::size_t n = 0;
    for (int round = 0; round < 30; ++round) {
        for (const double t : times) {
            HistoryPoint p{.time = Date{t}, .isOnline = n % 3 != 0};
            std::size_t k = n;
            for (const auto& [key, field] : historyPointKeys::optionalFields) {
                // Absent now and then; repeating the point before now and then.
                if (k % 5 == 1) {
                    p.*field = std::nullopt;
                } else if (k % 7 == 2 && !stored.empty()) {
                    p.*field = stored.back().*field;
                } else {
                    p.*field = awkward[k % std::size(awkward)];
                }
                k = k * 31 + 7;
            }
            stored.push_back(p);
            ++n;
        }
    }
    const HistoryPointList list(stored);
    ASSERT_GT(list.blockCount(), HistoryPointList::unpackedBlocks) << "most of the points are packed";
    ASSERT_EQ(list.size(), stored.size());
    std::size_t index = 0;
    for (const HistoryPoint& read : list) {
        expectSameBits(read, stored[index], index);
        ++index;
    }
    for (const std::size_t at : {std::size_t{0}, std::size_t{70}, stored.size() - 1}) expectSameBits(list[at], stored[at], at);
}

// A month of points, every figure present and different, takes well under
// half of what whole points took.
TEST(HistoryPointPacking, AMonthOfNoisyPointsTakesLessThanHalfTheRoom) {
    std::vector<HistoryPoint> points;
    std::uint64_t noise = 1;
    const auto next = [&] {
        noise = noise * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(noise >> 11) * 0x1.0p-53;
    };
    Date t = Date::fromUnix(1714557600);
    for (int i = 0; i < 11'231; ++i) {
        points.push_back(HistoryPoint{.time = t, .span = i < 8351 ? std::optional<double>(300) : std::nullopt,
                                      .onlineSeconds = i < 8351 ? 300 : 30, .offlineSeconds = 0, .isOnline = true,
                                      .cpu = next(), .cpuPeak = next(), .gpu = next(), .memory = next(),
                                      .swapBytes = std::floor(next() * 1e10), .disk = next(), .networkIn = next() * 1e6,
                                      .networkOut = next() * 1e5, .diskRead = next() * 1e7, .diskWrite = next() * 1e7});
        t = t.adding(i < 8351 ? 300 : 30);
    }
    const HistoryPointList list(points);
    EXPECT_LT(list.storedBytes(), points.size() * sizeof(HistoryPoint) / 2);
    EXPECT_EQ(std::vector<HistoryPoint>(list.begin(), list.end()), points);
}

}  // namespace
}  // namespace vintrel
