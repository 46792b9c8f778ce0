/*
 * Offers Unicode-aware text operations on UTF-8 strings. Case mapping, normalization and grapheme
 * work go through a UTF-16 copy and back, while trimming, splitting and repair walk the bytes
 * directly and cut only at sequence boundaries. The break iterator and the collator are kept per
 * thread, so calls on different threads do not disturb each other. Where ICU cannot supply a
 * service, the functions fall back to the input text or to 0 instead of reporting an error.
 */
#include "VintrelCore/Utilities/Text.h"

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>

namespace vintrel::text {

namespace {

// Ill-formed bytes become U+FFFD here, so a trip through UTF-16 and back does not preserve broken
// input byte for byte.
icu::UnicodeString fromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

bool inTrimSet(UChar32 c, TrimSet set) {
    if (set == TrimSet::whiteSpace) return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
    // The narrower set is tab plus the Unicode space separators. A line feed is a control
    // character, so it stays here but goes under `whiteSpace`.
    return c == 0x09 || u_charType(c) == U_SPACE_SEPARATOR;
}

}  // namespace

std::string lowercased(std::string_view text) {
    auto s = fromUtf8(text);
    // The root locale keeps the result independent of the user's settings; under a Turkish
    // default, "I" would become a dotless i.
    s.toLower(icu::Locale::getRoot());
    return toUtf8(s);
}

std::string uppercased(std::string_view text) {
    auto s = fromUtf8(text);
    s.toUpper(icu::Locale::getRoot());
    return toUtf8(s);
}

// Composes sequences, so "e" followed by U+0301 becomes the single U+00E9. The normalizer is ICU's
// shared instance and must not be deleted.
std::string nfc(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::string(text);
    const auto s = fromUtf8(text);
    const auto normalized = normalizer->normalize(s, status);
    if (U_FAILURE(status)) return std::string(text);
    return toUtf8(normalized);
}

bool isWhiteSpace(char32_t codePoint) { return u_hasBinaryProperty(static_cast<UChar32>(codePoint), UCHAR_WHITE_SPACE); }

// Narrows from both ends and copies once. With `whiteSpace`, the bytes 20 C2 A0 61 20 (space,
// no-break space, "a", space) give start 3 and end 4, leaving "a".
std::string trimmed(std::string_view text, TrimSet set) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        // An ill-formed sequence yields a negative `c` and ends the trimming, so broken bytes are
        // kept. `start` moves only after this test, which leaves the stopping character in the
        // result.
        if (c < 0 || !inTrimSet(c, set)) break;
        start = next;
    }
    int32_t end = length;
    // Text made up of blanks alone leaves `start` at `length`, so this loop is skipped and the
    // result is empty.
    while (end > start) {
        int32_t previous = end;
        UChar32 c = 0;
        U8_PREV(bytes, start, previous, c);
        if (c < 0 || !inTrimSet(c, set)) break;
        end = previous;
    }
    return std::string(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

// Measures in bytes how far the text stays white space, or stays free of it when `whiteSpace` is
// false. For "ab  c", false gives 2, and true on what follows gives 2 again.
std::size_t leadingRunLength(std::string_view text, bool whiteSpace) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t end = 0;
    while (end < length) {
        // ASCII is settled here: tool output is mostly ASCII, and the runs read
        // this way can be long.
        if (bytes[end] < 0x80) {
            // Space and tab through carriage return are the whole of ASCII's White_Space, so this
            // agrees with the property lookup below.
            const bool space = bytes[end] == ' ' || (bytes[end] >= '\t' && bytes[end] <= '\r');
            if (space != whiteSpace) break;
            ++end;
            continue;
        }
        int32_t next = end;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        // Ill-formed bytes count as not white space: they end a blank run but extend the other
        // kind.
        if ((c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) != whiteSpace) break;
        end = next;
    }
    return static_cast<std::size_t>(end);
}

// Runs of white space separate pieces without producing empty ones. In " a  bc" a piece opens at 1
// and closes at 2, the next opens at 4, and the end of the text closes it, giving "a" and "bc".
std::vector<std::string> splitAtWhiteSpace(std::string_view text) {
    std::vector<std::string> pieces;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t pieceStart = -1;
    int32_t i = 0;
    while (i < length) {
        // Remembered because U8_NEXT moves `i` past the character, while a piece must end before
        // the space.
        const int32_t here = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        const bool space = c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
        if (space && pieceStart >= 0) {
            pieces.emplace_back(text.substr(static_cast<std::size_t>(pieceStart), static_cast<std::size_t>(here - pieceStart)));
            pieceStart = -1;
        } else if (!space && pieceStart < 0) {
            pieceStart = here;
        }
    }
    if (pieceStart >= 0) pieces.emplace_back(text.substr(static_cast<std::size_t>(pieceStart)));
    return pieces;
}

namespace {

// The iterator is costly to build and not thread-safe; keep one per thread.
icu::BreakIterator* characterBreaks() {
    UErrorCode status = U_ZERO_ERROR;
    // Built on the thread's first call only. The iterator holds a text and a position, so callers
    // set their own text each time and keep that string alive while stepping.
    thread_local std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    return iterator.get();
}

// The carriage return is excluded because CR LF is two bytes but one grapheme.
bool isSimpleText(std::string_view text) {
    // Plain ASCII without a carriage return is one character per byte.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\r'; });
}

}  // namespace

std::size_t graphemeCount(std::string_view text) {
    if (text.empty()) return 0;
    icu::BreakIterator* iterator = characterBreaks();
    if (!iterator) return 0;
    const auto s = fromUtf8(text);
    iterator->setText(s);
    std::size_t count = 0;
    // first() stands on the boundary at 0, and each next() closes one grapheme: "e", U+0301, "x"
    // has boundaries 0, 2 and 3, so the count is 2.
    iterator->first();
    while (iterator->next() != icu::BreakIterator::DONE) ++count;
    return count;
}

std::string graphemePrefix(std::string_view text, std::size_t count) {
    if (isSimpleText(text)) return std::string(text.substr(0, count));
    icu::BreakIterator* iterator = characterBreaks();
    if (!iterator) return std::string(text);
    const auto s = fromUtf8(text);
    iterator->setText(s);
    int32_t end = iterator->first();
    for (std::size_t i = 0; i < count; ++i) {
        const int32_t next = iterator->next();
        // Text with fewer than `count` graphemes is returned whole.
        if (next == icu::BreakIterator::DONE) break;
        end = next;
    }
    return toUtf8(s.tempSubString(0, end));
}

std::string graphemeSuffix(std::string_view text, std::size_t count) {
    // The min keeps the subtraction from wrapping below zero when `count` exceeds the size.
    if (isSimpleText(text)) return std::string(text.substr(text.size() - std::min(count, text.size())));
    icu::BreakIterator* iterator = characterBreaks();
    if (!iterator) return std::string(text);
    const auto s = fromUtf8(text);
    iterator->setText(s);
    int32_t start = iterator->last();
    for (std::size_t i = 0; i < count; ++i) {
        const int32_t previous = iterator->previous();
        if (previous == icu::BreakIterator::DONE) break;
        start = previous;
    }
    return toUtf8(s.tempSubString(start));
}

// Bytes compare as unsigned, and UTF-8 byte order equals code point order, so no decoding is
// needed.
int compareScalars(std::string_view a, std::string_view b) {
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string sortKey(std::string_view text) { return lowercased(nfc(text)); }

int collateLikeFileNames(std::string_view a, std::string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode s = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale::getRoot(), s));
        if (c) {
            // Secondary strength ignores case but still tells accents apart; numeric collation
            // puts "file2" before "file10".
            c->setStrength(icu::Collator::SECONDARY);
            c->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, s);
        }
        return c;
    }();
    if (!collator) return 0;
    const auto result = collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                              icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (!U_SUCCESS(status) || result == UCOL_EQUAL) return 0;
    return result == UCOL_LESS ? -1 : 1;
}

// The byte comparison breaks ties, so 0 means identical strings: "A" and "a" collate equal, then
// 0x41 < 0x61 gives -1.
int compareLikeFileNames(std::string_view a, std::string_view b) {
    const int collated = collateLikeFileNames(a, b);
    return collated != 0 ? collated : compareScalars(a, b);
}

namespace {

// The range a sequence's second byte must fall in, by its lead byte; the
// remaining bytes are plain continuation bytes. Zero length marks a byte
// that cannot start a sequence.
struct Utf8Lead {
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

// The narrowed second-byte ranges shut out overlong forms (E0, F0), surrogates (ED) and values
// above U+10FFFF (F4). ED must be tested before the E1 to EF range that contains it.
Utf8Lead utf8Lead(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    if (b == 0xED) return {3, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
    if (b == 0xF4) return {4, 0x80, 0x8F};
    return {};
}

// How many bytes from `at` form a well-formed sequence (its whole length), or,
// for an ill-formed one, the length of its maximal subpart as a negative number.
std::ptrdiff_t utf8SequenceAt(std::string_view bytes, std::size_t at) {
    const auto lead = utf8Lead(static_cast<unsigned char>(bytes[at]));
    if (lead.length == 0) return -1;
    std::size_t taken = 1;
    while (taken < lead.length) {
        if (at + taken >= bytes.size()) return -static_cast<std::ptrdiff_t>(taken);
        const auto b = static_cast<unsigned char>(bytes[at + taken]);
        const unsigned char low = taken == 1 ? lead.low : 0x80;
        const unsigned char high = taken == 1 ? lead.high : 0xBF;
        // The offending byte is not counted, so it is read again as a possible start. For E2 82 41
        // the result is -2, and 41 survives as "A".
        if (b < low || b > high) return -static_cast<std::ptrdiff_t>(taken);
        ++taken;
    }
    return static_cast<std::ptrdiff_t>(taken);
}

}  // namespace

// Puts one U+FFFD in place of each ill-formed subpart and copies the valid stretches between in
// bulk. For 61 FF 62, "a" and the replacement are appended at index 1, `copiedUpTo` becomes 2, and
// the tail adds "b".
std::string repairedUtf8(std::string_view bytes) {
    std::string out;
    std::size_t copiedUpTo = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const auto length = utf8SequenceAt(bytes, i);
        if (length > 0) {
            i += static_cast<std::size_t>(length);
            continue;
        }
        if (out.empty()) out.reserve(bytes.size() + 16);
        out.append(bytes.substr(copiedUpTo, i - copiedUpTo));
        out.append("\xEF\xBF\xBD");
        i += static_cast<std::size_t>(-length);
        copiedUpTo = i;
    }
    // Each repair moves `copiedUpTo` forward by at least one byte, so 0 means nothing was
    // replaced.
    if (copiedUpTo == 0) return std::string(bytes);
    out.append(bytes.substr(copiedUpTo));
    return out;
}

}  // namespace vintrel::text
