#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vintrel::panels {

// The parts in order with `separator` between them; empty parts stay in.
inline std::string joinedWith(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (std::size_t index = 0; index < parts.size(); ++index) {
        if (index > 0) text += separator;
        text += parts[index];
    }
    return text;
}

inline constexpr std::string_view middleDot = " \u00b7 ";

}  // namespace vintrel::panels
