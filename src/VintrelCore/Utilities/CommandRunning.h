#pragma once

#include <cstdint>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

namespace vintrel {

// What a tool printed and how it ended. Both texts are the tool's complete
// output read as UTF-8, ill-formed bytes replaced by U+FFFD, nothing trimmed.
// (`stdout` and `stderr` are C library macros, hence the longer names.)
struct CommandOutput {
    std::string stdoutText;
    std::string stderrText;
    // The exit code; for a tool ended by a signal, the signal's number.
    std::int32_t status = 0;

    friend bool operator==(const CommandOutput&, const CommandOutput&) = default;
};

// Why a run gave no output. A tool that could not be launched at all fails
// with the system's own error (std::system_error) instead.
class CommandError : public std::runtime_error {
public:
    enum class Kind { timedOut, cancelled };

    // `toolName` is the last piece of the tool's path ("lsof" for /usr/sbin/lsof).
    static CommandError timedOut(std::string toolName);
    static CommandError cancelled();

    Kind kind() const { return kind_; }
    // The tool's name for a time-out; empty for a cancel.
    const std::string& toolName() const { return toolName_; }
    std::string description() const { return what(); }

    friend bool operator==(const CommandError& a, const CommandError& b) {
        return a.kind_ == b.kind_ && a.toolName_ == b.toolName_;
    }

private:
    CommandError(Kind kind, std::string toolName, const std::string& description);
    Kind kind_;
    std::string toolName_;
};

// The one way readers and actions run a command-line tool. Implementations
// are safe to call from several threads at once.
class CommandRunning {
public:
    virtual ~CommandRunning() = default;

    // Runs the tool at the absolute path `executable` with `arguments`, each
    // element one argument, never through a shell. A non-zero status is a
    // normal result. Throws CommandError when the runner's time-out passes or
    // `cancel` is requested (nothing is launched when it already is), or
    // std::system_error when the tool cannot be launched.
    virtual CommandOutput run(const std::string& executable, const std::vector<std::string>& arguments,
                              std::stop_token cancel = {}) const = 0;

    // For actions whose effect cannot be taken back half-way (a signal sent, a
    // container removed): only the time-out ends it, never the caller's cancel.
    CommandOutput runToCompletion(const std::string& executable, const std::vector<std::string>& arguments) const {
        return run(executable, arguments, std::stop_token{});
    }
};

// The last piece of a path: "lsof" for "/usr/sbin/lsof", the whole text when
// it holds no "/".
std::string lastPathComponent(const std::string& path);

}  // namespace vintrel
