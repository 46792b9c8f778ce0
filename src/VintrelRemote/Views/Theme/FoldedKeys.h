#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

// Folded sections are kept as one stored text of keys joined by commas; the
// sidebar and the Macs list fold the same way, each under its own key.

// The folded keys of the stored text: pieces between commas, empty ones dropped.
std::vector<std::string> foldedGroupIDs(std::string_view text);
// The stored text after folding or unfolding one key: unfolding drops every
// copy of it, folding appends it; empty pieces go.
std::string toggledFoldedGroups(std::string_view text, std::string_view groupID);

}  // namespace vintrel
