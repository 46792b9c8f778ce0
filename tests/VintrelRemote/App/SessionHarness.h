#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RemoteConsoleKit/Connection/TcpTransport.h"
#include "VintrelLive/VirtualClock.h"
#include "VintrelRemote/App/Sessions/MacSession.h"
#include "agent/EventLoopWait.h"
#include "agent/TestAgent.h"

namespace vintrel {

// Reads the session's virtual time but runs its timers in real time, so the
// agent's own time-outs never fire when the test moves the session's clock.
class FollowingClock final : public Clock {
public:
    explicit FollowingClock(const Clock& leader) : leader_(leader) {}
    Date now() const override { return leader_.now(); }
    std::shared_ptr<ScheduledCall> schedule(double seconds, std::function<void()> fire) override {
        return Clock::system().schedule(seconds, std::move(fire));
    }

private:
    const Clock& leader_;
};

struct LogLine {
    LogLevel level;
    std::string source;
    std::string message;
};

struct ActionLine {
    Bytes macID;
    std::string event;
    std::string outcome;
    bool isError = false;
};

QCoro::Task<std::shared_ptr<ConsoleTransport>> openLoopback(std::uint16_t port, double timeout);

// A session on a virtual clock against a test agent on a loopback port. The
// virtual clock holds only the session's own waits, so moving it to the next
// deadline never cuts short a request under way.
struct SessionHarness {
    VirtualClock clock{Date{800'000'000}};
    FollowingClock agentClock{clock};
    DeviceIdentity console{"Console"};
    testing::TestAgent agent{DeviceIdentity("Studio"), agentClock};
    std::vector<LogLine> log;
    std::vector<ActionLine> actions;
    std::vector<Bytes> connected;
    std::vector<Date> localAttempts;
    std::uint16_t localPort = 0;  // where the local network leads; the agent by default
    double refresh = 1;
    std::unique_ptr<MacSession> session;

    SessionHarness();
    ~SessionHarness();

    PairedMac pairedMac() const;
    SessionEnvironment environment();
    MacSession& make(std::optional<DeviceIdentity> identity);
    MacSession& make() { return make(console); }
    // A session with an environment of the caller's making, e.g. one that
    // starts from environment() and adds a relay opener.
    MacSession& make(std::optional<DeviceIdentity> identity, SessionEnvironment environment);

    // Turns the event loop, moving the virtual clock to the session's next
    // wait whenever it is idle, until the condition holds.
    bool runUntil(const std::function<bool()>& condition, double virtualSeconds = 600);
    // Lets `seconds` of virtual time pass.
    void runFor(double seconds);
    // A session made and connected, once it is online.
    MacSession& online();
    // Runs the task to its end.
    void finish(QCoro::Task<> task);

    std::vector<testing::LoggedRequest> requests(const std::string& operation) const;
    bool logged(const std::string& fragment) const;
};

// A loopback port that nothing listens on (the server closes as it returns).
inline std::uint16_t closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

// Seconds between consecutive requests, counting only those at or after `from`.
inline std::vector<double> gapsOf(const std::vector<testing::LoggedRequest>& requests, std::optional<Date> from = std::nullopt) {
    std::vector<double> gaps;
    std::optional<Date> last;
    for (const auto& request : requests) {
        if (from && request.time < *from) continue;
        if (last) gaps.push_back(request.time.since(*last));
        last = request.time;
    }
    return gaps;
}

}  // namespace vintrel
