#include "VintrelCore/Utilities/ToolText.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "VintrelCore/Utilities/Text.h"

namespace vintrel::toolText {

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::vector<std::string> splitAtBlanks(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find_first_of(" \t", start), text.size());
        if (end > start) pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

namespace {

// The byte length of the line break starting at `at`, or 0.
std::size_t lineBreakLength(std::string_view text, std::size_t at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == '\r') return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    if (c == '\n' || c == '\v' || c == '\f') return 1;
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("\xC2\x85")) return 2;
    if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9")) return 3;
    return 0;
}

}  // namespace

std::vector<std::string> lines(std::string_view text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = lineBreakLength(text, at);
        if (length == 0) {
            ++at;
            continue;
        }
        if (at > start) result.emplace_back(text.substr(start, at - start));
        at += length;
        start = at;
    }
    if (start < text.size()) result.emplace_back(text.substr(start));
    return result;
}

std::optional<std::string> firstLine(std::string_view text) {
    for (const auto& line : lines(text)) {
        std::string trimmed = text::trimmed(line, text::TrimSet::spacesAndTabs);
        if (!trimmed.empty()) return trimmed;
    }
    return std::nullopt;
}

std::optional<std::int64_t> decimal(std::string_view text) {
    // One optional sign, then digits only; from_chars itself takes a minus but no plus.
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    const std::string_view digits = !plus && !text.empty() && text.front() == '-' ? text.substr(1) : text;
    if (digits.empty() || !std::isdigit(static_cast<unsigned char>(digits.front()))) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool LineScanner::skipWhiteSpace() {
    const auto length = text::leadingRunLength(rest_, true);
    rest_.remove_prefix(length);
    return length > 0;
}

std::string_view LineScanner::digits() {
    const auto length = std::min(rest_.find_first_not_of("0123456789"), rest_.size());
    const auto run = rest_.substr(0, length);
    rest_.remove_prefix(length);
    return run;
}

std::optional<std::int64_t> LineScanner::numberField() {
    const auto number = decimal(digits());
    if (!number || !skipWhiteSpace()) return std::nullopt;
    return number;
}

std::string_view LineScanner::word() {
    const auto run = rest_.substr(0, text::leadingRunLength(rest_, false));
    rest_.remove_prefix(run.size());
    return run;
}

bool LineScanner::take(char c) {
    if (rest_.empty() || rest_.front() != c) return false;
    rest_.remove_prefix(1);
    return true;
}

std::string_view LineScanner::restTrimmed() const {
    // White space is found from the front, so that a run of it is passed once
    // however long it is.
    std::string_view left = rest_;
    std::size_t end = 0;
    while (!left.empty()) {
        const auto word = text::leadingRunLength(left, false);
        if (word > 0) end = static_cast<std::size_t>(left.data() - rest_.data()) + word;
        left.remove_prefix(word);
        left.remove_prefix(text::leadingRunLength(left, true));
    }
    return rest_.substr(0, end);
}

}  // namespace vintrel::toolText
