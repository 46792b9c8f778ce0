#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "ProcessFixtures.h"
#include "ProcessVeskKit/Reading/PSProcessLister.h"
#include "ProcessVeskKit/Reading/ProcessInsightReader.h"
#include "ProcessVeskKit/Reading/RecentCPUMeter.h"
#include "ProcessVeskKit/Termination/PortAndProcessTermination.h"
#include "VintrelCore/Process/SystemProcessInspector.h"
#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelCore/Utilities/ShellCommand.h"
#include "support/CommandRunnerDoubles.h"
#include "support/ListeningChild.h"
#include "support/ToolFixture.h"

namespace vintrel {
namespace {

using testing::ScriptedCommandRunner;

Date localDate(int year, int month, int day, int hour, int minute, int second) {
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    return Date::fromUnix(static_cast<double>(std::mktime(&fields)));
}

class FixedInspector : public ProcessInspecting {
public:
    bool isAlive(std::int64_t) const override { return true; }
    std::optional<double> startTime(std::int64_t pid) const override {
        if (pid == 1) return std::nullopt;
        return static_cast<double>(pid) + 0.25;
    }
    int signal(std::int64_t, int) const override { return 0; }
};

class ScriptedPorts : public PortDiscoveryProtocol {
public:
    std::vector<PortInfo> discover(std::stop_token) const override {
        if (failure) std::rethrow_exception(failure);
        return ports;
    }
    std::vector<PortInfo> ports;
    std::exception_ptr failure;
};

TEST(PSParser, rowsOfTheListing) {
    const auto rows = PSParser::parse(testing::toolFixture("ps/listing.txt"));
    ASSERT_EQ(rows.size(), 4u) << "the header and the row whose %cpu is no number are skipped";
    EXPECT_EQ(rows[0].executable, "process_api");
    EXPECT_EQ(rows[0].startTime, localDate(2026, 12, 16, 12, 10, 23));
    EXPECT_EQ(rows[1].startTime, localDate(2025, 12, 2, 9, 5, 1)) << "a one-digit day after two blanks";
    EXPECT_EQ(rows[1].elapsed, "14-03:05:22");
    EXPECT_EQ(rows[1].residentKB, 31200);
    EXPECT_EQ(rows[2].uid, -2);
    EXPECT_EQ(rows[2].executable, "Google Chrome Helper (Renderer)") << "blanks inside stay, trailing ones go";
    EXPECT_DOUBLE_EQ(rows[2].cpuPercent, 12.5);
    EXPECT_EQ(rows[3].executable, "bad-date");
    EXPECT_EQ(rows[3].startTime, std::nullopt) << "a date that does not exist leaves the row without a start";
}

// Rows and identity answers read field by field: a command line ending in a
// long run of blanks costs no more than its length.
TEST(PSParser, rowsOfEveryShape) {
    const std::string blanks(60'000, ' ');
    const std::string start = "Wed Dec 16 12:10:23 2026";
    const std::string lead = "  7  1  501 anna S " + start + " 00:01  2.5  1024 ";
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {lead + "kworker/R-rcu_gp", "kworker/R-rcu_gp"},
        {lead + "python3" + blanks, "python3"},
        {lead + "a b\t\u00a0", "a b"},
        {lead + blanks, std::nullopt},
        {"7 1 501 anna S Wed Dec 16 12:10:23 2026 00:01 2.5 1024", std::nullopt},
        {"7 1 501 anna S Wed  Dec 16 12:10:23 2026 00:01 2.5 1024 x", std::nullopt},
        {"7 1 501 anna S Wed Dec 16  12:10:23 2026 00:01 2.5 1024 x", std::nullopt},
        {"7 1 501 anna S Wed Dec 123 12:10:23 2026 00:01 2.5 1024 x", std::nullopt},
        {"7 1 501 anna S Wed Dec 16 12:10:2x 2026 00:01 2.5 1024 x", std::nullopt},
        {"7 1 501 anna S wed Dec 16 12:10:23 2026 00:01 2.5 1024 x", std::nullopt},
        {"7 1 501 anna S Wed Dec 16 12:10:23 20266 00:01 2.5 1024 x", std::nullopt},
        {"7 1 5-01 anna S Wed Dec 16 12:10:23 2026 00:01 2.5 1024 x", std::nullopt},
        {"7 1 501 anna S Wed Dec 16 12:10:23 2026 00:01 2,5 1024 x", std::nullopt},
        {"7 1 501 anna S Wed Dec 16 12:10:23 2026 00:01 2.5 1k x", std::nullopt},
    };
    for (const auto& [line, executable] : cases) {
        SCOPED_TRACE(line.substr(0, 80));
        const auto rows = PSParser::parse(line);
        ASSERT_EQ(rows.size(), executable ? 1u : 0u);
        if (!executable) continue;
        EXPECT_EQ(rows[0].executable, *executable);
        EXPECT_EQ(rows[0].startTime, localDate(2026, 12, 16, 12, 10, 23));
        EXPECT_EQ(rows[0].user, "anna");
        EXPECT_EQ(rows[0].uid, 501);
        EXPECT_DOUBLE_EQ(rows[0].cpuPercent, 2.5);
        EXPECT_EQ(rows[0].name(), *executable);
    }

    auto entry = fixtures::row(812, 1, "python3");
    entry.startTime = localDate(2026, 12, 16, 12, 10, 23);
    auto runner = std::make_shared<ScriptedCommandRunner>();
    runner->answer("/usr/bin/env", testing::commandOutput(start + " python3 -c pass" + blanks + "\n"));
    auto ports = std::make_shared<ScriptedPorts>();
    const auto details = PSProcessLister(runner, ports, std::make_shared<FixedInspector>()).details(entry);
    EXPECT_EQ(details.commandLine, "python3 -c pass");
}

TEST(PSParser, lstartDates) {
    const std::pair<std::string, std::optional<Date>> cases[] = {
        {"Wed Dec 16 12:10:23 2026", localDate(2026, 12, 16, 12, 10, 23)},
        {"  Tue   Dec  2 09:05:01 2025 ", localDate(2025, 12, 2, 9, 5, 1)},
        {"Mon Feb 30 10:00:00 2026", std::nullopt},
        {"Mon Foo 3 10:00:00 2026", std::nullopt},
        {"Mon Feb 3 24:00:00 2026", std::nullopt},
        {"Mon Feb 3 10:00 2026", std::nullopt},
        {"Feb 3 10:00:00 2026", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, date] : cases) EXPECT_EQ(PSParser::date(text), date) << text;
}

TEST(PSProcessLister, snapshotOutcomes) {
    struct Case {
        const char* what;
        ScriptedCommandRunner::Answer answer;
        std::optional<std::string> failure;
        std::size_t rows = 0;
    };
    const Case cases[] = {
        {"rows", testing::commandOutput(testing::toolFixture("ps/listing.txt")), std::nullopt, 4},
        {"header only", testing::commandOutput(testing::toolFixture("ps/header-only.txt")), std::nullopt, 0},
        {"empty", testing::commandOutput(""), std::nullopt, 0},
        {"unknown format", testing::commandOutput(testing::toolFixture("ps/unknown-format.txt")),
         "ps printed process information in a format Vintrel does not understand."},
        {"failed with a message", testing::commandOutput("", 1, "ps: bad option\n"), "ps: bad option"},
        {"failed silently", testing::commandOutput("", 2), "ps exited with status 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto runner = std::make_shared<ScriptedCommandRunner>();
        runner->answer("/usr/bin/env", c.answer);
        const PSProcessLister lister(runner, std::make_shared<ScriptedPorts>(), std::make_shared<FixedInspector>());
        try {
            const auto snapshot = lister.snapshot();
            ASSERT_FALSE(c.failure);
            ASSERT_EQ(snapshot.entries.size(), c.rows);
            if (c.rows > 1) {
                EXPECT_EQ(snapshot.entries[0].identityStartTime, std::nullopt);
                EXPECT_EQ(snapshot.entries[1].identityStartTime, 812.25);
            }
        } catch (const ProcessListError& error) {
            ASSERT_TRUE(c.failure);
            EXPECT_EQ(error.description(), *c.failure);
        }
        EXPECT_EQ(runner->calls().front().arguments,
                  (std::vector<std::string>{"LC_ALL=C", "/bin/ps", "-axo", "pid,ppid,uid,user,state,lstart,etime,%cpu,rss,comm"}));
    }
}

// ps cuts a login longer than its column; the listing names the owner whole.
TEST(PSProcessLister, longLoginNamesOnThisMachine) {
    if (!std::filesystem::exists("/bin/ps")) GTEST_SKIP() << "ps is not installed";
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a process as another user";
    const passwd* user = ::getpwnam("messagebus");
    if (user == nullptr) user = ::getpwnam("systemd-network");
    if (user == nullptr) GTEST_SKIP() << "no user with a login longer than 8 characters";
    const uid_t uid = user->pw_uid;
    const std::string login = user->pw_name;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setuid(uid) != 0 || ::write(ready[1], "r", 1) != 1) ::_exit(1);
        while (true) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    const auto got = ::read(ready[0], &byte, 1);
    ::close(ready[0]);
    ASSERT_EQ(got, 1) << "the child did not take the other user";
    const auto snapshot = PSProcessLister(std::make_shared<ShellCommand>(std::chrono::seconds(30)), std::make_shared<ScriptedPorts>(),
                                          std::make_shared<SystemProcessInspector>())
                              .snapshot();
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const auto row = std::find_if(snapshot.entries.begin(), snapshot.entries.end(), [&](const auto& e) { return e.pid == child; });
    ASSERT_NE(row, snapshot.entries.end());
    EXPECT_EQ(row->uid, static_cast<std::int64_t>(uid));
    EXPECT_EQ(row->user, login);
}

// On Linux a command name is a name: one holding "/" (as kernel threads'
// names do) is shown whole.
TEST(PSProcessLister, namesWithASlashOnThisMachine) {
    if (!std::filesystem::exists("/bin/ps")) GTEST_SKIP() << "ps is not installed";
    const testing::ListeningChild child("vintrel/slash");
    const auto snapshot = PSProcessLister(std::make_shared<ShellCommand>(std::chrono::seconds(30)), std::make_shared<ScriptedPorts>(),
                                          std::make_shared<SystemProcessInspector>())
                              .snapshot();
    const auto row = std::find_if(snapshot.entries.begin(), snapshot.entries.end(), [&](const auto& e) { return e.pid == child.pid(); });
    ASSERT_NE(row, snapshot.entries.end());
    EXPECT_EQ(row->executable, "vintrel/slash");
    EXPECT_EQ(row->name(), "vintrel/slash");
}

// A process's CPU time in a /proc folder of the test's own: user and system
// ticks, and its start in ticks since boot.
void writeStat(const std::filesystem::path& root, std::int64_t pid, std::uint64_t user, std::uint64_t system, std::uint64_t start) {
    std::filesystem::create_directories(root / std::to_string(pid));
    std::ofstream(root / std::to_string(pid) / "stat")
        << pid << " (busy) R 1 1 1 0 -1 0 0 0 0 0 " << user << " " << system << " 0 0 20 0 1 0 " << start << " 100 10 0\n";
}

// ps's %cpu is a lifetime average; from the second listing on, each process
// reads its use since the previous one.
TEST(RecentCPUMeter, UseSinceThePreviousListing) {
    const auto root = std::filesystem::path(::testing::TempDir()) / ("recent-cpu-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    const auto ticks = static_cast<std::uint64_t>(::sysconf(_SC_CLK_TCK));
    const std::uint64_t second = 1'000'000'000;
    RecentCPUMeter meter(root);
    auto listing = [](double busy, double reused, double gone, double fresh) {
        auto a = fixtures::row(10, 1, "busy");
        a.cpuPercent = busy;
        auto b = fixtures::row(11, 1, "reused");
        b.cpuPercent = reused;
        auto c = fixtures::row(12, 1, "gone");
        c.cpuPercent = gone;
        auto d = fixtures::row(13, 1, "fresh");
        d.cpuPercent = fresh;
        return std::vector<ProcessEntry>{a, b, c, d};
    };

    writeStat(root, 10, 0, 0, 500);
    writeStat(root, 11, 5 * ticks, 0, 600);
    writeStat(root, 12, 0, 0, 700);
    auto first = listing(34, 1, 2, 3);
    meter.apply(first, 100 * second);
    EXPECT_EQ(first, listing(34, 1, 2, 3)) << "the first listing keeps the lifetime figures";

    // Ten seconds on: 9.35 s busy (split user and system), a pid now held by
    // another process, one gone, one new.
    writeStat(root, 10, 5 * ticks, 435 * ticks / 100, 500);
    writeStat(root, 11, 9 * ticks, 0, 900);
    std::filesystem::remove_all(root / "12");
    writeStat(root, 13, ticks, 0, 1000);
    auto next = listing(34, 1, 2, 3);
    meter.apply(next, 110 * second);
    EXPECT_NEAR(next[0].cpuPercent, 93.5, 0.01);
    EXPECT_EQ(next[1].cpuPercent, 1) << "a reused pid is not measured against its predecessor";
    EXPECT_EQ(next[2].cpuPercent, 2);
    EXPECT_EQ(next[3].cpuPercent, 3) << "a process new since the last listing keeps its lifetime figure";

    auto same = listing(34, 1, 2, 3);
    meter.apply(same, 110 * second);
    EXPECT_EQ(same[0].cpuPercent, 34) << "no time passed: nothing to measure against";
    auto later = listing(34, 1, 2, 3);
    meter.apply(later, 112 * second);
    EXPECT_EQ(later[0].cpuPercent, 0);
    EXPECT_EQ(later[3].cpuPercent, 0);
    std::filesystem::remove_all(root);
}

TEST(PSProcessLister, detailsCheckTheIdentityBeforeAndAfterThePortScan) {
    auto entry = fixtures::row(812, 1, "node");
    entry.startTime = localDate(2025, 12, 2, 9, 5, 1);
    const std::string same = "Tue Dec  2 09:05:01 2025 node server.js --port 5432\n";
    const std::string later = "Tue Dec  2 09:05:03 2025 node other.js\n";
    const auto owned = PortInfo(5432, PortProtocol::tcp, "127.0.0.1", "node", 812, "anna", PortState::listen(), std::nullopt);
    const auto foreign = PortInfo(80, PortProtocol::tcp, "*", "nginx", 90, "root", PortState::listen(), std::nullopt);
    struct Case {
        const char* what;
        std::vector<ScriptedCommandRunner::Answer> identities;
        std::exception_ptr scanFailure;
        ProcessDetails details;
    };
    const Case cases[] = {
        {"unchanged", {testing::commandOutput(same)}, nullptr,
         ProcessDetails{812, false, "node server.js --port 5432", {owned}, std::nullopt}},
        {"a command line with a line break", {testing::commandOutput("Tue Dec  2 09:05:01 2025 sh -c 'echo a\necho b'\n")}, nullptr,
         ProcessDetails{812, false, "sh -c 'echo a\necho b'", {owned}, std::nullopt}},
        {"1.4 s apart still the same", {testing::commandOutput("Tue Dec  2 09:05:02 2025 node\n")}, nullptr,
         ProcessDetails{812, false, "node", {owned}, std::nullopt}},
        {"pid reused", {testing::commandOutput(later)}, nullptr, ProcessDetails{812, true, std::nullopt, {}, std::nullopt}},
        {"gone", {testing::commandOutput("", 1)}, nullptr, ProcessDetails{812, true, std::nullopt, {}, std::nullopt}},
        {"no date", {testing::commandOutput("node server.js")}, nullptr, ProcessDetails{812, true, std::nullopt, {}, std::nullopt}},
        {"exits between the checks", {testing::commandOutput(same), testing::commandOutput("", 1)}, nullptr,
         ProcessDetails{812, true, std::nullopt, {}, std::nullopt}},
        {"port scan fails", {testing::commandOutput(same)},
         std::make_exception_ptr(PortDiscoveryError::commandFailed("lsof exited with status 2")),
         ProcessDetails{812, false, "node server.js --port 5432", {}, "Listening ports could not be read."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto runner = std::make_shared<ScriptedCommandRunner>();
        for (const auto& answer : c.identities) runner->answer("/usr/bin/env", answer);
        auto ports = std::make_shared<ScriptedPorts>();
        ports->ports = {foreign, owned};
        ports->failure = c.scanFailure;
        const PSProcessLister lister(runner, ports, std::make_shared<FixedInspector>());
        EXPECT_EQ(lister.details(entry), c.details);
        EXPECT_EQ(runner->calls().front().arguments,
                  (std::vector<std::string>{"LC_ALL=C", "/bin/ps", "-ww", "-o", "lstart=,args=", "-p", "812"}));
    }
    auto runner = std::make_shared<ScriptedCommandRunner>();
    runner->answer("/usr/bin/env", testing::commandOutput(same));
    auto ports = std::make_shared<ScriptedPorts>();
    ports->failure = std::make_exception_ptr(CommandError::cancelled());
    EXPECT_THROW(PSProcessLister(runner, ports, std::make_shared<FixedInspector>()).details(entry), CommandError);
}

TEST(ProcessDetails, jsonLeavesAbsentFieldsOut) {
    const ProcessDetails changed{7, true, std::nullopt, {}, std::nullopt};
    EXPECT_EQ(encodeJson(changed), R"({"listeningPorts":[],"pid":7,"processChanged":true})");
    EXPECT_EQ(decodeJson<ProcessDetails>(encodeJson(changed)), changed);
    const ProcessDetails full{8, false, "node a.js", {PortInfo(80, PortProtocol::tcp, "*", "node", 8, std::nullopt, PortState::listen(), 1.5)},
                              "Listening ports could not be read."};
    EXPECT_EQ(decodeJson<ProcessDetails>(encodeJson(full)), full);
    EXPECT_ANY_THROW(decodeJson<ProcessDetails>(R"({"pid":7,"listeningPorts":[]})"));
}

TEST(ProcessInsightParsers, launchctlAndLsofFixtures) {
    const auto jobs = LaunchctlListParser::parse(testing::toolFixture("launchctl/list.txt"));
    EXPECT_EQ(jobs, (std::vector<LaunchdJob>{{"com.example.sync", 812, 0},
                                             {"com.example.stopped", std::nullopt, 78},
                                             {"application.com.example.Editor.1234.5678", 930, -9},
                                             {"com.example.duplicate", 812, 0},
                                             {"bad label/with slash", 77, 0}}));
    EXPECT_TRUE(LaunchctlListParser::parse("PID\tStatus\tLabel\n").empty());

    EXPECT_EQ(LaunchctlPrintParser::parse(testing::toolFixture("launchctl/print.txt")),
              (LaunchdJobDetails{"/Users/anna/Library/LaunchAgents/com.example.sync.plist", false, true}));
    EXPECT_EQ(LaunchctlPrintParser::parse(testing::toolFixture("launchctl/print-no-properties.txt")),
              (LaunchdJobDetails{"/Library/LaunchAgents/x.plist", std::nullopt, std::nullopt}));
    EXPECT_EQ(LaunchctlPrintParser::parse("nothing here\n"), std::nullopt);

    EXPECT_EQ(LsofOpenFilesParser::parse(testing::toolFixture("lsof/open-files.txt")),
              (std::vector<OpenFile>{{"cwd", "DIR", "/Users/anna/project"},
                                     {"txt", "REG", "/usr/local/bin/node"},
                                     {"3u", "IPv4", "127.0.0.1:5432"},
                                     {"4r", "REG", "/Users/anna/caf\xC3\xA9 notes.txt"},
                                     {"5w", "", ""}}));
}

TEST(SystemProcessInsightReader, origins) {
    const ProcessSnapshot snapshot({fixtures::row(1, 1, "launchd"), fixtures::row(812, 1, "sync"), fixtures::row(813, 812, "helper"),
                                    fixtures::row(814, 813, "grandchild"), fixtures::row(930, 1, "Editor"),
                                    fixtures::row(77, 1, "bad"), fixtures::row(500, 1, "daemon"), fixtures::row(600, 400, "zsh")});
    auto runner = std::make_shared<ScriptedCommandRunner>();
    runner->answer("/bin/launchctl", [](const ScriptedCommandRunner::Call& call) {
        if (call.arguments == std::vector<std::string>{"list"}) return testing::commandOutput(testing::toolFixture("launchctl/list.txt"));
        return testing::commandOutput(testing::toolFixture("launchctl/print.txt"));
    });
    const SystemProcessInsightReader reader(runner, 501, "/usr/bin/lsof");
    const LaunchdJob sync{"com.example.sync", 812, 0};
    EXPECT_EQ(reader.origin(*snapshot.entry(812), snapshot),
              (ProcessOrigin{ProcessOrigin::Kind::launchdJob, sync,
                             LaunchdJobDetails{"/Users/anna/Library/LaunchAgents/com.example.sync.plist", false, true}, std::nullopt}));
    EXPECT_EQ(runner->calls("/bin/launchctl").back().arguments, (std::vector<std::string>{"print", "gui/501/com.example.sync"}));
    EXPECT_EQ(reader.origin(*snapshot.entry(814), snapshot),
              (ProcessOrigin{ProcessOrigin::Kind::descendant, sync, std::nullopt, 812}));
    EXPECT_EQ(reader.origin(*snapshot.entry(930), snapshot).kind, ProcessOrigin::Kind::application);
    const auto calls = runner->calls().size();
    const auto bad = reader.origin(*snapshot.entry(77), snapshot);
    EXPECT_EQ(bad.kind, ProcessOrigin::Kind::launchdJob);
    EXPECT_EQ(bad.details, std::nullopt);
    EXPECT_EQ(runner->calls().size(), calls + 1) << "a label with a slash never reaches launchctl print";
    EXPECT_EQ(reader.origin(*snapshot.entry(500), snapshot).kind, ProcessOrigin::Kind::launchdOther);
    EXPECT_EQ(reader.origin(*snapshot.entry(600), snapshot).kind, ProcessOrigin::Kind::other);

    // No launchd on this system: nothing is a job.
    const SystemProcessInsightReader bare(std::make_shared<ScriptedCommandRunner>(), 501, "/usr/bin/lsof");
    EXPECT_EQ(bare.origin(*snapshot.entry(812), snapshot), (ProcessOrigin{ProcessOrigin::Kind::launchdOther}));
}

TEST(SystemProcessInsightReader, openFiles) {
    auto entry = fixtures::row(812, 1, "node", 501);
    entry.startTime = localDate(2025, 12, 2, 9, 5, 1);
    const std::string start = "Tue Dec  2 09:05:01 2025\n";
    const std::string other = "Tue Dec  2 10:00:00 2025\n";
    const std::string gone = "This process has exited, or its PID now belongs to a different process.";
    struct Case {
        const char* what;
        std::vector<std::string> starts;
        std::string lsof;
        std::int64_t uid;
        std::int64_t limit;
        OpenFilesReport report;
        std::size_t lsofRuns;
    };
    const auto files = LsofOpenFilesParser::parse(testing::toolFixture("lsof/open-files.txt"));
    const Case cases[] = {
        {"all", {start}, testing::toolFixture("lsof/open-files.txt"), 501, 10, {812, files, false, std::nullopt}, 1},
        {"cut", {start}, testing::toolFixture("lsof/open-files.txt"), 501, 2, {812, {files[0], files[1]}, true, std::nullopt}, 1},
        {"limit 0", {start}, testing::toolFixture("lsof/open-files.txt"), 501, 0, {812, {}, true, std::nullopt}, 1},
        {"own, none", {start}, "", 501, 10, {812, {}, false, "lsof listed no open files (the process may have exited)."}, 1},
        {"other user's", {start}, "", 0, 10, {812, {}, false, "Linux only shows the open files of your own processes."}, 1},
        {"changed before", {other}, "", 501, 10, {812, {}, false, gone}, 0},
        {"changed during", {start, other}, testing::toolFixture("lsof/open-files.txt"), 501, 10, {812, {}, false, gone}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto runner = std::make_shared<ScriptedCommandRunner>();
        for (const auto& s : c.starts) runner->answer("/usr/bin/env", s);
        runner->answer("/usr/bin/lsof", c.lsof);
        const SystemProcessInsightReader reader(runner, c.uid, "/usr/bin/lsof");
        EXPECT_EQ(reader.openFiles(entry, c.limit), c.report);
        const auto lsofCalls = runner->calls("/usr/bin/lsof");
        ASSERT_EQ(lsofCalls.size(), c.lsofRuns);
        if (!lsofCalls.empty()) {
            EXPECT_EQ(lsofCalls[0].arguments, (std::vector<std::string>{"-n", "-P", "-w", "-p", "812", "-F", "ftn"}));
        }
    }
}

// --- real runs on this machine

std::shared_ptr<const CommandRunning> realRunner() { return std::make_shared<ShellCommand>(std::chrono::seconds(60)); }

std::shared_ptr<const PortDiscoveryProtocol> realDiscovery() {
    const auto lsof = LsofPortDiscovery::locateLsof();
    if (!lsof) throw std::runtime_error("lsof is not installed");
    return std::make_shared<LsofPortDiscovery>(realRunner(), *lsof);
}

TEST(RealProcesses, psListsAListeningChildWithItsDetails) {
    const testing::ListeningChild child("vintrel-ps");
    const PSProcessLister lister(realRunner(), realDiscovery(), std::make_shared<SystemProcessInspector>());
    const auto snapshot = lister.snapshot();
    const auto row = snapshot.entry(child.pid());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->ppid, ::getpid());
    EXPECT_EQ(row->name(), "vintrel-ps");
    ASSERT_TRUE(row->startTime);
    ASSERT_TRUE(row->identityStartTime);
    EXPECT_NEAR(row->startTime->unixTime(), *row->identityStartTime, 1.5);
    EXPECT_TRUE(snapshot.entry(::getpid()));

    const auto details = lister.details(*row);
    EXPECT_FALSE(details.processChanged);
    EXPECT_TRUE(details.commandLine);
    ASSERT_EQ(details.listeningPorts.size(), 1u);
    EXPECT_EQ(details.listeningPorts[0].port, child.port());
}

// The wait ends as soon as the process is gone: a long grace period only
// keeps a slow machine from reading a late exit as a refusal.
ProcessTerminationService realService(double gracePeriod = 10.0) {
    return ProcessTerminationService{std::make_shared<SystemProcessInspector>(), gracePeriod, 10.0, 0.02, ::getpid()};
}

PortInfo listedPort(const PortDiscoveryProtocol& discovery, const testing::ListeningChild& child) {
    const PortService service{std::shared_ptr<const PortDiscoveryProtocol>(&discovery, [](const PortDiscoveryProtocol*) {}),
                              std::make_shared<SystemProcessInspector>()};
    for (const auto& port : service.scan()) {
        if (port.pid == child.pid()) return port;
    }
    throw std::runtime_error("the child's port was not listed");
}

TEST(RealProcesses, freesAPortHeldByAChild) {
    const auto discovery = realDiscovery();
    const KillService kill(discovery, realService());
    testing::ListeningChild child("vintrel-free");
    const auto port = listedPort(*discovery, child);
    EXPECT_EQ(kill.terminate(port), TerminationResult::terminated());
    EXPECT_EQ(kill.terminate(port), TerminationResult::alreadyExited()) << "nothing holds it and the process is gone";
}

TEST(RealProcesses, aChildIgnoringTheTerminateSignalNeedsTheForce) {
    const auto discovery = realDiscovery();
    const KillService kill(discovery, realService(0.5));
    testing::ListeningChild child("vintrel-stubborn", true);
    const auto port = listedPort(*discovery, child);
    EXPECT_EQ(kill.terminate(port), TerminationResult::stillRunning());
    EXPECT_EQ(kill.forceTerminate(port), TerminationResult::terminated());
}

TEST(RealProcesses, endsAListedProcess) {
    testing::ListeningChild child("vintrel-end");
    const PSProcessLister lister(realRunner(), realDiscovery(), std::make_shared<SystemProcessInspector>());
    const auto row = lister.snapshot().entry(child.pid());
    ASSERT_TRUE(row);
    const ProcessTerminator terminator(realRunner(), realService());
    auto stale = *row;
    stale.identityStartTime = *row->identityStartTime - 30;
    EXPECT_EQ(terminator.terminate(stale), TerminationResult::targetChanged());
    EXPECT_EQ(terminator.terminate(*row), TerminationResult::terminated());
}

}  // namespace
}  // namespace vintrel
