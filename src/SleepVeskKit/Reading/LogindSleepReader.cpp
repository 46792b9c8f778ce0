#include "SleepVeskKit/Reading/LogindSleepReader.h"

#include "SleepVeskKit/Parsing/LogindParsers.h"
#include <algorithm>

#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/ToolFailure.h"

namespace vintrel {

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
    if (listed.status != 0) {
        switch (classifyBusToolFailure(listed)) {
            case BusToolFailure::noBus: throw SleepError::commandFailed(noBusText);
            case BusToolFailure::noService: throw SleepError::commandFailed(noLogindText);
            case BusToolFailure::other: throw SleepError::commandFailed(toolFailureMessage(listed, "busctl"));
        }
    }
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

std::vector<std::string> LogindSleepReader::journalArguments(std::int64_t limit) {
    // Each sleep leaves about two entries; a few more cover the odd other line.
    const std::int64_t lines = std::clamp<std::int64_t>(limit, 0, 100000) * 2 + 10;
    return {"--output=json", "--no-pager", "--quiet", "--identifier=systemd-sleep", "--lines=" + decimalText(lines)};
}

SleepHistory LogindSleepReader::history(std::int64_t limit, std::stop_token cancel) const {
    const CommandOutput output = runner_->run(journalTool, journalArguments(limit), cancel);
    if (output.status != 0) throw SleepError::commandFailed(toolFailureMessage(output, "journalctl"));
    return LogindParsers::journalSleepLog(output.stdoutText, limit);
}

}  // namespace vintrel
