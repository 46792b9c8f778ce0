#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "VintrelCore/Utilities/ByteSizeText.h"

namespace vintrel {
namespace {

TEST(ByteSizeText, Parse) {
    const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
        {"512", 512u},
        {"512 B", 512u},
        {"1.5GB", 1500000000u},
        {"1.5 GiB", 1610612736u},
        {"100kB", 100000u},
        {"100 KB", 100000u},
        {"100KiB", 102400u},
        {"2.5 MiB", 2621440u},
        {"1 PB", 1000000000000000u},
        {"17999 PB", 17999000000000000000u},
        {"18000 PB", std::nullopt},
        {"  3 MiB \n", 3145728u},
        {"0.0004 KB", 0u},
        {"0.0005 KB", 1u},
        {"0", 0u},
        {"1.5gb", std::nullopt},
        {"5 kiB", 5120u},
        {"5B", 5u},
        {"5 iB", std::nullopt},
        {"5 K B", std::nullopt},
        {"5.\tMB", std::nullopt},
        {"12iB", std::nullopt},
        {"12i", std::nullopt},
        {"-5 MB", std::nullopt},
        {".5 MB", std::nullopt},
        {"5. MB", std::nullopt},
        {"1,5 GB", std::nullopt},
        {"5 MB extra", std::nullopt},
        {"", std::nullopt},
        {"KB", std::nullopt},
        {"99999999999999999999999999999999", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ByteSizeText::parse(text), expected) << text;
}

// Long runs of white space, where a backtracking pattern would try every
// way of splitting the run (or run out of its stack): each of these is read
// in one pass (a quadratic reading of a million blanks would not finish),
// with the same answers as the short forms.
TEST(ByteSizeText, LongRunsOfWhiteSpaceAreReadInOnePass) {
    const std::string blanks(1'000'000, ' ');
    const std::pair<std::string, std::optional<std::uint64_t>> cases[] = {
        {"5" + blanks + "x", std::nullopt},
        {"5" + blanks + "KB", 5000u},
        {"5" + blanks + "KB" + blanks, 5000u},
        {blanks + "5" + blanks, 5u},
        {"5" + blanks + "KB" + blanks + "x", std::nullopt},
        {"5" + blanks + "\t\n" + blanks + "B", 5u},
        {blanks + "x", std::nullopt},
        {"5 K" + blanks + "B", std::nullopt},
        {"5\u00A0\u2003KiB\u3000", 5120u},
        {"5\u200BKB", std::nullopt},  // a zero-width space is no white space
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ByteSizeText::parse(text), expected) << text.size();
}

TEST(ByteSizeText, Percent) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"12.5%", 12.5}, {" 7% ", 7.0},           {"\t42\t", 42.0},         {"%7", 7.0},
        {"12.5 %", std::nullopt}, {"%", std::nullopt}, {"", std::nullopt},  {"7%\n", std::nullopt},
        {"% 7", std::nullopt},    {"seven%", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ByteSizeText::percent(text), expected) << text;
}

TEST(ByteSizeText, ParsesFromSeveralThreadsAtOnce) {
    std::vector<std::thread> threads;
    std::vector<int> correct(8, 0);
    for (std::size_t t = 0; t < correct.size(); ++t) {
        threads.emplace_back([&correct, t] {
            for (int i = 0; i < 50; ++i) correct[t] += ByteSizeText::parse("2.5 MiB") == 2621440u;
        });
    }
    for (auto& thread : threads) thread.join();
    for (const int n : correct) EXPECT_EQ(n, 50);
}

}  // namespace
}  // namespace vintrel
