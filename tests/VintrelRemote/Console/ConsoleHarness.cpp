/*
 * Builds a console model for tests and drives it: environment() ties the model to the harness's
 * clock, log, secrets and preferences, and to callbacks that record its notifications and local
 * connection attempts. Tests add agents and write the paired Macs before make(), then call start()
 * and move virtual time with runUntil() and runFor(). The environment carries raw pointers and
 * callbacks into the harness, so the harness must stay in place for as long as the model lives.
 */
#include "ConsoleHarness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "RemoteConsoleKit/Connection/TcpTransport.h"
#include "RemoteCrypto/WorkspaceChain.h"
#include "agent/EventLoopWait.h"

namespace vintrel {

namespace {

// The time-out runs on the system clock, so moving the console's virtual clock cannot expire a
// connection attempt that is still under way.
QCoro::Task<std::shared_ptr<ConsoleTransport>> openAgentPort(std::uint16_t port, double timeout) {
    std::shared_ptr<ConsoleTransport> transport = co_await TcpTransport::connect("127.0.0.1", port, Clock::system(), timeout);
    co_return transport;
}

}  // namespace

ConsoleHarness::ConsoleHarness() {
    preferences = std::make_unique<Preferences>(folder.filePath("settings.ini"));
}

ConsoleHarness::~ConsoleHarness() {
    // The model goes while everything its environment points at still exists; the event loop then
    // runs briefly, so that work it left queued is handled before the other members go.
    model.reset();
    testing::processFor(20);
}

ConsoleEnvironment ConsoleHarness::environment() {
    ConsoleEnvironment environment;
    environment.folder = dataFolder();
    environment.clock = &clock;
    environment.log = &log;
    environment.secrets = &secrets;
    environment.preferences = preferences.get();
    environment.computerName = [] { return std::optional<std::string>("Test console"); };
    environment.postNotification = [this](const FleetAlert& alert) { notified.push_back(alert); };
    environment.connector.local = [this](std::string serviceName, double timeout) {
        // Recorded before the lookup, so attempts that are going to be refused count too.
        localAttempts.push_back(serviceName);
        const auto found = localPorts.find(serviceName);
        const std::uint16_t port = found == localPorts.end() ? 0 : found->second;
        // A name that is absent or mapped to 0 still makes a real connection attempt, to port 1,
        // so the console meets a network failure and not a special case.
        return openAgentPort(port == 0 ? 1 : port, timeout);
    };
    environment.connector.relay = MacConnector::system().relay;
    environment.connector.requestClock = &Clock::system();
    environment.refreshInterval = [] { return 1.0; };
    return environment;
}

PairedMac ConsoleHarness::addAgent(const std::string& name, std::optional<std::string> workspaceID) {
    auto agent = std::make_unique<testing::TestAgent>(DeviceIdentity(name), agentClock);
    agent->listen();
    // The name is the key: a second agent of the same name takes over the entry.
    localPorts[name] = agent->port();
    PairedMac mac;
    mac.identity = agent->identity();
    mac.serviceName = name;
    mac.pairedAt = clock.now();
    mac.workspaceID = std::move(workspaceID);
    // The relay starts with the first agent, once there is a port to bridge to; later agents are
    // entered in localPorts alone.
    if (agents.empty()) {
        relay.settings().bridgePort = agent->port();
        relay.listen();
    }
    agents.push_back(std::move(agent));
    return mac;
}

void ConsoleHarness::writePaired(const std::vector<PairedMac>& macs) { FilePairedMacStore(dataFolder()).save(macs); }

ConsoleModel& ConsoleHarness::make() { return make(environment()); }

ConsoleModel& ConsoleHarness::make(ConsoleEnvironment environment) {
    model = std::make_unique<ConsoleModel>(std::move(environment));
    return *model;
}

bool ConsoleHarness::start() {
    model->start();
    return testing::processUntil([&] { return model->identity() || model->startupError(); }, 20000);
}

RelayAccess ConsoleHarness::relayAccess() {
    return {relay.apiBaseURL(), relay.settings().token, relay.settings().deviceID};
}

WorkspaceCredentials ConsoleHarness::credentials(const std::string& workspaceID) const {
    const DeviceIdentity workspaceKey("Workspace");
    const DeviceIdentity owner("Owner");
    DeviceIdentity device("Console in the workspace");
    // Two links: the workspace key signs the owner's membership, and the owner's key signs the
    // device. Both name "user-1", which joins them.
    WorkspaceChain chain{
        {MemberCertificate::issue(workspaceID, "user-1", owner.publicIdentity().signingKey, WorkspaceRole::owner,
                                  1700000000000, workspaceKey.privateKeyData().bytes())},
        DeviceCertificate::issue(workspaceID, "user-1", "device-1", device.publicIdentity().signingKey, device.name(),
                                 1700000000001, owner.privateKeyData().bytes())};
    // The device is moved out here, so the chain, which reads its key and name, has to be built
    // first.
    return WorkspaceCredentials{.workspaceID = workspaceID,
                                .workspaceKey = workspaceKey.publicIdentity().signingKey,
                                .workspacePrivateKey = workspaceKey.privateKeyData(),
                                .accountName = "ada@example.com",
                                .identity = std::move(device),
                                .chain = std::move(chain)};
}

bool ConsoleHarness::runUntil(const std::function<bool()>& condition, double virtualSeconds) {
    return testing::runVirtualUntil(clock, condition, virtualSeconds, 60000);
}

void ConsoleHarness::runFor(double seconds) { testing::runVirtualFor(clock, seconds, 60000); }

std::size_t ConsoleHarness::logCount(const std::string& fragment) const {
    std::size_t count = 0;
    for (const auto& entry : log.entries()) {
        if (entry.message.find(fragment) != std::string::npos) ++count;
    }
    return count;
}

}  // namespace vintrel
