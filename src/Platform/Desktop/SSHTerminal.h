#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

// Which program opens SSH logins, stored under the preference "sshTerminal".
// On this desktop there are two choices: whatever the desktop hands "ssh://"
// links to, or a terminal program started with the ssh command itself.
enum class SSHTerminal { system, terminal };

inline constexpr std::string_view sshTerminalPreferenceKey = "sshTerminal";

std::string_view rawValue(SSHTerminal terminal);
// Exactly a stored raw value, else nothing (letter case counts).
std::optional<SSHTerminal> sshTerminalFromRaw(std::string_view raw);
// The stored preference as the launcher reads it: anything that is not a raw
// value, and no value at all, is the desktop's default handler.
SSHTerminal sshTerminalPreference(const std::optional<std::string>& stored);
std::string_view title(SSHTerminal terminal);
// Every choice, in the order the settings menu lists them.
const std::vector<SSHTerminal>& allSSHTerminals();

// One program to start and its arguments (no shell ever sees them).
struct LaunchPlan {
    std::string program;
    std::vector<std::string> arguments;
    friend bool operator==(const LaunchPlan&, const LaunchPlan&) = default;
};

// Finds a program on the search path; nothing when it is not installed.
using ProgramFinder = std::function<std::optional<std::string>(const std::string& name)>;

// The programs that open a URL with the desktop's default handler.
LaunchPlan defaultHandlerPlan(const std::string& url);

// How an SSH login starts. `url` is the "ssh://" address, `command` the ssh
// command line as separate words ("ssh", "-p", "2222", "me@127.0.0.1"); both
// were checked by the SSH helpers before they get here. With `terminal`, the
// first terminal program installed runs the command; with none installed, or
// with `system`, the default handler gets the URL.
LaunchPlan sshLaunchPlan(SSHTerminal choice, const std::string& url, const std::vector<std::string>& command,
                         const ProgramFinder& find);

}  // namespace vintrel
