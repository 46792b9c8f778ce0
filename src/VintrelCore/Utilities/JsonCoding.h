#pragma once

// The one JSON coding layer. Every record's to_json/from_json (in its .cpp
// file) reads and writes through these helpers, so that the strict rules hold
// everywhere: a required key that is missing, null or of the wrong type fails
// the whole value; unknown keys are ignored; absent optionals are left out;
// integers are range-checked and never taken from booleans or fractions.
//
// Include this only from .cpp files: headers use <nlohmann/json_fwd.hpp>.

#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "VintrelCore/Utilities/Base64.h"
#include "VintrelCore/Utilities/Date.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/RawValues.h"
#include "VintrelCore/Utilities/Uuid.h"

namespace vintrel {

using Json = nlohmann::json;

// A value that could not be decoded. `reason` says what was wrong and `path`
// where ("cores[3].user"); what() joins them.
class DecodingError : public std::runtime_error {
public:
    explicit DecodingError(std::string reason, std::string path = {});
    const std::string& reason() const { return reason_; }
    const std::string& path() const { return path_; }

private:
    std::string reason_;
    std::string path_;
};

class EncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace coding {

inline constexpr std::string_view keyedCaseCountMessage = "Invalid number of keys found, expected one.";

[[noreturn]] void fail(std::string message);
std::string describeType(const Json& value);

// Records: found by argument-dependent lookup of the record's own
// from_json/to_json, declared in its header and defined in its .cpp file.
template <class T>
struct Coder {
    static T decode(const Json& json) {
        T value{};
        from_json(json, value);
        return value;
    }
    static Json encode(const T& value) {
        Json json;
        to_json(json, value);
        return json;
    }
};

template <class T>
T decode(const Json& json) {
    return Coder<T>::decode(json);
}

template <class T>
Json encode(const T& value) {
    return Coder<T>::encode(value);
}

template <>
struct Coder<bool> {
    static bool decode(const Json& json);
    static Json encode(bool value) { return value; }
};

template <>
struct Coder<std::string> {
    static std::string decode(const Json& json);
    static Json encode(const std::string& value) { return value; }
};

template <>
struct Coder<double> {
    static double decode(const Json& json);
    static Json encode(double value);
};

template <>
struct Coder<float> {
    static float decode(const Json& json);
    static Json encode(float value) { return Coder<double>::encode(value); }
};

// Strict integers: a boolean, a fraction, a negative number for an unsigned
// type or a value outside the type's range fails. A float with no fraction
// (3.0, 1e3) is accepted, as it names the same whole number.
std::int64_t decodeSignedInteger(const Json& json, std::int64_t min, std::int64_t max);
std::uint64_t decodeUnsignedInteger(const Json& json, std::uint64_t max);

template <StrictInteger T>
struct Coder<T> {
    static T decode(const Json& json) {
        if constexpr (std::is_signed_v<T>) {
            return static_cast<T>(decodeSignedInteger(json, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
        } else {
            return static_cast<T>(decodeUnsignedInteger(json, std::numeric_limits<T>::max()));
        }
    }
    static Json encode(T value) { return value; }
};

template <RawValueEnum E>
struct Coder<E> {
    static E decode(const Json& json) {
        const std::string text = Coder<std::string>::decode(json);
        if (const auto value = fromRawValue<E>(text)) return *value;
        fail("Cannot initialize from invalid raw value \"" + text + "\".");
    }
    static Json encode(E value) { return std::string(rawValue(value)); }
};

// The keyed form of an enumeration: {"case": {payload}}. Keys that name no
// case are ignored; exactly one case key must remain.
struct KeyedCase {
    std::string_view name;
    const Json& payload;  // always an object
};
KeyedCase keyedCase(const Json& json, std::span<const std::string_view> caseNames);
Json keyed(std::string_view caseName, Json payload = Json::object());

template <KeyedEnum E>
struct Coder<E> {
    static E decode(const Json& json) {
        std::array<std::string_view, KeyedCases<E>::table.size()> names{};
        for (std::size_t i = 0; i < names.size(); ++i) names[i] = KeyedCases<E>::table[i].second;
        const KeyedCase found = keyedCase(json, names);
        return *detail::caseNamed<E>(KeyedCases<E>::table, found.name);
    }
    static Json encode(E value) { return keyed(caseName(value)); }
};

template <>
struct Coder<Bytes> {
    static Bytes decode(const Json& json);
    static Json encode(const Bytes& value) { return base64::encode(value); }
};

template <>
struct Coder<Uuid> {
    static Uuid decode(const Json& json);
    static Json encode(const Uuid& value) { return value.text(); }
};

template <>
struct Coder<Date> {
    static Date decode(const Json& json) { return Date{Coder<double>::decode(json)}; }
    static Json encode(const Date& value) { return Coder<double>::encode(value.secondsSince2001); }
};

template <class T>
struct Coder<std::optional<T>> {
    static std::optional<T> decode(const Json& json) {
        if (json.is_null()) return std::nullopt;
        return Coder<T>::decode(json);
    }
    static Json encode(const std::optional<T>& value) { return value ? Coder<T>::encode(*value) : Json(nullptr); }
};

void requireArray(const Json& json);
void requireObject(const Json& json);
// Prefixes a nested failure with where it happened ("cores[3].user: ...").
[[noreturn]] void rethrowAt(const DecodingError& error, std::string_view place);
std::string indexPlace(std::size_t index);

template <class T>
struct Coder<std::vector<T>> {
    static std::vector<T> decode(const Json& json) {
        requireArray(json);
        std::vector<T> out;
        out.reserve(json.size());
        std::size_t index = 0;
        for (const auto& element : json) {
            try {
                out.push_back(Coder<T>::decode(element));
            } catch (const DecodingError& error) {
                rethrowAt(error, indexPlace(index));
            }
            ++index;
        }
        return out;
    }
    static Json encode(const std::vector<T>& values) {
        Json out = Json::array();
        for (const auto& v : values) out.push_back(Coder<T>::encode(v));
        return out;
    }
};

// Integer keys travel as their decimal texts ("+" allowed before the digits,
// "-" for signed types, nothing else).
template <StrictInteger K>
K parseIntegerKey(std::string_view key) {
    std::string_view digits = key;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    K value{};
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || digits.front() == '+' || result.ec != std::errc{} || result.ptr != digits.data() + digits.size()) {
        fail("Key \"" + std::string(key) + "\" is not an integer in range.");
    }
    return value;
}

template <StrictInteger K, class V>
struct Coder<std::map<K, V>> {
    static std::map<K, V> decode(const Json& json) {
        requireObject(json);
        std::map<K, V> out;
        for (const auto& [key, element] : json.items()) {
            const K k = parseIntegerKey<K>(key);
            try {
                out.emplace(k, Coder<V>::decode(element));
            } catch (const DecodingError& error) {
                rethrowAt(error, key);
            }
        }
        return out;
    }
    static Json encode(const std::map<K, V>& values) {
        Json out = Json::object();
        for (const auto& [k, v] : values) {
            using Wide = std::conditional_t<std::is_signed_v<K>, std::int64_t, std::uint64_t>;
            out[decimalText(static_cast<Wide>(k))] = Coder<V>::encode(v);
        }
        return out;
    }
};

template <class V>
struct Coder<std::map<std::string, V>> {
    static std::map<std::string, V> decode(const Json& json) {
        requireObject(json);
        std::map<std::string, V> out;
        for (const auto& [key, element] : json.items()) {
            try {
                out.emplace(key, Coder<V>::decode(element));
            } catch (const DecodingError& error) {
                rethrowAt(error, key);
            }
        }
        return out;
    }
    static Json encode(const std::map<std::string, V>& values) {
        Json out = Json::object();
        for (const auto& [k, v] : values) out[k] = Coder<V>::encode(v);
        return out;
    }
};

// ---- Fields of a record ----

// The value under `key`, or nullptr when the key is missing or null.
// `object` must be a JSON object (checked).
const Json* field(const Json& object, std::string_view key);

template <class T>
T required(const Json& object, std::string_view key) {
    const Json* value = field(object, key);
    if (value == nullptr) fail("No value associated with key \"" + std::string(key) + "\".");
    try {
        return Coder<T>::decode(*value);
    } catch (const DecodingError& error) {
        rethrowAt(error, key);
    }
}

template <class T>
std::optional<T> optional(const Json& object, std::string_view key) {
    const Json* value = field(object, key);
    if (value == nullptr) return std::nullopt;
    try {
        return Coder<T>::decode(*value);
    } catch (const DecodingError& error) {
        rethrowAt(error, key);
    }
}

template <class T>
void put(Json& object, std::string_view key, const T& value) {
    object[std::string(key)] = Coder<T>::encode(value);
}

// An absent optional is left out.
template <class T>
void put(Json& object, std::string_view key, const std::optional<T>& value) {
    if (value) object[std::string(key)] = Coder<T>::encode(*value);
}

// ---- Records as one table of fields ----
//
// A plain record names each key once, in a table that drives both
// directions:
//
//     constexpr auto usageFields = coding::fields(
//         coding::member("total", &CPUUsage::total),
//         coding::member("gpu", &CPUUsage::gpu));   // std::optional: optional key
//
//     void to_json(Json& json, const CPUUsage& v) { coding::encodeFields(json, v, usageFields); }
//     void from_json(const Json& json, CPUUsage& v) { coding::decodeFields(json, v, usageFields); }
//
// A member of type std::optional<T> is an optional key (left out when absent,
// absent when missing or null); every other member is a required key.

template <class Record, class Member>
struct Field {
    std::string_view key;
    Member Record::*member;
};

template <class Record, class Member>
constexpr Field<Record, Member> member(std::string_view key, Member Record::*pointer) {
    return Field<Record, Member>{key, pointer};
}

template <class... F>
constexpr std::tuple<F...> fields(F... list) {
    return std::tuple<F...>{list...};
}

namespace detail {
template <class T>
struct OptionalMember : std::false_type {};
template <class T>
struct OptionalMember<std::optional<T>> : std::true_type {
    using Value = T;
};

template <class Record, class Member>
void encodeField(Json& json, const Record& value, const Field<Record, Member>& f) {
    put(json, f.key, value.*(f.member));
}

template <class Record, class Member>
void decodeField(const Json& json, Record& value, const Field<Record, Member>& f) {
    if constexpr (OptionalMember<Member>::value) {
        value.*(f.member) = optional<typename OptionalMember<Member>::Value>(json, f.key);
    } else {
        value.*(f.member) = required<Member>(json, f.key);
    }
}
}  // namespace detail

template <class Record, class... F>
void encodeFields(Json& json, const Record& value, const std::tuple<F...>& table) {
    json = Json::object();
    std::apply([&](const auto&... f) { (detail::encodeField(json, value, f), ...); }, table);
}

// Keys are read in table order, so the first failing key is the one reported.
// A failure leaves `value` as it was.
template <class Record, class... F>
void decodeFields(const Json& json, Record& value, const std::tuple<F...>& table) {
    requireObject(json);
    Record read = value;
    std::apply([&](const auto&... f) { (detail::decodeField(json, read, f), ...); }, table);
    value = std::move(read);
}

// ---- Whole texts ----

// What one text may make the reader build. Texts come from peers and files,
// and a small text can describe a large tree ("[[[[..." or "[[],[],..." cost
// tens of bytes of memory for every byte read), so both are refused before
// anything is built. No reply or file of this system comes near either bound.
inline constexpr std::size_t maximumDepth = 64;
inline constexpr std::size_t maximumValues = std::size_t{1} << 20;

// Throws DecodingError when the text nests containers deeper than
// maximumDepth or holds more than maximumValues values. A quick count that
// builds nothing; it assumes nothing about the text's validity.
void checkLimits(std::string_view text);

// Reads a whole JSON text within the limits above.
Json parse(std::string_view text);
std::string serialize(const Json& json);

// Decodes a whole JSON text into T through the tree; any failure is a
// DecodingError. The replies read straight from their text come back here
// for whatever they are not sure of.
template <class T>
T decodeGenerally(std::string_view text) {
    const Json json = parse(text);
    try {
        return decode<T>(json);
    } catch (const Json::exception& error) {
        throw DecodingError(error.what());
    }
}

}  // namespace coding

// Decodes a whole JSON text into T; any failure is a DecodingError.
template <class T>
T decodeJson(std::string_view text) {
    return coding::decodeGenerally<T>(text);
}

template <class T>
std::string encodeJson(const T& value) {
    return coding::serialize(coding::encode(value));
}

}  // namespace vintrel
