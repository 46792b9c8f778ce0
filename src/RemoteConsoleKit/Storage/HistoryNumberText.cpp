#include "RemoteConsoleKit/Storage/HistoryNumberText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel::historyFile {

namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr std::array<std::uint64_t, 20> powersOfTen = [] {
    std::array<std::uint64_t, 20> powers{};
    std::uint64_t power = 1;
    for (auto& p : powers) {
        p = power;
        power *= 10;
    }
    return powers;
}();

// The whole numbers from `first` to `last` at one scale, taken to the scale
// `divisor` times coarser when a whole number there still lies in between.
// The divisor is a constant, so the divisions are multiplications.
template <std::uint64_t divisor>
bool dropDigits(std::uint64_t& first, std::uint64_t& last) {
    const std::uint64_t coarseFirst = first / divisor + (first % divisor != 0 ? 1 : 0);
    const std::uint64_t coarseLast = last / divisor;
    if (coarseFirst > coarseLast) return false;
    first = coarseFirst;
    last = coarseLast;
    return true;
}

constexpr std::array<char, 200> digitPairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

void writeFourDigits(char* at, std::uint32_t value) {
    std::memcpy(at, &digitPairs[2 * (value / 100)], 2);
    std::memcpy(at + 2, &digitPairs[2 * (value % 100)], 2);
}

void writeEightDigits(char* at, std::uint32_t value) {
    writeFourDigits(at, value / 10'000);
    writeFourDigits(at + 4, value % 10'000);
}

// Below 10^20, as twenty digits with leading zeros: the digits are made in
// independent groups rather than one after the other.
void writeTwentyDigits(char* at, std::uint64_t value) {
    const std::uint64_t top = value / 10'000'000'000'000'000;
    const std::uint64_t rest = value % 10'000'000'000'000'000;
    writeFourDigits(at, static_cast<std::uint32_t>(top));
    writeEightDigits(at + 4, static_cast<std::uint32_t>(rest / 100'000'000));
    writeEightDigits(at + 12, static_cast<std::uint32_t>(rest % 100'000'000));
}

// How many digits `value` (at least 1) has.
int digitCount(std::uint64_t value) {
    const int estimate = static_cast<int>(std::bit_width(value)) * 1233 >> 12;
    return estimate + (value >= powersOfTen[static_cast<std::size_t>(estimate)] ? 1 : 0);
}

// The fewest fractional digits that read back as `value`, nearest to it,
// in fixed notation; that is the shortest form for a number that is not
// whole, from 0.001 up (scientific notation takes more characters there).
// Exact integer arithmetic on the double's bits: the value is m / 2^q, and
// the numbers that read back as it lie halfway to its neighbours on either
// side. Gives nullptr where the answer is not plain (a tie between two
// nearest texts) or does not fit its copies (over 14 digits before the
// point), leaving those few to the general writer.
char* writeShortFixed(char* at, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t m = fraction | (std::uint64_t{1} << 52);
    // value = m / 2^q; the caller's range keeps q in 1...62.
    const int q = 1075 - biased;
    if (q < 1 || q > 62) return nullptr;
    // In units of 2^-(q+2): the value, and the ends of the numbers that read
    // back as it. Below a power of two the gap to the next smaller double is
    // half as wide.
    const std::uint64_t centre = 4 * m;
    const std::uint64_t high = centre + 2;
    const std::uint64_t low = fraction == 0 ? centre - 1 : centre - 2;
    // A number exactly on an end reads back as this value only when its
    // mantissa is even (ties round to even).
    const bool endsIncluded = (m & 1) == 0;
    const int shift = q + 2;
    const Wide one = 1;
    // Enough digits that the range holds a whole number for sure:
    // 10^k > 2^(q+1), and at most 19.
    int k = ((q + 1) * 78913 >> 18) + 1;
    const std::uint64_t scale = powersOfTen[static_cast<std::size_t>(k)];
    const Wide lowScaled = Wide{low} * scale;
    const Wide highScaled = Wide{high} * scale;
    auto first = static_cast<std::uint64_t>(endsIncluded ? (lowScaled + (one << shift) - 1) >> shift : (lowScaled >> shift) + 1);
    auto last = static_cast<std::uint64_t>(endsIncluded ? highScaled >> shift : (highScaled - 1) >> shift);
    if (first > last) return nullptr;
    // Drops as many digits as still leave a number in range: whichever can
    // go, at most 18, in steps of 16, 8, 4, 2 and 1.
    if (k > 16 && dropDigits<10'000'000'000'000'000>(first, last)) k -= 16;
    if (k > 8 && dropDigits<100'000'000>(first, last)) k -= 8;
    if (k > 4 && dropDigits<10'000>(first, last)) k -= 4;
    if (k > 2 && dropDigits<100>(first, last)) k -= 2;
    if (k > 1 && dropDigits<10>(first, last)) k -= 1;
    const Wide exact = Wide{centre} * powersOfTen[static_cast<std::size_t>(k)];
    const Wide rest = exact & ((one << shift) - 1);
    const Wide half = one << (shift - 1);
    if (rest == half) return nullptr;
    const auto nearest = static_cast<std::uint64_t>(exact >> shift) + (rest > half ? 1 : 0);
    if (nearest < first || nearest > last) return nullptr;

    // Copies of fixed sizes are quicker than ones of varying size; with
    // at most 14 digits before the point they stay within numberRoom.
    char digits[48]{};
    writeTwentyDigits(digits, nearest);
    const int length = digitCount(nearest);
    const int whole = std::max(length - k, 1);
    if (whole > 14) return nullptr;
    if (negative) *at++ = '-';
    std::memcpy(at, digits + 20 - k - whole, 16);
    at += whole;
    *at++ = '.';
    std::memcpy(at, digits + 20 - k, 16);
    if (k > 16) std::memcpy(at + 16, digits + 36 - k, 8);
    return at + k;
}

}  // namespace

char* writeNumber(char* at, double value) {
    if (!std::isfinite(value)) throw EncodingError("Unable to encode a non-finite number in a history point.");
    const double size = std::abs(value);
    // Times and second counts are whole numbers: the integer form is quick
    // to make.
    if (value == std::trunc(value) && size < 9.0e15) {
        return std::to_chars(at, at + numberRoom, static_cast<std::int64_t>(value)).ptr;
    }
    if (size >= 1e-3) {
        if (char* end = writeShortFixed(at, value)) return end;
    }
    return std::to_chars(at, at + numberRoom, value).ptr;
}

}  // namespace vintrel::historyFile
