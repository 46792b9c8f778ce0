/*
 * Drives the container and image readers and controllers with scripted tool answers, so the tests
 * need no installed engine. Each test queues answers under a tool's path, builds a reader or
 * controller with locators that say which tools exist, calls it, and compares both the result and
 * the recorded command lines. The order of the queued answers matters, because a snapshot asks
 * Docker several questions in a row through the same path. Cancellation is tested by wrapping the
 * scripted runner in one that notes which runs received a stoppable token. The last two tests
 * start real processes instead and pass their settings through environment variables.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>
#include <sys/stat.h>

#include "../support/ToolFixture.h"
#include "ContainerVeskKit/Reading/SystemContainerReader.h"
#include "ContainerVeskKit/Services/SystemContainerController.h"
#include "ContainerVeskKit/Services/SystemImageController.h"
#include "ContainerVeskKit/Services/SystemImageReader.h"
#include "VintrelCore/Utilities/ShellCommand.h"
#include "support/CommandRunnerDoubles.h"

namespace vintrel {
namespace {

using testing::ScriptedCommandRunner;
using testing::toolFixture;
using Call = ScriptedCommandRunner::Call;

// These paths need not exist on disk: they serve as keys for the scripted answers and as the
// expected first part of each recorded call.
const std::string docker = "/tools/docker";
const std::string podman = "/tools/podman";
const std::string limactl = "/tools/limactl";
const std::string prlctl = "/tools/prlctl";

// The predicate accepts whatever path it is given, so the locator finds the tool without looking
// at the file system.
ExecutableLocator present(const std::string& path) {
    return ExecutableLocator{{path}, [](const std::string&) { return true; }};
}
// With no candidates and a predicate that refuses everything, this stands for a tool that is not
// installed, whatever the machine running the tests has.
ExecutableLocator absent() { return ExecutableLocator{{}, [](const std::string&) { return false; }}; }

// The locators are filled in by position, so a change in the order of the fields would silently
// swap tools. Lima and Parallels are switched together by withVMs, and the fourth and fifth tools
// stay absent in these tests.
ContainerToolLocators toolsWith(bool withDocker, bool withPodman, bool withVMs) {
    return {withDocker ? present(docker) : absent(),  withPodman ? present(podman) : absent(),
            withVMs ? present(limactl) : absent(),     absent(),
            absent(),                                  withVMs ? present(prlctl) : absent()};
}

// Shared by the container and image reader tests, because the image reader runs the same container
// listing to find out which images are in use.
const std::vector<std::string> dockerPS{"ps", "--all", "--no-trunc", "--format", "{{json .}}"};
const std::vector<std::string> dockerStats{"stats", "--no-stream", "--no-trunc", "--format", "{{json .}}"};

// Hands back the same process snapshot on each read and counts the reads, so a test can prove that
// the process table was not consulted.
class FixedUsage : public ProcessUsageReading {
public:
    explicit FixedUsage(ProcessUsageSnapshot snapshot) : snapshot_(std::move(snapshot)) {}
    ProcessUsageSnapshot read(std::stop_token) const override {
        ++reads;
        return snapshot_;
    }
    // Mutable because read() is const in the interface but still has to count.
    mutable int reads = 0;

private:
    ProcessUsageSnapshot snapshot_;
};

// Records whether each run could be stopped by the caller's cancel.
class CancelWatchingRunner : public CommandRunning {
public:
    // Keeps only a reference, so the wrapped runner must outlive this one.
    explicit CancelWatchingRunner(const CommandRunning& inner) : inner_(inner) {}
    CommandOutput run(const std::string& path, const std::vector<std::string>& arguments, std::stop_token cancel) const override {
        // A default-constructed token reports that no stop is possible, so false here means the
        // caller withheld its own token from this run. The value is noted before onRun, which may
        // itself request the stop.
        stoppable.push_back(cancel.stop_possible());
        // Runs before the inner command, which lets a test cancel at the moment a chosen command
        // is launched. The check is needed because calling an empty std::function throws.
        if (onRun) onRun(arguments);
        return inner_.run(path, arguments, cancel);
    }
    mutable std::vector<bool> stoppable;
    std::function<void(const std::vector<std::string>&)> onRun;

private:
    // Declared as the interface, so the wrapper works with whichever runner a test passes in.
    const CommandRunning& inner_;
};

// One healthy engine, one stopped engine and two broken virtual machine tools in the same
// snapshot: a failure in one tool must not hide what the others report.
TEST(SystemContainerReader, FullSnapshotRunsEachToolInOrder) {
    ScriptedCommandRunner runner;
    // Three answers for three Docker calls, in order: the context name, the container listing and
    // the statistics. The trailing newline of the context must be gone from the report.
    runner.answer(docker, "desktop-linux\n")
        .answer(docker, toolFixture("docker/ps.txt"))
        .answer(docker, toolFixture("docker/stats.txt"));
    // The exit status alone does not tell a stopped engine from another error. The message does,
    // and it is replaced by advice on starting a Podman machine.
    runner.answer(podman, "", 125, "Error: cannot connect to Podman. connection refused\n");
    // The error text begins with a blank line and has padding around the useful one. The note must
    // hold just the first line with text, trimmed, after the tool's name.
    runner.answer(limactl, "", 1, "\n  FATA[0000] lima is broken  \nmore\n");
    // Here the runner throws instead of returning a status, and the reader must turn that into a
    // note rather than let it escape from the snapshot.
    runner.fail(prlctl, CommandError::timedOut("prlctl"));
    // The same process appears in both snapshots with its counter going from 1000000000 to
    // 2000000000. With the 4 passed to snapshot() as the elapsed time, one second of processor
    // time in four gives the 25.0 percent checked below.
    const ProcessUsageSnapshot usage{{{9, "qemu-system-aarch64", 1, std::nullopt, 2000000000, 500, 0, 0}}, 0};
    const ProcessUsageSnapshot previous{{{9, "qemu-system-aarch64", 1, std::nullopt, 1000000000, 500, 0, 0}}, 0};
    FixedUsage usageReader(usage);
    SystemContainerReader reader(runner, toolsWith(true, true, true), &usageReader);

    // The second returned value is the fresh usage reading, which a caller can pass back as the
    // previous one next time.
    const auto [snapshot, newUsage] = reader.snapshot(previous, 4);
    ASSERT_EQ(snapshot.engines.size(), 2u);
    const auto& dockerReport = snapshot.engines[0];
    EXPECT_EQ(dockerReport.executable, docker);
    EXPECT_EQ(dockerReport.context, "desktop-linux");
    EXPECT_EQ(dockerReport.status, EngineStatus::running());
    ASSERT_EQ(dockerReport.containers.size(), 3u);
    ASSERT_TRUE(dockerReport.containers[0].stats);
    EXPECT_EQ(dockerReport.containers[0].stats->pids, 7);
    EXPECT_FALSE(dockerReport.statsNote);
    EXPECT_EQ(snapshot.engines[1].status, EngineStatus::notRunning("No Podman machine is running. Start one with podman machine start."));
    // Tool failures appear in the order the tools were run, and the two kinds read differently: an
    // error exit quotes the tool, while a timeout has a fixed sentence.
    EXPECT_EQ(snapshot.notes, (std::vector<std::string>{"Lima: FATA[0000] lima is broken", "Parallels Desktop did not answer."}));
    ASSERT_EQ(snapshot.vmProcesses.size(), 1u);
    EXPECT_EQ(snapshot.vmProcesses[0].cpuPercent, 25.0);
    EXPECT_EQ(newUsage, usage);

    // Podman has a single call because its listing failed, so there was nothing to ask statistics
    // for. The whole list is compared, so an extra or reordered command fails the test.
    const std::vector<Call> expected{{docker, {"context", "show"}}, {docker, dockerPS}, {docker, dockerStats},
                                     {podman, {"ps", "--all", "--format", "json"}}, {limactl, {"list", "--json"}},
                                     {prlctl, {"list", "--all", "--json"}}};
    EXPECT_EQ(runner.calls(), expected);
}

// Sorts failed listings into an engine that is not running, which comes with advice, and other
// failures, which keep the tool's own words.
TEST(SystemContainerReader, EngineFailures) {
    struct Case {
        CommandOutput list;
        EngineStatus status;
    };
    const std::string dockerDown = "The Docker engine is not running. Start Docker Desktop, OrbStack, Colima or Rancher Desktop.";
    // The first case shows that matching ignores letter case. The second and third both contain
    // "no such file or directory", but only the second concerns the Docker socket, so the third
    // stays a plain failure and keeps its first line only. With no error text at all, the exit
    // status is reported.
    const Case cases[] = {
        {{"", "CANNOT CONNECT TO THE DOCKER DAEMON at unix:///var/run/docker.sock.\n", 1}, EngineStatus::notRunning(dockerDown)},
        {{"", "dial unix /x/docker.sock: connect: no such file or directory", 1}, EngineStatus::notRunning(dockerDown)},
        {{"", "open /etc/config.json: no such file or directory\nsecond", 1}, EngineStatus::failed("open /etc/config.json: no such file or directory")},
        {{"", "", 125}, EngineStatus::failed("exited with status 125")},
    };
    for (const auto& c : cases) {
        ScriptedCommandRunner runner;
        // The context query fails in these cases too. That must only leave the context empty, and
        // the listing must still run and decide the status.
        runner.answer(docker, "", 1, "context failed").answer(docker, c.list);
        SystemContainerReader reader(runner, toolsWith(true, false, false), nullptr);
        const auto snapshot = reader.snapshot();
        ASSERT_EQ(snapshot.engines.size(), 1u);
        EXPECT_EQ(snapshot.engines[0].status, c.status) << c.list.stderrText;
        EXPECT_FALSE(snapshot.engines[0].context);
        // The two calls are the context and the listing.
        EXPECT_EQ(runner.calls().size(), 2u);  // no statistics
    }
}

TEST(SystemContainerReader, StatisticsOnlyForActiveContainersAndNotInQuickSnapshot) {
    // A container that has exited has no processor or memory use to measure, so a listing with
    // nothing else in it must not lead to a statistics call.
    const std::string exitedOnly = R"j({"ID":"aaaaaaaaaaaa","Names":"x","State":"exited","Status":"Exited (0)"})j";
    ScriptedCommandRunner runner;
    runner.answer(docker, exitedOnly);
    SystemContainerReader reader(runner, toolsWith(true, false, false), nullptr);
    EXPECT_FALSE(reader.snapshot().engines[0].statsNote);
    // A third call would be the statistics, as in the full snapshot above.
    EXPECT_EQ(runner.calls(docker).size(), 2u);

    ScriptedCommandRunner timingOut;
    // The listing succeeds and only the third call, the statistics, times out.
    timingOut.answer(docker, "ctx").answer(docker, toolFixture("docker/ps.txt")).fail(docker, CommandError::timedOut("docker"));
    SystemContainerReader slow(timingOut, toolsWith(true, false, false), nullptr);
    // Taken by value on purpose: the snapshot is a temporary, and a reference into its engines
    // would dangle after this statement.
    const auto report = slow.snapshot().engines[0];
    // Losing the statistics costs only the figures. The containers are still reported, with a note
    // and without stats.
    EXPECT_EQ(report.statsNote, "CPU and memory use could not be read.");
    EXPECT_FALSE(report.containers[0].stats);

    ScriptedCommandRunner quick;
    quick.answer(docker, toolFixture("docker/ps.txt"));
    FixedUsage usageReader(ProcessUsageSnapshot{});
    SystemContainerReader quickReader(quick, toolsWith(true, false, false), &usageReader);
    // The quick form leaves out both slow parts, the statistics and the process reading, which is
    // why the usage reader must show no reads.
    EXPECT_TRUE(quickReader.quickSnapshot().vmProcesses.empty());
    EXPECT_EQ(quick.calls().size(), 2u);
    EXPECT_EQ(usageReader.reads, 0);
}

TEST(SystemContainerReader, NothingInstalledAndCancelled) {
    ScriptedCommandRunner runner;
    // Virtual machine processes come from the usage reader and not from a tool, so this one must
    // be listed although nothing is installed.
    FixedUsage usageReader(ProcessUsageSnapshot{{{3, "vfkit", 1, std::nullopt, 0, 10, 0, 0}}, 0});
    SystemContainerReader reader(runner, toolsWith(false, false, false), &usageReader);
    // No previous reading and an elapsed time of 0 is the first-call case. There is nothing to
    // compute a rate from, but the process and the new usage must still come back.
    const auto [snapshot, usage] = reader.snapshot(std::nullopt, 0);
    EXPECT_TRUE(snapshot.engines.empty());
    EXPECT_TRUE(snapshot.notes.empty());
    EXPECT_EQ(snapshot.vmProcesses.size(), 1u);
    EXPECT_TRUE(usage);

    std::stop_source source;
    // Stopped before the snapshot begins, so the reader has to throw without launching the first
    // tool.
    source.request_stop();
    ScriptedCommandRunner never;
    SystemContainerReader cancelled(never, toolsWith(true, true, true), nullptr);
    EXPECT_THROW(cancelled.snapshot(source.get_token()), CommandError);
    EXPECT_TRUE(never.calls().empty());
}

// Covers the limits on the requested line count, the merging of the two output streams, and the
// refusals that happen before a command is run.
TEST(SystemContainerReader, Logs) {
    ContainerInfo container;
    container.id = std::string(12, 'a');
    struct Case {
        std::int64_t lines;
        CommandOutput output;
        std::string tail;
        std::vector<std::string> expected;
        bool truncated;
    };
    // The requested count is held between 1 and 1000: 0 asks for 1 and 5000 asks for 1000. Output
    // beyond the limit loses its oldest lines and is marked truncated, so three lines with a limit
    // of 2 leave b and c. Error output follows standard output, and a blank line in the middle is
    // kept.
    const Case cases[] = {
        {0, {"a\nb\n", "", 0}, "1", {"b"}, true},
        {5000, {"a\nb\n", "", 0}, "1000", {"a", "b"}, false},
        {2, {"a\nb\nc\n", "", 0}, "2", {"b", "c"}, true},
        {10, {"", "warn\n", 0}, "10", {"warn"}, false},
        {10, {"out\n\nmid\n", "err1\nerr2", 0}, "10", {"out", "", "mid", "err1", "err2"}, false},
    };
    for (const auto& c : cases) {
        ScriptedCommandRunner runner;
        runner.answer(podman, c.output);
        SystemContainerReader reader(runner, toolsWith(false, true, false), nullptr);
        const auto logs = reader.logs(container, ContainerEngineKind::podman, c.lines);
        EXPECT_EQ(logs.lines, c.expected);
        EXPECT_EQ(logs.truncated, c.truncated);
        EXPECT_EQ(runner.calls()[0].arguments, (std::vector<std::string>{"logs", "--tail", c.tail, container.id}));
    }

    ScriptedCommandRunner runner;
    runner.answer(docker, "", 3);
    SystemContainerReader reader(runner, toolsWith(true, false, false), nullptr);
    // EXPECT_THROW checks only the type, so the inner handler checks the message first and then
    // throws again to let the macro see the exception.
    EXPECT_THROW(
        {
            try {
                reader.logs(container, ContainerEngineKind::docker, 5);
            } catch (const ContainerError& error) {
                EXPECT_EQ(error.description(), "Docker exited with status 3");
                throw;
            }
        },
        ContainerError);
    ContainerInfo bad;
    // The right length, but in upper case, which is not accepted as a container ID.
    bad.id = "ABCDEF123456";
    EXPECT_EQ(ContainerError::invalidID().description(), "That is not a container ID.");
    EXPECT_THROW(reader.logs(bad, ContainerEngineKind::docker, 5), ContainerError);
    // The ID is valid this time, but the reader was built without Podman.
    EXPECT_THROW(reader.logs(container, ContainerEngineKind::podman, 5), ContainerError);
    EXPECT_EQ(ContainerError::toolMissing("Podman").description(), "Podman is not installed in a location Vintrel checks.");
    // Only the first logs call reached the runner. The bad ID and the missing tool were both
    // refused before a command was launched.
    EXPECT_EQ(runner.calls().size(), 1u);
}

// Builds the container as the user last saw it. The controller compares this ID and name with a
// fresh listing before it acts.
ContainerInfo requested(std::string id, std::string name) {
    ContainerInfo info;
    info.id = std::move(id);
    info.name = std::move(name);
    return info;
}

// One line of the engine's JSON listing. The values are pasted in without escaping, so they must
// not contain quotes or backslashes.
std::string listed(const std::string& id, const std::string& name, const std::string& state) {
    return R"({"ID":")" + id + R"(","Names":")" + name + R"(","State":")" + state + R"("})";
}

// The user's view may be out of date, so the controller lists the container again and refuses if
// it is gone, renamed or in a state that does not allow the action.
TEST(SystemContainerController, ChecksTheContainerBeforeActing) {
    const std::string longID = std::string(12, 'a') + std::string(52, 'b');
    struct Case {
        ContainerAction action;
        ContainerInfo container;
        ContainerEngineKind engine;
        std::string listing;
        ContainerActionResult result;
    };
    // The cases follow the order of the checks: malformed ID, missing tool, no match in the
    // listing, changed name, unsuitable state. An empty listing means that the container no longer
    // exists.
    const Case cases[] = {
        {ContainerAction::stop, requested("ABCDEF123456", "web"), ContainerEngineKind::docker, "", ContainerActionResult::changed("that is not a container ID.")},
        {ContainerAction::stop, requested("abc", "web"), ContainerEngineKind::docker, "", ContainerActionResult::changed("that is not a container ID.")},
        {ContainerAction::stop, requested(longID, "web"), ContainerEngineKind::podman, "", ContainerActionResult::failed("Podman is not installed.")},
        {ContainerAction::stop, requested(longID, "web"), ContainerEngineKind::docker, "", ContainerActionResult::changed("web no longer exists.")},
        {ContainerAction::stop, requested(longID, "web"), ContainerEngineKind::docker, listed(longID, "api", "running"),
         ContainerActionResult::changed("the container is now called api.")},
        {ContainerAction::pause, requested(longID, "web"), ContainerEngineKind::docker, listed(longID, "web", "paused"),
         ContainerActionResult::changed("web is paused, so it cannot be paused.")},
        {ContainerAction::unpause, requested(longID, "web"), ContainerEngineKind::docker, listed(longID, "web", "running"),
         ContainerActionResult::changed("web is running, so it cannot be resumed.")},
        {ContainerAction::remove, requested(longID, "web"), ContainerEngineKind::docker, listed(longID, "web", "removing"),
         ContainerActionResult::changed("web is removing, so it cannot be removed.")},
        {ContainerAction::start, requested(longID, "web"), ContainerEngineKind::docker, listed(longID, "web", "running"),
         ContainerActionResult::changed("web is running, so it cannot be started.")},
    };
    for (const auto& c : cases) {
        ScriptedCommandRunner runner;
        runner.answer(docker, c.listing);
        SystemContainerController controller(runner, toolsWith(true, false, false));
        EXPECT_EQ(controller.perform(c.action, c.container, c.engine), c.result) << c.result.text;
        // One call at most, the listing. A second one would mean that the action was launched in
        // spite of the refusal.
        EXPECT_LE(runner.calls().size(), 1u);
    }
}

// A request may carry a short ID, but the action must use the full one from the listing.
TEST(SystemContainerController, ActsOnTheListedIDAndReportsFailures) {
    const std::string longID = std::string(12, 'a') + std::string(52, 'b');
    // The first 12 of the 64 characters, enough to pass the ID check.
    const auto shortRequest = requested(longID.substr(0, 12), "web");
    {
        ScriptedCommandRunner runner;
        runner.answer(docker, listed(longID, "web", "running")).answer(docker, "");
        SystemContainerController controller(runner, toolsWith(true, false, false));
        EXPECT_EQ(controller.perform(ContainerAction::stop, shortRequest, ContainerEngineKind::docker), ContainerActionResult::done());
        // The listing is filtered by the 12-character ID from the request, and stop then receives
        // all 64 characters that the listing returned.
        const std::vector<Call> expected{
            {docker, {"ps", "--all", "--no-trunc", "--filter", "id=" + longID.substr(0, 12), "--format", "{{json .}}"}},
            {docker, {"stop", longID}}};
        EXPECT_EQ(runner.calls(), expected);
    }
    {
        ScriptedCommandRunner runner;
        // Podman's answer is wrapped in brackets because it prints one JSON array, whereas Docker
        // prints one object per line.
        runner.answer(podman, "[" + listed(longID, "web", "exited") + "]").answer(podman, "", 1, "Error: no such container\n");
        SystemContainerController controller(runner, toolsWith(false, true, false));
        EXPECT_EQ(controller.perform(ContainerAction::remove, shortRequest, ContainerEngineKind::podman),
                  ContainerActionResult::failed("Error: no such container"));
        EXPECT_EQ(runner.calls()[0].arguments, (std::vector<std::string>{"ps", "--all", "--filter", "id=" + longID.substr(0, 12), "--format", "json"}));
        EXPECT_EQ(runner.calls()[1].arguments, (std::vector<std::string>{"rm", longID}));
    }
    // If the check itself fails, the result is a failure and not a change: a general sentence
    // without error text, the engine's own line when there is one, or the description of the
    // thrown error.
    const std::pair<ScriptedCommandRunner::Answer, std::string> listingFailures[] = {
        {testing::commandOutput("", 1, ""), "Docker could not list containers."},
        {testing::commandOutput("", 1, "permission denied\n"), "permission denied"},
        {std::make_exception_ptr(CommandError::timedOut("docker")), "docker did not finish in time."},
    };
    for (const auto& [answer, text] : listingFailures) {
        ScriptedCommandRunner runner;
        runner.answer(docker, answer);
        SystemContainerController controller(runner, toolsWith(true, false, false));
        EXPECT_EQ(controller.perform(ContainerAction::stop, shortRequest, ContainerEngineKind::docker), ContainerActionResult::failed(text));
    }
    ScriptedCommandRunner runner;
    // The listing succeeds and the restart fails silently, so the exit status is all there is to
    // report.
    runner.answer(docker, listed(longID, "web", "running")).answer(docker, "", 2);
    SystemContainerController controller(runner, toolsWith(true, false, false));
    EXPECT_EQ(controller.perform(ContainerAction::restart, shortRequest, ContainerEngineKind::docker),
              ContainerActionResult::failed("Docker exited with status 2"));
}

TEST(SystemContainerController, ALaunchedActionIsNotInterruptedButNothingStartsAfterACancel) {
    const std::string longID = std::string(64, 'c');
    ScriptedCommandRunner scripted;
    scripted.answer(docker, listed(longID, "web", "running")).answer(docker, "");
    CancelWatchingRunner runner(scripted);
    std::stop_source source;
    // The user cancels while the stop command runs: the engine is stopping the
    // container regardless, so the real outcome is reported.
    runner.onRun = [&](const std::vector<std::string>& arguments) {
        // The listing passes through the same hook, so the condition makes sure the cancel arrives
        // only once the action itself is being launched.
        if (arguments[0] == "stop") source.request_stop();
    };
    SystemContainerController controller(runner, toolsWith(true, false, false));
    EXPECT_EQ(controller.perform(ContainerAction::stop, requested(longID, "web"), ContainerEngineKind::docker, source.get_token()),
              ContainerActionResult::done());
    // The listing can be stopped by the user, but the action is run without the user's token.
    EXPECT_EQ(runner.stoppable, (std::vector<bool>{true, false}));

    // Cancelled while the check ran: the action is not launched.
    ScriptedCommandRunner scripted2;
    std::stop_source source2;
    // A handler runs when the call is made, so the cancel falls inside the check. It still returns
    // a good listing, which leaves the cancel as the only reason not to go on.
    scripted2.answer(docker, ScriptedCommandRunner::Handler([&](const Call&) {
        source2.request_stop();
        return testing::commandOutput(listed(longID, "web", "running"));
    }));
    // Queued so that a stop launched by mistake would succeed, and would then show up in both the
    // result and the call count.
    scripted2.answer(docker, "");
    CancelWatchingRunner runner2(scripted2);
    SystemContainerController controller2(runner2, toolsWith(true, false, false));
    EXPECT_EQ(controller2.perform(ContainerAction::stop, requested(longID, "web"), ContainerEngineKind::docker, source2.get_token()),
              ContainerActionResult::failed("The command was cancelled."));
    EXPECT_EQ(scripted2.calls().size(), 1u);
}

TEST(SystemImageReader, ListsMarksAndSorts) {
    ScriptedCommandRunner runner;
    // The third answer is a container made from nginx, written without a tag. It must mark the
    // matching image as used by web.
    runner.answer(docker, "default\n").answer(docker, toolFixture("images/ls.txt")).answer(docker, R"({"ID":"x","Names":"web","Image":"nginx"})");
    SystemImageReader reader(runner, toolsWith(true, false, false));
    const auto snapshot = reader.snapshot();
    EXPECT_EQ(snapshot.executable, docker);
    EXPECT_EQ(snapshot.context, "default");
    EXPECT_EQ(snapshot.status, EngineStatus::running());
    ASSERT_EQ(snapshot.images.size(), 5u);
    EXPECT_EQ(snapshot.images[0].repository, "alpine");
    EXPECT_EQ(snapshot.images[2].usedBy, std::vector<std::string>{"web"});
    // Images are listed before containers, because the container listing only adds marks to them.
    const std::vector<Call> expected{{docker, {"context", "show"}},
                                     {docker, {"image", "ls", "--no-trunc", "--format", "{{json .}}"}},
                                     {docker, dockerPS}};
    EXPECT_EQ(runner.calls(), expected);
}

TEST(SystemImageReader, Failures) {
    SystemImageReader missing(ScriptedCommandRunner{}, toolsWith(false, false, false));
    // Without Docker there is no executable or context to report, and the status carries the
    // explanation.
    EXPECT_EQ(missing.snapshot(), (ImageSnapshot{std::nullopt, std::nullopt,
                                                 EngineStatus::failed("Docker is not installed in a location Vintrel checks."), {}}));

    ScriptedCommandRunner down;
    down.answer(docker, "ctx\n").answer(docker, "", 1, "Cannot connect to the Docker daemon at unix:///var/run/docker.sock.");
    const auto notRunning = SystemImageReader(down, toolsWith(true, false, false)).snapshot();
    EXPECT_EQ(notRunning.status.kind, EngineStatus::Kind::notRunning);
    EXPECT_EQ(notRunning.context, "ctx");
    // With the image listing refused, the containers are not asked for. The context read before it
    // is kept.
    EXPECT_EQ(down.calls().size(), 2u);

    ScriptedCommandRunner slow;
    slow.answer(docker, "ctx\n").answer(docker, std::make_exception_ptr(CommandError::timedOut("docker")));
    EXPECT_EQ(SystemImageReader(slow, toolsWith(true, false, false)).snapshot().status, EngineStatus::failed("Docker did not answer in time."));

    ScriptedCommandRunner noContainers;
    // Only the container listing fails. The images are still worth showing, so the status stays
    // running and the usage marks are simply missing.
    noContainers.answer(docker, "ctx\n").answer(docker, toolFixture("images/ls.txt")).answer(docker, "", 1, "boom");
    const auto unmarked = SystemImageReader(noContainers, toolsWith(true, false, false)).snapshot();
    EXPECT_EQ(unmarked.status, EngineStatus::running());
    EXPECT_EQ(unmarked.images.size(), 5u);
    for (const auto& image : unmarked.images) EXPECT_TRUE(image.usedBy.empty());
}

// Leaving out the repository and tag gives an untagged image, which can only be named by its ID.
ImageInfo image(std::string id, std::optional<std::string> repository, std::optional<std::string> tag) {
    ImageInfo info;
    info.imageID = std::move(id);
    info.repository = std::move(repository);
    info.tag = std::move(tag);
    return info;
}

const std::string nginxID(64, '2');
// Must stay below nginxID, since constants at this level are initialised in the order they are
// written. The listing puts sha256: before the ID while the requests use the bare digits, so the
// controller has to match the two forms.
const std::string nginxLine = R"({"ID":"sha256:)" + nginxID + R"(","Repository":"nginx","Tag":"1.25"})";

// Names, IDs and options end up as command arguments, so bad ones must be refused before even the
// listing is run.
TEST(SystemImageController, RefusesBadTextsBeforeRunningAnything) {
    ScriptedCommandRunner runner;
    SystemImageController controller(runner, toolsWith(true, false, false));
    EXPECT_EQ(controller.remove(image("ABCDEF123456", std::nullopt, std::nullopt)), ContainerActionResult::failed("That is not an image ID."));
    EXPECT_EQ(controller.run(image("abc", std::nullopt, std::nullopt), {}), ContainerRunResult::failed("That is not an image ID."));
    EXPECT_EQ(controller.remove(image(nginxID, "my repo", "1")), ContainerActionResult::failed("That is not an image name."));
    ContainerRunOptions many;
    // Seventeen ports, one more than the limit, each with its own host port so that only the
    // number of them is at fault.
    for (int i = 1; i <= 17; ++i) many.ports.push_back({i, 80, "tcp"});
    EXPECT_EQ(controller.run(image(nginxID, "nginx", "1.25"), many), ContainerRunResult::failed("At most 16 ports can be published."));
    EXPECT_TRUE(runner.calls().empty());
    SystemImageController noDocker(runner, toolsWith(false, false, false));
    EXPECT_EQ(noDocker.remove(image(nginxID, "nginx", "1.25")), ContainerActionResult::failed("Docker is not installed."));
}

TEST(SystemImageController, RemoveAndRun) {
    // Two ports with different protocols, kept off the network: each published port must be bound
    // to 127.0.0.1.
    const ContainerRunOptions options{"web", {{8080, 80, "tcp"}, {5353, 53, "udp"}}, false};
    EXPECT_EQ(SystemImageController::runArguments(image(nginxID, "nginx", "1.25"), options),
              (std::vector<std::string>{"run", "--detach", "--pull", "never", "--name", "web", "--publish", "127.0.0.1:8080:80/tcp",
                                        "--publish", "127.0.0.1:5353:53/udp", "nginx:1.25"}));
    auto exposed = options;
    exposed.exposeToNetwork = true;
    // An empty name must leave out --name altogether, so that Docker picks one.
    exposed.name = "";
    // With no repository or tag, the image ID takes the place of nginx:1.25 as the last argument.
    EXPECT_EQ(SystemImageController::runArguments(image(nginxID, std::nullopt, std::nullopt), exposed),
              (std::vector<std::string>{"run", "--detach", "--pull", "never", "--publish", "8080:80/tcp", "--publish", "5353:53/udp", nginxID}));

    // Each case goes through both run and remove, since both list the images again before they act
    // and report failures in the same words.
    struct Case {
        ImageInfo requestedImage;
        std::string listing;
        CommandOutput outcome;
        ContainerRunResult run;
        ContainerActionResult remove;
    };
    const std::string newID(64, 'e');
    // A successful run takes the new container's ID from the output and ignores the warning after
    // it. In the last two cases the tag or the missing name does not match the listing, so the
    // empty outcome is never reached.
    const Case cases[] = {
        {image(nginxID, "nginx", "1.25"), nginxLine, {newID + "\nWARNING: something\n", "", 0}, ContainerRunResult::started(newID),
         ContainerActionResult::done()},
        // The container started but no id came back: still a start, with an empty id.
        {image(nginxID, "nginx", "1.25"), nginxLine, {"WARNING: only a warning\n", "", 0}, ContainerRunResult::started(""),
         ContainerActionResult::done()},
        {image(nginxID, "nginx", "1.25"), nginxLine, {"", "conflict: in use\nmore", 1}, ContainerRunResult::failed("conflict: in use"),
         ContainerActionResult::failed("conflict: in use")},
        {image(nginxID, "nginx", "1.25"), nginxLine, {"", "", 125}, ContainerRunResult::failed("Docker exited with status 125"),
         ContainerActionResult::failed("Docker exited with status 125")},
        {image(nginxID, "nginx", "1.26"), nginxLine, {}, ContainerRunResult::changed("nginx:1.26 no longer exists, or is now a different image."),
         ContainerActionResult::changed("nginx:1.26 no longer exists, or is now a different image.")},
        {image(nginxID, std::nullopt, std::nullopt), nginxLine, {}, ContainerRunResult::changed("untagged no longer exists, or is now a different image."),
         ContainerActionResult::changed("untagged no longer exists, or is now a different image.")},
    };
    for (const auto& c : cases) {
        ScriptedCommandRunner runner;
        runner.answer(docker, c.listing).answer(docker, c.outcome);
        SystemImageController controller(runner, toolsWith(true, false, false));
        EXPECT_EQ(controller.run(c.requestedImage, {}), c.run) << c.run.text;
        // A second runner with the same answers, because the run above has already used up the
        // first one's.
        ScriptedCommandRunner runner2;
        runner2.answer(docker, c.listing).answer(docker, c.outcome);
        SystemImageController controller2(runner2, toolsWith(true, false, false));
        EXPECT_EQ(controller2.remove(c.requestedImage), c.remove) << c.remove.text;
        // A changed image stops after the listing, so there is no second call to look at.
        if (c.remove.kind != ContainerActionResult::Kind::changed) {
            // The image is removed by its name and tag, not by the ID that was used to check it.
            EXPECT_EQ(runner2.calls()[1].arguments, (std::vector<std::string>{"image", "rm", "nginx:1.25"}));
        }
    }
    ScriptedCommandRunner listFails;
    // The listing fails without error text, so the general sentence is expected.
    listFails.answer(docker, "", 1, "");
    EXPECT_EQ(SystemImageController(listFails, toolsWith(true, false, false)).remove(image(nginxID, "nginx", "1.25")),
              ContainerActionResult::failed("Docker could not list images."));
}

TEST(SystemImageController, ALaunchedRunIsNotInterrupted) {
    ScriptedCommandRunner scripted;
    const std::string newID(64, 'f');
    scripted.answer(docker, nginxLine).answer(docker, newID + "\n");
    CancelWatchingRunner runner(scripted);
    std::stop_source source;
    runner.onRun = [&](const std::vector<std::string>& arguments) {
        // Cancels when the container is being launched, not during the image listing before it.
        if (arguments[0] == "run") source.request_stop();
    };
    SystemImageController controller(runner, toolsWith(true, false, false));
    EXPECT_EQ(controller.run(image(nginxID, "nginx", "1.25"), {}, source.get_token()), ContainerRunResult::started(newID));
    // As with container actions, only the listing gets the caller's token.
    EXPECT_EQ(runner.stoppable, (std::vector<bool>{true, false}));
    // Already cancelled: nothing is listed or launched.
    EXPECT_EQ(controller.remove(image(nginxID, "nginx", "1.25"), source.get_token()), ContainerActionResult::failed("The command was cancelled."));
    // Still the two calls from the run: the remove with a stopped token added none.
    EXPECT_EQ(scripted.calls().size(), 2u);
}

// The real launcher: a cancel that arrives while the stop command runs does
// not end it, and the stop's real outcome is reported.
TEST(SystemContainerController, RealLaunchedStopRunsToItsEnd) {
    // The process ID in the folder name keeps test runs at the same time from seeing each other's
    // marker files.
    const auto marks = std::filesystem::path(::testing::TempDir()) / ("marks-" + std::to_string(::getpid()));
    // Leftover markers must go first. An old started file would set off the cancel too early, and
    // an old stopped file would make the last check pass for nothing.
    std::filesystem::remove_all(marks);
    std::filesystem::create_directories(marks);
    ::setenv("VINTREL_TEST_MARKS", marks.c_str(), 1);
    testing::FixtureFolderRunner runner(std::string(VINTREL_TEST_DATA_DIR) + "/fixtures/tools");
    SystemContainerController controller(runner, toolsWith(true, false, false));
    std::stop_source source;
    // perform() blocks until the command ends, so the cancel has to come from another thread.
    std::thread canceller([&] {
        // Waits for the launched command to leave its marker, for about 10 seconds at most (2000
        // waits of 5 ms), so the thread ends even if the marker never appears.
        for (int i = 0; i < 2000 && !std::filesystem::exists(marks / "started"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        source.request_stop();
    });
    const auto result = controller.perform(ContainerAction::stop, requested(std::string(64, 'c'), "web"), ContainerEngineKind::docker,
                                           source.get_token());
    // Needed before the results are checked, and because destroying a thread that has not been
    // joined ends the whole program.
    canceller.join();
    ::unsetenv("VINTREL_TEST_MARKS");
    EXPECT_EQ(result, ContainerActionResult::done());
    // This marker shows that the command reached its end, which the result alone would not prove.
    EXPECT_TRUE(std::filesystem::exists(marks / "stopped"));
    EXPECT_TRUE(source.stop_requested());
    std::filesystem::remove_all(marks);
}

// The real Docker client, pointed at a socket that does not exist.
TEST(SystemContainerReader, RealDockerWithoutEngineIsNotRunning) {
    // Uses the standard locations, so the test depends on the machine and is skipped where no
    // client is found.
    const auto path = ContainerToolLocators::standard().docker.locate();
    if (!path) GTEST_SKIP() << "no docker client installed";
    // An empty folder serves two purposes: DOCKER_HOST names a socket in it that is not there, and
    // DOCKER_CONFIG points to it so that the user's own Docker settings and contexts play no part.
    const std::string folder = ::testing::TempDir() + "/no-docker-engine";
    ::mkdir(folder.c_str(), 0700);
    ::setenv("DOCKER_HOST", ("unix://" + folder + "/missing.sock").c_str(), 1);
    ::setenv("DOCKER_CONFIG", folder.c_str(), 1);
    ShellCommand runner(std::chrono::seconds(30));
    // Only Docker is real here. The other tools are absent so that whatever is installed on the
    // machine cannot add engines or notes.
    SystemContainerReader reader(
        runner, ContainerToolLocators{ContainerToolLocators::standard().docker, absent(), absent(), absent(), absent(), absent()}, nullptr);
    // The client inherits the environment when it is launched, so both variables must be set
    // during this call. They are cleared before the first assertion, since a failed ASSERT returns
    // at once and would leave them set for later tests.
    const auto snapshot = reader.snapshot();
    ::unsetenv("DOCKER_HOST");
    ::unsetenv("DOCKER_CONFIG");
    ASSERT_EQ(snapshot.engines.size(), 1u);
    EXPECT_EQ(snapshot.engines[0].executable, *path);
    EXPECT_EQ(snapshot.engines[0].status,
              EngineStatus::notRunning("The Docker engine is not running. Start Docker Desktop, OrbStack, Colima or Rancher Desktop."));
    EXPECT_TRUE(snapshot.engines[0].containers.empty());
}

}  // namespace
}  // namespace vintrel
