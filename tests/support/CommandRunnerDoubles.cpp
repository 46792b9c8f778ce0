#include "support/CommandRunnerDoubles.h"

#include <cerrno>
#include <system_error>

namespace vintrel::testing {

ScriptedCommandRunner& ScriptedCommandRunner::answer(const std::string& executable, Answer answer) {
    std::lock_guard lock(mutex_);
    answers_[executable].push_back(std::move(answer));
    return *this;
}

ScriptedCommandRunner& ScriptedCommandRunner::answer(const std::string& executable, std::string stdoutText, int status,
                                                     std::string stderrText) {
    return answer(executable, Answer(commandOutput(std::move(stdoutText), status, std::move(stderrText))));
}

CommandOutput ScriptedCommandRunner::run(const std::string& executable, const std::vector<std::string>& arguments,
                                         std::stop_token cancel) const {
    if (cancel.stop_requested()) throw CommandError::cancelled();
    Answer next;
    Call call{executable, arguments};
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
        auto found = answers_.find(executable);
        if (found == answers_.end() || found->second.empty()) {
            throw std::system_error(ENOENT, std::generic_category(), executable);
        }
        auto& queue = found->second;
        next = queue.front();
        if (queue.size() > 1) queue.erase(queue.begin());
    }
    if (auto* output = std::get_if<CommandOutput>(&next)) return *output;
    if (auto* error = std::get_if<std::exception_ptr>(&next)) std::rethrow_exception(*error);
    return std::get<Handler>(next)(call);
}

std::vector<ScriptedCommandRunner::Call> ScriptedCommandRunner::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<ScriptedCommandRunner::Call> ScriptedCommandRunner::calls(const std::string& executable) const {
    std::lock_guard lock(mutex_);
    std::vector<Call> out;
    for (const auto& call : calls_) {
        if (call.executable == executable) out.push_back(call);
    }
    return out;
}

FixtureFolderRunner::FixtureFolderRunner(std::filesystem::path folder, std::chrono::duration<double> timeout)
    : folder_(std::move(folder)), runner_(timeout) {}

CommandOutput FixtureFolderRunner::run(const std::string& executable, const std::vector<std::string>& arguments,
                                       std::stop_token cancel) const {
    {
        std::lock_guard lock(mutex_);
        calls_.push_back({executable, arguments});
    }
    const auto relative = std::filesystem::path(executable).relative_path();
    return runner_.run((folder_ / relative).string(), arguments, std::move(cancel));
}

std::vector<ScriptedCommandRunner::Call> FixtureFolderRunner::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

}  // namespace vintrel::testing
