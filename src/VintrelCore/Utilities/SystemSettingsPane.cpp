/*
 * Holds fixed lists of settings links and filters them by syntax. Each pane is built on first use
 * and shared by reference afterwards; candidateURLs passes its links through isWellFormedURL,
 * which checks form alone and not whether anything opens the link.
 */
#include "VintrelCore/Utilities/SystemSettingsPane.h"

#include <cstring>

namespace vintrel {

const SystemSettingsPane& SystemSettingsPane::sound() {
    static const SystemSettingsPane pane{
        "sound", "Sound", {"x-apple.systempreferences:com.apple.Sound-Settings.extension", std::string(rootURLString)}};
    return pane;
}

const SystemSettingsPane& SystemSettingsPane::softwareUpdate() {
    static const SystemSettingsPane pane{"softwareUpdate",
                                         "Software Update",
                                         {"x-apple.systempreferences:com.apple.Software-Update-Settings.extension",
                                          "x-apple.systempreferences:com.apple.preferences.softwareupdate",
                                          std::string(rootURLString)}};
    return pane;
}

std::vector<std::string> SystemSettingsPane::candidateURLs() const {
    std::vector<std::string> out;
    for (const auto& text : urlStrings) {
        if (isWellFormedURL(text)) out.push_back(text);
    }
    return out;
}

// The rest after the colon may be empty, which lets the front page link through: in
// "x-apple.systempreferences:" the colon is at 25 and the size is 26, so the second loop never
// runs.
bool isWellFormedURL(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (!isAlpha(text[0])) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = text[i];
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    for (std::size_t i = colon + 1; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The range test comes first because strchr would also find a zero byte, matching the
        // list's own terminator.
        if (c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\^`{|}", c) != nullptr) return false;
    }
    return true;
}

}  // namespace vintrel
