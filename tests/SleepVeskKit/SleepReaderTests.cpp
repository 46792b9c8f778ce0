#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "SleepVeskKit/Reading/LogindSleepReader.h"
#include "SleepVeskKit/Reading/PMSetSleepReader.h"
#include "support/CommandRunnerDoubles.h"
#include "support/ToolFixture.h"
#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelCore/Utilities/ShellCommand.h"

namespace vintrel {
namespace {

using testing::commandOutput;
using testing::ScriptedCommandRunner;
using testing::toolFixture;
using Call = ScriptedCommandRunner::Call;

// Answers pmset by its arguments.
ScriptedCommandRunner::Handler pmset(std::function<CommandOutput(const std::vector<std::string>&)> byArguments) {
    return [byArguments](const Call& call) { return byArguments(call.arguments); };
}

TEST(PMSetSleepReader, SnapshotFromBothListings) {
    auto runner = std::make_shared<ScriptedCommandRunner>();
    runner->answer(PMSetSleepReader::executable, pmset([](const std::vector<std::string>& arguments) {
                       return commandOutput(toolFixture(arguments.size() == 2 ? "pmset/assertions.txt" : "pmset/settings.txt"));
                   }));
    auto historyRunner = std::make_shared<ScriptedCommandRunner>();
    const SleepSnapshot snapshot = PMSetSleepReader(runner, historyRunner).snapshot();
    EXPECT_EQ(runner->calls(), (std::vector<Call>{{"/usr/bin/pmset", {"-g", "assertions"}}, {"/usr/bin/pmset", {"-g"}}}));
    EXPECT_EQ(snapshot.report.assertions.size(), 3u);
    ASSERT_TRUE(snapshot.settings);
    EXPECT_EQ(snapshot.diagnosis, SleepAnalysis::diagnose(snapshot.report, snapshot.settings));
    EXPECT_EQ(coding::decode<SleepSnapshot>(coding::encode(snapshot)), snapshot);
    EXPECT_TRUE(historyRunner->calls().empty());
}

TEST(PMSetSleepReader, SettingsFailureDegrades) {
    const std::vector<ScriptedCommandRunner::Answer> failures{
        commandOutput("", 1, "no"), std::make_exception_ptr(CommandError::timedOut("pmset")),
        std::make_exception_ptr(CommandError::cancelled())};
    for (const auto& failure : failures) {
        auto runner = std::make_shared<ScriptedCommandRunner>();
        runner->answer(PMSetSleepReader::executable, commandOutput(toolFixture("pmset/assertions.txt")));
        runner->answer(PMSetSleepReader::executable, failure);
        const SleepSnapshot snapshot = PMSetSleepReader(runner, runner).snapshot();
        EXPECT_EQ(snapshot.settings, std::nullopt);
        EXPECT_FALSE(coding::encode(snapshot).contains("settings"));
    }
}

TEST(PMSetSleepReader, AssertionFailures) {
    const std::pair<CommandOutput, std::string> cases[] = {
        {commandOutput("", 1, "  not permitted\n"), "not permitted"},
        {commandOutput("", 2), "pmset exited with status 2"},
    };
    for (const auto& [output, description] : cases) {
        auto runner = std::make_shared<ScriptedCommandRunner>();
        runner->answer(PMSetSleepReader::executable, output);
        try {
            PMSetSleepReader(runner, runner).snapshot();
            ADD_FAILURE();
        } catch (const SleepError& error) {
            EXPECT_EQ(error.description(), description);
        }
        EXPECT_EQ(runner->calls().size(), 1u);  // the settings are not asked for
    }
}

TEST(PMSetSleepReader, CancelledBetweenRunsFails) {
    std::stop_source source;
    auto runner = std::make_shared<ScriptedCommandRunner>();
    runner->answer(PMSetSleepReader::executable, [&source](const Call&) {
        source.request_stop();  // cancelled while the first listing ran
        return commandOutput(toolFixture("pmset/assertions.txt"));
    });
    EXPECT_THROW(PMSetSleepReader(runner, runner).snapshot(source.get_token()), CommandError);
}

TEST(PMSetSleepReader, HistoryUsesItsOwnRunner) {
    auto runner = std::make_shared<ScriptedCommandRunner>();
    auto historyRunner = std::make_shared<ScriptedCommandRunner>();
    historyRunner->answer(PMSetSleepReader::executable, toolFixture("pmset/log.txt"));
    const SleepHistory history = PMSetSleepReader(runner, historyRunner).history(2);
    EXPECT_EQ(history.events.size(), 2u);
    EXPECT_EQ(historyRunner->calls(), (std::vector<Call>{{"/usr/bin/pmset", {"-g", "log"}}}));
    EXPECT_TRUE(runner->calls().empty());
}

TEST(LogindSleepReader, InhibitorsAndIdleAction) {
    auto runner = std::make_shared<ScriptedCommandRunner>();
    runner->answer(LogindSleepReader::executable, toolFixture("logind/inhibitors.json"));
    runner->answer(LogindSleepReader::executable, toolFixture("logind/idle-suspend.json"));
    const SleepSnapshot snapshot = LogindSleepReader(runner).snapshot();
    EXPECT_EQ(runner->calls(), (std::vector<Call>{{"/usr/bin/busctl", LogindSleepReader::inhibitorArguments()},
                                                  {"/usr/bin/busctl", LogindSleepReader::idleArguments()}}));
    EXPECT_EQ(snapshot.report.assertions.size(), 4u);
    EXPECT_TRUE(snapshot.diagnosis.systemSleepBlocked);
    EXPECT_EQ(snapshot.settings->values.at("sleep"), 30);
}

TEST(LogindSleepReader, FailuresWordedForWhatIsMissing) {
    const std::pair<CommandOutput, std::string> cases[] = {
        {commandOutput("", 1, "Failed to connect to bus: No such file or directory\n"), LogindSleepReader::noBusText},
        {commandOutput("", 1, "Call failed: The name org.freedesktop.login1 was not provided by any .service files\n"),
         LogindSleepReader::noLogindText},
        {commandOutput("", 1, "Call failed: Access denied\n"), "Call failed: Access denied"},
        {commandOutput("garbage"), LogindSleepReader::unreadableText},
    };
    for (const auto& [output, description] : cases) {
        auto runner = std::make_shared<ScriptedCommandRunner>();
        runner->answer(LogindSleepReader::executable, output);
        try {
            LogindSleepReader(runner).snapshot();
            ADD_FAILURE() << description;
        } catch (const SleepError& error) {
            EXPECT_EQ(error.description(), description);
        }
    }
}

TEST(LogindSleepReader, HistoryFromTheJournal) {
    auto runner = std::make_shared<ScriptedCommandRunner>();
    runner->answer(LogindSleepReader::journalTool, toolFixture("logind/journal.json"));
    EXPECT_EQ(LogindSleepReader(runner).history(3).events.size(), 3u);
    EXPECT_EQ(runner->calls(), (std::vector<Call>{{"/usr/bin/journalctl", LogindSleepReader::journalArguments(3)}}));
    EXPECT_EQ(LogindSleepReader::journalArguments(3).back(), "--lines=16");

    auto failing = std::make_shared<ScriptedCommandRunner>();
    failing->answer(LogindSleepReader::journalTool, commandOutput("", 1, "No journal files were found.\n"));
    try {
        LogindSleepReader(failing).history(3);
        ADD_FAILURE();
    } catch (const SleepError& error) {
        EXPECT_EQ(error.description(), "No journal files were found.");
    }
}

TEST(LogindSleepReaderLive, ThisMachinesJournal) {
    auto runner = std::make_shared<ShellCommand>(std::chrono::seconds(30));
    try {
        const SleepHistory history = LogindSleepReader(runner).history(5);
        EXPECT_LE(history.events.size(), 5u);
        for (const SleepEvent& event : history.events) EXPECT_GT(event.date.unixTime(), 1.0e9);
    } catch (const SleepError& error) {
        EXPECT_FALSE(error.description().empty());  // no journal here: a sentence, not a crash
    } catch (const std::system_error&) {
        GTEST_SKIP() << "journalctl is not installed";
    }
}

}  // namespace
}  // namespace vintrel
