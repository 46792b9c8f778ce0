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

// Reads one line of tool output from left to right, in time linear in its
// length. Lines of the shape "fields, then free text, then blanks" are read
// with it rather than with a lazy pattern, which backtracks quadratically over
// a long run of blanks. White space is Unicode's White_Space; digits are ASCII.
class LineScanner {
public:
    explicit LineScanner(std::string_view line) : rest_(line) {}

    // Skips white space; true when there was any.
    bool skipWhiteSpace();
    // The run of ASCII digits at the front, possibly empty.
    std::string_view digits();
    // A whole number of ASCII digits and the white space after it, taken
    // together; absent (with the scanner moved on) when either is missing.
    std::optional<std::int64_t> numberField();
    // The run of anything but white space at the front, possibly empty.
    std::string_view word();
    // Takes `c` when it stands at the front.
    bool take(char c);
    // Whatever is left, without the white space at its end.
    std::string_view restTrimmed() const;
    std::string_view rest() const { return rest_; }

private:
    std::string_view rest_;
};

}  // namespace vintrel::toolText
