/*
 * Drives process termination against scripted doubles for the process table, the resource and the
 * port scan, and once against real child processes. A terminate call refuses protected pids,
 * confirms the target through the resource and its start time, signals, waits for the exit and
 * then asks the resource whether it was released. The doubles keep their script and their call log
 * in public fields, so a test fills in the script, makes the call and reads the log afterwards.
 * The later tests cover the port and process resources on their own, the JSON form of their
 * answers and the sentences made from a result.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <mutex>
#include <set>

#include "ProcessFixtures.h"
#include "ProcessVeskKit/Termination/PortAndProcessTermination.h"
#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelCore/Process/SystemProcessInspector.h"
#include "support/CommandRunnerDoubles.h"
#include "support/ListeningChild.h"

namespace vintrel {
namespace {

// A kernel of one process: alive until it has been signalled and polled
// `pollsToExit` times.
class ScriptedInspector : public ProcessInspecting {
public:
    // Polls count only after a signal that is not in `ignoresSignal`, because the conditions
    // short-circuit before `++polls`. With `pollsToExit` at 1, the first poll after the signal
    // makes `polls` 1 and still answers true, and the second makes it 2, clears `alive` and
    // answers false. A call for another pid answers false without advancing the count.
    bool isAlive(std::int64_t pid) const override {
        std::lock_guard guard(mutex);
        if (pid != this->pid || !alive) return false;
        if (signalled && ignoresSignal.count(lastSignal) == 0 && ++polls > pollsToExit) alive = false;
        return alive;
    }
    // Does not look at `alive`, so an exited process keeps its start time unless the test sets
    // `start` to nullopt.
    std::optional<double> startTime(std::int64_t pid) const override {
        std::lock_guard guard(mutex);
        return pid == this->pid ? start : std::nullopt;
    }
    // A failed attempt is logged too, but it leaves `signalled` false, so the process never starts
    // to exit. The newest successful signal replaces `lastSignal`, which lets a SIGKILL end a
    // process that ignored SIGTERM.
    int signal(std::int64_t, int number) const override {
        std::lock_guard guard(mutex);
        signals.push_back(number);
        if (signalResult == 0) {
            signalled = true;
            lastSignal = number;
        }
        return signalResult;
    }

    std::int64_t pid = 4242;
    std::optional<double> start = 1000.0;
    // Zero means delivered; a failure is given as the errno value itself, such as ESRCH, not as
    // -1.
    int signalResult = 0;
    int pollsToExit = 1;
    std::set<int> ignoresSignal;
    // The interface's methods are const, so the lock and the state that moves on with each call
    // have to be mutable.
    mutable std::mutex mutex;
    mutable bool alive = true;
    mutable bool signalled = false;
    mutable int lastSignal = 0;
    mutable int polls = 0;
    mutable std::vector<int> signals;
};

class ScriptedResource : public TerminationResource {
public:
    std::string label() const override { return "port 8080"; }
    ResourceCheck check(std::int64_t) override {
        ++checks;
        return checkAnswer;
    }
    // Plays the script front to back but never removes the last entry, so a caller that keeps
    // polling sees the final state for as long as it likes. The script must hold at least one
    // entry, since front() on an empty deque is undefined.
    ReleaseState releaseState(std::int64_t) override {
        if (releases.size() > 1) {
            auto next = releases.front();
            releases.pop_front();
            return next;
        }
        return releases.front();
    }

    ResourceCheck checkAnswer = ResourceCheck::owned("node");
    std::deque<ReleaseState> releases = {ReleaseState::released()};
    int checks = 0;
};

// The last argument is the service's own pid, which makes 777 a protected pid in these tests. The
// short limits keep a case that runs out of time from holding up the suite.
ProcessTerminationService service(std::shared_ptr<ScriptedInspector> inspector) {
    return ProcessTerminationService{std::move(inspector), 0.3, 0.3, 0.001, 777};
}

// The defaults agree with the pid and start time of ScriptedInspector and with the name
// ScriptedResource reports, so a plain target() is confirmed and gets its signal. A test changes
// one of them to break the match.
ProcessTarget target(std::int64_t pid = 4242, std::optional<double> start = 1000.0, std::string name = "node") {
    return ProcessTarget{pid, std::move(name), start};
}

TEST(ProcessTerminationService, refusesProtectedPidsWithoutAsking) {
    for (const std::int64_t pid : {std::int64_t{0}, std::int64_t{1}, std::int64_t{-3}, std::int64_t{777}}) {
        auto inspector = std::make_shared<ScriptedInspector>();
        ScriptedResource resource;
        EXPECT_EQ(service(inspector).terminate(target(pid), resource),
                  TerminationResult::failed("Refusing to signal a protected process."));
        // Zero checks show that the pid is judged before the resource is asked, so a protected pid
        // costs no scan.
        EXPECT_EQ(resource.checks, 0);
        EXPECT_TRUE(inspector->signals.empty());
    }
}

// Each row pairs what the resource says with the start time in the target and the one read from
// the process. A start time may drift: 1000.0 against 1001.0 is still the same process, while
// 1000.0 against 1001.5 counts as a reused pid. An equal start time does not outweigh a different
// name. When a start time is missing the identity stays unproven, and the result then depends on
// whether the process is still alive.
TEST(ProcessTerminationService, signalsOnlyAConfirmedTarget) {
    const auto unverified = TerminationResult::failed("Could not verify the process identity, so nothing was killed. Refresh and try again.");
    struct Case {
        const char* what;
        ResourceCheck check;
        std::optional<double> targetStart;
        std::optional<double> actualStart;
        bool alive;
        TerminationResult result;
    };
    const Case cases[] = {
        {"0.9 s apart", ResourceCheck::owned("node"), 1000.0, 1000.9, true, TerminationResult::terminated()},
        {"exactly 1 s apart", ResourceCheck::owned("node"), 1000.0, 1001.0, true, TerminationResult::terminated()},
        {"1.5 s apart", ResourceCheck::owned("node"), 1000.0, 1001.5, true, TerminationResult::targetChanged()},
        {"another name", ResourceCheck::owned("nodejs"), 1000.0, 1000.0, true, TerminationResult::targetChanged()},
        {"no target start", ResourceCheck::owned("node"), std::nullopt, 1000.0, true, unverified},
        {"no start, alive", ResourceCheck::owned("node"), 1000.0, std::nullopt, true, unverified},
        {"no start, exited", ResourceCheck::owned("node"), 1000.0, std::nullopt, false, TerminationResult::alreadyExited()},
        {"port closed, process lives", ResourceCheck::gone(), 1000.0, 1000.0, true, TerminationResult::resourceAlreadyReleased()},
        {"port closed, process gone", ResourceCheck::gone(), 1000.0, 1000.0, false, TerminationResult::alreadyExited()},
        {"someone else", ResourceCheck::changed(), 1000.0, 1000.0, true, TerminationResult::targetChanged()},
        {"scan failed", ResourceCheck::unavailable("Port scan failed: x"), 1000.0, 1000.0, true,
         TerminationResult::failed("Port scan failed: x")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto inspector = std::make_shared<ScriptedInspector>();
        inspector->start = c.actualStart;
        inspector->alive = c.alive;
        ScriptedResource resource;
        resource.checkAnswer = c.check;
        EXPECT_EQ(service(inspector).terminate(target(4242, c.targetStart), resource), c.result);
        // In this table a signal goes out exactly when the row ends in terminated(), so the other
        // rows must leave the log empty.
        EXPECT_EQ(inspector->signals.empty(), c.result != TerminationResult::terminated());
    }
}

// The first part maps errno values from the signal call to results: ESRCH is read as an exit that
// came first, EPERM has its own result, and EINVAL falls through to the system's error text. The
// second part covers a process that outlives the wait.
TEST(ProcessTerminationService, signalErrorsAndWaiting) {
    const std::pair<int, TerminationResult> errors[] = {
        {ESRCH, TerminationResult::alreadyExited()},
        {EPERM, TerminationResult::permissionDenied()},
        {EINVAL, TerminationResult::failed(std::strerror(EINVAL))},
    };
    for (const auto& [error, result] : errors) {
        auto inspector = std::make_shared<ScriptedInspector>();
        inspector->signalResult = error;
        ScriptedResource resource;
        EXPECT_EQ(service(inspector).terminate(target(), resource), result);
    }

    auto stubborn = std::make_shared<ScriptedInspector>();
    // With SIGTERM ignored the poll count stays at 0, so the process is alive at every poll until
    // the wait runs out.
    stubborn->ignoresSignal = {SIGTERM};
    ScriptedResource resource;
    EXPECT_EQ(service(stubborn).terminate(target(), resource), TerminationResult::stillRunning());
    EXPECT_EQ(stubborn->signals, std::vector<int>{SIGTERM}) << "no second signal without being asked";
    // Each call builds a new service, and the inspector carries the state across. The process is
    // still alive with the same start time, so it is confirmed again, and SIGKILL then starts the
    // poll count that ends it.
    EXPECT_EQ(service(stubborn).forceTerminate(target(), resource), TerminationResult::terminated());
    EXPECT_EQ(stubborn->signals, (std::vector<int>{SIGTERM, SIGKILL}));
}

// The process exits in all of these cases, so the result rests on the release states alone. A port
// that is still held, or a scan that failed, is asked about again: stillHeld followed by released
// ends as terminated(). A script with one entry repeats it until the service gives up, and that
// last state shapes the failure text, with the resource's label placed in it.
TEST(ProcessTerminationService, reportsWhatHappenedToTheResource) {
    struct Case {
        std::deque<ReleaseState> releases;
        TerminationResult result;
    };
    const Case cases[] = {
        {{ReleaseState::stillHeld(), ReleaseState::released()}, TerminationResult::terminated()},
        {{ReleaseState::stillHeld()}, TerminationResult::failed("The process exited but port 8080 is still in use.")},
        {{ReleaseState::takenOver(5151)},
         TerminationResult::failed("The process exited, but port 8080 is now in use by another process (PID 5151).")},
        {{ReleaseState::unavailable("Port scan failed: lsof exited with status 2"), ReleaseState::released()},
         TerminationResult::terminated()},
        {{ReleaseState::unavailable("Port scan failed: lsof exited with status 2")},
         TerminationResult::failed("The process exited, but whether port 8080 is free could not be checked: Port scan failed: lsof "
                                   "exited with status 2")},
    };
    for (const auto& c : cases) {
        auto inspector = std::make_shared<ScriptedInspector>();
        ScriptedResource resource;
        resource.releases = c.releases;
        EXPECT_EQ(service(inspector).terminate(target(), resource), c.result);
    }
}

// Against a real child process: the identity is checked on the held process,
// the wait ends when it exits, and a held process that is gone takes no
// signal, whatever now holds its pid.
TEST(ProcessTerminationService, realChildProcess) {
    auto inspector = std::make_shared<SystemProcessInspector>();
    const ProcessTerminationService service{inspector, 5, 5, 0.01, ::getpid()};

    const testing::ListeningChild wrongStart("vintrel-keep");
    // Read from the live child so that the shifted value below differs in the start time and in
    // nothing else the service looks at.
    const auto start = inspector->startTime(wrongStart.pid());
    ASSERT_TRUE(start);
    ScriptedResource resource;
    EXPECT_EQ(service.terminate(target(wrongStart.pid(), *start - 100), resource), TerminationResult::targetChanged());
    EXPECT_TRUE(inspector->isAlive(wrongStart.pid())) << "a mismatched identity is never signalled";

    // The second argument makes the child survive SIGTERM. The 0.2 limit of `impatient` then runs
    // out on terminate, while forceTerminate waits under the separate limit of 5.
    testing::ListeningChild stubborn("vintrel-stay", true);
    const ProcessTerminationService impatient{inspector, 0.2, 5, 0.01, ::getpid()};
    const auto stubbornTarget = target(stubborn.pid(), inspector->startTime(stubborn.pid()));
    EXPECT_EQ(impatient.terminate(stubbornTarget, resource), TerminationResult::stillRunning());
    EXPECT_TRUE(inspector->isAlive(stubborn.pid()));
    EXPECT_EQ(impatient.forceTerminate(stubbornTarget, resource), TerminationResult::terminated()) << "the wait ends at the exit";
    // Checked before reap(), while the child may still be a zombie: an exited process counts as
    // not alive even though its pid is still in the process table.
    EXPECT_FALSE(inspector->isAlive(stubborn.pid()));
    stubborn.reap();

    testing::ListeningChild gone("vintrel-gone");
    // Starts at -1 so that the later check proves hold() wrote 0 on success.
    int error = -1;
    // The hold is taken while the child runs and outlives it. After the kill and the reap the pid
    // is free for reuse, yet the held object must keep reporting its own process as gone, with no
    // start time and ESRCH for a signal.
    auto held = inspector->hold(gone.pid(), 0.01, error);
    ASSERT_TRUE(held);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(held->startTime());
    EXPECT_FALSE(held->waitForExit(0.05));
    ::kill(gone.pid(), SIGKILL);
    gone.reap();
    EXPECT_TRUE(held->waitForExit(5));
    EXPECT_EQ(held->startTime(), std::nullopt);
    EXPECT_EQ(held->signal(SIGTERM), ESRCH);
    // A new hold on the reaped pid fails with null and puts the reason in `error`, so callers need
    // to test the pointer first.
    EXPECT_EQ(inspector->hold(gone.pid(), 0.01, error), nullptr);
    EXPECT_EQ(error, ESRCH);
}

// Each value is an object with one key naming the case, and the payload sits in an object below
// it. A payload with no name of its own goes under "_0", as in unavailable("x"), and a case
// without payload still writes an empty object.
TEST(ResourceCheckAndReleaseState, keyedJson) {
    const std::pair<ResourceCheck, const char*> checks[] = {
        {ResourceCheck::owned("node"), R"({"owned":{"processName":"node"}})"},
        {ResourceCheck::gone(), R"({"gone":{}})"},
        {ResourceCheck::unavailable("x"), R"({"unavailable":{"_0":"x"}})"},
    };
    for (const auto& [value, text] : checks) {
        EXPECT_EQ(encodeJson(value), text);
        EXPECT_EQ(decodeJson<ResourceCheck>(text), value);
    }
    const std::pair<ReleaseState, const char*> states[] = {
        {ReleaseState::takenOver(12), R"({"takenOver":{"pid":12}})"},
        {ReleaseState::stillHeld(), R"({"stillHeld":{}})"},
    };
    for (const auto& [value, text] : states) {
        EXPECT_EQ(encodeJson(value), text);
        EXPECT_EQ(decodeJson<ReleaseState>(text), value);
    }
    // Two known cases at once are ambiguous, so decoding refuses them instead of picking one.
    EXPECT_ANY_THROW(decodeJson<ReleaseState>(R"({"released":{},"stillHeld":{}})"));
}

// --- the port and process resources

class ScriptedDiscovery : public PortDiscoveryProtocol {
public:
    // An empty optional in the script is a failed scan and throws. It is taken off the queue
    // before the throw, so the next call moves on to the next entry. The last entry stays and
    // repeats, and the queue must not be empty.
    std::vector<PortInfo> discover(std::stop_token) const override {
        std::lock_guard guard(mutex);
        auto next = scans.front();
        if (scans.size() > 1) scans.pop_front();
        if (!next) throw PortDiscoveryError::commandFailed("lsof exited with status 2");
        return *next;
    }
    mutable std::mutex mutex;
    mutable std::deque<std::optional<std::vector<PortInfo>>> scans;
};

// The defaults describe the listener that PortResource is built for below; a case changes the pid,
// address, number or protocol to make a different owner.
PortInfo port(std::int64_t pid, std::string address = "127.0.0.1", std::int64_t number = 8080, PortProtocol protocol = PortProtocol::tcp) {
    return PortInfo(number, protocol, std::move(address), "node", pid, "anna", PortState::listen(), 1000.0);
}

// check() looks for the target's own entry, so the same pid on another address is reported as
// changed. releaseState() looks at who holds the port number and protocol on any address, so pid
// 10 moving to ::1 still holds it. In the takeover row the check saw pids 10 and 11 and the
// release scan sees 11, 12 and 13: 11 was there before, 12 and 13 are new, and the first newcomer,
// 12, is reported.
TEST(PortResource, checkAndRelease) {
    using Scan = std::optional<std::vector<PortInfo>>;
    struct Case {
        const char* what;
        std::deque<Scan> scans;  // the check's scan, then the release's
        ResourceCheck check;
        ReleaseState release;
    };
    const Case cases[] = {
        {"freed", {Scan({port(10)}), Scan(std::vector<PortInfo>{})}, ResourceCheck::owned("node"), ReleaseState::released()},
        {"other protocol and port do not count",
         {Scan({port(10)}), Scan({port(20, "*", 8080, PortProtocol::udp), port(21, "*", 8081)})},
         ResourceCheck::owned("node"),
         ReleaseState::released()},
        {"same pid, other address", {Scan({port(10, "0.0.0.0")}), Scan({port(10, "0.0.0.0")})}, ResourceCheck::changed(),
         ReleaseState::stillHeld()},
        {"still bound by the target", {Scan({port(10)}), Scan({port(10, "::1")})}, ResourceCheck::owned("node"),
         ReleaseState::stillHeld()},
        // Sharers that held the port before the signal and still hold it keep it in use.
        {"shared before and after", {Scan({port(10), port(11, "::1")}), Scan({port(11, "::1")})}, ResourceCheck::owned("node"),
         ReleaseState::stillHeld()},
        {"taken over by a newcomer", {Scan({port(10), port(11, "::1")}), Scan({port(11, "::1"), port(12), port(13)})},
         ResourceCheck::owned("node"), ReleaseState::takenOver(12)},
        {"nobody held it", {Scan(std::vector<PortInfo>{}), Scan(std::vector<PortInfo>{})}, ResourceCheck::gone(), ReleaseState::released()},
        {"scans fail", {Scan(), Scan()}, ResourceCheck::unavailable("Port scan failed: lsof exited with status 2"),
         ReleaseState::unavailable("Port scan failed: lsof exited with status 2")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto discovery = std::make_shared<ScriptedDiscovery>();
        discovery->scans = c.scans;
        PortResource resource(port(10), discovery);
        EXPECT_EQ(resource.label(), "port 8080");
        // The order matters: check() uses up the first scan and remembers the owners it saw, and
        // releaseState() compares the second scan with them.
        EXPECT_EQ(resource.check(10), c.check);
        EXPECT_EQ(resource.releaseState(10), c.release);
    }
    auto discovery = std::make_shared<ScriptedDiscovery>();
    discovery->scans = {std::vector<PortInfo>{port(11)}};
    EXPECT_EQ(PortResource(port(10), discovery).releaseState(10), ReleaseState::takenOver(11))
        << "before any check every owner is a newcomer";
}

// A line is the state column, spaces, then the name, which may contain spaces itself. An absolute
// path is cut to its last component, so /usr/sbin/sshd becomes sshd, unless nothing would remain,
// as with "///". A state that begins with Z is a zombie and yields no name, like a line that has
// no name at all.
TEST(ProcessResource, namesFromPs) {
    const std::pair<std::string, std::optional<std::string>> lines[] = {
        {"Ss   /usr/sbin/sshd\n", "sshd"},
        {"S<Ll process_api", "process_api"},
        {"R+ Google Chrome Helper", "Google Chrome Helper"},
        {"S ///", "///"},
        // A kernel thread's name is a name, not a path.
        {"I<   kworker/R-rcu_gp", "kworker/R-rcu_gp"},
        {"Z+ defunct", std::nullopt},
        {"S", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& [line, name] : lines) EXPECT_EQ(ProcessResource::nameFromStatLine(line), name) << line;

    auto runner = std::make_shared<testing::ScriptedCommandRunner>();
    // The answers are used in order, one for each check: a name means owned, empty output with
    // status 1 means gone, and a timeout means unavailable, so a slow ps is never taken for an
    // exited process.
    runner->answer("/usr/bin/env", "Ss node\n").answer("/usr/bin/env", "", 1).answer("/usr/bin/env",
                                                                                    std::make_exception_ptr(CommandError::timedOut("env")));
    ProcessResource resource(runner);
    EXPECT_EQ(resource.check(42), ResourceCheck::owned("node"));
    EXPECT_EQ(resource.check(42), ResourceCheck::gone());
    EXPECT_EQ(resource.check(42), ResourceCheck::unavailable("env did not finish in time."));
    EXPECT_EQ(resource.releaseState(42).kind, ReleaseState::Kind::unavailable) << "a failed ps is no release";
    // Going through env lets the locale be fixed for ps, and the equals signs after stat and comm
    // suppress the header, so the output is just the line to parse.
    EXPECT_EQ(runner->calls().front().arguments,
              (std::vector<std::string>{"LC_ALL=C", "/bin/ps", "-o", "stat=,comm=", "-p", "42"}));
}

// The same results read differently for a port row and a process row. For a process the resource
// is the process itself, so alreadyExited and resourceAlreadyReleased share one sentence, and
// targetChanged speaks of the pid instead of a port.
TEST(TerminationSentences, forPortsAndProcesses) {
    const auto listed = port(812, "127.0.0.1", 5432);
    EXPECT_EQ(terminationMessage(TerminationResult::terminated(), listed), "Port 5432 freed \u2014 node (PID 812) was terminated.");
    auto entry = fixtures::row(812, 1, "/usr/local/bin/node");
    const std::pair<TerminationResult, std::string> cases[] = {
        {TerminationResult::terminated(), "\u2713 Terminated node (PID 812)."},
        {TerminationResult::alreadyExited(), "node (PID 812) is no longer running."},
        {TerminationResult::resourceAlreadyReleased(), "node (PID 812) is no longer running."},
        {TerminationResult::targetChanged(),
         "PID 812 now belongs to a different process than node. Nothing was killed. Refresh and try again."},
        {TerminationResult::permissionDenied(), "Permission denied. node (PID 812) cannot be terminated by the current user."},
        {TerminationResult::stillRunning(), "node (PID 812) did not exit after SIGTERM."},
        {TerminationResult::failed("boom"), "Could not terminate node (PID 812): boom"},
    };
    for (const auto& [result, sentence] : cases) EXPECT_EQ(terminationMessage(result, entry), sentence);

    // The target takes its start time from this field; without it the service could not confirm
    // the process and would send no signal.
    entry.identityStartTime = 99.5;
    EXPECT_EQ(processTarget(entry), (ProcessTarget{812, "node", 99.5}));
    const PermissionService permissions{"anna", 777};
    EXPECT_EQ(capability(permissions, entry), TerminationCapability::canTerminate);
    auto unowned = listed;
    // A row without a user is still offered for termination, while a root-owned one is protected
    // for a user who is not root.
    unowned.user.reset();
    EXPECT_EQ(capability(permissions, unowned), TerminationCapability::canTerminate);
    entry.user = "root";
    EXPECT_EQ(capability(permissions, entry), TerminationCapability::protected_);
}

}  // namespace
}  // namespace vintrel
