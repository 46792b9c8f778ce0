#include "ProcessVeskKit/Models/TextPieces.h"

#include <algorithm>

#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel::TextPieces {

std::vector<std::string_view> nonEmptyPieces(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::optional<std::int64_t> wholeNumber(std::string_view text) { return toolText::decimal(text); }

}  // namespace vintrel::TextPieces
