/*
 * Tests the live connection in two layers: tables for the retry wait, the socket address and the
 * event mapping, then the running loop against a loopback service. Two kinds of time are in play.
 * Waits, pings and time-outs follow the virtual clock and move only with advance(), while sockets
 * need the real event loop, which processUntil() and processFor() run. A test therefore lets the
 * loop settle, reads its choice from the log and the pending deadline, and only then advances.
 */
#include <gtest/gtest.h>

#include <QTcpServer>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CloudServiceFixture.h"
#include "VintrelLive/VirtualClock.h"
#include "VintrelRemote/App/Account/LiveUpdates.h"
#include "VintrelRemote/App/Console/ConsoleLog.h"

namespace vintrel {
namespace {

using testing::processUntil;

TEST(LiveUpdatesSchedule, RetryWaitsDoubleFromTwoSecondsAndStopAtAMinute) {
    // The wait is 2 s doubled once per failure: 4 failures give 32, and 5 would give 64 but stop
    // at 60. The ends of the table check that a negative count is treated as 0 and that a huge one
    // does not overflow.
    const std::vector<std::pair<int, double>> table{{-1, 2}, {0, 2}, {1, 4}, {2, 8}, {3, 16}, {4, 32},
                                                    {5, 60}, {6, 60}, {40, 60}, {1 << 30, 60}};
    for (const auto& [failures, wait] : table) EXPECT_EQ(liveRetryDelay(failures), wait) << failures;
}

TEST(LiveUpdatesSchedule, SocketAddressFollowsTheServiceAddress) {
    // Scheme, host, port and query carry over, while the base path is replaced: "/x?env=staging"
    // keeps only its query. Plain http in either case becomes ws, the other schemes here become
    // wss, and an address without a host gives no value.
    const std::vector<std::pair<std::string, std::optional<std::string>>> table{
        {"http://127.0.0.1:8080", "ws://127.0.0.1:8080/v1/workspaces/w1/live"},
        {"HTTP://127.0.0.1:8080", "ws://127.0.0.1:8080/v1/workspaces/w1/live"},
        {"https://api.example.com/base/path", "wss://api.example.com/v1/workspaces/w1/live"},
        {"https://api.example.com:8443/x?env=staging", "wss://api.example.com:8443/v1/workspaces/w1/live?env=staging"},
        {"ftp://api.example.com", "wss://api.example.com/v1/workspaces/w1/live"},
        {"not a url", std::nullopt},
        {"https://", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [base, expected] : table) EXPECT_EQ(liveURL(base, "w1"), expected) << base;
    // A workspace id cannot add path segments or a query of its own.
    EXPECT_EQ(liveURL("https://a.example.com", "w/../x?y"), "wss://a.example.com/v1/workspaces/w%2F..%2Fx%3Fy/live");
    // Characters that a path segment may hold stay as they are; only those that would end the
    // segment, such as "/" and "?", are escaped.
    EXPECT_EQ(liveURL("https://a.example.com", "ws:1@a!"), "wss://a.example.com/v1/workspaces/ws:1@a!/live");
}

TEST(LiveUpdatesSchedule, EventsDecodeAndMapToTheirEffect) {
    EXPECT_EQ(LiveEvent::decode(R"({"type":"records"})"), (LiveEvent{"records", std::nullopt}));
    EXPECT_EQ(LiveEvent::decode(R"({"type":"records","deviceId":"x","extra":1})"), (LiveEvent{"records", "x"}));
    // Valid JSON is not enough: the text must be an object whose "type" is a string. Unknown extra
    // keys, as above, do no harm.
    for (const char* bad : {"{}", "not json", R"({"type":5})", "[]", R"({"deviceId":"x"})", ""}) {
        EXPECT_EQ(LiveEvent::decode(bad), std::nullopt) << bad;
    }
    // Matching is by exact case, so "Records" does nothing, and an unknown type is ignored rather
    // than treated as an error.
    const std::vector<std::pair<std::string, LiveEffect>> effects{
        {"joins", LiveEffect::checkJoins},     {"records", LiveEffect::syncSoon}, {"devices", LiveEffect::syncSoon},
        {"revocations", LiveEffect::syncSoon}, {"macs", LiveEffect::syncSoon},    {"keys", LiveEffect::syncSoon},
        {"vault", LiveEffect::syncSoon},       {"session", LiveEffect::probeSession},
        {"Records", LiveEffect::none},         {"ping", LiveEffect::none},        {"", LiveEffect::none},
    };
    for (const auto& [type, effect] : effects) EXPECT_EQ(liveEffect(type), effect) << type;
}

// Runs one LiveUpdates on a virtual clock and counts its three request signals. A test makes the
// loop ready by setting target, at any time before or after start().
class LiveUpdatesTest : public testing::CloudServiceFixture {
protected:
    void SetUp() override {
        CloudServiceFixture::SetUp();
        QObject::connect(&live, &LiveUpdates::syncRequested, [this] { ++syncs; });
        QObject::connect(&live, &LiveUpdates::joinsChanged, [this] { ++joinChecks; });
        QObject::connect(&live, &LiveUpdates::sessionCheckRequested, [this] { ++sessionChecks; });
    }

    void TearDown() override {
        // Stops first, then waits until no timer is pending, so that the loop's coroutines end
        // while the clock and log they use still exist.
        live.stop();
        processUntil([&] { return clock.pendingCount() == 0; });
        testing::processFor(20);
    }

    // Waits until the log holds `logged` lines and the loop sleeps with
    // nothing else pending (an attempt under way has its time-out pending):
    // the wait it chose.
    std::optional<double> nextWait(std::size_t logged) {
        // The count is the total of log lines since the test began, not of new ones. It tells a
        // sleep after the latest failure from the pending time-out of the attempt before it, since
        // both leave one timer.
        const auto sleeping = [&] { return log.entries().size() == logged && clock.pendingCount() == 1 && !live.connected(); };
        if (!processUntil(sleeping)) return std::nullopt;
        // The deadline is a point in time, so this is the whole wait only if the clock has not
        // moved since the loop fell asleep.
        return clock.nextDeadline()->since(clock.now());
    }

    bool waitConnected() {
        // Both ends must agree: an event sent before the service has counted the socket could miss
        // it.
        return processUntil([&] { return live.connected() && service.liveSockets() == 1; });
    }

    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& entry : log.entries()) texts.push_back(entry.message);
        return texts;
    }

    VirtualClock clock;
    ConsoleLog log{clock, [](LogLevel, const std::string&, const std::string&) {}};
    std::optional<LiveUpdates::Target> target;
    // Asks for the target through a function, so a change takes effect at the loop's next turn.
    // The clock, log and target are declared earlier because this member refers to them.
    LiveUpdates live{clock, log, [this] { return target; }};
    int syncs = 0;
    int joinChecks = 0;
    int sessionChecks = 0;

    LiveUpdates::Target ready() { return {service.baseURL(), user.workspaceID, token, deviceID}; }
};

TEST_F(LiveUpdatesTest, ConnectsWithCredentialsPingsAndPublishesEvents) {
    target = ready();
    int hooked = 0;
    // Set before start(), so that the first connection already runs it.
    live.setConnectedHook([&]() -> QCoro::Task<> {
        ++hooked;
        co_return;
    });
    live.start();
    ASSERT_TRUE(waitConnected());
    EXPECT_EQ(hooked, 1);
    const auto& upgrade = service.requests().back();
    EXPECT_EQ(upgrade.path, "/v1/workspaces/" + user.workspaceID + "/live");
    EXPECT_EQ(upgrade.headers.at("authorization"), "Bearer " + token);
    EXPECT_EQ(upgrade.headers.at("x-device-id"), deviceID);
    EXPECT_EQ(messages(), std::vector<std::string>{"Live updates connected."});

    // Nothing is sent before 30 s; then one "ping" per 30 s.
    clock.advance(29);
    // Silence can only be shown by giving a wrong ping real time to arrive.
    testing::processFor(50);
    EXPECT_TRUE(service.liveMessages().empty());
    clock.advance(1);
    ASSERT_TRUE(processUntil([&] { return service.liveMessages().size() == 1; }));
    clock.advance(30);
    ASSERT_TRUE(processUntil([&] { return service.liveMessages().size() == 2; }));
    EXPECT_EQ(service.liveMessages(), (std::vector<std::string>{"ping", "ping"}));

    std::vector<std::pair<QString, QString>> received;
    // The fixture's socket outlives a test's locals; the connections go with them.
    QObject listening;
    QObject::connect(&live, &LiveUpdates::eventReceived, &listening,
                     [&](const QString& type, const QString& device) { received.emplace_back(type, device); });
    service.sendLiveEvent(user.workspaceID, "records");
    service.sendLiveEvent(user.workspaceID, "records", "x");
    service.sendLiveEvent(user.workspaceID, "Records");
    service.sendLiveEvent(user.workspaceID, "joins");
    service.sendLiveEvent(user.workspaceID, "session");
    ASSERT_TRUE(processUntil([&] { return received.size() == 5; }));
    EXPECT_EQ(received[1], std::make_pair(QString("records"), QString("x")));
    // Five events arrive but only four have an effect: two "records" ask for a sync, "joins" and
    // "session" for a check each, and "Records" is published without any.
    EXPECT_EQ(syncs, 2);
    EXPECT_EQ(joinChecks, 1);
    EXPECT_EQ(sessionChecks, 1);
    EXPECT_TRUE(live.connected());
}

TEST_F(LiveUpdatesTest, FailedAttemptsBackOffToAMinute) {
    target = ready();
    service.refuseConnections(true);
    live.start();
    std::size_t failures = 0;
    for (const double expected : {2.0, 4.0, 8.0, 16.0, 32.0, 60.0, 60.0}) {
        // Each failed attempt writes one log line, so the failure count is also the line count to
        // wait for.
        const auto wait = nextWait(++failures);
        ASSERT_TRUE(wait);
        EXPECT_EQ(*wait, expected);
        clock.advance(*wait);
    }
    EXPECT_TRUE(messages().front().starts_with("Live updates could not connect: ")) << messages().front();
    EXPECT_EQ(log.entries().front().level, LogLevel::warning);
    EXPECT_EQ(log.entries().front().source, "Account");

    // The service comes back: the next turn connects.
    ASSERT_EQ(nextWait(8), 60.0);
    // The service opens only once the eighth failure is logged and the loop sleeps, so the next
    // attempt is sure to find it open.
    service.refuseConnections(false);
    clock.advance(60);
    EXPECT_TRUE(waitConnected());
}

TEST_F(LiveUpdatesTest, ASocketThatEndsIsRetriedAfterTwoSecondsThenBacksOffFromFour) {
    target = ready();
    int changes = 0;
    QObject listening;
    QObject::connect(&live, &LiveUpdates::connectedChanged, &listening, [&] { ++changes; });
    live.start();
    ASSERT_TRUE(waitConnected());
    clock.advance(75);  // the log names how long the socket lasted
    service.closeLive(4000, "going away");
    // Two lines by now, one for connecting and one for the drop. Having connected resets the
    // back-off, so the wait is 2 s again.
    EXPECT_EQ(nextWait(2), 2.0);
    EXPECT_EQ(changes, 2);
    ASSERT_EQ(log.entries().size(), 2u);
    EXPECT_EQ(log.entries()[1].level, LogLevel::warning);
    EXPECT_TRUE(messages()[1].starts_with("Live updates dropped after 1m 15s: ")) << messages()[1];

    service.refuseConnections(true);
    clock.advance(2);
    // The drop used up the 2 s step, so the first refused attempt after it waits 4 s and the
    // second 8 s.
    EXPECT_EQ(nextWait(3), 4.0);
    clock.advance(4);
    EXPECT_EQ(nextWait(4), 8.0);
}

TEST_F(LiveUpdatesTest, AnUnansweredUpgradeTimesOutAfterFifteenSeconds) {
    // Accepts the TCP connection but never answers the upgrade, so only the time-out can end the
    // attempt.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    target = ready();
    target->apiBaseURL = "http://127.0.0.1:" + std::to_string(silent.serverPort());
    live.start();
    ASSERT_TRUE(processUntil([&] { return silent.hasPendingConnections(); }));
    testing::processFor(20);
    EXPECT_TRUE(log.entries().empty());
    // The attempt's time-out is the next deadline, and the clock has not moved since it was set,
    // so the full 15 s remain.
    EXPECT_EQ(clock.nextDeadline()->since(clock.now()), 15.0);
    clock.advance(15);
    EXPECT_EQ(nextWait(1), 2.0);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_TRUE(messages()[0].starts_with("Live updates could not connect: ")) << messages()[0];
}

TEST_F(LiveUpdatesTest, WaitsForReadinessInTenSecondTurns) {
    live.start();
    // Without a target the loop logs nothing and just sleeps, hence zero lines.
    EXPECT_EQ(nextWait(0), 10.0);
    clock.advance(10);
    EXPECT_EQ(nextWait(0), 10.0);
    EXPECT_TRUE(service.requests().empty());
    // Setting the target does not wake the loop; it is noticed when the current 10 s turn ends.
    target = ready();
    clock.advance(10);
    EXPECT_TRUE(waitConnected());
}

TEST_F(LiveUpdatesTest, StoppingClosesTheSocketAtOnceWithoutALogLine) {
    target = ready();
    live.start();
    ASSERT_TRUE(waitConnected());
    live.stop();
    // Checked before the event loop runs again: stop() must change the state itself, while the
    // socket's end and the timers may take a few turns.
    EXPECT_FALSE(live.connected());
    ASSERT_TRUE(processUntil([&] { return service.liveSockets() == 0 && clock.pendingCount() == 0; }));
    EXPECT_EQ(messages(), std::vector<std::string>{"Live updates connected."});

    // A loop stopped while its attempt is under way ends silently too.
    service.refuseConnections(true);
    // Stopped with no event loop turn in between. As the service refuses connections, an attempt
    // that went on regardless would add a warning to the log.
    live.start();
    live.stop();
    ASSERT_TRUE(processUntil([&] { return clock.pendingCount() == 0; }));
    // Leaves time for a late failure to be logged; the one line left is the earlier "connected".
    testing::processFor(50);
    EXPECT_EQ(log.entries().size(), 1u);
}

}  // namespace
}  // namespace vintrel
