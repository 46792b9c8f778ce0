#include "VintrelCore/Utilities/LsofEscape.h"

#include "VintrelCore/Utilities/Text.h"

namespace vintrel::LsofEscape {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string decode(std::string_view text) {
    if (text.find("\\x") == std::string_view::npos) return std::string(text);
    std::string bytes;
    bytes.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            const int high = hexDigit(text[i + 2]);
            const int low = hexDigit(text[i + 3]);
            if (high >= 0 && low >= 0) {
                bytes.push_back(static_cast<char>(high * 16 + low));
                i += 4;
                continue;
            }
        }
        bytes.push_back(text[i]);
        ++i;
    }
    return text::repairedUtf8(bytes);
}

}  // namespace vintrel::LsofEscape
