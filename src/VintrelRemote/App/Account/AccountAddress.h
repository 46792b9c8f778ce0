#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

class ConsoleLog;

// The account service's base address, which the account client, the relay
// and the live-updates socket all start from. Because the bearer token goes
// to it, a plain-http address is taken only for this computer's loopback
// (test services); any other is skipped for the next source.
struct AccountAddress {
    // A deployment setting.
    static constexpr std::string_view builtIn = "https://api.vintrel.app";
    static constexpr std::string_view environmentVariable = "VINTREL_API_URL";
    static constexpr std::string_view configuredKey = "VintrelAPIURL";

    struct Choice {
        std::string address;
        // One log line per source that was set but refused, in order.
        std::vector<std::string> refusals;

        friend bool operator==(const Choice&, const Choice&) = default;
    };

    // False for plain http (in any letter case) to a host other than
    // loopback (127.0.0.0/8, ::1, localhost); an http address whose host
    // cannot be read counts as such.
    static bool keepsTokenSafe(std::string_view address);

    // The environment's value when set and not empty, else the configured
    // value when it begins with "http", else the built-in address; a source
    // that fails keepsTokenSafe is skipped.
    static Choice choose(const std::optional<std::string>& environment, const std::optional<std::string>& configured,
                         std::string_view fallback = builtIn);

    // choose() over this process's environment and the configured value,
    // with every refusal written to the log.
    static std::string current(const std::optional<std::string>& configured, ConsoleLog& log);
};

}  // namespace vintrel
