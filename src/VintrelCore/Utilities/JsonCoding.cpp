#include "VintrelCore/Utilities/JsonCoding.h"

#include <simdjson.h>

namespace vintrel {

DecodingError::DecodingError(std::string reason, std::string path)
    : std::runtime_error(path.empty() ? reason : path + ": " + reason), reason_(std::move(reason)), path_(std::move(path)) {}

namespace coding {

void fail(std::string message) { throw DecodingError(std::move(message)); }

std::string describeType(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number";
    default: return "an unsupported value";
    }
}

namespace {
[[noreturn]] void typeMismatch(std::string_view expected, const Json& found) {
    fail("Expected " + std::string(expected) + " but found " + describeType(found) + " instead.");
}
}  // namespace

void rethrowAt(const DecodingError& error, std::string_view place) {
    std::string path(place);
    if (!error.path().empty()) {
        if (error.path().front() != '[') path += '.';
        path += error.path();
    }
    throw DecodingError(error.reason(), std::move(path));
}

std::string indexPlace(std::size_t index) { return "[" + decimalText(static_cast<std::uint64_t>(index)) + "]"; }

bool Coder<bool>::decode(const Json& json) {
    if (!json.is_boolean()) typeMismatch("a boolean", json);
    return json.get<bool>();
}

std::string Coder<std::string>::decode(const Json& json) {
    if (!json.is_string()) typeMismatch("a string", json);
    return json.get_ref<const std::string&>();
}

double Coder<double>::decode(const Json& json) {
    if (!json.is_number()) typeMismatch("a number", json);
    return json.get<double>();
}

Json Coder<double>::encode(double value) {
    if (!std::isfinite(value)) throw EncodingError("Unable to encode the non-finite number " + formatFixed(value, 1) + ".");
    return value;
}

float Coder<float>::decode(const Json& json) {
    const double value = Coder<double>::decode(json);
    if (std::isfinite(value) && std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max())) {
        fail("The number " + json.dump() + " does not fit in a 32-bit float.");
    }
    return static_cast<float>(value);
}

namespace {
[[noreturn]] void doesNotFit(const Json& json) { fail("The number " + json.dump() + " does not fit in the expected integer type."); }

// A float that names a whole number exactly (3.0, 1e3) reads as that number.
bool wholeFloat(const Json& json, double& out) {
    const double value = json.get<double>();
    if (!std::isfinite(value) || std::trunc(value) != value) return false;
    out = value;
    return true;
}
}  // namespace

std::int64_t decodeSignedInteger(const Json& json, std::int64_t min, std::int64_t max) {
    if (!json.is_number()) typeMismatch("an integer", json);
    std::int64_t value = 0;
    if (json.is_number_unsigned()) {
        const auto u = json.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(max)) doesNotFit(json);
        value = static_cast<std::int64_t>(u);
    } else if (json.is_number_integer()) {
        value = json.get<std::int64_t>();
    } else {
        double whole = 0;
        // 2^63 as a double is out of range; -2^63 is in range.
        if (!wholeFloat(json, whole) || whole < -9223372036854775808.0 || whole >= 9223372036854775808.0) doesNotFit(json);
        value = static_cast<std::int64_t>(whole);
    }
    if (value < min || value > max) doesNotFit(json);
    return value;
}

std::uint64_t decodeUnsignedInteger(const Json& json, std::uint64_t max) {
    if (!json.is_number()) typeMismatch("an integer", json);
    std::uint64_t value = 0;
    if (json.is_number_unsigned()) {
        value = json.get<std::uint64_t>();
    } else if (json.is_number_integer()) {
        const auto s = json.get<std::int64_t>();
        if (s < 0) doesNotFit(json);
        value = static_cast<std::uint64_t>(s);
    } else {
        double whole = 0;
        if (!wholeFloat(json, whole) || whole < 0 || whole >= 18446744073709551616.0) doesNotFit(json);
        value = static_cast<std::uint64_t>(whole);
    }
    if (value > max) doesNotFit(json);
    return value;
}

KeyedCase keyedCase(const Json& json, std::span<const std::string_view> caseNames) {
    if (!json.is_object()) typeMismatch("an object", json);
    const Json* payload = nullptr;
    std::string_view name;
    int found = 0;
    for (const auto candidate : caseNames) {
        const auto it = json.find(candidate);
        if (it == json.end()) continue;
        ++found;
        payload = &*it;
        name = candidate;
    }
    if (found != 1) fail(std::string(keyedCaseCountMessage));
    if (!payload->is_object()) {
        try {
            typeMismatch("an object", *payload);
        } catch (const DecodingError& error) {
            rethrowAt(error, name);
        }
    }
    return KeyedCase{name, *payload};
}

Json keyed(std::string_view caseName, Json payload) {
    Json out = Json::object();
    out[std::string(caseName)] = std::move(payload);
    return out;
}

Bytes Coder<Bytes>::decode(const Json& json) {
    const std::string& text = json.is_string() ? json.get_ref<const std::string&>() : (typeMismatch("a Base64 string", json), std::string());
    auto bytes = base64::decode(text);
    if (!bytes) fail("Encountered Data is not valid Base64.");
    return std::move(*bytes);
}

Uuid Coder<Uuid>::decode(const Json& json) {
    const std::string text = Coder<std::string>::decode(json);
    const auto uuid = Uuid::parse(text);
    if (!uuid) fail("Attempted to decode UUID from invalid UUID string.");
    return *uuid;
}

void requireArray(const Json& json) {
    if (!json.is_array()) typeMismatch("an array", json);
}

void requireObject(const Json& json) {
    if (!json.is_object()) typeMismatch("an object", json);
}

const Json* field(const Json& object, std::string_view key) {
    requireObject(object);
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

namespace {

// Builds the same value nlohmann's parser would: non-negative integers are
// unsigned, and a repeated key keeps its last value.
Json fromElement(simdjson::dom::element element) {
    using Type = simdjson::dom::element_type;
    switch (element.type()) {
    case Type::ARRAY: {
        const simdjson::dom::array items = element.get_array().value_unsafe();
        Json array = Json::array();
        auto& values = array.get_ref<Json::array_t&>();
        values.reserve(items.size());
        for (simdjson::dom::element item : items) values.push_back(fromElement(item));
        return array;
    }
    case Type::OBJECT: {
        const simdjson::dom::object fields = element.get_object().value_unsafe();
        Json object = Json::object();
        auto& members = object.get_ref<Json::object_t&>();
        for (simdjson::dom::key_value_pair field : fields) {
            members.insert_or_assign(std::string(field.key), fromElement(field.value));
        }
        return object;
    }
    case Type::INT64: {
        const std::int64_t value = element.get_int64().value_unsafe();
        if (value >= 0) return Json(static_cast<std::uint64_t>(value));
        return Json(value);
    }
    case Type::UINT64: return Json(element.get_uint64().value_unsafe());
    case Type::DOUBLE: return Json(element.get_double().value_unsafe());
    case Type::STRING: return Json(std::string(element.get_string().value_unsafe()));
    case Type::BOOL: return Json(element.get_bool().value_unsafe());
    case Type::NULL_VALUE: return Json(nullptr);
    }
    return Json();
}

}  // namespace

void checkLimits(std::string_view text) {
    // Values are counted from above: every container and every separator may
    // start one, so a text of n values counts at most 2n.
    std::size_t depth = 0;
    std::size_t values = 1;
    const std::size_t size = text.size();
    std::size_t at = 0;
    while (at < size) {
        const char c = text[at++];
        switch (c) {
        case '"':
            while (at < size && text[at] != '"') at += text[at] == '\\' ? 2 : 1;
            ++at;
            break;
        case '[':
        case '{':
            if (++depth > maximumDepth) {
                fail("The given data nests more than " + decimalText(static_cast<std::uint64_t>(maximumDepth)) +
                     " levels deep.");
            }
            ++values;
            break;
        case ']':
        case '}':
            if (depth > 0) --depth;
            break;
        case ',':
            ++values;
            break;
        default: continue;
        }
        if (values > maximumValues) {
            fail("The given data holds more than " + decimalText(static_cast<std::uint64_t>(maximumValues)) + " values.");
        }
    }
}

// Every reply and file goes through here, and nlohmann's own reader spends
// most of a large reply's decoding time. simdjson reads the text instead;
// whatever it refuses (malformed text, a byte-order mark, integers beyond 64
// bits) is read again by nlohmann, which decides and words the failure.
Json parse(std::string_view text) {
    checkLimits(text);
    {
        // The parser keeps its buffers between texts, except after a very large one.
        constexpr std::size_t keptCapacity = 1 << 20;
        thread_local simdjson::dom::parser shared;
        simdjson::dom::parser single;
        simdjson::dom::parser& parser = text.size() <= keptCapacity ? shared : single;
        const simdjson::padded_string padded(text);
        const auto document = parser.parse(padded);
        if (!document.error()) return fromElement(document.value_unsafe());
    }
    try {
        return Json::parse(text);
    } catch (const Json::exception& error) {
        throw DecodingError(std::string("The given data was not valid JSON. ") + error.what());
    }
}

std::string serialize(const Json& json) {
    try {
        return json.dump();
    } catch (const Json::exception& error) {
        throw EncodingError(error.what());
    }
}

}  // namespace coding
}  // namespace vintrel
