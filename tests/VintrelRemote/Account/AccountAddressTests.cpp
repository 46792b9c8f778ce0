/*
 * Checks how the account service address is chosen: which addresses may carry the token, whether
 * the environment, the setting or the built-in address wins, and what is logged about a refused
 * one. The first two tests are tables of inputs and expected results. The last goes through a real
 * process environment variable and reads the outcome from a ConsoleLog.
 */
#include <gtest/gtest.h>

#include <QtGlobal>

#include <optional>
#include <string>
#include <vector>

#include "VintrelLive/VirtualClock.h"
#include "VintrelRemote/App/Account/AccountAddress.h"
#include "VintrelRemote/App/Console/ConsoleLog.h"

namespace vintrel {
namespace {

TEST(AccountAddressTest, PlainHttpIsTakenOnlyForLoopback) {
    const std::vector<std::pair<std::string, bool>> table{
        {"https://api.vintrel.app", true},
        {"HTTPS://api.example.com", true},
        {"http://127.0.0.1:8080", true},
        {"http://127.8.9.10", true},
        {"http://[::1]:9000/base", true},
        {"http://localhost:8080", true},
        {"http://LocalHost", true},
        {"http://api.example.com", false},
        {"HTTP://api.example.com", false},
        {"Http://api.example.com:80/v1", false},
        {"http://10.0.0.1", false},
        {"http://[::2]", false},
        {"http://127.0.0.1@api.example.com", false},
        {"http://127.0.0.1.example.com", false},
        {"http://", false},
        {"http: //broken", false},
        {"ftp://files.example.com", true},
    };
    for (const auto& [address, safe] : table) EXPECT_EQ(AccountAddress::keepsTokenSafe(address), safe) << address;
}

TEST(AccountAddressTest, ARefusedSourceFallsThroughToTheNextWithALineNamingIt) {
    using Choice = AccountAddress::Choice;
    const std::string envLine =
        "Ignored the account service address from the environment variable VINTREL_API_URL: plain http is allowed only to this computer.";
    const std::string keyLine =
        "Ignored the account service address from the setting VintrelAPIURL: plain http is allowed only to this computer.";
    const std::string builtIn(AccountAddress::builtIn);
    struct Case {
        std::optional<std::string> environment;
        std::optional<std::string> configured;
        Choice expected;
    };
    // Sources are tried in the order environment, setting, built-in, and the lines follow that
    // order. An empty environment value counts as unset and gets no line. The ftp and upper-case
    // HTTPS settings are passed over without a line too, because the lines speak only of plain
    // http.
    const std::vector<Case> table{
        {std::nullopt, std::nullopt, {builtIn, {}}},
        {"http://127.0.0.1:1234", "https://key.example.com", {"http://127.0.0.1:1234", {}}},
        {"", "https://key.example.com", {"https://key.example.com", {}}},
        {"HTTP://env.example.com", "https://key.example.com", {"https://key.example.com", {envLine}}},
        {"http://env.example.com", "http://key.example.com", {builtIn, {envLine, keyLine}}},
        {std::nullopt, "http://key.example.com", {builtIn, {keyLine}}},
        {std::nullopt, "ftp://key.example.com", {builtIn, {}}},
        {std::nullopt, "HTTPS://key.example.com", {builtIn, {}}},
    };
    for (const auto& c : table) {
        EXPECT_EQ(AccountAddress::choose(c.environment, c.configured), c.expected)
            << c.environment.value_or("(unset)") << " / " << c.configured.value_or("(unset)");
    }
}

TEST(AccountAddressTest, TheProcessEnvironmentIsReadAndRefusalsLogged) {
    VirtualClock clock;
    ConsoleLog log{clock, [](LogLevel, const std::string&, const std::string&) {}};
    qputenv("VINTREL_API_URL", "http://api.example.com");
    const std::string address = AccountAddress::current(std::string("http://127.0.0.1:4000"), log);
    // Unset before the first expectation, so the variable cannot leak into later tests of this
    // process and the second call below sees no environment address.
    qunsetenv("VINTREL_API_URL");
    EXPECT_EQ(address, "http://127.0.0.1:4000");
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].level, LogLevel::warning);
    EXPECT_EQ(log.entries()[0].source, "Account");
    // With neither source set there is nothing to refuse, so the log stays at one entry.
    EXPECT_EQ(AccountAddress::current(std::nullopt, log), AccountAddress::builtIn);
    EXPECT_EQ(log.entries().size(), 1u);
}

}  // namespace
}  // namespace vintrel
