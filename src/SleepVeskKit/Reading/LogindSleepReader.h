#pragma once

#include <memory>

#include "SleepVeskKit/Reading/SleepReading.h"
#include "VintrelCore/Utilities/CommandRunning.h"

namespace vintrel {

// The sleep reader on Linux: logind's inhibitors (essential) and its idle
// action (optional), asked over the system bus with the bus tool; the sleep
// history from systemd-sleep's entries in the journal.
class LogindSleepReader : public SleepReading {
public:
    static constexpr const char* executable = "/usr/bin/busctl";
    static constexpr const char* noBusText = "The system bus is not running here, so sleep inhibitors cannot be read.";
    static constexpr const char* noLogindText = "logind is not running here, so sleep inhibitors cannot be read.";
    static constexpr const char* unreadableText = "logind listed its sleep inhibitors in a form Vintrel does not understand.";
    static constexpr const char* journalTool = "/usr/bin/journalctl";

    explicit LogindSleepReader(std::shared_ptr<const CommandRunning> runner);

    static const std::vector<std::string>& inhibitorArguments();
    static const std::vector<std::string>& idleArguments();
    static std::vector<std::string> journalArguments(std::int64_t limit);

    SleepSnapshot snapshot(std::stop_token cancel = {}) const override;
    SleepHistory history(std::int64_t limit, std::stop_token cancel = {}) const override;

private:
    std::shared_ptr<const CommandRunning> runner_;
};

}  // namespace vintrel
