#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

// Deep links into the Mac's settings application, most specific first; the
// front page is every pane's last fallback.
struct SystemSettingsPane {
    std::string id;
    std::string title;
    std::vector<std::string> urlStrings;

    static constexpr std::string_view scheme = "x-apple.systempreferences";
    static constexpr std::string_view rootURLString = "x-apple.systempreferences:";

    static const SystemSettingsPane& sound();
    static const SystemSettingsPane& softwareUpdate();

    // The entries of `urlStrings` that are well-formed URLs, in order.
    std::vector<std::string> candidateURLs() const;

    friend bool operator==(const SystemSettingsPane&, const SystemSettingsPane&) = default;
};

// A scheme (a letter, then letters, digits, "+", "-" or "."), a ":", and a
// rest of printable ASCII without blanks or characters a URL may not carry.
bool isWellFormedURL(std::string_view text);

}  // namespace vintrel
