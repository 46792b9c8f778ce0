#pragma once

#include <cstddef>

// The text of a number in a history file. A whole number below 9e15 is
// written as an integer ("300", "1500000000", "0" for negative zero); any
// other as the shortest text that reads back as the same double, exactly as
// std::to_chars writes it ("0.61234", "1e-05", "9.5e+15"). Saving a month of
// points makes this text a hundred thousand times a minute, so the common
// numbers (fractions and rates of a few digits) take a quicker path that
// gives the same bytes.
namespace vintrel::historyFile {

// Room for the longest number text: a double's shortest form takes at most 24.
inline constexpr std::size_t numberRoom = 32;

// Writes `value` at `at` (with room for numberRoom) and returns the end.
// Throws EncodingError for a value that is not finite.
char* writeNumber(char* at, double value);

}  // namespace vintrel::historyFile
