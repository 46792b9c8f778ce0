#include "VintrelCore/Utilities/PropertyList.h"

#include <charconv>

#include "VintrelCore/Utilities/Base64.h"
#include "VintrelCore/Utilities/CivilTime.h"
#include "VintrelCore/Utilities/Numeric.h"

namespace vintrel {

namespace {

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void appendCodePoint(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

class PlistReader {
public:
    PlistReader(std::string_view text, std::size_t maxDepth) : text_(text), maxDepth_(maxDepth) {}

    std::optional<PropertyList> document() {
        skipMisc();
        if (startsWith("<?xml")) {
            if (!skipPast("?>")) return std::nullopt;
        }
        skipMisc();
        if (startsWith("<!DOCTYPE")) {
            if (!skipPast(">")) return std::nullopt;
        }
        skipMisc();
        bool wrapped = false;
        if (startsWith("<plist")) {
            Tag tag;
            if (!readOpenTag(tag) || tag.empty) return std::nullopt;
            wrapped = true;
            skipMisc();
        }
        auto value = readValue(0);
        if (!value) return std::nullopt;
        skipMisc();
        if (wrapped && !consume("</plist>")) return std::nullopt;
        skipMisc();
        if (pos_ != text_.size()) return std::nullopt;
        return value;
    }

private:
    struct Tag {
        std::string name;
        bool empty = false;  // <name/>
    };

    bool startsWith(std::string_view prefix) const { return text_.substr(pos_).starts_with(prefix); }

    bool consume(std::string_view literal) {
        if (!startsWith(literal)) return false;
        pos_ += literal.size();
        return true;
    }

    bool skipPast(std::string_view end) {
        const auto found = text_.find(end, pos_);
        if (found == std::string_view::npos) return false;
        pos_ = found + end.size();
        return true;
    }

    // White space and comments between elements.
    void skipMisc() {
        for (;;) {
            while (pos_ < text_.size() && isXmlSpace(text_[pos_])) ++pos_;
            if (startsWith("<!--")) {
                if (!skipPast("-->")) pos_ = text_.size();
                continue;
            }
            return;
        }
    }

    bool readOpenTag(Tag& tag) {
        if (!consume("<")) return false;
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !isXmlSpace(text_[pos_]) && text_[pos_] != '>' && text_[pos_] != '/') ++pos_;
        tag.name = std::string(text_.substr(start, pos_ - start));
        if (tag.name.empty()) return false;
        // Attributes (only <plist version="1.0"> has any) are skipped, quotes respected.
        char quote = 0;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (quote != 0) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                tag.empty = pos_ > start && text_[pos_ - 1] == '/';
                ++pos_;
                return true;
            }
            ++pos_;
        }
        return false;
    }

    bool readCloseTag(std::string_view name) {
        if (!consume("</")) return false;
        if (!consume(name)) return false;
        while (pos_ < text_.size() && isXmlSpace(text_[pos_])) ++pos_;
        return consume(">");
    }

    // Character data up to the element's end tag, entities and CDATA resolved.
    std::optional<std::string> readText(std::string_view name) {
        std::string out;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '<') {
                if (startsWith("<![CDATA[")) {
                    pos_ += 9;
                    const auto end = text_.find("]]>", pos_);
                    if (end == std::string_view::npos) return std::nullopt;
                    out.append(text_.substr(pos_, end - pos_));
                    pos_ = end + 3;
                    continue;
                }
                if (startsWith("<!--")) {
                    if (!skipPast("-->")) return std::nullopt;
                    continue;
                }
                if (!readCloseTag(name)) return std::nullopt;
                return out;
            }
            if (c == '&') {
                if (!readEntity(out)) return std::nullopt;
                continue;
            }
            out += c;
            ++pos_;
        }
        return std::nullopt;
    }

    bool readEntity(std::string& out) {
        const auto end = text_.find(';', pos_);
        if (end == std::string_view::npos || end - pos_ > 12) return false;
        const std::string_view entity = text_.substr(pos_ + 1, end - pos_ - 1);
        pos_ = end + 1;
        if (entity == "lt") out += '<';
        else if (entity == "gt") out += '>';
        else if (entity == "amp") out += '&';
        else if (entity == "quot") out += '"';
        else if (entity == "apos") out += '\'';
        else if (entity.starts_with("#")) {
            std::uint32_t cp = 0;
            const bool hex = entity.size() > 1 && (entity[1] == 'x' || entity[1] == 'X');
            const std::string_view digits = entity.substr(hex ? 2 : 1);
            const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            if (digits.empty() || ec != std::errc{} || ptr != digits.data() + digits.size()) return false;
            if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
            appendCodePoint(out, cp);
        } else {
            return false;
        }
        return true;
    }

    static std::string_view trimmedView(std::string_view s) {
        while (!s.empty() && isXmlSpace(s.front())) s.remove_prefix(1);
        while (!s.empty() && isXmlSpace(s.back())) s.remove_suffix(1);
        return s;
    }

    static bool readInteger(std::string_view s, PropertyList& value) {
        s = trimmedView(s);
        if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
            value.negative = s.front() == '-';
            s.remove_prefix(1);
        }
        int base = 10;
        if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
            base = 16;
            s.remove_prefix(2);
        }
        const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value.magnitude, base);
        if (s.empty() || ec != std::errc{} || ptr != s.data() + s.size()) return false;
        // A negative value must fit a signed 64-bit integer.
        if (value.negative && value.magnitude > (std::uint64_t{1} << 63)) return false;
        if (value.magnitude == 0) value.negative = false;
        return true;
    }

    // "2024-05-01T08:00:00Z" to seconds since 2001.
    static bool readDate(std::string_view s, double& out) {
        s = trimmedView(s);
        if (s.size() != 20 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':' || s[19] != 'Z') {
            return false;
        }
        auto field = [&](std::size_t at, std::size_t length, int& into) {
            const auto [ptr, ec] = std::from_chars(s.data() + at, s.data() + at + length, into);
            return ec == std::errc{} && ptr == s.data() + at + length;
        };
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
        if (!field(0, 4, y) || !field(5, 2, mo) || !field(8, 2, d) || !field(11, 2, h) || !field(14, 2, mi) || !field(17, 2, se)) {
            return false;
        }
        const auto date = dateFromCivil(y, mo, d, h, mi, se);
        if (!date) return false;
        out = date->secondsSince2001;
        return true;
    }

    std::optional<PropertyList> readValue(std::size_t depth) {
        if (depth > maxDepth_) return std::nullopt;
        Tag tag;
        if (!readOpenTag(tag)) return std::nullopt;
        PropertyList value;
        const std::string& name = tag.name;
        if (name == "true" || name == "false") {
            value.kind = PropertyList::Kind::boolean;
            value.boolean = name == "true";
            if (!tag.empty && !readCloseTag(name)) return std::nullopt;
            return value;
        }
        if (name == "dict" || name == "array") {
            const bool dict = name == "dict";
            value.kind = dict ? PropertyList::Kind::dictionary : PropertyList::Kind::array;
            if (tag.empty) return value;
            for (;;) {
                skipMisc();
                if (startsWith("</")) {
                    if (!readCloseTag(name)) return std::nullopt;
                    return value;
                }
                if (dict) {
                    Tag keyTag;
                    if (!readOpenTag(keyTag) || keyTag.name != "key") return std::nullopt;
                    std::string key;
                    if (!keyTag.empty) {
                        auto text = readText("key");
                        if (!text) return std::nullopt;
                        key = std::move(*text);
                    }
                    skipMisc();
                    value.keys.push_back(std::move(key));
                }
                auto item = readValue(depth + 1);
                if (!item) return std::nullopt;
                value.items.push_back(std::move(*item));
            }
        }
        std::string content;
        if (!tag.empty) {
            auto text = readText(name);
            if (!text) return std::nullopt;
            content = std::move(*text);
        }
        if (name == "string") {
            value.kind = PropertyList::Kind::string;
            value.text = std::move(content);
        } else if (name == "data") {
            std::string compact;
            for (const char c : content) {
                if (!isXmlSpace(c)) compact += c;
            }
            const auto bytes = base64::decode(compact);
            if (!bytes) return std::nullopt;
            value.kind = PropertyList::Kind::data;
            value.text.assign(bytes->begin(), bytes->end());
        } else if (name == "integer") {
            value.kind = PropertyList::Kind::integer;
            if (!readInteger(content, value)) return std::nullopt;
        } else if (name == "real") {
            value.kind = PropertyList::Kind::real;
            if (!parseDouble(trimmedView(content), value.real)) return std::nullopt;
        } else if (name == "date") {
            value.kind = PropertyList::Kind::date;
            if (!readDate(content, value.real)) return std::nullopt;
        } else {
            return std::nullopt;
        }
        return value;
    }

    std::string_view text_;
    std::size_t maxDepth_;
    std::size_t pos_ = 0;
};

}  // namespace

std::optional<PropertyList> PropertyList::parse(std::string_view document, std::size_t maxDepth) {
    return PlistReader(document, maxDepth).document();
}

const PropertyList* PropertyList::find(std::string_view key) const {
    if (kind != Kind::dictionary) return nullptr;
    for (std::size_t i = keys.size(); i-- > 0;) {
        if (keys[i] == key) return &items[i];
    }
    return nullptr;
}

}  // namespace vintrel
