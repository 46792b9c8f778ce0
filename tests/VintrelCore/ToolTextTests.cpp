#include <gtest/gtest.h>

#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel {
namespace {

TEST(ToolText, Decimal) {
    const std::pair<std::string, std::optional<std::int64_t>> cases[] = {
        {"7", 7},      {"+3", 3},   {"-12", -12}, {"", std::nullopt},   {"+", std::nullopt},  {"-", std::nullopt},
        {"+-5", std::nullopt}, {"--5", std::nullopt}, {" 5", std::nullopt}, {"5 ", std::nullopt}, {"1.5", std::nullopt},
        {"9223372036854775807", INT64_MAX}, {"9223372036854775808", std::nullopt}, {"0x10", std::nullopt},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(toolText::decimal(text), value) << text;
}

TEST(ToolText, LinesAndPieces) {
    EXPECT_EQ(toolText::lines("a\r\nb\rc\vd\fe\xC2\x85" "f\xE2\x80\xA8g\xE2\x80\xA9h\n\n"),
              (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h"}));
    EXPECT_TRUE(toolText::lines("").empty());
    EXPECT_EQ(toolText::split(",a,,b,", ','), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(toolText::splitAtBlanks(" a\t b  "), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(toolText::firstLine("\n \t \n  Error: x  \nnext"), "Error: x");
    EXPECT_FALSE(toolText::firstLine(" \n\t\n"));
}

}  // namespace
}  // namespace vintrel
