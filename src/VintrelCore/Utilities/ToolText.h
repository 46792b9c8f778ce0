#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Small text steps shared by the parsers of command-line tool output. None of
// them fails: what does not read is absent or empty.
namespace vintrel::toolText {

// Pieces between the separators, empty pieces dropped.
std::vector<std::string> split(std::string_view text, char separator);
// Pieces between spaces and tabs, empty pieces dropped.
std::vector<std::string> splitAtBlanks(std::string_view text);
// Lines cut at every line break (line feed, carriage return and the pair of
// both, vertical tab, form feed, U+0085, U+2028, U+2029), empty lines dropped.
std::vector<std::string> lines(std::string_view text);

// The first line, trimmed of spaces and tabs, that is not empty.
std::optional<std::string> firstLine(std::string_view text);

// A whole text of decimal digits with an optional leading sign, within the
// 64-bit range.
std::optional<std::int64_t> decimal(std::string_view text);

}  // namespace vintrel::toolText
