#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "VintrelCore/Utilities/ShellCommand.h"

namespace vintrel::testing {

// A runner that launches nothing: it records each call and answers from a
// script kept per tool path. A path's answers are given in order and the last
// one repeats, so a reader that polls keeps getting it. A path with no script
// fails like a missing tool (std::system_error, ENOENT). An already cancelled
// call is refused before it is recorded, as the real runner launches nothing.
class ScriptedCommandRunner : public CommandRunning {
public:
    struct Call {
        std::string executable;
        std::vector<std::string> arguments;
        friend bool operator==(const Call&, const Call&) = default;
    };
    using Handler = std::function<CommandOutput(const Call&)>;
    using Answer = std::variant<CommandOutput, std::exception_ptr, Handler>;

    ScriptedCommandRunner& answer(const std::string& executable, Answer answer);
    ScriptedCommandRunner& answer(const std::string& executable, std::string stdoutText, int status = 0,
                                  std::string stderrText = {});
    template <class Error>
    ScriptedCommandRunner& fail(const std::string& executable, Error error) {
        return answer(executable, std::make_exception_ptr(std::move(error)));
    }

    CommandOutput run(const std::string& executable, const std::vector<std::string>& arguments,
                      std::stop_token cancel = {}) const override;

    std::vector<Call> calls() const;
    std::vector<Call> calls(const std::string& executable) const;

private:
    mutable std::mutex mutex_;
    mutable std::map<std::string, std::vector<Answer>> answers_;
    mutable std::vector<Call> calls_;
};

// A real runner whose tools are small scripts in a fixture folder: the tool
// at /usr/sbin/lsof runs as <folder>/usr/sbin/lsof with the same arguments.
// Records calls by their original paths.
class FixtureFolderRunner : public CommandRunning {
public:
    explicit FixtureFolderRunner(std::filesystem::path folder,
                                 std::chrono::duration<double> timeout = std::chrono::seconds(30));

    CommandOutput run(const std::string& executable, const std::vector<std::string>& arguments,
                      std::stop_token cancel = {}) const override;

    std::vector<ScriptedCommandRunner::Call> calls() const;

private:
    std::filesystem::path folder_;
    ShellCommand runner_;
    mutable std::mutex mutex_;
    mutable std::vector<ScriptedCommandRunner::Call> calls_;
};

inline CommandOutput commandOutput(std::string stdoutText, int status = 0, std::string stderrText = {}) {
    return CommandOutput{std::move(stdoutText), std::move(stderrText), status};
}

}  // namespace vintrel::testing
