#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Unicode text operations over UTF-8, backed by ICU. Invalid UTF-8 is read as
// U+FFFD, never as an error.
namespace vintrel::text {

// Full case mapping in the root locale ("ß" upper-cases to "SS").
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

// Canonical composition (NFC).
std::string nfc(std::string_view text);

enum class TrimSet {
    whiteSpace,     // every code point with the Unicode White_Space property, line breaks included
    spacesAndTabs,  // space separators (general category Zs) and U+0009 only
};
std::string trimmed(std::string_view text, TrimSet set = TrimSet::whiteSpace);

// Bytes read as UTF-8: every maximal ill-formed subsequence becomes one U+FFFD.
// Well-formed input comes back unchanged; any size is accepted.
std::string repairedUtf8(std::string_view bytes);
bool isWhiteSpace(char32_t codePoint);

// The byte length of the run of White_Space (or, with `whiteSpace` false, of
// anything else) that `text` starts with; an ill-formed byte is not white space.
std::size_t leadingRunLength(std::string_view text, bool whiteSpace);

// Splits at runs of White_Space characters, dropping empty pieces.
std::vector<std::string> splitAtWhiteSpace(std::string_view text);

// User-perceived characters (extended grapheme clusters).
std::size_t graphemeCount(std::string_view text);
// The first `count` user-perceived characters; the whole text when it is shorter.
std::string graphemePrefix(std::string_view text, std::size_t count);
// The last `count` user-perceived characters; the whole text when it is shorter.
std::string graphemeSuffix(std::string_view text, std::size_t count);

// Orders texts by their Unicode scalar values: negative, zero or positive.
// For well-formed UTF-8 this is byte order, which is what std::string's
// comparison already does; the function names the intent.
int compareScalars(std::string_view a, std::string_view b);

// The ordering key used for names on screen: NFC, then lower-cased.
std::string sortKey(std::string_view text);

// The order of file listings: letters without regard to case, runs of digits
// by their value ("Mac 2" before "Mac 10"), in the root locale; texts that
// this finds equal fall back to scalar order so the result is total.
int compareLikeFileNames(std::string_view a, std::string_view b);
// The same collation without the fallback: texts it holds equal ("Mac" and
// "mac") give 0, so a stable sort keeps them in the order they came in.
int collateLikeFileNames(std::string_view a, std::string_view b);

}  // namespace vintrel::text
