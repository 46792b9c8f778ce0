#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

// One value of an XML property list, as the registry tool prints it with -a.
// Integers keep their sign and magnitude apart so that the full unsigned
// 64-bit range and negative values both survive.
struct PropertyList {
    enum class Kind { string, data, integer, real, boolean, date, array, dictionary };

    Kind kind = Kind::string;
    std::string text;  // a string's UTF-8 text, or the bytes of data
    bool negative = false;
    std::uint64_t magnitude = 0;  // an integer's absolute value
    double real = 0;              // a real, or a date as seconds since 2001
    bool boolean = false;
    std::vector<std::string> keys;     // a dictionary's keys, in document order
    std::vector<PropertyList> items;   // an array's elements, or a dictionary's values

    // Reads a whole XML document. Absent when it is not a well-formed property
    // list; nesting deeper than `maxDepth` also counts as unreadable.
    static std::optional<PropertyList> parse(std::string_view document, std::size_t maxDepth = 256);

    bool isDictionary() const { return kind == Kind::dictionary; }
    bool isArray() const { return kind == Kind::array; }
    // A dictionary's value for `key` (the last one when a key repeats); null
    // for a missing key or when this is not a dictionary.
    const PropertyList* find(std::string_view key) const;
};

}  // namespace vintrel
