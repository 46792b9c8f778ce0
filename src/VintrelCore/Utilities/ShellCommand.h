#pragma once

#include <chrono>

#include "VintrelCore/Utilities/CommandRunning.h"

namespace vintrel {

// Runs tools as child processes. Both output pipes are drained together while
// the tool runs, so a tool filling one cannot block on the other. At the
// time-out, or when the caller cancels, the tool gets SIGTERM and, if it is
// still alive a second later, SIGKILL. The wait sleeps in poll(2) on the pipes,
// the process and the cancel; it never spins.
class ShellCommand : public CommandRunning {
public:
    // Every run through this runner gets the same time-out, counted from the
    // launch and covering the reading of the output.
    // A time-out that is not a positive number ends every run at once; one
    // beyond a day is held to a day.
    explicit ShellCommand(std::chrono::duration<double> timeout);

    std::chrono::duration<double> timeout() const { return timeout_; }

    CommandOutput run(const std::string& executable, const std::vector<std::string>& arguments,
                      std::stop_token cancel = {}) const override;

    // How long a tool asked to stop may take before it is killed.
    static constexpr std::chrono::milliseconds killGrace{1000};

private:
    std::chrono::duration<double> timeout_;
};

}  // namespace vintrel
