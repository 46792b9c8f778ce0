#include "VintrelCore/Utilities/LooseJSON.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel::LooseJSON {

using Json = nlohmann::json;

namespace {

// The value under `key`, or nullptr for a missing key, a null value, or a
// `map` that is not an object.
const Json* valueAt(const Json& map, std::string_view key) {
    if (!map.is_object()) return nullptr;
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) return nullptr;
    return &*it;
}

std::optional<Json> readDocument(std::string_view text) {
    try {
        coding::checkLimits(text);
        Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (value.is_discarded()) return std::nullopt;
        return value;
    } catch (const Json::exception&) {
        return std::nullopt;
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

std::string numberAsText(const Json& number) {
    if (number.is_number_unsigned()) return decimalText(number.get<std::uint64_t>());
    if (number.is_number_integer()) return decimalText(number.get<std::int64_t>());
    const double value = number.get<double>();
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9223372036854775808.0) {
        return decimalText(static_cast<std::int64_t>(value));
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::optional<double> numberText(std::string_view text) {
    // strtod skips leading white space; a whole-text number has none.
    if (text.empty() || text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r')) return std::nullopt;
    double value = 0;
    if (!parseDouble(text, value)) return std::nullopt;
    return value;
}

std::optional<Json> parse(std::string_view text) {
    const std::string trimmed = vintrel::text::trimmed(text);
    if (trimmed.empty()) return std::nullopt;
    return readDocument(trimmed);
}

std::vector<Json> objects(std::string_view text) {
    std::vector<Json> out;
    if (auto document = parse(text)) {
        if (document->is_array()) {
            for (auto& element : *document) {
                if (element.is_object()) out.push_back(std::move(element));
            }
            return out;
        }
        if (document->is_object()) {
            out.push_back(std::move(*document));
            return out;
        }
    }
    for (const auto& line : toolText::lines(text)) {
        const std::string trimmed = vintrel::text::trimmed(line);
        if (trimmed.empty()) continue;
        if (auto value = readDocument(trimmed); value && value->is_object()) out.push_back(std::move(*value));
    }
    return out;
}

std::optional<std::string> string(const Json& map, std::string_view key) {
    const Json* value = valueAt(map, key);
    if (value == nullptr) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    if (value->is_number()) return numberAsText(*value);
    return std::nullopt;
}

std::optional<std::string> text(const Json& map, std::string_view key) {
    const auto raw = string(map, key);
    if (!raw) return std::nullopt;
    std::string trimmed = vintrel::text::trimmed(*raw);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

std::optional<double> doubleValue(const Json& map, std::string_view key) {
    const Json* value = valueAt(map, key);
    if (value == nullptr) return std::nullopt;
    if (value->is_number()) return value->get<double>();
    if (value->is_string()) return numberText(vintrel::text::trimmed(value->get_ref<const std::string&>(), vintrel::text::TrimSet::spacesAndTabs));
    return std::nullopt;
}

std::optional<std::int64_t> intValue(const Json& map, std::string_view key) {
    const auto value = doubleValue(map, key);
    if (!value || !std::isfinite(*value) || std::fabs(*value) >= 9e15) return std::nullopt;
    return static_cast<std::int64_t>(*value);
}

std::optional<std::uint64_t> uint64(const Json& map, std::string_view key) {
    const auto value = doubleValue(map, key);
    if (!value || !std::isfinite(*value) || *value < 0 || *value >= 1.8e19) return std::nullopt;
    return static_cast<std::uint64_t>(*value);
}

std::optional<bool> boolValue(const Json& map, std::string_view key) {
    const Json* value = valueAt(map, key);
    if (value == nullptr) return std::nullopt;
    if (value->is_boolean()) return value->get<bool>();
    // Any number other than zero, fractions included, reads as true.
    if (value->is_number()) return value->get<double>() != 0;
    if (value->is_string()) {
        const std::string word = vintrel::text::lowercased(value->get_ref<const std::string&>());
        if (word == "true" || word == "yes" || word == "1") return true;
        if (word == "false" || word == "no" || word == "0") return false;
    }
    return std::nullopt;
}

std::optional<Json> object(const Json& map, std::string_view key) {
    const Json* value = valueAt(map, key);
    if (value == nullptr || !value->is_object()) return std::nullopt;
    return *value;
}

std::vector<Json> array(const Json& map, std::string_view key) {
    std::vector<Json> out;
    const Json* value = valueAt(map, key);
    if (value == nullptr || !value->is_array()) return out;
    for (const auto& element : *value) {
        if (element.is_object()) out.push_back(element);
    }
    return out;
}

std::vector<std::string> strings(const Json& map, std::string_view key) {
    std::vector<std::string> out;
    const Json* value = valueAt(map, key);
    if (value == nullptr) return out;
    if (value->is_string()) {
        out.push_back(value->get<std::string>());
    } else if (value->is_array()) {
        for (const auto& element : *value) {
            if (element.is_string()) out.push_back(element.get<std::string>());
        }
    }
    return out;
}

}  // namespace vintrel::LooseJSON
