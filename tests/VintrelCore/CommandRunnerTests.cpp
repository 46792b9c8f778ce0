#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>
#include <thread>

#include "VintrelCore/Utilities/ShellCommand.h"
#include "support/CommandRunnerDoubles.h"

namespace vintrel {
namespace {

using namespace std::chrono_literals;
using testing::commandOutput;

CommandOutput runShell(const std::string& script, std::chrono::duration<double> timeout = 30s) {
    return ShellCommand(timeout).run("/bin/sh", {"-c", script});
}

CommandError::Kind failureKind(const std::function<void()>& run) {
    try {
        run();
    } catch (const CommandError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "the run did not fail with a CommandError";
    return CommandError::Kind::cancelled;
}

TEST(ShellCommand, drainsBothPipesWhileTheToolRuns) {
    // Standard error first: a runner that read standard output to its end
    // before looking at standard error would wait forever here.
    const auto output = runShell("head -c 3000000 /dev/zero | tr '\\0' e >&2; head -c 5000000 /dev/zero | tr '\\0' o");
    EXPECT_EQ(output.status, 0);
    ASSERT_EQ(output.stdoutText.size(), 5000000u);
    ASSERT_EQ(output.stderrText.size(), 3000000u);
    EXPECT_EQ(output.stdoutText.find_first_not_of('o'), std::string::npos);
    EXPECT_EQ(output.stderrText.find_first_not_of('e'), std::string::npos);
}

TEST(ShellCommand, passesEachArgumentWholeWithoutAShell) {
    const auto output = ShellCommand(30s).run("/usr/bin/printf", {"[%s]\\n", "a b", "$HOME", "*", "'q'", ""});
    EXPECT_EQ(output.stdoutText, "[a b]\n[$HOME]\n[*]\n['q']\n[]\n");
}

TEST(ShellCommand, returnsAFailingStatusWithItsErrorText) {
    const auto output = runShell("echo partial; echo 'no such thing' >&2; exit 3");
    EXPECT_EQ(output, commandOutput("partial\n", 3, "no such thing\n"));
}

TEST(ShellCommand, reportsTheSignalThatEndedATool) {
    EXPECT_EQ(runShell("kill -9 $$").status, 9);
}

TEST(ShellCommand, repairsOutputThatIsNotUtf8) {
    const auto output = ShellCommand(30s).run("/usr/bin/printf", {"ok\\377\\376 \\303(\\342\\202\\254"});
    EXPECT_EQ(output.stdoutText, "ok\xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD(\xE2\x82\xAC");
}

TEST(ShellCommand, aLaunchFailureIsTheSystemsOwnError) {
    const ShellCommand runner(30s);
    for (const std::string path : {"/nonexistent/tool", "/etc/hostname", "relative/tool"}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(runner.run(path, {}), std::system_error);
    }
}

TEST(ShellCommand, aToolStillRunningAtItsTimeOutIsStoppedAndNamed) {
    try {
        ShellCommand(200ms).run("/bin/sleep", {"30"});
        FAIL() << "the run should have timed out";
    } catch (const CommandError& error) {
        EXPECT_EQ(error, CommandError::timedOut("sleep"));
        EXPECT_EQ(error.description(), "sleep did not finish in time.");
    }
}

TEST(ShellCommand, aTimeOutThatIsNoNumberEndsTheRunAtOnce) {
    const ShellCommand runner{std::chrono::duration<double>(std::numeric_limits<double>::quiet_NaN())};
    EXPECT_EQ(runner.timeout().count(), 0.0);
    EXPECT_EQ(failureKind([&] { runner.run("/bin/sleep", {"30"}); }), CommandError::Kind::timedOut);
    EXPECT_EQ(ShellCommand(std::chrono::duration<double>(1e300)).timeout().count(), 86400.0);
}

TEST(ShellCommand, aToolIgnoringTheTerminateSignalIsKilledAboutASecondLater) {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(failureKind([] { runShell("trap '' TERM; exec sleep 30", 100ms); }), CommandError::Kind::timedOut);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, 100ms + ShellCommand::killGrace - 50ms);
    EXPECT_LT(took, 20s);  // killed, not waited out
}

TEST(ShellCommand, aGrandchildHoldingThePipesDoesNotOutliveTheTimeOut) {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(failureKind([] { runShell("sleep 30 & exit 0", 300ms); }), CommandError::Kind::timedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
}

TEST(ShellCommand, cancellingStopsTheRunningTool) {
    std::stop_source source;
    const auto started = std::chrono::steady_clock::now();
    std::jthread canceller([&] {
        std::this_thread::sleep_for(100ms);
        source.request_stop();
    });
    EXPECT_EQ(failureKind([&] { ShellCommand(60s).run("/bin/sleep", {"30"}, source.get_token()); }),
              CommandError::Kind::cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
}

TEST(ShellCommand, launchesNothingForACallerAlreadyCancelled) {
    const auto marker = std::filesystem::temp_directory_path() / ("vintrel-runner-marker-" + std::to_string(::getpid()));
    std::filesystem::remove(marker);
    std::stop_source source;
    source.request_stop();
    EXPECT_EQ(failureKind([&] { ShellCommand(30s).run("/usr/bin/touch", {marker.string()}, source.get_token()); }),
              CommandError::Kind::cancelled);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(ShellCommand, manyRunsAtOnceEachGetTheirOwnOutput) {
    const ShellCommand runner(30s);
    std::vector<std::string> outputs(8);
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            threads.emplace_back([&, i] { outputs[i] = runner.run("/bin/echo", {std::to_string(i)}).stdoutText; });
        }
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) EXPECT_EQ(outputs[i], std::to_string(i) + "\n");
}

TEST(CommandRunning, lastPathComponentOfToolPaths) {
    const std::pair<std::string, std::string> cases[] = {
        {"/usr/sbin/lsof", "lsof"}, {"/bin/sleep", "sleep"}, {"tool", "tool"}, {"/usr/bin/", "bin"}, {"/", "/"}, {"", ""}};
    for (const auto& [path, name] : cases) EXPECT_EQ(lastPathComponent(path), name) << path;
}

TEST(ScriptedCommandRunner, answersInOrderRepeatsTheLastAndRecordsCalls) {
    testing::ScriptedCommandRunner runner;
    runner.answer("/bin/ps", "first").answer("/bin/ps", "second", 1);
    runner.fail("/usr/bin/lsof", CommandError::timedOut("lsof"));
    EXPECT_EQ(runner.run("/bin/ps", {"-a"}).stdoutText, "first");
    EXPECT_EQ(runner.run("/bin/ps", {}), commandOutput("second", 1));
    EXPECT_EQ(runner.run("/bin/ps", {}), commandOutput("second", 1));
    EXPECT_THROW(runner.run("/usr/bin/lsof", {}), CommandError);
    EXPECT_THROW(runner.run("/usr/bin/unscripted", {}), std::system_error);
    std::stop_source cancelled;
    cancelled.request_stop();
    EXPECT_THROW(runner.run("/bin/ps", {}, cancelled.get_token()), CommandError);
    ASSERT_EQ(runner.calls().size(), 5u);
    EXPECT_EQ(runner.calls("/bin/ps").front(), (testing::ScriptedCommandRunner::Call{"/bin/ps", {"-a"}}));
}

TEST(FixtureFolderRunner, runsTheScriptStandingInForATool) {
    testing::FixtureFolderRunner runner(std::string(VINTREL_TEST_DATA_DIR) + "/fixtures/tools");
    EXPECT_EQ(runner.run("/usr/bin/greet", {"one two", "three"}), commandOutput("hello [one two] [three]\n"));
    EXPECT_THROW(runner.run("/usr/bin/missing", {}), std::system_error);
    EXPECT_EQ(runner.calls().front().executable, "/usr/bin/greet");
}

}  // namespace
}  // namespace vintrel
