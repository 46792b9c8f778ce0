#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "VintrelCore/Process/ProcFiles.h"
#include "VintrelCore/Process/SystemProcessInspector.h"
#include "VintrelCore/Process/SystemProcessUsageReader.h"
#include "VintrelCore/Utilities/CommandRunning.h"
#include "support/ToolFixture.h"

namespace vintrel {
namespace {

const std::string procRoot = std::string(VINTREL_TEST_DATA_DIR) + "/fixtures/proc";

TEST(ProcFiles, pidStatLines) {
    using procfs::PidStat;
    struct Case {
        std::string text;
        std::optional<PidStat> stat;
    };
    const std::string tail = " 1 1 0 -1 0 0 0 0 0 0 250 150 0 0 20 0 1 0 4200 9000 80 0\n";
    const Case cases[] = {
        {"42 (bash) S" + tail, PidStat{"bash", 'S', 1, 250, 150, 4200}},
        {"42 (odd ) (name) Z" + tail, PidStat{"odd ) (name", 'Z', 1, 250, 150, 4200}},
        {"42 (a b) R" + tail, PidStat{"a b", 'R', 1, 250, 150, 4200}},
        {"42 () S" + tail, PidStat{"", 'S', 1, 250, 150, 4200}},
        {"42 (bash) S 1 1 0 -1 0 0", std::nullopt},                                     // cut short
        {"42 bash S" + tail, std::nullopt},                                              // no parentheses
        {"42 (bash) S 1 1 0 -1 0 0 0 0 0 0 x 150 0 0 20 0 1 0 4200 9000 80 0", std::nullopt},  // not a number
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(procfs::parsePidStat(c.text), c.stat) << c.text;
    EXPECT_TRUE(procfs::parsePidStat("9 (x) Z" + tail)->hasExited());
}

TEST(ProcFiles, keyedNumbersBootTimeAndStatm) {
    constexpr std::array<std::string_view, 4> keys = {"MemTotal", "SwapFree", "Missing", "Hugepagesize"};
    const auto values = procfs::keyedNumbers(testing::toolFixture("procfiles/meminfo.txt"), keys);
    EXPECT_EQ(values, (std::vector<std::optional<std::uint64_t>>{16301012, 1997148, std::nullopt, 2048}));
    const auto cut = procfs::keyedNumbers(testing::toolFixture("procfiles/meminfo-truncated.txt"), keys);
    EXPECT_EQ(cut[0], 16301012u);
    constexpr std::array<std::string_view, 1> cached = {"Cached"};
    EXPECT_EQ(procfs::keyedNumbers(testing::toolFixture("procfiles/meminfo-truncated.txt"), cached)[0], std::nullopt);

    EXPECT_EQ(procfs::parseBootTime(testing::toolFixture("proc/stat")), 1765880000);
    EXPECT_EQ(procfs::parseBootTime("cpu 1 2 3\n"), std::nullopt);
    EXPECT_EQ(procfs::parsePidStatm("2250 700 300 100 0 500 0\n"), (procfs::PidStatm{700, 300}));
    EXPECT_EQ(procfs::parsePidStatm("2250 seven"), std::nullopt);
}

TEST(SystemProcessUsageReader, readsAFixtureProcFolder) {
    const SystemProcessUsageReader reader(procRoot);
    const auto ticks = ::sysconf(_SC_CLK_TCK);
    const auto snapshot = reader.read();
    // 300 has no io file (another user's process): unreadable, not listed.
    EXPECT_EQ(snapshot.unreadable, 1);
    ASSERT_EQ(snapshot.usages.size(), 2u);
    const auto& tmux = snapshot.usages[0];
    EXPECT_EQ(tmux.pid, 100);
    EXPECT_EQ(tmux.name, "tmux: server");
    EXPECT_EQ(tmux.generation, 4200u);
    EXPECT_EQ(tmux.cpuTimeNanoseconds, static_cast<std::uint64_t>(400 * (1e9 / ticks)));
    EXPECT_EQ(tmux.memoryFootprintBytes, 400u * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)));
    EXPECT_EQ(tmux.diskBytesRead, 40960u);
    EXPECT_EQ(tmux.diskBytesWritten, 8192u);
    const auto& unnamed = snapshot.usages[1];
    EXPECT_EQ(unnamed.name, "PID 200");
    EXPECT_EQ(unnamed.ageNanoseconds, std::nullopt) << "a start of 0 gives no age";
    EXPECT_EQ(unnamed.memoryFootprintBytes, 0u) << "shared above resident reads as none";

    EXPECT_THROW(SystemProcessUsageReader("/nonexistent").read(), ProcessUsageError);
    std::stop_source cancelled;
    cancelled.request_stop();
    EXPECT_THROW(reader.read(cancelled.get_token()), CommandError);
}

TEST(SystemProcessUsageReader, readsThisMachineWithinPlausibleBounds) {
    const auto snapshot = SystemProcessUsageReader().read();
    const auto own = std::find_if(snapshot.usages.begin(), snapshot.usages.end(),
                                  [](const ProcessUsage& usage) { return usage.pid == ::getpid(); });
    ASSERT_NE(own, snapshot.usages.end());
    EXPECT_FALSE(own->name.empty());
    EXPECT_GT(own->memoryFootprintBytes, 100'000u);
    EXPECT_LT(own->memoryFootprintBytes, 64ull << 30);
    ASSERT_TRUE(own->ageNanoseconds);
    EXPECT_LT(*own->ageNanoseconds, 24ull * 3600 * 1'000'000'000);
    EXPECT_LT(own->cpuTimeNanoseconds, 24ull * 3600 * 1'000'000'000);
    EXPECT_GT(snapshot.usages.size(), 1u);
}

TEST(SystemProcessInspector, answersForLiveExitedAndImpossibleProcesses) {
    const SystemProcessInspector inspector;
    EXPECT_TRUE(inspector.isAlive(::getpid()));
    const auto start = inspector.startTime(::getpid());
    ASSERT_TRUE(start);
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_LE(*start, now + 2);
    EXPECT_GT(*start, now - 24 * 3600);
    EXPECT_EQ(inspector.startTime(::getpid()), start) << "the same process reads the same start";

    // A zombie: exited, not yet reaped.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    for (int i = 0; i < 2000 && inspector.isAlive(child); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(inspector.isAlive(child));
    EXPECT_TRUE(inspector.startTime(child)) << "a zombie still has its entry";
    ::waitpid(child, nullptr, 0);
    EXPECT_FALSE(inspector.startTime(child));

    EXPECT_EQ(inspector.signal(::getpid(), 0), 0);
    for (const std::int64_t pid : {std::int64_t{0}, std::int64_t{-5}, std::int64_t{1} << 40}) {
        EXPECT_FALSE(inspector.isAlive(pid));
        EXPECT_EQ(inspector.signal(pid, SIGTERM), ESRCH) << pid;
    }
}

}  // namespace
}  // namespace vintrel
