#include "RemoteConsoleKit/Storage/HistoryFileCoding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <simdjson.h>

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel::historyFile {

namespace {

// Room for the longest number text (a double's shortest form takes at most 24).
constexpr std::size_t numberRoom = 32;

// Writes the number at `at` and returns the end.
char* writeNumber(char* at, double value) {
    if (!std::isfinite(value)) throw EncodingError("Unable to encode a non-finite number in a history point.");
    // Times and second counts are whole numbers: the integer form is the same
    // text as the shortest double form, and much quicker to make.
    if (value == std::trunc(value) && std::abs(value) < 9.0e15) {
        return std::to_chars(at, at + numberRoom, static_cast<std::int64_t>(value)).ptr;
    }
    return std::to_chars(at, at + numberRoom, value).ptr;
}

char* writeText(char* at, std::string_view text) { return std::copy(text.begin(), text.end(), at); }

// `"key":`
char* writeKey(char* at, std::string_view key) {
    *at++ = '"';
    at = writeText(at, key);
    *at++ = '"';
    *at++ = ':';
    return at;
}

constexpr std::size_t figureCount = historyPointKeys::optionalFields.size();

// The longest text of one point: every key and number, with their quotes,
// colons and commas.
constexpr std::size_t pointRoom = [] {
    std::size_t room = 2 + 4 + historyPointKeys::time.size() + numberRoom + 5 + historyPointKeys::isOnline.size() + 5;
    for (const auto& [key, member] : historyPointKeys::optionalFields) room += 4 + key.size() + numberRoom;
    return room;
}();

// A figure's text made last, kept with the bits it stands for: in a month of
// points most figures repeat the point before (a steady memory share, the
// same swap, the spans), and copying the text is far quicker than making it
// again. Formatting is exact either way, so the bytes are the same.
class FigureTexts {
public:
    char* write(char* at, std::size_t figure, double value) {
        const auto bits = std::bit_cast<std::uint64_t>(value);
        Text& kept = texts_[figure];
        if (kept.length == 0 || kept.bits != bits) {
            kept.length = static_cast<std::uint8_t>(writeNumber(kept.chars.data(), value) - kept.chars.data());
            kept.bits = bits;
        }
        return std::copy_n(kept.chars.data(), kept.length, at);
    }

private:
    struct Text {
        std::uint64_t bits = 0;
        std::uint8_t length = 0;
        std::array<char, numberRoom> chars{};
    };
    std::array<Text, figureCount> texts_{};
};

[[noreturn]] void fail(const std::string& reason, std::size_t index) {
    throw DecodingError(reason, "points[" + std::to_string(index) + "]");
}

double number(simdjson::dom::element value, std::string_view key, std::size_t index) {
    double out = 0;
    if (value.get_double().get(out) != simdjson::SUCCESS) fail("Expected a number under \"" + std::string(key) + "\".", index);
    return out;
}

HistoryPoint decodePoint(simdjson::dom::element element, std::size_t index) {
    simdjson::dom::object object;
    if (element.get_object().get(object) != simdjson::SUCCESS) fail("Expected an object.", index);
    HistoryPoint point;
    bool hasTime = false;
    bool hasOnline = false;
    // Like the coding layer: a repeated key counts with its last value, and
    // null reads as absent.
    for (const auto [key, value] : object) {
        const bool isNull = value.is_null();
        if (key == historyPointKeys::time) {
            hasTime = !isNull;
            if (!isNull) point.time = Date{number(value, key, index)};
        } else if (key == historyPointKeys::isOnline) {
            hasOnline = !isNull;
            if (!isNull && value.get_bool().get(point.isOnline) != simdjson::SUCCESS) {
                fail("Expected a boolean under \"on\".", index);
            }
        } else {
            for (const auto& [name, member] : historyPointKeys::optionalFields) {
                if (key != name) continue;
                point.*member = isNull ? std::nullopt : std::optional<double>(number(value, key, index));
                break;
            }
        }
    }
    if (!hasTime) fail("No value associated with key \"t\".", index);
    if (!hasOnline) fail("No value associated with key \"on\".", index);
    return point;
}

// One point, written at `at` (with room for `pointRoom`); returns the end.
char* writePoint(char* at, const HistoryPoint& point, FigureTexts& figures) {
    *at++ = '{';
    at = writeKey(at, historyPointKeys::time);
    at = writeNumber(at, point.time.secondsSince2001);
    *at++ = ',';
    at = writeKey(at, historyPointKeys::isOnline);
    at = writeText(at, point.isOnline ? "true" : "false");
    for (std::size_t i = 0; i < figureCount; ++i) {
        const auto& [key, member] = historyPointKeys::optionalFields[i];
        if (!(point.*member)) continue;
        *at++ = ',';
        at = writeKey(at, key);
        at = figures.write(at, i, *(point.*member));
    }
    *at++ = '}';
    return at;
}

// A text written in place: it grows ahead of the writing, so each point
// goes straight into it instead of through a buffer of its own.
class Output {
public:
    explicit Output(std::size_t expected) { text_.resize(expected); }
    // Room for `count` more characters, at the end of what is written.
    char* room(std::size_t count) {
        if (text_.size() - used_ < count) text_.resize(std::max(2 * text_.size(), used_ + count));
        return text_.data() + used_;
    }
    void wrote(const char* end) { used_ = static_cast<std::size_t>(end - text_.data()); }
    void append(std::string_view text) { wrote(writeText(room(text.size()), text)); }
    std::string take() {
        text_.resize(used_);
        return std::move(text_);
    }

private:
    std::string text_;
    std::size_t used_ = 0;
};

}  // namespace

std::string encode(const MacHistory& history) {
    // The points as allPoints() gives them, read in place.
    const auto open = history.openPoint();
    Output out(32 + (history.points().size() + 1) * 170);
    out.append("{\"points\":[");
    FigureTexts figures;
    bool first = true;
    const auto write = [&](const HistoryPoint& point) {
        char* at = out.room(pointRoom + 1);
        if (!first) *at++ = ',';
        first = false;
        out.wrote(writePoint(at, point, figures));
    };
    history.points().visitBlocks([&](std::span<const HistoryPoint> points) {
        for (const HistoryPoint& point : points) write(point);
    });
    if (open) write(*open);
    out.append("]}");
    return out.take();
}

MacHistory decode(std::string_view text) {
    // The document parser picks the fastest kernel of this processor at run
    // time, and validates the whole text before anything is read from it.
    // Parser and input buffer are kept per thread: fresh megabytes for every
    // file cost more in page faults than the parse itself.
    thread_local simdjson::dom::parser parser;
    thread_local std::vector<char> input;
    if (input.size() < text.size() + simdjson::SIMDJSON_PADDING) input.resize(text.size() + simdjson::SIMDJSON_PADDING);
    std::copy(text.begin(), text.end(), input.begin());
    std::fill_n(input.begin() + static_cast<std::ptrdiff_t>(text.size()), simdjson::SIMDJSON_PADDING, '\0');
    simdjson::dom::element root;
    if (const auto error = parser.parse(input.data(), text.size(), false).get(root); error != simdjson::SUCCESS) {
        throw DecodingError(std::string("The given data was not valid JSON. ") + simdjson::error_message(error));
    }
    simdjson::dom::object object;
    if (root.get_object().get(object) != simdjson::SUCCESS) throw DecodingError("Expected an object.");
    simdjson::dom::element pointsValue;
    bool found = false;
    for (const auto [key, value] : object) {
        if (key != "points") continue;
        pointsValue = value;
        found = !value.is_null();
    }
    if (!found) throw DecodingError("No value associated with key \"points\".");
    simdjson::dom::array array;
    if (pointsValue.get_array().get(array) != simdjson::SUCCESS) throw DecodingError("Expected an array.", "points");
    std::vector<HistoryPoint> points;
    points.reserve(array.size());
    std::size_t index = 0;
    for (const auto element : array) points.push_back(decodePoint(element, index++));
    return MacHistory(std::move(points));
}

}  // namespace vintrel::historyFile
