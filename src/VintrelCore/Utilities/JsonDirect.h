#pragma once

// Reading a hot reply straight from the parsed text, without building the
// general JSON tree first: the replies every Mac sends every second or every
// few seconds spent more time in that tree than in their reading.
//
// The direct reader takes only what it is sure of. Anything else (a missing
// key, a null where a value is required, a fraction or an exponent where a
// whole number goes, a number out of range, a text it refuses) makes it give
// up, and the text is read again the general way, which decides and words the
// outcome. So the two never disagree, and every strict rule of the coding
// layer keeps holding.
//
// Include from .cpp files only: it brings in the parser and the coding layer.
//
// A record reads by its field table, the one that drives its general coding:
//
//     template <>
//     struct direct::Reader<CoreTicks> : direct::Fields<CoreTicks, coreTicksFields> {};
//
//     template <>
//     CPUSnapshot decodeJson<CPUSnapshot>(std::string_view text) { return direct::decode<CPUSnapshot>(text); }

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <simdjson.h>

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel::direct {

using Element = simdjson::dom::element;

// The root of `text` as parsed, or nothing when the text is refused or lies
// outside what the direct reader takes on. Valid until the next call on the
// same thread.
std::optional<Element> parse(std::string_view text);

// Reads one value; false when it cannot be sure, leaving `out` unspecified.
template <class T>
struct Reader;

template <StrictInteger T>
struct Reader<T> {
    static bool read(Element value, T& out) {
        if (value.type() == simdjson::dom::element_type::INT64) {
            const std::int64_t read = value.get_int64().value_unsafe();
            if constexpr (std::is_signed_v<T>) {
                if (read < std::numeric_limits<T>::min() || read > std::numeric_limits<T>::max()) return false;
            } else {
                if (read < 0 || static_cast<std::uint64_t>(read) > std::numeric_limits<T>::max()) return false;
            }
            out = static_cast<T>(read);
            return true;
        }
        if (value.type() == simdjson::dom::element_type::UINT64) {
            const std::uint64_t read = value.get_uint64().value_unsafe();
            if (read > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return false;
            out = static_cast<T>(read);
            return true;
        }
        return false;
    }
};

// A zero is left to the general reader, which tells "-0" from "0" its own way.
template <>
struct Reader<double> {
    static bool read(Element value, double& out) {
        switch (value.type()) {
        case simdjson::dom::element_type::INT64:
            out = static_cast<double>(value.get_int64().value_unsafe());
            return true;
        case simdjson::dom::element_type::UINT64:
            out = static_cast<double>(value.get_uint64().value_unsafe());
            return true;
        case simdjson::dom::element_type::DOUBLE:
            out = value.get_double().value_unsafe();
            return out != 0 && std::isfinite(out);
        default:
            return false;
        }
    }
};

template <>
struct Reader<std::string> {
    static bool read(Element value, std::string& out) {
        std::string_view text;
        if (value.get_string().get(text) != simdjson::SUCCESS) return false;
        out.assign(text);
        return true;
    }
};

template <RawValueEnum E>
struct Reader<E> {
    static bool read(Element value, E& out) {
        std::string_view text;
        if (value.get_string().get(text) != simdjson::SUCCESS) return false;
        const auto found = fromRawValue<E>(text);
        if (!found) return false;
        out = *found;
        return true;
    }
};

// Null reads as no value, as an absent key does.
template <class T>
struct Reader<std::optional<T>> {
    static bool read(Element value, std::optional<T>& out) {
        if (value.is_null()) {
            out.reset();
            return true;
        }
        T read{};
        if (!Reader<T>::read(value, read)) return false;
        out = std::move(read);
        return true;
    }
};

template <class T>
struct Reader<std::vector<T>> {
    static bool read(Element value, std::vector<T>& out) {
        simdjson::dom::array array;
        if (value.get_array().get(array) != simdjson::SUCCESS) return false;
        out.clear();
        out.reserve(array.size());
        for (const Element item : array) {
            if (!Reader<T>::read(item, out.emplace_back())) return false;
        }
        return true;
    }
};

namespace detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class Record, class Member>
constexpr bool isRequired(const coding::Field<Record, Member>&) {
    return !IsOptional<Member>::value;
}

// Reads `value` into the table's field number I when `key` names it, and
// marks it found. Kept inline: it runs for every key of every record.
template <std::size_t I, class Record, class Table>
[[gnu::always_inline]] inline bool readIfNamed(std::string_view key, Element value, Record& record, const Table& table,
                                               std::uint64_t& found, bool& ok) {
    const auto& field = std::get<I>(table);
    if (key != field.key) return false;
    using Member = std::remove_reference_t<decltype(record.*(field.member))>;
    ok = Reader<Member>::read(value, record.*(field.member));
    found |= std::uint64_t{1} << I;
    return true;
}

template <class Record, class Table, std::size_t... I>
[[gnu::always_inline]] inline bool readNamed(std::string_view key, Element value, Record& record, const Table& table,
                                             std::uint64_t& found, std::index_sequence<I...>) {
    bool ok = true;
    (readIfNamed<I>(key, value, record, table, found, ok) || ...);
    return ok;
}

template <class Table, std::size_t... I>
constexpr std::uint64_t requiredMask(const Table& table, std::index_sequence<I...>) {
    return ((isRequired(std::get<I>(table)) ? std::uint64_t{1} << I : 0) | ... | 0);
}
}  // namespace detail

// A record by its field table: unknown keys are skipped, a repeated key counts
// with its last value (as in the general reader), and every required key must
// be there. `out` is a fresh record, so optional members start absent.
template <class Record, const auto& table>
struct Fields {
    static constexpr std::size_t count = std::tuple_size_v<std::remove_cvref_t<decltype(table)>>;
    static_assert(count <= 64);
    static constexpr auto indices = std::make_index_sequence<count>{};
    static constexpr std::uint64_t required = detail::requiredMask(table, indices);

    static bool read(Element value, Record& out) {
        simdjson::dom::object object;
        if (value.get_object().get(object) != simdjson::SUCCESS) return false;
        std::uint64_t found = 0;
        for (const auto [key, field] : object) {
            if (!detail::readNamed(key, field, out, table, found, indices)) return false;
        }
        return (found & required) == required;
    }
};

// Directly when the direct reader is sure, else the general way.
template <class T>
T decode(std::string_view text) {
    if (const auto root = parse(text)) {
        T value{};
        if (Reader<T>::read(*root, value)) return value;
    }
    return coding::decodeGenerally<T>(text);
}

}  // namespace vintrel::direct
