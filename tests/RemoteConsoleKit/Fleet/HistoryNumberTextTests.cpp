#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "RemoteConsoleKit/Storage/HistoryNumberText.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {
namespace {

// The text history files have always held: whole numbers below 9e15 as
// integers, every other number as the general shortest form.
std::string generalText(double value) {
    char buffer[64];
    if (value == std::trunc(value) && std::abs(value) < 9.0e15) {
        return {buffer, std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(value)).ptr};
    }
    return {buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr};
}

std::string writtenText(double value) {
    char buffer[historyFile::numberRoom];
    return {buffer, historyFile::writeNumber(buffer, value)};
}

// Checks the value, its negation and its nearest neighbours; returns how many
// texts differed (each reported).
int mismatches(double value) {
    int failed = 0;
    for (const double v : {value, -value, std::nextafter(value, 0.0), std::nextafter(value, INFINITY)}) {
        if (!std::isfinite(v)) continue;
        const std::string expected = generalText(v);
        const std::string written = writtenText(v);
        if (written != expected && failed++ < 5) {
            ADD_FAILURE() << std::hexfloat << v << std::defaultfloat << ": wrote " << written << ", expected " << expected;
        }
    }
    return failed;
}

TEST(HistoryNumberText, EdgesOfEveryFormWriteTheGeneralText) {
    const double cases[] = {
        0.0, -0.0, 0.1, 0.2, 0.3, 0.5, 0.95, 0.61234, 0.07, 1.0 / 3, 2.0 / 3,
        // Where fixed and scientific notation trade places.
        0.001, 0.0011, 0.00123, 0.000999, 0.0001, 0.00012, 1e-5, 1.5e-4,
        // Rates and byte counts, whole and not.
        123456.789, 9876.5, 4096.25, 65536, 1.5e9, 1e6, 1e15, 1e16, 9e15, 8.999999999999999e15,
        // Around 2^52 and 2^53, where doubles stop having fractions and
        // whole numbers stop being exact.
        4503599627370495.5, 4503599627370496.0, 2251799813685247.75, 1125899906842623.25, 1125899906842624.75,
        9007199254740992.0, 9007199254740994.0, 18014398509481988.0, 1e22, 1e23,
        // Powers of two: the gap below is half the gap above.
        0x1p-10, 0x1p-9, 0x1p-1, 0x1p10, 0x1p40, 0x1p51, 0x1.0000000000001p-10,
        // Large and small exponents, subnormals.
        1e300, 1.7976931348623157e308, 1e-300, 2.2250738585072014e-308, 4.9e-324, 1e-320,
        // The most digits a double needs.
        0.30000000000000004, 2.2204460492503131e-16, 1.2345678901234567e-3, 98765.43210987654,
    };
    for (const double value : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(mismatches(value), 0);
    }
    char buffer[historyFile::numberRoom];
    EXPECT_THROW(historyFile::writeNumber(buffer, std::numeric_limits<double>::quiet_NaN()), EncodingError);
    EXPECT_THROW(historyFile::writeNumber(buffer, INFINITY), EncodingError);
    EXPECT_THROW(historyFile::writeNumber(buffer, -INFINITY), EncodingError);
}

// Random values of every shape a figure takes, and of no particular shape.
TEST(HistoryNumberText, RandomValuesWriteTheGeneralText) {
    std::mt19937_64 engine(36);
    const auto unit = [&] { return static_cast<double>(engine() >> 11) * 0x1.0p-53; };
    const struct {
        const char* shape;
        std::function<double()> make;
    } shapes[] = {
        {"any bits", [&] { return std::bit_cast<double>(engine()); }},
        {"fractions", unit},
        {"rates", [&] { return unit() * std::pow(10.0, static_cast<double>(engine() % 16)); }},
        {"short decimals",
         [&] {
             const auto digits = static_cast<int>(engine() % 16);
             return static_cast<double>(engine() % 1'000'000'000'000'000ULL) / std::pow(10.0, digits);
         }},
        {"quarters near 2^52", [&] { return static_cast<double>(engine() % (1ULL << 52)) + 0.25 * static_cast<double>(engine() % 4); }},
        {"whole above 2^53", [&] { return std::ldexp(static_cast<double>(engine() >> 11), static_cast<int>(engine() % 40)); }},
        {"tiny", [&] { return std::ldexp(unit(), -static_cast<int>(engine() % 1074)); }},
    };
    for (const auto& [shape, make] : shapes) {
        SCOPED_TRACE(shape);
        int failed = 0;
        for (int i = 0; i < 20'000 && failed < 5; ++i) failed += mismatches(make());
        EXPECT_EQ(failed, 0);
    }
}

}  // namespace
}  // namespace vintrel
