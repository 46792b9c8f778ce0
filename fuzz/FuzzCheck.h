#pragma once

// Shared by the fuzz targets: a check that holds in every build, and the
// round trip every decoded record must survive.

#include <cstdlib>
#include <optional>
#include <string_view>

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel::fuzz {

inline void check(bool condition) {
    if (!condition) std::abort();
}

// Decodes `text` as T; whatever decodes must encode and decode again to an
// equal value. Returns the value, or nothing when it did not decode.
template <class T>
std::optional<T> decodedRoundTrip(std::string_view text) {
    std::optional<T> value;
    try {
        value = decodeJson<T>(text);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
    check(decodeJson<T>(encodeJson(*value)) == *value);
    return value;
}

template <class T>
bool roundTrips(std::string_view text) {
    return decodedRoundTrip<T>(text).has_value();
}

}  // namespace vintrel::fuzz
