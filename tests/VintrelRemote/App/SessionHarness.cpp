/*
 * Runs a MacSession against a test agent over a real loopback socket, while the session's own time
 * is virtual. The constructor starts the agent, environment() wires clock, connector, log and
 * refresh interval to the harness's fields, and make() builds the session from them. Tests then
 * advance the clock with runUntil() or runFor() and read what the agent and the callbacks
 * recorded.
 */
#include "SessionHarness.h"

#include <QThread>

#include <gtest/gtest.h>

namespace vintrel {

QCoro::Task<std::shared_ptr<ConsoleTransport>> openLoopback(std::uint16_t port, double timeout) {
    std::shared_ptr<ConsoleTransport> transport =
        co_await TcpTransport::connect("127.0.0.1", port, Clock::system(), timeout);
    co_return transport;
}

SessionHarness::SessionHarness() {
    // Listening comes first, as the port is read from the agent afterwards.
    agent.listen();
    localPort = agent.port();
}

SessionHarness::~SessionHarness() {
    // The session goes while the clock, log and agent its callbacks use still exist; the events it
    // leaves behind are then processed.
    session.reset();
    testing::processFor(20);
}

PairedMac SessionHarness::pairedMac() const {
    PairedMac mac;
    mac.identity = agent.identity();
    mac.serviceName = "Studio";
    mac.pairedAt = clock.now();
    return mac;
}

SessionEnvironment SessionHarness::environment() {
    SessionEnvironment environment;
    environment.clock = &clock;
    environment.connector.local = [this](std::string, double timeout) {
        // Port and refresh interval are read at each call, so a test can change them under a live
        // session.
        localAttempts.push_back(clock.now());
        return openLoopback(localPort, timeout);
    };
    environment.connector.relay = nullptr;
    // Requests cross a real socket, so they are timed by the system clock and not by the virtual
    // one.
    environment.connector.requestClock = &Clock::system();
    environment.log = [this](LogLevel level, const std::string& source, const std::string& message) {
        log.push_back({level, source, message});
    };
    environment.refreshInterval = [this] { return refresh; };
    return environment;
}

MacSession& SessionHarness::make(std::optional<DeviceIdentity> identity) { return make(std::move(identity), environment()); }

MacSession& SessionHarness::make(std::optional<DeviceIdentity> identity, SessionEnvironment environment) {
    // The new session is built before the old one is destroyed, and references to the old one end
    // here.
    session = std::make_unique<MacSession>(
        pairedMac(), std::move(identity), MacHistory(), [this](const Bytes& id) { connected.push_back(id); },
        [](const MacClaim&) {},
        [this](const Bytes& id, const std::string& event, const std::string& outcome, bool isError) {
            actions.push_back({id, event, outcome, isError});
        },
        std::move(environment));
    return *session;
}

bool SessionHarness::runUntil(const std::function<bool()>& condition, double virtualSeconds) {
    return testing::runVirtualUntil(clock, condition, virtualSeconds, 30000);
}

void SessionHarness::runFor(double seconds) { testing::runVirtualFor(clock, seconds, 30000); }

MacSession& SessionHarness::online() {
    MacSession& made = make();
    made.connect();
    // EXPECT, because ASSERT needs a function that returns void; the session is returned even if
    // it never came online.
    EXPECT_TRUE(runUntil([&] { return made.status().isOnline(); }));
    return made;
}

void SessionHarness::finish(QCoro::Task<> task) {
    auto outcome = testing::start(std::move(task));
    EXPECT_TRUE(runUntil([&] { return outcome->done; }));
}

std::vector<testing::LoggedRequest> SessionHarness::requests(const std::string& operation) const {
    std::vector<testing::LoggedRequest> found;
    for (const auto& request : agent.requests()) {
        if (request.operation == operation) found.push_back(request);
    }
    return found;
}

bool SessionHarness::logged(const std::string& fragment) const {
    for (const LogLine& line : log) {
        if (line.message.find(fragment) != std::string::npos) return true;
    }
    return false;
}

}  // namespace vintrel
