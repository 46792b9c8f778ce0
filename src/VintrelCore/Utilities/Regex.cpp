/*
 * Runs ICU regular expressions for callers that hold UTF-8. A pattern is compiled once and kept;
 * each search converts its text to UTF-16, builds a fresh matcher over it and hands the matcher to
 * currentGroups, which turns the current match back into UTF-8 strings. Searches share nothing but
 * the compiled pattern, so no search position carries over from one call to the next.
 */
#include "VintrelCore/Utilities/Regex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <cstdlib>

namespace vintrel {

// Complete only in this file, which keeps ICU out of the header. The destructor and moves are
// defaulted below rather than in the class because unique_ptr needs the full type to delete it.
struct Regex::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

Regex::Regex(std::unique_ptr<Compiled> compiled) : compiled_(std::move(compiled)) {}
Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

std::optional<Regex> Regex::compile(std::string_view pattern, Options options) {
    uint32_t flags = 0;
    if (options.caseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
    if (options.anchorsMatchLines) flags |= UREGEX_MULTILINE;
    if (options.dotMatchesLineSeparators) flags |= UREGEX_DOTALL;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    const auto source = icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size())));
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(source, flags, parseError, status));
    if (U_FAILURE(status) || !compiled) return std::nullopt;
    return Regex(std::make_unique<Compiled>(Compiled{std::move(compiled)}));
}

Regex Regex::constant(std::string_view pattern, Options options) {
    auto compiled = compile(pattern, options);
    if (!compiled) {
        std::fprintf(stderr, "vintrel: the built-in pattern %.*s does not compile\n", static_cast<int>(pattern.size()), pattern.data());
        std::abort();
    }
    return std::move(*compiled);
}

namespace {

// Reads the match the matcher stands on, so a find() must have succeeded first. Offsets count
// UTF-16 units of `subject`, which must be the string being matched, not the caller's UTF-8.
Regex::Groups currentGroups(icu::RegexMatcher& matcher, const icu::UnicodeString& subject) {
    Regex::Groups out;
    const int32_t count = matcher.groupCount();
    out.reserve(static_cast<std::size_t>(count) + 1);
    for (int32_t g = 0; g <= count; ++g) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t start = matcher.start(g, status);
        const int32_t end = matcher.end(g, status);
        // A group that took no part starts at -1 and becomes an absent entry; one that matched
        // nothing has start equal to end and becomes an empty string.
        if (U_FAILURE(status) || start < 0) {
            out.emplace_back(std::nullopt);
            continue;
        }
        std::string text;
        subject.tempSubStringBetween(start, end).toUTF8String(text);
        out.emplace_back(std::move(text));
    }
    return out;
}

}  // namespace

std::optional<Regex::Groups> Regex::groups(std::string_view text) const {
    const auto subject = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to `subject` without copying it, so `subject` has to outlive the matcher.
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(subject, status));
    if (U_FAILURE(status) || !matcher) return std::nullopt;
    if (!matcher->find(status) || U_FAILURE(status)) return std::nullopt;
    return currentGroups(*matcher, subject);
}

std::vector<Regex::Groups> Regex::allGroups(std::string_view text) const {
    // An empty match does not stall the loop: ICU's find() moves ahead after one.
    std::vector<Groups> out;
    const auto subject = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(subject, status));
    if (U_FAILURE(status) || !matcher) return out;
    while (matcher->find(status) && U_SUCCESS(status)) out.push_back(currentGroups(*matcher, subject));
    return out;
}

}  // namespace vintrel
