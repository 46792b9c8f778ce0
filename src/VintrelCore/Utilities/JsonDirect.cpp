#include "VintrelCore/Utilities/JsonDirect.h"

#include <algorithm>
#include <new>

namespace vintrel::direct {

std::optional<Element> parse(std::string_view text) {
    // The bounds every text is held to, without a pass of their own: a text
    // this short holds fewer values than allowed, and the parser refuses to
    // nest deeper than a reply does, well within the allowed depth. What it
    // refuses, the general reader checks and words.
    constexpr std::size_t longestText = 1 << 20;
    static_assert(longestText / 3 * 2 + 2 < coding::maximumValues);
    constexpr std::size_t deepestNesting = 16;
    static_assert(deepestNesting < coding::maximumDepth);
    if (text.size() > longestText) return std::nullopt;
    thread_local simdjson::dom::parser parser = [] {
        simdjson::dom::parser made;
        if (made.allocate(simdjson::SIMDJSON_PADDING, deepestNesting) != simdjson::SUCCESS) throw std::bad_alloc();
        return made;
    }();
    thread_local std::vector<char> input;
    if (input.size() < text.size() + simdjson::SIMDJSON_PADDING) input.resize(text.size() + simdjson::SIMDJSON_PADDING);
    std::copy(text.begin(), text.end(), input.begin());
    std::fill_n(input.begin() + static_cast<std::ptrdiff_t>(text.size()), simdjson::SIMDJSON_PADDING, '\0');
    Element root;
    if (parser.parse(input.data(), text.size(), false).get(root) != simdjson::SUCCESS) return std::nullopt;
    return root;
}

}  // namespace vintrel::direct
