#include <gtest/gtest.h>

#include <QProcess>
#include <QTcpServer>

#include <cstdlib>

#include <list>

#include "AvahiTestService.h"
#include "RemoteConsoleKit/LocalNetwork/NearbyMacBrowser.h"
#include "VintrelLive/VirtualClock.h"
#include "agent/EventLoopWait.h"

namespace vintrel {
namespace {

std::vector<std::string> names(const std::vector<NearbyMac>& macs) {
    std::vector<std::string> out;
    for (const auto& mac : macs) out.push_back(mac.serviceName);
    return out;
}

TEST(NearbyMacBrowser, OneEntryPerNameInTheOrderOfFileListings) {
    struct Case {
        std::vector<BrowsedService> results;
        std::vector<std::string> expected;
    };
    auto seen = [](std::string name, int interface, bool v6) {
        return BrowsedService{std::move(name), "_vintrel._tcp", "local", interface, v6};
    };
    const Case cases[] = {
        {{}, {}},
        {{seen("Mac 10", 2, false), seen("mac 2", 2, false), seen("Mac 1", 2, false)}, {"Mac 1", "mac 2", "Mac 10"}},
        // The same Mac on two interfaces and over both IP versions.
        {{seen("Studio", 2, false), seen("Studio", 3, false), seen("Studio", 2, true), seen("Air", 2, false)},
         {"Air", "Studio"}},
        {{seen("b", 1, false), seen("B", 1, false), seen("a", 1, false)}, {"a", "B", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(names(NearbyMacBrowser::nearbyMacs(c.results)), c.expected);
}

// A browser the test drives by hand.
struct FakeBrowsers {
    struct Made {
        ServiceBrowser::Handlers handlers;
        std::string type;
        bool alive = true;
    };
    std::list<Made> made;

    ServiceBrowserFactory factory() {
        return [this](const std::string& type, ServiceBrowser::Handlers handlers) -> std::unique_ptr<ServiceBrowser> {
            made.push_back({std::move(handlers), type});
            return std::make_unique<Browser>(made.back());
        };
    }
    Made& latest() { return made.back(); }
    std::size_t aliveCount() const {
        std::size_t count = 0;
        for (const auto& m : made) count += m.alive ? 1 : 0;
        return count;
    }

private:
    struct Browser : ServiceBrowser {
        explicit Browser(Made& made) : made(made) {}
        ~Browser() override { made.alive = false; }
        Made& made;
    };
};

struct BrowserLog {
    std::vector<std::vector<std::string>> changes;
    std::vector<std::string> problems;
};

// A browser over hand-driven platform browsers and a virtual clock.
class BrowserOverFakes : public ::testing::Test {
protected:
    VirtualClock clock;
    FakeBrowsers fakes;
    BrowserLog log;
    std::unique_ptr<NearbyMacBrowser> browser = std::make_unique<NearbyMacBrowser>(
        [this](const std::vector<NearbyMac>& macs) { log.changes.push_back(names(macs)); },
        [this](const std::string& problem) { log.problems.push_back(problem); }, clock, fakes.factory());
};

TEST_F(BrowserOverFakes, StartsOnlyWhenAskedAndReportsEveryChange) {
    browser->restart();
    EXPECT_TRUE(fakes.made.empty()) << "restart before start does nothing";
    browser->start();
    browser->start();
    ASSERT_EQ(fakes.made.size(), 1u) << "a second start keeps the running browser";
    EXPECT_EQ(fakes.latest().type, "_vintrel._tcp");

    fakes.latest().handlers.resultsChanged({{"Mac 10", "_vintrel._tcp", "local", 1, false}, {"Mac 9", "_vintrel._tcp", "local", 1, false}});
    EXPECT_EQ(log.changes, (std::vector<std::vector<std::string>>{{"Mac 9", "Mac 10"}}));

    browser->restart();
    EXPECT_EQ(fakes.made.size(), 2u);
    EXPECT_EQ(fakes.aliveCount(), 1u) << "restart replaces the browser";
    browser->stop();
    EXPECT_EQ(fakes.aliveCount(), 0u);
    browser->restart();
    EXPECT_EQ(fakes.made.size(), 2u) << "restart after stop does nothing";
}

TEST_F(BrowserOverFakes, AFailureIsReportedAndBrowsingBeginsAgainThreeSecondsLater) {
    browser->start();
    fakes.latest().handlers.resultsChanged({{"Studio", "_vintrel._tcp", "local", 1, false}});
    fakes.latest().handlers.failed("Daemon connection failed");
    EXPECT_EQ(log.problems, std::vector<std::string>{
                                "Looking for Macs on the local network failed (Daemon connection failed); trying again."});
    clock.advance(2.9);
    EXPECT_EQ(fakes.made.size(), 1u);
    EXPECT_EQ(log.changes.size(), 1u);
    clock.advance(0.1);
    ASSERT_EQ(fakes.made.size(), 2u);
    EXPECT_EQ(fakes.aliveCount(), 1u);
    EXPECT_EQ(log.changes.back(), std::vector<std::string>{}) << "the list is emptied before browsing again";
}

TEST_F(BrowserOverFakes, TheRetryDoesNothingAfterStop) {
    browser->start();
    fakes.latest().handlers.failed("Timeout reached");
    browser->stop();
    clock.advance(3);
    EXPECT_EQ(fakes.made.size(), 1u);
    EXPECT_TRUE(log.changes.empty());
}

TEST_F(BrowserOverFakes, TheRetryDoesNothingAfterRestart) {
    browser->start();
    fakes.latest().handlers.failed("Timeout reached");
    browser->restart();
    clock.advance(3);
    EXPECT_EQ(fakes.made.size(), 2u);
    EXPECT_EQ(fakes.aliveCount(), 1u);
    EXPECT_TRUE(log.changes.empty());
}

TEST_F(BrowserOverFakes, TheRetryDoesNothingOnceTheBrowserIsGone) {
    browser->start();
    fakes.latest().handlers.failed("Timeout reached");
    browser.reset();
    clock.advance(3);
    EXPECT_EQ(fakes.made.size(), 1u);
    EXPECT_TRUE(log.changes.empty());
}

TEST_F(BrowserOverFakes, WaitingIsReportedAndTheBrowserKept) {
    browser->start();
    fakes.latest().handlers.waiting("Daemon not running");
    EXPECT_EQ(log.problems, std::vector<std::string>{"Cannot look for Macs on the local network: Daemon not running."});
    clock.advance(10);
    EXPECT_EQ(fakes.made.size(), 1u);
    EXPECT_EQ(fakes.aliveCount(), 1u);
}

// A daemon that cannot be reached fails every retry alike: one line says so,
// until the sentence changes or browsing has worked in between.
TEST_F(BrowserOverFakes, AProblemIsReportedOnceUntilItChangesOrBrowsingWorks) {
    const std::string noBus = "Looking for Macs on the local network failed (An unexpected D-Bus error occurred); trying again.";
    const std::string noDaemon = "Cannot look for Macs on the local network: Daemon not running.";
    browser->start();
    for (int retry = 0; retry < 4; ++retry) {
        fakes.latest().handlers.failed("An unexpected D-Bus error occurred");
        clock.advance(NearbyMacBrowser::restartDelay);
    }
    ASSERT_EQ(fakes.made.size(), 5u) << "every failure is still retried";
    EXPECT_EQ(log.problems, std::vector<std::string>{noBus});

    fakes.latest().handlers.waiting("Daemon not running");
    fakes.latest().handlers.waiting("Daemon not running");
    EXPECT_EQ(log.problems, (std::vector<std::string>{noBus, noDaemon})) << "a new sentence is said once";

    fakes.latest().handlers.failed("An unexpected D-Bus error occurred");
    EXPECT_EQ(log.problems.size(), 3u) << "back to the earlier problem: it is said again";
    clock.advance(NearbyMacBrowser::restartDelay);
    EXPECT_EQ(log.changes.back(), std::vector<std::string>{}) << "the emptied list is not browsing that worked";
    fakes.latest().handlers.failed("An unexpected D-Bus error occurred");
    EXPECT_EQ(log.problems.size(), 3u);

    clock.advance(NearbyMacBrowser::restartDelay);
    fakes.latest().handlers.resultsChanged({{"Studio", "_vintrel._tcp", "local", 1, false}});
    fakes.latest().handlers.failed("An unexpected D-Bus error occurred");
    EXPECT_EQ(log.problems.size(), 4u) << "after browsing worked, the same failure is news again";
}

// The real Avahi client with no system bus to reach it at all. Run as a
// program of its own with the bus address pointing nowhere (the client
// library reads that address once per process).
TEST(NearbyMacBrowserWithoutABus, FailsEveryRetryButSaysSoOnce) {
    if (qEnvironmentVariable("VINTREL_NO_SYSTEM_BUS") != "1") GTEST_SKIP() << "needs a process without a system bus";
    VirtualClock clock;
    BrowserLog log;
    NearbyMacBrowser browser([&log](const std::vector<NearbyMac>& macs) { log.changes.push_back(names(macs)); },
                             [&log](const std::string& problem) { log.problems.push_back(problem); }, clock);
    browser.start();
    for (int retry = 0; retry < 5; ++retry) {
        ASSERT_TRUE(testing::processUntil([&] { return clock.pendingCount() > 0; })) << "failure " << retry;
        clock.advanceToNext();
    }
    EXPECT_EQ(log.changes.size(), 5u) << "each failure emptied the list and browsed again";
    ASSERT_EQ(log.problems.size(), 1u);
    EXPECT_TRUE(log.problems.front().starts_with("Looking for Macs on the local network failed (")) << log.problems.front();
}

// The real thing: services advertised through this namespace's Avahi daemon.
TEST(NearbyMacBrowserOverAvahi, ListsAdvertisedMacsAndDropsWithdrawnOnes) {
    QTcpServer target;
    ASSERT_TRUE(target.listen(QHostAddress::LocalHost));
    BrowserLog log;
    NearbyMacBrowser browser([&log](const std::vector<NearbyMac>& macs) { log.changes.push_back(names(macs)); },
                             [&log](const std::string& problem) { log.problems.push_back(problem); });
    browser.start();

    auto first = std::make_unique<AvahiTestService>("Mac 10", target.serverPort());
    auto second = std::make_unique<AvahiTestService>("mac 2", target.serverPort());
    auto third = std::make_unique<AvahiTestService>("Mac 1", target.serverPort());
    ASSERT_TRUE(first->waitUntilAdvertised()) << first->failure();
    ASSERT_TRUE(second->waitUntilAdvertised()) << second->failure();
    ASSERT_TRUE(third->waitUntilAdvertised()) << third->failure();
    const std::vector<std::string> all{"Mac 1", "mac 2", "Mac 10"};
    EXPECT_TRUE(testing::processUntil([&] { return !log.changes.empty() && log.changes.back() == all; }))
        << (log.changes.empty() ? std::string("no change reported") : "last list has " + std::to_string(log.changes.back().size()));

    second.reset();
    const std::vector<std::string> left{"Mac 1", "Mac 10"};
    EXPECT_TRUE(testing::processUntil([&] { return log.changes.back() == left; }));
    EXPECT_TRUE(log.problems.empty()) << log.problems.front();

    // A restart browses afresh and finds the same Macs.
    browser.restart();
    log.changes.clear();
    EXPECT_TRUE(testing::processUntil([&] { return !log.changes.empty() && log.changes.back() == left; }));
}

// The daemon going away and coming back (a package upgrade restarts it): the
// browser reports the failure, empties the list 3 s later, waits for a daemon
// and browses again once one is there.
TEST(NearbyMacBrowserOverAvahi, OutlivesARestartOfTheDaemon) {
    const char* inNamespace = std::getenv("VINTREL_IN_PRIVATE_NETWORK");
    if (!inNamespace || std::string(inNamespace) != "1") GTEST_SKIP() << "restarts the namespace's own daemon";
    QTcpServer target;
    ASSERT_TRUE(target.listen(QHostAddress::LocalHost));
    VirtualClock clock;
    BrowserLog log;
    NearbyMacBrowser browser([&log](const std::vector<NearbyMac>& macs) { log.changes.push_back(names(macs)); },
                             [&log](const std::string& problem) { log.problems.push_back(problem); }, clock);
    browser.start();
    const std::vector<std::string> sleepy{"Sleepy Mac"};
    {
        AvahiTestService service("Sleepy Mac", target.serverPort());
        ASSERT_TRUE(service.waitUntilAdvertised()) << service.failure();
        ASSERT_TRUE(testing::processUntil([&] { return !log.changes.empty() && log.changes.back() == sleepy; }));
        ASSERT_EQ(QProcess::execute("avahi-daemon", {"--kill"}), 0);
        ASSERT_TRUE(testing::processUntil([&] { return !log.problems.empty(); }));
    }
    EXPECT_TRUE(log.problems.front().starts_with("Looking for Macs on the local network failed (Daemon ") &&
                log.problems.front().ends_with("); trying again."))
        << log.problems.front();
    EXPECT_EQ(log.changes.back(), sleepy) << "the list stays until the retry";
    ASSERT_TRUE(testing::processUntil([] { return QProcess::execute("avahi-daemon", {"--check"}) != 0; }));

    clock.advance(NearbyMacBrowser::restartDelay);
    EXPECT_EQ(log.changes.back(), std::vector<std::string>{});
    ASSERT_TRUE(testing::processUntil([&] { return log.problems.size() == 2; }));
    EXPECT_EQ(log.problems.back(), "Cannot look for Macs on the local network: Daemon not running.");

    ASSERT_EQ(QProcess::execute("avahi-daemon", {"--daemonize", "--no-chroot", "--no-drop-root"}), 0);
    AvahiTestService again("Sleepy Mac", target.serverPort());
    ASSERT_TRUE(again.waitUntilAdvertised()) << again.failure();
    EXPECT_TRUE(testing::processUntil([&] { return log.changes.back() == sleepy; }));
    EXPECT_EQ(log.problems.size(), 2u);
}

}  // namespace
}  // namespace vintrel
