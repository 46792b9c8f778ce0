/*
 * Converts between the stored comma-joined text and its list of keys, with toggling built on
 * parsing. A key must not contain a comma, or the next parse splits it.
 */
#include "FoldedKeys.h"

#include <algorithm>

namespace vintrel {

std::vector<std::string> foldedGroupIDs(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        if (comma > start) pieces.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return pieces;
}

std::string toggledFoldedGroups(std::string_view text, std::string_view groupID) {
    std::vector<std::string> pieces = foldedGroupIDs(text);
    if (std::find(pieces.begin(), pieces.end(), groupID) != pieces.end()) {
        std::erase(pieces, std::string(groupID));
    } else {
        pieces.emplace_back(groupID);
    }
    // Rejoining the parsed pieces also tidies the text: toggling "c" in "a,,b" gives "a,b,c".
    std::string joined;
    for (const std::string& piece : pieces) {
        if (!joined.empty()) joined += ',';
        joined += piece;
    }
    return joined;
}

}  // namespace vintrel
