#include "VintrelCore/Utilities/ByteSizeText.h"

#include <cmath>
#include <string>

#include "VintrelCore/Utilities/LooseJSON.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel::ByteSizeText {

namespace {

std::optional<int> power(char unit) {
    switch (unit) {
    case 'K':
    case 'k': return 1;
    case 'M': return 2;
    case 'G': return 3;
    case 'T': return 4;
    case 'P': return 5;
    default: return std::nullopt;
    }
}

}  // namespace

// Reads "<digits>[.<digits>] [unit][B]": white space (Unicode White_Space)
// around the whole and between number and unit, the unit one of K k M G T P
// with an optional "i" (powers of 1024). The text is read from both ends in
// one pass each, so long runs of white space cost linear time.
std::optional<std::uint64_t> parse(std::string_view text) {
    const std::string whole = vintrel::text::trimmed(text);
    std::string_view rest = whole;
    std::size_t numberEnd = 0;
    while (numberEnd < rest.size() && rest[numberEnd] >= '0' && rest[numberEnd] <= '9') ++numberEnd;
    if (numberEnd == 0) return std::nullopt;
    if (numberEnd < rest.size() && rest[numberEnd] == '.') {
        std::size_t fraction = numberEnd + 1;
        while (fraction < rest.size() && rest[fraction] >= '0' && rest[fraction] <= '9') ++fraction;
        if (fraction > numberEnd + 1) numberEnd = fraction;
    }
    const std::string_view numberText = rest.substr(0, numberEnd);
    rest.remove_prefix(numberEnd);
    // The suffix, from the right: an optional "B", "i", then unit letter.
    if (!rest.empty() && rest.back() == 'B') rest.remove_suffix(1);
    const bool binary = !rest.empty() && rest.back() == 'i';
    if (binary) rest.remove_suffix(1);
    int exponent = 0;
    if (!rest.empty()) {
        if (const auto p = power(rest.back())) {
            exponent = *p;
            rest.remove_suffix(1);
        } else if (binary) {
            return std::nullopt;  // the unit "i" alone
        }
    } else if (binary) {
        return std::nullopt;
    }
    if (!vintrel::text::trimmed(rest).empty()) return std::nullopt;
    double number = 0;
    if (!parseDouble(numberText, number)) return std::nullopt;
    const double value = number * std::pow(binary ? 1024.0 : 1000.0, exponent);
    if (!(value >= 0 && value < 1.8e19)) return std::nullopt;
    return static_cast<std::uint64_t>(roundHalfAwayFromZero(value));
}

std::optional<double> percent(std::string_view text) {
    std::string rest = vintrel::text::trimmed(text, vintrel::text::TrimSet::spacesAndTabs);
    std::erase(rest, '%');
    return LooseJSON::numberText(rest);
}

}  // namespace vintrel::ByteSizeText
