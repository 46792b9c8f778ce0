#include "SleepVeskKit/Reading/LogindSleepReader.h"

#include "SleepVeskKit/Parsing/LogindParsers.h"
#include "VintrelCore/Utilities/ToolFailure.h"

namespace vintrel {

std::string busToolFailure(const CommandOutput& output, const std::string& noBus, const std::string& noService) {
    const std::string& error = output.stderrText;
    if (error.find("Failed to connect to bus") != std::string::npos) return noBus;
    if (error.find("was not provided by any .service files") != std::string::npos ||
        error.find("not found") != std::string::npos || error.find("ServiceUnknown") != std::string::npos) {
        return noService;
    }
    return toolFailureMessage(output, "busctl");
}

LogindSleepReader::LogindSleepReader(std::shared_ptr<const CommandRunning> runner) : runner_(std::move(runner)) {}

const std::vector<std::string>& LogindSleepReader::inhibitorArguments() {
    static const std::vector<std::string> list{"--system", "--json=short", "call", "org.freedesktop.login1",
                                               "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                               "ListInhibitors"};
    return list;
}

const std::vector<std::string>& LogindSleepReader::idleArguments() {
    static const std::vector<std::string> list{"--system", "--json=short", "get-property", "org.freedesktop.login1",
                                               "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                               "IdleAction", "IdleActionUSec"};
    return list;
}

SleepSnapshot LogindSleepReader::snapshot(std::stop_token cancel) const {
    const CommandOutput listed = runner_->run(executable, inhibitorArguments(), cancel);
    if (listed.status != 0) throw SleepError::commandFailed(busToolFailure(listed, noBusText, noLogindText));
    auto report = LogindParsers::inhibitors(listed.stdoutText);
    if (!report) throw SleepError::commandFailed(unreadableText);

    SleepSnapshot snapshot;
    snapshot.report = std::move(*report);
    try {
        const CommandOutput idle = runner_->run(executable, idleArguments(), cancel);
        if (idle.status == 0) snapshot.settings = LogindParsers::idleSettings(idle.stdoutText);
    } catch (...) {
        // The idle action only refines the diagnosis.
    }
    if (cancel.stop_requested()) throw CommandError::cancelled();
    snapshot.diagnosis = SleepAnalysis::diagnose(snapshot.report, snapshot.settings);
    return snapshot;
}

SleepHistory LogindSleepReader::history(std::int64_t, std::stop_token) const { throw SleepError::commandFailed(noLogText); }

}  // namespace vintrel
