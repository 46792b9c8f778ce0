#include "RemoteConsoleKit/Storage/HistoryFileCoding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <simdjson.h>

#include "RemoteConsoleKit/Storage/HistoryNumberText.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel::historyFile {

namespace {

constexpr std::size_t figureCount = historyPointKeys::optionalFields.size();

// Every piece of a point is copied in a fixed size, whatever its length, and
// the end moved on by its length: copies of a known size are a few moves,
// where ones of a varying size were a call each, and most of the writing.
constexpr std::size_t pieceRoom = 8 + numberRoom;
struct Piece {
    std::array<char, pieceRoom> chars{};
    std::size_t length = 0;
};

constexpr Piece piece(std::string_view a, std::string_view b = {}, std::string_view c = {}, std::string_view d = {}) {
    Piece made;
    for (const std::string_view part : {a, b, c, d}) {
        for (const char ch : part) made.chars[made.length++] = ch;
    }
    return made;
}

char* put(char* at, const Piece& p) {
    std::memcpy(at, p.chars.data(), pieceRoom);
    return at + p.length;
}

constexpr Piece timeKey = piece("{\"", historyPointKeys::time, "\":");
constexpr Piece online = piece(",\"", historyPointKeys::isOnline, "\":true");
constexpr Piece offline = piece(",\"", historyPointKeys::isOnline, "\":false");

// The longest text of one point, with the room the last fixed-size copy
// needs past its end: the comma before it, the time and the online flag,
// every figure with its key, and the closing brace.
constexpr std::size_t pointRoom = 1 + pieceRoom + numberRoom + pieceRoom + figureCount * pieceRoom + 1;

// Each figure's `,"key":value` made last, kept with the bits of its value:
// in a month of points most figures repeat the point before (a steady
// memory share, the same swap, the spans), and copying the text is far
// quicker than making it again. Formatting is exact either way, so the
// bytes are the same.
class FigureTexts {
public:
    FigureTexts() {
        for (std::size_t i = 0; i < figureCount; ++i) {
            texts_[i].piece = piece(",\"", historyPointKeys::optionalFields[i].first, "\":");
            texts_[i].keyLength = texts_[i].piece.length;
        }
    }
    char* write(char* at, std::size_t figure, double value) {
        const auto bits = std::bit_cast<std::uint64_t>(value);
        Text& kept = texts_[figure];
        if (!kept.made || kept.bits != bits) {
            char* const number = kept.piece.chars.data() + kept.keyLength;
            kept.piece.length = static_cast<std::size_t>(writeNumber(number, value) - kept.piece.chars.data());
            kept.bits = bits;
            kept.made = true;
        }
        return put(at, kept.piece);
    }

private:
    struct Text {
        std::uint64_t bits = 0;
        bool made = false;
        std::size_t keyLength = 0;
        // Key and number together, with room for the longest number.
        Piece piece;
    };
    static_assert([] {
        std::size_t longest = 0;
        for (const auto& [key, member] : historyPointKeys::optionalFields) longest = std::max(longest, key.size());
        return 4 + longest + numberRoom <= pieceRoom;
    }());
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
    at = put(at, timeKey);
    at = writeNumber(at, point.time.secondsSince2001);
    at = put(at, point.isOnline ? online : offline);
    for (std::size_t i = 0; i < figureCount; ++i) {
        const std::optional<double>& figure = point.*historyPointKeys::optionalFields[i].second;
        if (figure) at = figures.write(at, i, *figure);
    }
    *at++ = '}';
    return at;
}

// A text written in place: it grows ahead of the writing, so each point
// goes straight into it instead of through a buffer of its own. It starts
// from the room the text already has: a buffer kept from the history saved
// before is neither grown nor cleared again.
class Output {
public:
    Output(std::string& text, std::size_t expected) : text_(text) { text_.resize(std::max(text_.capacity(), expected)); }
    // Room for `count` more characters, at the end of what is written.
    char* room(std::size_t count) {
        if (text_.size() - used_ < count) text_.resize(std::max(2 * text_.size(), used_ + count));
        return text_.data() + used_;
    }
    void wrote(const char* end) { used_ = static_cast<std::size_t>(end - text_.data()); }
    void append(std::string_view text) { wrote(std::copy(text.begin(), text.end(), room(text.size()))); }
    void finish() { text_.resize(used_); }

private:
    std::string& text_;
    std::size_t used_ = 0;
};

}  // namespace

void encode(const MacHistory& history, std::string& text) {
    // The points as allPoints() gives them, read in place.
    const auto open = history.openPoint();
    Output out(text, 32 + (history.points().size() + 1) * 170);
    out.append("{\"points\":[");
    FigureTexts figures;
    bool first = true;
    const auto write = [&](const HistoryPoint& point) {
        char* at = out.room(pointRoom);
        if (!first) *at++ = ',';
        first = false;
        out.wrote(writePoint(at, point, figures));
    };
    history.points().visitBlocks([&](std::span<const HistoryPoint> points) {
        for (const HistoryPoint& point : points) write(point);
    });
    if (open) write(*open);
    out.append("]}");
    out.finish();
}

std::string encode(const MacHistory& history) {
    std::string text;
    encode(history, text);
    return text;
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
        // Whole numbers past 2^64 are JSON this parser refuses, and a peer's
        // huge figure is written as one: the general reader takes them as
        // the doubles they were, so such a file still reads back.
        if (error == simdjson::NUMBER_ERROR) {
            return coding::decodeGenerally<MacHistory>(text);
        }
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
