#include "SleepVeskKit/Reading/PMSetSleepReader.h"

#include "SleepVeskKit/Parsing/PMSetParsers.h"
#include "VintrelCore/Utilities/ToolFailure.h"

namespace vintrel {

PMSetSleepReader::PMSetSleepReader(std::shared_ptr<const CommandRunning> runner,
                                   std::shared_ptr<const CommandRunning> historyRunner)
    : runner_(std::move(runner)), historyRunner_(std::move(historyRunner)) {}

std::string PMSetSleepReader::run(const CommandRunning& runner, const std::vector<std::string>& arguments,
                                  std::stop_token cancel) {
    CommandOutput output = runner.run(executable, arguments, cancel);
    if (output.status != 0) throw SleepError::commandFailed(toolFailureMessage(output, "pmset"));
    return std::move(output.stdoutText);
}

SleepSnapshot PMSetSleepReader::snapshot(std::stop_token cancel) const {
    SleepSnapshot snapshot;
    snapshot.report = AssertionParser::parse(run(*runner_, {"-g", "assertions"}, cancel));
    try {
        snapshot.settings = PowerSettingsParser::parse(run(*runner_, {"-g"}, cancel));
    } catch (...) {
        // The settings only refine the diagnosis; without them it stands on the assertions.
    }
    if (cancel.stop_requested()) throw CommandError::cancelled();
    snapshot.diagnosis = SleepAnalysis::diagnose(snapshot.report, snapshot.settings);
    return snapshot;
}

SleepHistory PMSetSleepReader::history(std::int64_t limit, std::stop_token cancel) const {
    return SleepLogParser::parse(run(*historyRunner_, {"-g", "log"}, cancel), limit);
}

}  // namespace vintrel
