#pragma once

#include <cstddef>
#include <cstdint>

#include "VintrelCore/Utilities/Base64.h"

namespace vintrel::testing {

// Bytes whose pattern does not repeat on any power-of-two boundary, so a
// piece delivered twice, dropped or out of order shows in a comparison;
// another seed gives another pattern.
inline Bytes patterned(std::size_t size, std::uint8_t seed = 0) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(((i * 31) ^ (i >> 8)) + seed);
    return bytes;
}

}  // namespace vintrel::testing
