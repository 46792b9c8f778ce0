#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

using Bytes = std::vector<std::uint8_t>;

// Standard Base64 (RFC 4648 section 4) with padding.
namespace base64 {

std::string encode(std::span<const std::uint8_t> bytes);
// Strict: the length is a multiple of four, only the standard alphabet, padding
// only at the end, no white space and no stray bits in the last character.
std::optional<Bytes> decode(std::string_view text);

}  // namespace base64

// Lower-case hexadecimal, two digits per byte.
namespace base16 {

std::string encode(std::span<const std::uint8_t> bytes);

}  // namespace base16
}  // namespace vintrel
