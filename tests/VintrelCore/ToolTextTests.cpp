/*
 * Covers the small parsers for the output of command-line tools: strict decimals, line and field
 * splitting, and a scanner that walks along one line. The scanner keeps a position that each
 * successful step moves forward, so the order of its calls matters. Its idea of white space must
 * match the one in the text helpers.
 */
#include <gtest/gtest.h>

#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel {
namespace {

TEST(ToolText, Decimal) {
    // One sign is allowed and the rest must be digits to the very end. Spaces, a lone sign, a
    // fraction, a hex prefix or a value past the signed 64-bit maximum give nullopt rather than a
    // partial or clamped number.
    const std::pair<std::string, std::optional<std::int64_t>> cases[] = {
        {"7", 7},      {"+3", 3},   {"-12", -12}, {"", std::nullopt},   {"+", std::nullopt},  {"-", std::nullopt},
        {"+-5", std::nullopt}, {"--5", std::nullopt}, {" 5", std::nullopt}, {"5 ", std::nullopt}, {"1.5", std::nullopt},
        {"9223372036854775807", INT64_MAX}, {"9223372036854775808", std::nullopt}, {"0x10", std::nullopt},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(toolText::decimal(text), value) << text;
}

TEST(ToolText, LinesAndPieces) {
    // Besides CR and LF, the vertical tab, form feed, U+0085, U+2028 and U+2029 end a line, and
    // empty lines are dropped.
    EXPECT_EQ(toolText::lines("a\r\nb\rc\vd\fe\xC2\x85" "f\xE2\x80\xA8g\xE2\x80\xA9h\n\n"),
              (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h"}));
    EXPECT_TRUE(toolText::lines("").empty());
    EXPECT_EQ(toolText::split(",a,,b,", ','), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(toolText::splitAtBlanks(" a\t b  "), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(toolText::firstLine("\n \t \n  Error: x  \nnext"), "Error: x");
    EXPECT_FALSE(toolText::firstLine(" \n\t\n"));
}

// The scanner's white space is Unicode's White_Space, ASCII or not.
TEST(LineScanner, WhiteSpaceAndFields) {
    for (char32_t c = 0; c < 0x80; ++c) {
        const std::string one(1, static_cast<char>(c));
        // With true the function measures the leading white space, with false the leading run of
        // everything else. The result is in bytes.
        EXPECT_EQ(text::leadingRunLength(one, true), text::isWhiteSpace(c) ? 1u : 0u) << static_cast<int>(c);
    }
    // The four spaces take 2 + 3 + 3 + 2 = 10 bytes.
    EXPECT_EQ(text::leadingRunLength("\u00a0\u2003\u3000\u0085x", true), 10u);
    EXPECT_EQ(text::leadingRunLength("caf\xc3\xa9\xff \u00a0", false), 6u) << "an ill-formed byte is not white space";

    // Steps that find nothing leave the position alone and return false, as the second skip and
    // the second take show. The word ends at the no-break space, and the final trim keeps the
    // double blank inside the text.
    toolText::LineScanner scan(" \t 812x  word\u00a0 rest of  it \u2003 ");
    EXPECT_TRUE(scan.skipWhiteSpace());
    EXPECT_FALSE(scan.skipWhiteSpace());
    EXPECT_EQ(scan.digits(), "812");
    EXPECT_TRUE(scan.take('x'));
    EXPECT_FALSE(scan.take('x'));
    scan.skipWhiteSpace();
    EXPECT_EQ(scan.word(), "word");
    scan.skipWhiteSpace();
    EXPECT_EQ(scan.restTrimmed(), "rest of  it");
    EXPECT_EQ(toolText::LineScanner(std::string(100'000, ' ')).restTrimmed(), "");
}

}  // namespace
}  // namespace vintrel
