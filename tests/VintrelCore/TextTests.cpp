/*
 * Pins down the Unicode text helpers and the regular expression wrapper, both of which take and
 * return UTF-8. The text tests cover case mapping, normalisation, two kinds of ordering, trimming,
 * splitting and counting of visible characters. The regex tests cover what a match returns, where
 * it may start and how optional groups show up.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "VintrelCore/Utilities/Regex.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel {
namespace {

TEST(Text, FullCaseMapping) {
    struct Case {
        const char* in;
        const char* lower;
        const char* upper;
    };
    // The mappings may change the length and depend on position. "ß" becomes two letters, "İ"
    // becomes an i followed by a combining dot, and the last sigma of a word gets its own
    // lower-case form, so "ΣΑΣ" gives "σας".
    const Case cases[] = {
        {"Straße", "straße", "STRASSE"},
        {"ǅ", "ǆ", "Ǆ"},
        {"İstanbul", "i̇stanbul", "İSTANBUL"},
        {"ΣΑΣ", "σας", "ΣΑΣ"},
        {"ﬁ", "ﬁ", "FI"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::lowercased(c.in), c.lower) << c.in;
        EXPECT_EQ(text::uppercased(c.in), c.upper) << c.in;
    }
}

TEST(Text, NormalisationAndOrder) {
    // An e followed by the combining acute U+0301 composes to the single U+00E9. The sort key
    // below also folds case, so the capital gives the same bytes.
    EXPECT_EQ(text::nfc("e\xCC\x81"), "\xC3\xA9");
    EXPECT_EQ(text::sortKey("E\xCC\x81"), "\xC3\xA9");
    EXPECT_LT(text::compareScalars("Z", "a"), 0);
    EXPECT_LT(text::compareScalars("a", "\xC3\xA9"), 0);                 // U+0061 < U+00E9
    // UTF-16 code units would reverse this pair, since U+1F600 starts with the surrogate D83D,
    // which is below FF21.
    EXPECT_LT(text::compareScalars("\xEF\xBC\xA1", "\xF0\x9F\x98\x80"), 0);  // U+FF21 < U+1F600
    EXPECT_EQ(text::compareScalars("x", "x"), 0);
}

TEST(Text, FileNameOrder) {
    std::vector<std::string> names{"Mac 10", "mac 2", "Mac 1", "Éclair", "eclair", "Zeta"};
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return text::compareLikeFileNames(a, b) < 0; });
    // Digits compare as numbers, so 1, 2, 10 come in that order, and the capital in "Mac 10"
    // doesn't move it ahead of "mac 2". The accent only decides between names that are otherwise
    // equal.
    EXPECT_EQ(names, (std::vector<std::string>{"eclair", "Éclair", "Mac 1", "mac 2", "Mac 10", "Zeta"}));
    EXPECT_NE(text::compareLikeFileNames("mac", "Mac"), 0) << "case differences still order, so the sort is total";
    // Without the fallback, names that differ only in case are equal, and a
    // stable sort keeps them as they came.
    EXPECT_EQ(text::collateLikeFileNames("mac", "Mac"), 0);
    // Byte order would put worker10 first, because "1" is below "2".
    EXPECT_LT(text::collateLikeFileNames("worker2", "worker10"), 0);
    EXPECT_GT(text::collateLikeFileNames("Zeta", "eclair"), 0);
}

TEST(Text, TrimSets) {
    struct Case {
        const char* in;
        text::TrimSet set;
        const char* out;
    };
    // Some literals are split before a letter because a hexadecimal escape takes in every hex
    // digit that follows: "\xA0a" would be read as one oversized escape.
    const Case cases[] = {
        {" \t a b \n\r", text::TrimSet::whiteSpace, "a b"},
        {"\xC2\xA0" "a" "\xE2\x80\xA8", text::TrimSet::whiteSpace, "a"},        // no-break space, line separator
        {" \t a \n", text::TrimSet::spacesAndTabs, "a \n"},
        {"\xE3\x80\x80" "a\t", text::TrimSet::spacesAndTabs, "a"},            // ideographic space
        {"\xE2\x80\x8B" "a", text::TrimSet::whiteSpace, "\xE2\x80\x8B" "a"},  // zero-width space is not white space
        {"   ", text::TrimSet::whiteSpace, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(text::trimmed(c.in, c.set), c.out) << c.in;
    // A run of white space counts as one separator, and white space at the ends yields no empty
    // pieces.
    EXPECT_EQ(text::splitAtWhiteSpace("  cpu>80\t port:3000\n\n"), (std::vector<std::string>{"cpu>80", "port:3000"}));
    EXPECT_TRUE(text::splitAtWhiteSpace(" \n").empty());
}

// Counts what a reader sees as one character, whatever the number of bytes or code points: emoji
// linked by joiners, a pair of regional indicators and a carriage return with its line feed each
// count once.
TEST(Text, GraphemeCount) {
    EXPECT_EQ(text::graphemeCount(""), 0u);
    EXPECT_EQ(text::graphemeCount("abc"), 3u);
    EXPECT_EQ(text::graphemeCount("e\xCC\x81"), 1u);
    EXPECT_EQ(text::graphemeCount("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"), 1u);  // family
    EXPECT_EQ(text::graphemeCount("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"), 1u);  // flag
    EXPECT_EQ(text::graphemeCount("\r\n"), 1u);
}

TEST(Regex, FirstMatchWithOptionalGroups) {
    const auto regex = Regex::compile(R"(^(\d+)(?:\.(\d+))?$)");
    ASSERT_TRUE(regex);
    using G = Regex::Groups;
    // Entry 0 is the whole match and the groups follow. A group that took no part is nullopt,
    // which keeps it distinct from one that matched an empty string.
    EXPECT_EQ(regex->groups("12"), (G{"12", "12", std::nullopt}));
    EXPECT_EQ(regex->groups("12.5"), (G{"12.5", "12", "5"}));
    EXPECT_EQ(regex->groups("x12"), std::nullopt);
    // Without options "$" also matches before a final line break: a whole-input
    // check must use \z.
    EXPECT_TRUE(regex->hasMatch("12\n"));
    EXPECT_FALSE(Regex::compile(R"(^\d+\z)")->hasMatch("12\n"));
    EXPECT_FALSE(Regex::compile("(")) << "an invalid pattern gives absent";
}

TEST(Regex, AllMatchesAndNonAsciiText) {
    const auto regex = Regex::compile(R"((\w)(\d)?)");
    // The first match takes the digit along, as the optional group is greedy, and the search goes
    // on behind it. "é1ü" thus gives two matches. \w accepts letters beyond ASCII.
    const auto all = regex->allGroups("é1ü");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], (Regex::Groups{"é1", "é", "1"}));
    EXPECT_EQ(all[1], (Regex::Groups{"ü", "ü", std::nullopt}));
    EXPECT_TRUE(regex->allGroups("--").empty());
    EXPECT_TRUE(Regex::compile("abc", {.caseInsensitive = true})->hasMatch("xABCx"));
}

}  // namespace
}  // namespace vintrel
